// two_way_friedman_test.cpp: the randomized-block table, the two-factor kernel and the
// Friedman test with its comparisons against R 4.2.2 (anova(lm(y ~ block + treatment)),
// TukeyHSD, friedman.test; Conover's T2 and pair formulas coded in R on rank, pf, qt, pt).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/anova/friedman_computation.h"
#include "analyses/anova/multiple_comparisons_computation.h"
#include "analyses/anova/two_way_anova_computation.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// Three treatments in six blocks; block 4 lacks a value and is left out. Every complete block
// ranks the treatments alike (T3 < T1 < T2).
const std::vector<GroupCells> kBlocks = {
    {5.1, 4.8, 6.2, 5.5, 4.9, 5.7}, {6.0, 5.2, 6.8, M, 5.6, 6.1}, {4.2, 4.5, 5.1, 4.9, 4.0, 4.8}};
// Rankings that differ between blocks, with a tie in the last block.
const std::vector<GroupCells> kMixed = {
    {3.1, 2.8, 4.0, 3.3, 2.9, 3.6}, {3.4, 2.6, 4.4, 3.9, 3.0, 3.6}, {2.7, 2.9, 3.8, 3.1, 2.5, 3.2}};

TEST(TwoWayAnova, RandomizedBlocksAgreeWithLm) {
    // R: anova(lm(y ~ blk + trt)) over the five complete blocks.
    const TwoWayAnovaResult r = ComputeTwoWayAnova(kBlocks);
    ASSERT_EQ(r.table.status, 0);
    EXPECT_EQ(r.blocks, 5);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_NEAR(r.table.rowsSS, 3.18666666666667, 1e-11);
    EXPECT_NEAR(r.table.columnsSS, 5.08133333333334, 1e-11);
    EXPECT_NEAR(r.table.residualSS, 0.445333333333334, 1e-11);
    EXPECT_NEAR(r.table.totalSS, 3.18666666666667 + 5.08133333333334 + 0.445333333333334, 1e-11);
    EXPECT_EQ(r.table.rowsDf, 4);
    EXPECT_EQ(r.table.columnsDf, 2);
    EXPECT_EQ(r.table.residualDf, 8);
    EXPECT_EQ(r.table.totalDf, 14);
    EXPECT_NEAR(r.rowsF, 14.311377245509, 1e-9);
    EXPECT_NEAR(r.rowsP, 0.0010192721519938, 1e-12);
    EXPECT_NEAR(r.columnsF, 45.6407185628742, 1e-9);
    EXPECT_NEAR(r.columnsP, 4.21587502005191e-05, 1e-14);
    const std::vector<double> means = {5.34, 5.94, 4.52};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.table.columnMeans[i], means[i], 1e-12);

    // The follow-ups take the table's residual df (8), not N - k: R's TukeyHSD(aov(y ~ blk +
    // trt), "trt") agrees. Rows in |q| order: T2-T3, T1-T3, T1-T2.
    const GroupMeansSummary s{
        {5, 5, 5}, r.table.columnMeans, r.errorMeanSquare, r.table.residualDf, {"1", "2", "3"}};
    const ContrastTable t = ComputeTukeyComparisons(s, 95);
    ASSERT_EQ(t.rows.size(), 3u);
    const double lower[] = {0.993611604814578, 0.393611604814578, -1.026388395185423};
    const double p[] = {3.21054342075078e-05, 1.47324731591680e-03, 9.51921658534838e-03};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(t.rows[i].LowerLimit, lower[i], 1e-5);
        EXPECT_NEAR(t.rows[i].PValue, p[i], 1e-6);
    }
}

