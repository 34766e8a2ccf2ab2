// roc_statistics_test.cpp: the figures of a ROC series from its sorted samples against pROC,
// wilcox.test and the pairwise definitions they stand for.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "graphics/plot_kernels.h"
#include "numeric/graph_routines.h"
#include "numeric/mann_whitney.h"
#include "platform/runtime/missing_value.h"

namespace korvane::graphics {
namespace {

using platform::runtime::MissingValue;

// Present x <- c(3.1, 4.5, 4.5, 6.0, 7.2), absent y <- c(2.0, 3.1, 4.0, 4.5, 5.5, 1.2), in
// worksheet order.
const std::vector<double> kPresentValues = {3.1, 4.5, 4.5, 6.0, 7.2};
const std::vector<double> kAbsentValues = {2.0, 3.1, 4.0, 4.5, 5.5, 1.2};

TEST(RocStatistics, AreaAndStandardErrorAgainstPRoc) {
    // R 4.2, pROC 1.18: r <- roc(controls = y, cases = x, direction = "<");
    // auc(r) = 0.78333333333333333, sqrt(var(r, method = "delong")) = 0.1453921899170959;
    // wilcox.test(x, y)$statistic W = 23.5.
    const SortedRocSeries s = SortRocSeries(kPresentValues, kAbsentValues);
    const RocAreaEstimate e = EstimateRocArea(s);
    EXPECT_EQ(e.U, 23.5);
    EXPECT_NEAR(e.area, 0.78333333333333333, 1e-15);
    EXPECT_NEAR(e.theta, 0.78333333333333333, 1e-15);
    EXPECT_NEAR(e.se, 0.1453921899170959, 1e-14);
    // The drawn curve under ">=" has the same area (the empirical curve).
    EXPECT_NEAR(RocCurveArea(RocCurvePoints(s, kCutoffAtLeast), kCutoffAtLeast),
                0.78333333333333333, 1e-15);
    // Present values below the absent ones: the area turns, theta and the SE stay.
    const RocAreaEstimate m = EstimateRocArea(SortRocSeries(kAbsentValues, kPresentValues));
    EXPECT_NEAR(m.area, 1 - 0.78333333333333333, 1e-15);
    EXPECT_NEAR(m.theta, 0.78333333333333333, 1e-15);
    EXPECT_NEAR(m.se, e.se, 1e-15);
}

// The sorted walks agree with the pairwise definitions (Mann-Whitney through mid-ranks, the
// placement values over all pairs) on tied samples of unequal sizes.
TEST(RocStatistics, SortedWalksAgreeWithThePairwiseDefinitions) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> value(0, 30);
    for (const auto& [n1, n2] : std::vector<std::pair<int, int>>{{2, 2}, {7, 40}, {63, 18}}) {
        SCOPED_TRACE(n1);
        std::vector<double> x, y;
        for (int i = 0; i < n1; ++i) x.push_back(value(random) / 2.0 + 1);
        for (int i = 0; i < n2; ++i) y.push_back(value(random) / 2.0);
        const RocAreaEstimate e = EstimateRocArea(SortRocSeries(x, y));
        std::vector<double> pooled = x;
        pooled.insert(pooled.end(), y.begin(), y.end());
        EXPECT_EQ(e.U, numeric::ComputeMannWhitneyU(pooled, n1).U);
        std::vector<double> px = {0}, py = {0};
        px.insert(px.end(), x.begin(), x.end());
        py.insert(py.end(), y.begin(), y.end());
        EXPECT_NEAR(e.se, ComputeRocAreaSE(0, {px}, {py}, n1, n2, e.area), 1e-13);
    }
}

TEST(RocStatistics, EdgeCasesOfTheArea) {
    struct Case {
        std::vector<double> present, absent;
        double area, theta, se;
    };
    const std::vector<Case> cases = {
        // Complete separation: U = n1 n2; no spread in the placements.
        {{5, 6, 7}, {1, 2}, 1, 1, 0},
        {{1, 2}, {5, 6, 7}, 0, 1, 0},
        // Equal samples: every pair ties.
        {{3, 3}, {3, 3, 3}, 0.5, 0.5, 0},
        // One value in a group: that variance term has no value, nor has the SE.
        {{4}, {1, 5, 3}, 2.0 / 3, 2.0 / 3, MissingValue},
        {{4, 2}, {1}, 1, 1, MissingValue},
        // An empty group: nothing.
        {{}, {1, 2}, MissingValue, MissingValue, MissingValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.size() * 10 + c.absent.size());
        const RocAreaEstimate e = EstimateRocArea(SortRocSeries(c.present, c.absent));
        EXPECT_NEAR(e.area, c.area, 1e-15);
        EXPECT_NEAR(e.theta, c.theta, 1e-15);
        EXPECT_EQ(e.se, c.se);
    }
}

TEST(RocStatistics, OptimumUnderEachWeightAndRule) {
    // R 4.2, by hand over pooled <- sort(c(y, x)): the first c with w * mean(x >= c) +
    // mean(y < c) above all before it (">="), and with mean(x <= c) + mean(y > c) ("<=").
    struct Case {
        CutoffRule rule;
        double weight;
        double cutoff;
        int32_t a, b, c, d;
    };
    const std::vector<Case> cases = {
        {kCutoffAtLeast, 1, 4.5, 4, 2, 1, 4}, {kCutoffAtLeast, 2.5, 3.1, 5, 4, 0, 2},
        {kCutoffAtLeast, 0.3, 6, 2, 0, 3, 6}, {kCutoffAtMost, 1, 7.2, 5, 6, 0, 0},
        {kCutoffAbove, 1, 4, 4, 2, 1, 4},     {kCutoffBelow, 1, 1.2, 0, 0, 5, 6},
    };
    const SortedRocSeries s = SortRocSeries(kPresentValues, kAbsentValues);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule * 10 + c.weight);
        const RocOptimum o = FindOptimumCutoff(s, c.rule, c.weight);
        ASSERT_TRUE(o.found);
        EXPECT_EQ(o.cutoff, c.cutoff);
        EXPECT_EQ(o.counts.truePositives, c.a);
        EXPECT_EQ(o.counts.falsePositives, c.b);
        EXPECT_EQ(o.counts.falseNegatives, c.c);
        EXPECT_EQ(o.counts.trueNegatives, c.d);
        EXPECT_EQ(o.counts.sensitivity, double(c.a) / 5);
        EXPECT_EQ(o.counts.specificity, double(c.d) / 6);
        const RocCounts at = CountAtCutoff(s, c.cutoff, c.rule);
        EXPECT_EQ(at.truePositives, c.a);
        EXPECT_EQ(at.falsePositives, c.b);
    }
}

