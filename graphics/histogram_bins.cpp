// histogram_bins.cpp: the automatic bin rule and the bin preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/histogram_bins.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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

namespace {

// The first column with the largest count, and that count held to its rows; columns.size()
// when there is none.
std::pair<size_t, int32_t> LongestColumn(const std::vector<std::vector<double>>& columns,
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
    return {chosen, largest};
}

}  // namespace

std::vector<double> HistogramDataValues(const std::vector<std::vector<double>>& columns,
                                        const std::vector<int32_t>& counts) {
    const auto [chosen, largest] = LongestColumn(columns, counts);
    std::vector<double> values;
    if (chosen == columns.size()) return values;
    values.reserve(size_t(std::max(largest, 0)));
    for (int32_t r = 1; r <= largest; ++r) {
        const double v = columns[chosen][size_t(r)];
        if (v != rt::MissingValue) values.push_back(v);
    }
    return values;
}

std::span<const double> HistogramDataColumn(const std::vector<std::vector<double>>& columns,
                                            const std::vector<int32_t>& counts) {
    const auto [chosen, largest] = LongestColumn(columns, counts);
    if (chosen == columns.size() || largest <= 0) return {};
    return std::span<const double>(columns[chosen]).subspan(1, size_t(largest));
}

int32_t HistogramSearchLimit(int64_t n) {
    const double k =
        std::nearbyint(std::pow(static_cast<double>(std::max<int64_t>(n, 0)), 0.88) / 4);
    return static_cast<int32_t>(std::clamp(k, 7.0, 20.0));
}

int32_t ScaleTextLength(double start, double step) {
    return static_cast<int32_t>(rt::CStr(step).size() + rt::CStr(start).size());
}

namespace {

// The bin (from 0) of CountFilledBins that holds v: the first whose high edge v does not pass,
// values below the first bin counting in it; bins when v lies above the last.
int32_t FilledBinOf(double v, int32_t bins, double minMid, double interval) {
    auto high = [&](int32_t i) { return minMid + i * interval + interval / 2; };
    if (bins < 1 || v > high(bins - 1)) return bins;
    // The conversion rounds a non-negative guess down, as floor would; the steps below make
    // any guess the bin.
    const double guess = (v - minMid) / interval + 0.5;
    int32_t j = !(guess >= 0) ? 0 : guess >= bins ? bins - 1 : int32_t(guess);
    while (j > 0 && v <= high(j - 1)) --j;
    while (v > high(j)) ++j;
    return j;
}

// Values in any order summed up in narrow cells of their range, each keeping its least and
// greatest value: a bin many cells wide holds a value of a cell exactly when it holds the
// cell's least or greatest value, unless the cell's values reach across the whole bin.
class ValueCells {
public:
    explicit ValueCells(std::span<const double> values) {
        if (values.empty()) return;
        const auto [lo, hi] = LeastAndGreatest(values);
        low_ = lo;
        high_ = hi;
        const double span = hi - lo;
        // Each candidate reads every cell: fewer cells for fewer values.
        const size_t many = std::clamp<size_t>(values.size() / 64, 64, kCells);
        const size_t cells = span > 0 && std::isfinite(span) ? many : 1;
        scale_ = span > 0 && std::isfinite(span) ? double(cells) / span : 0;
        least_.assign(cells, HUGE_VAL);
        greatest_.assign(cells, -HUGE_VAL);
        // A signed conversion, one step for the processor: v - low_ is never negative.
        const auto lastCell = int64_t(cells) - 1;
        for (const double v : values) {
            const auto c = size_t(std::min(int64_t((v - low_) * scale_), lastCell));
            least_[c] = std::min(least_[c], v);
            greatest_[c] = std::max(greatest_[c], v);
        }
    }

    // The least and greatest value.
    double least() const { return low_; }
    double greatest() const { return high_; }

    // The count of CountFilledBins, or -1 when some cell reaches across a bin.
    int32_t FilledBins(int32_t bins, double minMid, double interval) const {
        std::vector<char> filled(size_t(std::max(bins, 0)), 0);
        for (size_t c = 0; c < least_.size(); ++c) {
            if (least_[c] > greatest_[c]) continue;
            const int32_t a = FilledBinOf(least_[c], bins, minMid, interval);
            const int32_t b = FilledBinOf(greatest_[c], bins, minMid, interval);
            if (b > a + 1 && a < bins) return -1;
            if (a < bins) filled[size_t(a)] = 1;
            if (b < bins) filled[size_t(b)] = 1;
        }
        return int32_t(std::count(filled.begin(), filled.end(), 1));
    }

private:
    static constexpr size_t kCells = 4096;
    double low_ = 0, high_ = 0, scale_ = 0;
    std::vector<double> least_, greatest_;
};

int32_t CountFilledBinsOneByOne(std::span<const double> values, int32_t bins, double minMid,
                                double interval) {
    std::vector<char> filled(size_t(std::max(bins, 0)), 0);
    for (const double v : values) {
        const int32_t j = FilledBinOf(v, bins, minMid, interval);
        if (j < bins) filled[size_t(j)] = 1;
    }
    return int32_t(std::count(filled.begin(), filled.end(), 1));
}

}  // namespace

int32_t CountFilledBins(std::span<const double> sorted, int32_t bins, double minMid,
                        double interval) {
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        return CountFilledBinsOneByOne(sorted, bins, minMid, interval);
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

HistogramSetup HistogramReset(std::span<const double> sorted, double& min, double& max, bool full,
                              const QString& binsText) {
    int32_t b = full ? 0 : rt::ParseLongInput(binsText);
    const bool automatic = b == 0;
    const bool ascending = std::is_sorted(sorted.begin(), sorted.end());
    // Values in any order are read once into cells, and the candidates counted from them.
    std::optional<ValueCells> cells;
    if (automatic) {
        const int32_t k0 = HistogramSearchLimit(static_cast<int64_t>(sorted.size()));
        int32_t best = 0;
        if (!ascending) cells.emplace(sorted);
        for (int32_t j = 1; j <= k0; ++j) {
            const Scale1 a = ScaleFor(j, min, max);
            const Scale1 other = ScaleFor(j < 10 ? j + 1 : j - 1, min, max);
            const Scale1& candidate = Shorter(other, a) ? other : a;
            int32_t count =
                cells ? cells->FilledBins(candidate.bins, candidate.start, candidate.step) : -1;
            if (count < 0)
                count = CountFilledBins(sorted, candidate.bins, candidate.start, candidate.step);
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
        double least = 0, greatest = 0;
        if (!sorted.empty()) {
            const auto [lo, hi] = ascending ? std::pair{sorted.front(), sorted.back()}
                                  : cells   ? std::pair{cells->least(), cells->greatest()}
                                            : LeastAndGreatest(sorted);
            least = lo;
            greatest = hi;
        }
        while (b >= 1 && (sorted.empty() || greatest <= s.start + (b - 1) * w - w / 2)) --b;
        int32_t d = 0;
        while (d < b && least > s.start + d * w + w / 2) ++d;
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
