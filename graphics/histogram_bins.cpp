// histogram_bins.cpp: the automatic bin rule and the bin preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/histogram_bins.h"

#include <algorithm>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/graph_option_rules.h"
#include "graphics/plot_kernels.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"

namespace korvane::graphics {
namespace {

namespace rt = platform::runtime;

struct Scale1 {
    int32_t bins = 0;
    double start = 0;
    double step = 0;
};

// k bins put k - 1 intervals between the first and the last mid-point.
Scale1 ScaleFor(int32_t bins, double& min, double& max) {
    Scale1 s{bins, 0, 0};
    ComputeIntervalScale(min, max, bins - 1, s.start, s.step);
    return s;
}

bool Shorter(const Scale1& a, const Scale1& b) {
    return ScaleTextLength(a.start, a.step) < ScaleTextLength(b.start, b.step);
}

}  // namespace

std::vector<double> HistogramDataValues(const std::vector<std::vector<double>>& columns,
                                        const std::vector<int32_t>& counts) {
    // Row 0 holds no datum: read as one, its 0 would fill or keep an empty first bin.
    size_t chosen = columns.size();
    int32_t largest = 0;
    for (size_t c = 0; c < columns.size() && c < counts.size(); ++c) {
        const int32_t n =
            std::min(counts[c], int32_t(columns[c].empty() ? 0 : columns[c].size() - 1));
        if (chosen == columns.size() || n > largest) {
            chosen = c;
            largest = n;
        }
    }
    std::vector<double> values;
    if (chosen == columns.size()) return values;
    for (int32_t r = 1; r <= largest; ++r) {
        const double v = columns[chosen][size_t(r)];
        if (v != rt::MissingValue) values.push_back(v);
    }
    return values;
}

int32_t HistogramSearchLimit(int64_t n) {
    const double k =
        std::nearbyint(std::pow(static_cast<double>(std::max<int64_t>(n, 0)), 0.88) / 4);
    return static_cast<int32_t>(std::clamp(k, 7.0, 20.0));
}

int32_t ScaleTextLength(double start, double step) {
    return static_cast<int32_t>(rt::CStr(step).size() + rt::CStr(start).size());
}

int32_t CountFilledBins(const std::vector<double>& sorted, int32_t bins, double minMid,
                        double interval) {
    int32_t filled = 0;
    size_t next = 0;
    for (int32_t i = 0; i < bins && next < sorted.size(); ++i) {
        const double high = minMid + i * interval + interval / 2;
        const size_t first = next;
        while (next < sorted.size() && sorted[next] <= high) ++next;
        if (next > first) ++filled;
    }
    return filled;
}

HistogramSetup HistogramReset(const std::vector<double>& sorted, double& min, double& max,
                              bool full, const QString& binsText) {
    int32_t b = full ? 0 : rt::ParseLongInput(binsText);
    const bool automatic = b == 0;
    if (automatic) {
        const int32_t k0 = HistogramSearchLimit(static_cast<int64_t>(sorted.size()));
        int32_t best = 0;
        for (int32_t j = 1; j <= k0; ++j) {
            const Scale1 a = ScaleFor(j, min, max);
            const Scale1 other = ScaleFor(j < 10 ? j + 1 : j - 1, min, max);
            const Scale1& candidate = Shorter(other, a) ? other : a;
            const int32_t count =
                CountFilledBins(sorted, candidate.bins, candidate.start, candidate.step);
            // Strictly more: among equal counts the first candidate stays.
            if (count > best) {
                best = count;
                b = candidate.bins;
            }
        }
    }
    b = std::clamp(b, 1, 20);
    Scale1 s = ScaleFor(b, min, max);
    if (automatic) {
        for (const int32_t delta : {-1, +1, -2, +2}) {
            const int32_t tryBins = b + delta;
            if (delta < 0 ? tryBins <= 3 : tryBins > 20) continue;
            const Scale1 t = ScaleFor(tryBins, min, max);
            if (Shorter(t, s)) {
                s = t;
                break;
            }
        }
        b = s.bins;
        // Empty end bins go; with no values at all every bin does.
        const double w = s.step;
        while (b >= 1 && (sorted.empty() || sorted.back() <= s.start + (b - 1) * w - w / 2)) --b;
        int32_t d = 0;
        while (d < b && sorted.front() > s.start + d * w + w / 2) ++d;
        b -= d;
        s.start += d * w;
    }
    HistogramSetup out;
    out.bins = b;
    out.minMid = s.start;
    out.interval = s.step;
    out.midIntText = rt::CStr(s.step);
    out.midMinText = rt::CStr(s.start);
    out.binsText = rt::CStr(b);
    out.preview = HistogramPreview(b, s.start, s.step, true);
    return out;
}

QStringList HistogramPreview(int32_t bins, double minMid, double interval, bool snapTiny) {
    QStringList lines{QStringLiteral("Low\tMid-point\tHigh")};
    const int32_t shown = std::min(bins, kMaxPreviewBins);
    for (int32_t i = 0; i < shown; ++i) {
        const double mid = minMid + i * interval;
        double values[3] = {mid - interval / 2, mid, mid + interval / 2};
        QStringList cells;
        for (double& v : values) {
            if (snapTiny) v = SnapTinyToZero(minMid, v);
            cells << report::FormatStat(v, 9);
        }
        lines << cells.join(u'\t');
    }
    return lines;
}

QStringList HistogramManualPreview(const QString& binsText, const QString& midMinText,
                                   const QString& midIntText) {
    return HistogramPreview(rt::ParseLongInput(binsText), rt::ParseNumberInput(midMinText),
                            rt::ParseNumberInput(midIntText), false);
}

}  // namespace korvane::graphics
