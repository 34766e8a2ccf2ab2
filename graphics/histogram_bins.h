// histogram_bins.h: the histogram's bins: the automatic proposal of the number of bins, the
// smallest mid-point and the interval from sorted data, and the Low / Mid-point / High preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

namespace korvane::graphics {

// The values the proposal reads: of the columns (indexed [column][row], rows used from 1,
// column i holding counts[i] rows), the first with the largest count, its rows 1..count with
// cells equal to MissingValue dropped, in the columns' order.
std::vector<double> HistogramDataValues(const std::vector<std::vector<double>>& columns,
                                        const std::vector<int32_t>& counts);
// The same read where they lie, for columns fetched with their missing cells dropped (none of
// the rows counted holds MissingValue): rows 1..count of that column.
std::span<const double> HistogramDataColumn(const std::vector<std::vector<double>>& columns,
                                            const std::vector<int32_t>& counts);

// The automatic search tries 1..k0 bins: n^0.88 / 4 to the nearest whole number, within 7..20.
int32_t HistogramSearchLimit(int64_t n);

// Characters of the default number texts of step and start together; a scale is shorter
// than another when this is smaller.
int32_t ScaleTextLength(double start, double step);

// Bins of mid-points minMid + i x interval; a value v falls in the bin with low < v <= high.
// The number of non-empty bins among the first `bins`; values below the first bin count in it.
// The values may be in any order.
int32_t CountFilledBins(std::span<const double> values, int32_t bins, double minMid,
                        double interval);
inline int32_t CountFilledBins(const std::vector<double>& values, int32_t bins, double minMid,
                               double interval) {
    return CountFilledBins(std::span<const double>(values), bins, minMid, interval);
}

struct HistogramSetup {
    int32_t bins = 0;
    double minMid = 0;
    double interval = 0;
    // The three box texts: "Number of bins:", "Minimum bin mid-point:", "Bin mid-point interval:".
    QString binsText;
    QString midMinText;
    QString midIntText;
    QStringList preview;
};

// The proposal. full: automatic number of bins ("&Auto Bins"); otherwise binsText gives the
// number of bins (a text that is no number, or 0, means automatic too), held to 1..20. min
// and max are the data range (AxisScale's XDataMin and XDataMax), widened by 1 each in place
// when they are equal, as the scale routine does.
// The values may be in any order, to the same proposal.
HistogramSetup HistogramReset(std::span<const double> values, double& min, double& max, bool full,
                              const QString& binsText);

// The preview: a heading "Low", "Mid-point", "High" and one line per bin, tab-separated, each
// number with at most 9 decimals. snapTiny: numbers below 2.22E-16 in magnitude show as 0 when
// minMid is above that. bins of 0 or less give the heading alone; a typed count beyond
// kMaxPreviewBins lists only the first kMaxPreviewBins bins.
inline constexpr int32_t kMaxPreviewBins = 1000;
QStringList HistogramPreview(int32_t bins, double minMid, double interval, bool snapTiny);

// "&Manual Reset": the preview of the three typed texts, numbers read as typed (0 when not
// numbers), the count not limited.
QStringList HistogramManualPreview(const QString& binsText, const QString& midMinText,
                                   const QString& midIntText);

}  // namespace korvane::graphics
