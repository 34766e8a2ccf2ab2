// goodness_of_fit_computation.cpp: the chi-square goodness-of-fit test, Pearson's
// sum (O - E)^2 / E over every category, without pooling or continuity correction.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/goodness_of_fit_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"

namespace korvane::analyses::tables {

// Builds categories from a column and scores them against expected counts. Either builder fills
// value, observed and expected as parallel vectors, with the total spread evenly as n / k; a
// caller may replace expected before ComputeGoodnessOfFit adds up the statistic, gets P and words
// the warnings. Test invalid after building and nonPositiveExpected after computing, because the
// other figures are incomplete when either is set.
GoodnessCategories IndividualCategories(const std::vector<double>& rows) {
    GoodnessCategories c;
    std::vector<double> values = rows;
    std::sort(values.begin(), values.end());
    // unique drops only neighbouring repeats, so the sort must come first: rows 3, 1, 3 give
    // categories 1 and 3 with counts 1 and 2.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (double v : values) {
        c.value.push_back(v);
        c.observed.push_back(double(std::count(rows.begin(), rows.end(), v)));
    }
    c.n = double(rows.size());
    c.expected.assign(c.value.size(), c.value.empty() ? 0 : c.n / double(c.value.size()));
    return c;
}

GoodnessCategories GroupedCategories(const std::vector<double>& rows) {
    GoodnessCategories c;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double x = rows[i];
        // A frequency that is no count would make n and the test meaningless.
        if (!c.invalid &&
            (x == platform::runtime::MissingValue || !(x >= 0) || !std::isfinite(x))) {
            c.invalid = true;
            c.firstInvalid = i;
        }
        c.value.push_back(double(i) + 1);
        c.observed.push_back(x);
        // Every partial sum is rounded, not just the last: 2.5 then 1.5 gives n = 2, then 3.5
        // becomes 4. Adding stops at the first invalid cell.
        if (!c.invalid) c.n = std::nearbyint(c.n + x);
    }
    c.expected.assign(c.value.size(), c.value.empty() ? 0 : c.n / double(c.value.size()));
    return c;
}

GoodnessOfFit ComputeGoodnessOfFit(const GoodnessCategories& c, int32_t df) {
    GoodnessOfFit g;
    g.df = std::max(df, 1);
    const size_t k = c.value.size();
    double te = 0, to = 0;
    for (size_t i = 0; i < k; ++i) {
        // The negated test also catches NaN and keeps the division below defined. Returning here
        // leaves P at 0 and X2 partly summed.
        if (!(c.expected[i] > 0)) {
            g.nonPositiveExpected = true;
            return g;
        }
        if (c.expected[i] < 5) ++g.smallExpected;
        te += c.expected[i];
        to += c.observed[i];
        const double d = c.observed[i] - c.expected[i];
        g.X2 += d * d / c.expected[i];
    }
    g.P = numeric::ChiSquareTailP(g.X2, g.df);
    // Rounding first lets totals of 29.6 and 30.4 count as equal.
    if (std::nearbyint(te) != std::nearbyint(to))
        g.totalsWarning = QStringLiteral("Warning: total expected not equal to total observed");
    QString w;
    if (g.smallExpected > 0)
        w = report::FormatStat(g.smallExpected * 100.0 / double(k), 1) +
            QStringLiteral("% of the expected frequencies < 5");
    if (c.n < 20) {
        if (!w.isEmpty()) w += QStringLiteral(" and ");
        w += QStringLiteral("total number < 20");
    }
    if (!w.isEmpty()) w = QStringLiteral("Warning: ") + w;
    // One small expectation in five is exactly 0.2 and does not add this suffix; two in five do.
    // With n below 20, w already holds text.
    if (double(g.smallExpected) / double(k) > 0.2 || c.n < 20)
        w += QStringLiteral(": TEST MAY NOT BE RELIABLE");
    if (!g.totalsWarning.isEmpty())
        w += QStringLiteral("  *(") + g.totalsWarning + QStringLiteral(")*");
    g.warning = w;
    return g;
}

}  // namespace korvane::analyses::tables
