// plot_kernels_test.cpp: ROC area standard error, pooled label, funnel transforms, edges.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/plot_kernels.h"

#include <gtest/gtest.h>

#include "graph_test_support.h"
#include "platform/runtime/missing_value.h"

namespace korvane::graphics {
namespace {

using platform::runtime::MissingValue;
using testing::GraphTest;

class PlotKernelsTest : public GraphTest {};

// Arrays indexed [series][case], cases from 1.
std::vector<std::vector<double>> oneSeries(std::vector<double> cases) {
    cases.insert(cases.begin(), 0.0);
    return {cases};
}

TEST_F(PlotKernelsTest, RocAreaStandardErrorAgainstR) {
    // R 4.2: x <- c(3.1, 4.5, 4.5, 6.0, 7.2); y <- c(2.0, 3.1, 4.0, 4.5, 5.5, 1.2);
    // P <- outer(x, y, function(a, b) ifelse(b < a, 1, ifelse(b == a, 0.5, 0)));
    // sqrt(var(rowMeans(P)) / 5 + var(colMeans(P)) / 6) = 0.1453921899170959, mean(P) =
    // 0.78333333333333333
    const auto pos = oneSeries({3.1, 4.5, 4.5, 6.0, 7.2});
    const auto neg = oneSeries({2.0, 3.1, 4.0, 4.5, 5.5, 1.2});
    EXPECT_NEAR(ComputeRocAreaSE(0, pos, neg, 5, 6, 0.78333333333333333), 0.1453921899170959,
                1e-14);
}

TEST_F(PlotKernelsTest, RocAreaEdgeCases) {
    // Perfect separation and complete ties both have standard error 0.
    EXPECT_EQ(ComputeRocAreaSE(0, oneSeries({5, 6, 7}), oneSeries({1, 2}), 3, 2, 1), 0);
    EXPECT_EQ(ComputeRocAreaSE(0, oneSeries({3, 3}), oneSeries({3, 3, 3}), 2, 3, 0.5), 0);
    // One case in a group: its variance term divides by n - 1 = 0, so there is no SE (R 4.2:
    // var(4) is NA).
    EXPECT_EQ(ComputeRocAreaSE(0, oneSeries({4}), oneSeries({1, 5, 3}), 1, 3, 2.0 / 3),
              MissingValue);
    EXPECT_EQ(ComputeRocAreaSE(0, oneSeries({4, 6}), oneSeries({1}), 2, 1, 1), MissingValue);
    // Arrays shorter than the counts, or an empty group: no value.
    EXPECT_EQ(ComputeRocAreaSE(0, oneSeries({4}), oneSeries({1}), 2, 1, 0.5), MissingValue);
    EXPECT_EQ(ComputeRocAreaSE(1, oneSeries({4}), oneSeries({1}), 1, 1, 1), MissingValue);
    EXPECT_EQ(ComputeRocAreaSE(0, oneSeries({4}), oneSeries({1}), 1, 0, 1), MissingValue);
    EXPECT_EQ(ScoreRocPair(2, 1), 1);
    EXPECT_EQ(ScoreRocPair(2, 2), 0.5);
    EXPECT_EQ(ScoreRocPair(1, 2), 0);
}

TEST_F(PlotKernelsTest, PooledLabel) {
    EXPECT_EQ(MakePooledLabel(QStringLiteral("Mantel-Haenszel FIXED EFFECTS")),
              QStringLiteral("combined [fixed]"));
    EXPECT_EQ(MakePooledLabel(QStringLiteral("DerSimonian-Laird random effects")),
              QStringLiteral("combined [random]"));
    EXPECT_EQ(MakePooledLabel(QStringLiteral("random effects or fixed effects")),
              QStringLiteral("combined [fixed]"));
    EXPECT_EQ(MakePooledLabel(QStringLiteral("Peto")), QStringLiteral("combined"));
}

TEST_F(PlotKernelsTest, FunnelTransformAndMapping) {
    EXPECT_EQ(TransformFunnelValue(4, 9, 1), 4);
    EXPECT_EQ(TransformFunnelValue(4, 9, 2), 0.25);
    EXPECT_EQ(TransformFunnelValue(0, 8, 2), 0.125);
    EXPECT_EQ(TransformFunnelValue(0, 0, 2), 0);
    EXPECT_EQ(TransformFunnelValue(16, 0, 7), 4);
    EXPECT_EQ(TransformFunnelValue(-16, 0, 7), 0);
    EXPECT_EQ(TransformFunnelValue(16, 0, 3), 0);
    // Standard plot area: height 600, bottom 100.
    ResetPlotArea();
    EXPECT_EQ(MapValueToPlotY(100, 2, 1, false), 400);
    EXPECT_EQ(MapValueToPlotY(100, 2, 0.5, true), 550);  // (600 + 200) - (150 + 100)
    EXPECT_EQ(MapValueToPlotY(100, 2, 0, true), 700);    // the top of the plot area
}

TEST_F(PlotKernelsTest, SnapTinyToZero) {
    EXPECT_EQ(SnapTinyToZero(0, 1E-17), 1E-17);
    EXPECT_EQ(SnapTinyToZero(0.5, 1E-17), 0);
    EXPECT_EQ(SnapTinyToZero(0.5, 0.1 * 3 - 0.3), 0);
    EXPECT_EQ(SnapTinyToZero(0.5, 1E-10), 1E-10);
}

}  // namespace
}  // namespace korvane::graphics
