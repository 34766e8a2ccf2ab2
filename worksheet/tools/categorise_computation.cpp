// categorise_computation.cpp: the cut-offs, labels, counts and codes of Categorise.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/categorise_computation.h"

#include <algorithm>

#include "numeric/expression_evaluator.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::worksheet::tools {

namespace {

using platform::runtime::MissingValue;

// Indexed by scheme - 3, so the rows must stay in the order of schemes 3 to 6. Each row has to
// ascend, because counting and coding walk it from the lowest cut-off up.
const std::vector<double> kAgeTables[4] = {
    {15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85},
    {15, 25, 35, 45, 55, 65, 75, 85},
    {1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85},
    {1, 5, 15, 35, 65, 75},
};

}  // namespace

// Cut-off k sits at position t = n * k / g. For g = 4 and k = 1, 8 values give t = 2 and the mean
// of the 2nd and 3rd; 10 values give t = 2.5 and the 3rd value itself. Tied data can yield equal
// cut-offs.
std::vector<double> QuantileCutoffs(const std::vector<double>& sorted, int32_t g) {
    std::vector<double> out;
    if (g < 2) return out;
    const int32_t n = int32_t(sorted.size());
    for (int32_t k = 1; k < g; ++k) {
        if (n == 0) {
            out.push_back(0);
            continue;
        }
        const double p = double(k) / double(g);
        const double t = p * double(n);
        // The whole-number test is on t as computed: 0.7 * 90 is just below 63.
        int32_t i = 1;
        while (i <= n && double(i) <= t) ++i;
        if (i > n) i = n;
        const int32_t below = double(i) <= t ? i : i - 1;
        // The bounds on below keep both neighbours inside the list. With 4 values, g = 5 and k =
        // 1, t is 0.8 and below is 0, so the first value is taken alone.
        if (double(below) == t && below >= 1 && below < n)
            out.push_back((sorted[size_t(below - 1)] + sorted[size_t(below)]) / 2);
        else
            out.push_back(sorted[size_t(i - 1)]);
    }
    return out;
}

std::vector<double> IntervalCutoffs(double start, double step, int32_t count) {
    std::vector<double> out;
    double sum = start;
    for (int32_t k = 1; k < count; ++k) {
        sum += step;
        // The rounding takes out the drift of repeated addition: eight steps of 0.1 from 0 sum to
        // just under 0.8, and a value of 0.8 would otherwise land one category too high. The
        // running sum itself stays unrounded.
        out.push_back(platform::runtime::RoundTo14Places(sum));
    }
    return out;
}

std::vector<double> SchemeCutoffs(int32_t scheme, const std::vector<double>& sorted, double start,
                                  double step, int32_t count) {
    switch (scheme) {
        case 1:
            return QuantileCutoffs(sorted, 5);
        case 2:
            return QuantileCutoffs(sorted, 10);
        case 3:
        case 4:
        case 5:
        case 6:
            return kAgeTables[scheme - 3];
        case 7:
            return IntervalCutoffs(start, step, count);
        // Scheme 0 and any number outside 1..7 fall to the quartiles.
        default:
            return QuantileCutoffs(sorted, 4);
    }
}

// CutoffsFromLabels reads this text back, so the signs and the ";" must stay in step with what it
// strips.
QString CategoryLabel(const std::vector<double>& cutoffs, int32_t v) {
    const int32_t p = int32_t(cutoffs.size());
    if (p == 0) return QString();
    const auto c = [&](int32_t k) { return numeric::NumberText(cutoffs[size_t(k - 1)]); };
    if (v <= 1) return QStringLiteral("<= ") + c(1);
    if (v > p) return QStringLiteral("> ") + c(p);
    return QStringLiteral("> ") + c(v - 1) + QStringLiteral("; <= ") + c(v);
}

// One pass over both lists, so both must ascend. Values 1, 2, 3, 5 with cut-offs 2 and 3 count as
// 2, 1, 1; without cut-offs the single category holds everything.
std::vector<int32_t> CategoryCounts(const std::vector<double>& sorted,
                                    const std::vector<double>& cutoffs) {
    const size_t p = cutoffs.size();
    std::vector<int32_t> counts(p + 1, 0);
    size_t pos = 0;
    for (size_t v = 0; v < p; ++v)
        while (pos < sorted.size() && sorted[pos] <= cutoffs[v]) {
            ++counts[v];
            ++pos;
        }
    if (p > 0)
        while (pos < sorted.size() && sorted[pos] > cutoffs[p - 1]) {
            ++counts[p];
            ++pos;
        }
    else
        counts[0] = int32_t(sorted.size());
    return counts;
}

double CategoryCode(const std::vector<double>& cutoffs, double x) {
    if (x == MissingValue) return MissingValue;
    const size_t p = cutoffs.size();
    if (p == 0) return 1;
    if (x <= cutoffs[0]) return 1;
    for (size_t v = 1; v < p; ++v)
        if (cutoffs[v - 1] < x && x <= cutoffs[v]) return double(v + 1);
    return double(p + 1);
}

// "<= 15", "> 15; <= 20" and "> 20" read as 15, 20, 20 and come back as 15, 20. A bare number
// typed into a row works as well.
LabelCutoffs CutoffsFromLabels(const std::vector<QString>& rows) {
    LabelCutoffs out;
    for (size_t row = 0; row < rows.size(); ++row) {
        QString s = rows[row];
        s.remove(u'=');
        s.remove(u'<');
        s.remove(u'>');
        // The upper cut-off of a middle category stands after its ";".
        const qsizetype q = s.indexOf(u';');
        if (q >= 0) s = s.mid(q + 1);
        s = s.trimmed();
        if (s.isEmpty()) continue;
        if (!platform::runtime::CDbl(s)) {
            // Drops the cut-offs read so far, so that the caller gets no partial list along with
            // the error.
            out.cutoffs.clear();
            out.textRow = int32_t(row) + 1;
            out.text = rows[row].trimmed();
            return out;
        }
        out.cutoffs.push_back(platform::runtime::ParseNumberInput(s));
    }
    // The sort has to come first, since unique removes neighbouring repeats only.
    std::sort(out.cutoffs.begin(), out.cutoffs.end());
    out.cutoffs.erase(std::unique(out.cutoffs.begin(), out.cutoffs.end()), out.cutoffs.end());
    return out;
}

}  // namespace korvane::worksheet::tools