TEST(RocStatistics, CurveOfCompleteSeparationAndOfExchangedColumns) {
    // Every present value above every absent one under ">=": from (1, 1) along the top to
    // (0, 1), then down the left edge; the optimum is the smallest present value.
    const SortedRocSeries s = SortRocSeries({8, 6, 7}, {1, 3, 2});
    const std::vector<RocPoint> points = RocCurvePoints(s, kCutoffAtLeast);
    const std::vector<std::pair<double, double>> expected = {{1, 1}, {2.0 / 3, 1}, {1.0 / 3, 1},
                                                             {0, 1}, {0, 2.0 / 3}, {0, 1.0 / 3}};
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].first, 1e-15) << i;
        EXPECT_NEAR(points[i].y, expected[i].second, 1e-15) << i;
    }
    const RocOptimum o = FindOptimumCutoff(s, kCutoffAtLeast, 1);
    EXPECT_EQ(o.cutoff, 6);
    EXPECT_EQ(o.counts.sensitivity, 1);
    EXPECT_EQ(o.counts.specificity, 1);
    EXPECT_EQ(RocCurveArea(points, kCutoffAtLeast), 1);
    // Rules 3 and 4 on exchanged columns draw the same curve area as rules 1 and 2.
    const SortedRocSeries t = SortRocSeries(kAbsentValues, kPresentValues);
    const SortedRocSeries u = SortRocSeries(kPresentValues, kAbsentValues);
    EXPECT_NEAR(RocCurveArea(RocCurvePoints(t, kCutoffAtMost), kCutoffAtMost),
                RocCurveArea(RocCurvePoints(u, kCutoffAtLeast), kCutoffAtLeast), 1e-15);
    EXPECT_NEAR(RocCurveArea(RocCurvePoints(t, kCutoffBelow), kCutoffBelow),
                RocCurveArea(RocCurvePoints(u, kCutoffAbove), kCutoffAbove), 1e-15);
}

// The area read in place is the sum of the trapezoid routine over the copied coordinates, to the
// last bit, under every rule, on a large tied series.
TEST(RocStatistics, CurveAreaIsTheTrapezoidRoutinesSum) {
    std::mt19937 random(93);
    std::normal_distribution<double> normal;
    std::vector<double> x(3000), y(4100);
    for (double& v : x) v = std::round(normal(random) * 40 + 30) / 40;
    for (double& v : y) v = std::round(normal(random) * 40) / 40;
    const SortedRocSeries s = SortRocSeries(x, y);
    for (const CutoffRule rule : {kCutoffAtLeast, kCutoffAbove, kCutoffAtMost, kCutoffBelow}) {
        SCOPED_TRACE(rule);
        const std::vector<RocPoint> points = RocCurvePoints(s, rule);
        const bool reversed = rule == kCutoffAtMost || rule == kCutoffBelow;
        std::vector<double> px, py;
        for (size_t i = 0; i < points.size(); ++i) {
            const RocPoint& p = points[reversed ? points.size() - 1 - i : i];
            px.push_back(p.x);
            py.push_back(p.y);
        }
        EXPECT_EQ(RocCurveArea(points, rule),
                  numeric::RocAreaTrapezoid(px, py, int32_t(points.size())));
    }
    EXPECT_EQ(RocCurveArea({}, kCutoffAtLeast), MissingValue);
}

}  // namespace
}  // namespace korvane::graphics