TEST(TwoWayAnova, TooFewBlocksOrNoVariationIsRefused) {
    struct Case {
        const char* name;
        std::vector<GroupCells> treatments;
        int32_t status;
    };
    const Case cases[] = {
        {"one complete block", {{1, M}, {2, 3}}, kTwoFactorTooSmall},
        {"one treatment", {{1, 2, 3}}, kTwoFactorTooSmall},
        {"every value equal", {{4, 4}, {4, 4}}, kTwoFactorNoVariation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeTwoWayAnova(c.treatments).table.status, c.status);
    }
    // Replicates: the residual is what the rows, columns and interaction leave. R:
    // anova(lm(y ~ r * cc)) of this 2 x 2 layout with two replicates: 40.5, 12.5, 4.5, 8.
    const ObservationCube cube = {{{1, 3}, {4, 6}}, {{2, 4}, {8, 10}}};
    const TwoFactorResult rep = ComputeTwoFactorAnova(cube, 2, 2, 2);
    ASSERT_EQ(rep.status, 0);
    EXPECT_NEAR(rep.rowsSS, 40.5, 1e-12);
    EXPECT_NEAR(rep.columnsSS, 12.5, 1e-12);
    EXPECT_NEAR(rep.interactionSS, 4.5, 1e-12);
    EXPECT_NEAR(rep.residualSS, 8.0, 1e-12);
    EXPECT_EQ(rep.residualDf, 4);
    EXPECT_NEAR(rep.rowsSS + rep.columnsSS + rep.interactionSS + rep.residualSS, rep.totalSS,
                1e-12);
}

TEST(ReplicateTwoWay, MissingRepeatLeavesTheTableOfTheObservedValues) {
    // Three subjects by two treatments, two repeats; subject 2's second repeat of treatment 2
    // is missing. R 4.2: car::Anova(lm(y ~ subj * trt), type = 2) on the 11 observed values
    // (subjects and treatments each adjusted for the other; the interaction and the residual
    // as anova(lm()) gives them in either order): a cell mean in its place would have given
    // the filled table's 29.17, 30.08 and 1.17.
    const ObservationCube cube = {{{10, 11}, {12, 13}, {9, 8}}, {{14, 15}, {15, M}, {11, 12}}};
    const ReplicateTwoWayResult r = ComputeReplicateTwoWayAnova(cube);
    ASSERT_EQ(r.fault, 0);
    ASSERT_EQ(r.table.status, 0);
    EXPECT_EQ(r.missingRepeats, 1);
    EXPECT_NEAR(r.table.rowsSS, 27.2, 1e-12);
    EXPECT_NEAR(r.table.columnsSS, 28.1666666666667, 1e-12);
    EXPECT_NEAR(r.table.interactionSS, 1, 1e-12);
    EXPECT_NEAR(r.table.residualSS, 2.5, 1e-12);
    EXPECT_NEAR(r.table.totalSS, 53.6363636363636, 1e-12);
    EXPECT_EQ(r.table.residualDf, 5);
    EXPECT_EQ(r.table.totalDf, 10);
    EXPECT_NEAR(r.errorMeanSquare, 0.5, 1e-12);
    EXPECT_NEAR(r.rowsF, 27.2, 1e-11);
    EXPECT_NEAR(r.rowsP, 0.002055696035784542, 1e-14);
    EXPECT_NEAR(r.columnsF, 56.33333333333335, 1e-11);
    EXPECT_NEAR(r.columnsP, 0.000663964296267304, 1e-14);
    EXPECT_NEAR(r.interactionF, 1, 1e-11);
    EXPECT_NEAR(r.interactionP, 0.431201150371692377, 1e-13);
    // The treatments' observed means over their observed sizes, the comparison on the
    // residual's 5 df: R tapply(y, trt, mean), qtukey(0.95, 2, 5) and ptukey(|d| / se, 2, 5,
    // lower.tail = FALSE) with se^2 = 0.5 / 2 (1/6 + 1/5) (Tukey-Kramer).
    EXPECT_EQ(r.columnSizes, (std::vector<int32_t>{6, 5}));
    EXPECT_NEAR(r.table.columnMeans[0], 10.5, 1e-13);
    EXPECT_NEAR(r.table.columnMeans[1], 13.4, 1e-13);
    const GroupMeansSummary s{r.columnSizes,
                              r.table.columnMeans,
                              r.errorMeanSquare,
                              r.table.residualDf,
                              {"Treatment 1", "Treatment 2"}};
    const ContrastTable t = ComputeTukeyComparisons(s, 95);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_NEAR(t.rows[0].Difference, -2.9, 1e-12);
    EXPECT_NEAR(t.rows[0].LowerLimit, -4.00065730179399, 1e-5);
    EXPECT_NEAR(t.rows[0].PValue, 0.00106654395040395, 1e-6);
    // Without a blank the residual keeps every degree of freedom: 2 x 3 x (2 - 1).
    ObservationCube full = cube;
    full[1][1][1] = 16;
    EXPECT_EQ(ComputeReplicateTwoWayAnova(full).table.residualDf, 6);
    // A cell without any observation stops the analysis.
    EXPECT_EQ(ComputeReplicateTwoWayAnova({{{1, 2}, {M, M}}, {{3, 4}, {5, 6}}}).fault,
              kReplicateEmptyCell);
}

