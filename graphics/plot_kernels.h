// plot_kernels.h: small computations particular plots rely on: the standard error of a ROC
// area, the pooled-row label of forest plots, the funnel-plot transform and vertical mapping,
// the removal of floating-point residue from histogram edges, and the extremes of values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace korvane::graphics {

// 1 when negative < positive, 0.5 when equal, 0 otherwise.
double ScoreRocPair(double positive, double negative);
// DeLong standard error of the empirical ROC area. positives[series][1..N1] and
// negatives[series][1..N2] (index 0 unused); area the mean pair score. MissingValue when the
// arrays do not hold the cases named or a group has fewer than two cases.
double ComputeRocAreaSE(int32_t series, const std::vector<std::vector<double>>& positives,
                        const std::vector<std::vector<double>>& negatives, int32_t N1, int32_t N2,
                        double area);
QString MakePooledLabel(const QString& methodText);
double TransformFunnelValue(double value, double fallback, int32_t mode);
int32_t MapValueToPlotY(int32_t offset, double maximum, double value, bool flip);
double SnapTinyToZero(double reference, double value);
// The least and the greatest of values in any order (both 0 for none), in one pass.
std::pair<double, double> LeastAndGreatest(std::span<const double> values);

}  // namespace korvane::graphics
