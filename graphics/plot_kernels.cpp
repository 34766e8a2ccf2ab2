// plot_kernels.cpp: ROC area standard error, pooled label, funnel transforms, edge cleaning.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/plot_kernels.h"

#include <cmath>

#include "graphics/graph_state.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

// Does the arithmetic behind several plots, each function working from its arguments alone except
// MapValueToPlotY, which reads the plot geometry in Graph(). The pair score here is the building
// block of ComputeRocAreaSE, which averages it over the cases of both groups. The remaining
// functions stand on their own and need no order of calls.
double ScoreRocPair(double positive, double negative) {
    if (negative < positive) return 1;
    if (negative == positive) return 0.5;
    return 0;
}

// Each case gets a placement value, its mean pair score against the whole other group, and the
// spread of these values about the area gives the variance. With positives 3 and 1 and negatives 2
// and 0 the area is 0.75, the placements are 1 and 0.5 on one side and 0.5 and 1 on the other,
// both variances are 0.125, and the result is sqrt(0.125 / 2 + 0.125 / 2), about 0.354.
double ComputeRocAreaSE(int32_t series, const std::vector<std::vector<double>>& positives,
                        const std::vector<std::vector<double>>& negatives, int32_t N1, int32_t N2,
                        double area) {
    if (N1 < 1 || N2 < 1 || series < 0) return MissingValue;
    const auto s = static_cast<size_t>(series);
    if (s >= positives.size() || s >= negatives.size() ||
        positives[s].size() < static_cast<size_t>(N1) + 1 ||
        negatives[s].size() < static_cast<size_t>(N2) + 1)
        return MissingValue;
    const std::vector<double>& X = positives[s];
    const std::vector<double>& Y = negatives[s];
    std::vector<double> v10(N1 + 1, 0.0), v01(N2 + 1, 0.0);
    for (int32_t i = 1; i <= N1; ++i) {
        double sum = 0;
        for (int32_t j = 1; j <= N2; ++j) sum += ScoreRocPair(X[i], Y[j]);
        v10[i] = sum / N2;
    }
    for (int32_t j = 1; j <= N2; ++j) {
        double sum = 0;
        for (int32_t i = 1; i <= N1; ++i) sum += ScoreRocPair(X[i], Y[j]);
        v01[j] = sum / N1;
    }
    // A group of one case has no variance of its placement values (n - 1 = 0): no SE.
    if (N1 < 2 || N2 < 2) return MissingValue;
    double s10 = 0, s01 = 0;
    for (int32_t i = 1; i <= N1; ++i) s10 += (v10[i] - area) * (v10[i] - area);
    s10 /= (N1 - 1);
    for (int32_t j = 1; j <= N2; ++j) s01 += (v01[j] - area) * (v01[j] - area);
    s01 /= (N2 - 1);
    const double var = s10 / N1 + s01 / N2;
    // Written as a negated comparison so that a NaN, for instance from a NaN area, is turned away
    // too.
    if (!(var >= 0) || !std::isfinite(var)) return MissingValue;
    return std::sqrt(var);
}

QString MakePooledLabel(const QString& methodText) {
    using platform::runtime::TextFind;
    QString label = QStringLiteral("combined");
    if (TextFind(methodText, QStringLiteral("fixed effects")) >= 0)
        label += QStringLiteral(" [fixed]");
    else if (TextFind(methodText, QStringLiteral("random effects")) >= 0)
        label += QStringLiteral(" [random]");
    return label;
}

double TransformFunnelValue(double value, double fallback, int32_t mode) {
    switch (mode) {
        case 1:
            return value;
        case 2:
            // A value of 0 has no reciprocal, so the fallback's is used: value 0 with fallback 4
            // gives 0.25, and 0 comes back only when both are 0.
            if (value != 0) return 1 / value;
            return fallback != 0 ? 1 / fallback : 0;
        case 7:
            return value < 0 ? 0 : std::sqrt(value);
        default:
            return 0;
    }
}

int32_t MapValueToPlotY(int32_t offset, double maximum, double value, bool flip) {
    const GraphState& g = Graph();
    const double y = value / maximum * g.PlotHeight + offset;
    if (!flip) return RoundPosition(y);
    // Mirrors y within the plot: with offset equal to PlotBottom, value 0 lands on PlotBottom +
    // PlotHeight and the maximum on PlotBottom.
    return RoundPosition((g.PlotHeight + 2.0 * g.PlotBottom) - y);
}

double SnapTinyToZero(double reference, double value) {
    constexpr double kTiny = 2.22044604925031E-16;
    // The reference tells residue from real data: when it is itself tiny, a tiny value may be
    // genuine and is kept.
    if (std::fabs(reference) > kTiny && std::fabs(value) < kTiny) return 0;
    return value;
}

std::pair<double, double> LeastAndGreatest(std::span<const double> values) {
    double least = values.empty() ? 0 : values[0], greatest = least;
    // Without branches: the processor cannot foresee which values of random data set a new
    // extreme.
    for (const double v : values) {
        // A NaN after the first value fails both comparisons and is passed over, but one in first
        // place stays the result.
        least = v < least ? v : least;
        greatest = v > greatest ? v : greatest;
    }
    return {least, greatest};
}

}  // namespace korvane::graphics