TEST(Friedman, AgreesWithConoversFormulas) {
    // R: r <- t(apply(m, 1, rank)); T1 equals friedman.test(m)$statistic.
    const FriedmanResult f = ComputeFriedmanTest(kMixed);
    EXPECT_EQ(f.blocks, 6);
    EXPECT_EQ(f.rankSums, (std::vector<double>{12.5, 15.5, 8}));
    EXPECT_DOUBLE_EQ(f.A2, 83.5);
    EXPECT_DOUBLE_EQ(f.B2, 76.75);
    EXPECT_NEAR(f.T1, 4.95652173913043, 1e-12);
    EXPECT_NEAR(f.T2, 3.51851851851852, 1e-12);
    EXPECT_NEAR(f.P, 0.0696674095445192, 1e-12);
    EXPECT_FALSE(f.significant);
    const FriedmanComparisons c = CompareFriedmanTreatments(f, {"F1", "F2", "F3"}, 0);
    EXPECT_EQ(c.df, 10);
    EXPECT_NEAR(c.t, 2.22813885198627, 1e-10);
    ASSERT_EQ(c.pairs.size(), 3u);
    const double d[] = {-3, 4.5, 7.5};
    const double p[] = {0.316642915020012, 0.14492760540408, 0.024937241264986};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(c.pairs[i].statistic, d[i]);
        EXPECT_NEAR(c.pairs[i].critical, 6.34139434385047, 1e-9);
        EXPECT_NEAR(c.pairs[i].P, p[i], 1e-12);
        EXPECT_EQ(c.pairs[i].significant, i == 2);
    }
    EXPECT_EQ(c.pairs[2].compare, "F2 vs. F3");
    // A level above 0.5 stands for its complement.
    EXPECT_NEAR(CompareFriedmanTreatments(f, {}, 0.95).t, c.t, 1e-12);
}

TEST(Friedman, BlocksRankingAlikeGiveAnInfiniteStatistic) {
    // R: T2 = (b - 1)(B2 - C1) / (A2 - B2) with A2 = B2 = 70 is Inf, pf(Inf, ...) = 0.
    const FriedmanResult f = ComputeFriedmanTest(kBlocks);
    EXPECT_EQ(f.blocks, 5);
    EXPECT_EQ(f.T2, report::InfinityCode);
    EXPECT_EQ(f.P, 0);
    EXPECT_TRUE(f.significant);
    EXPECT_NEAR(f.T1, 10, 1e-12);  // R: friedman.test(m)$statistic
    // One complete block: nothing computed.
    const FriedmanResult one = ComputeFriedmanTest({{1, M}, {2, 3}});
    EXPECT_EQ(one.blocks, 1);
    EXPECT_EQ(one.T2, M);
    EXPECT_FALSE(one.significant);
}

}  // namespace
}  // namespace korvane::analyses::anova
