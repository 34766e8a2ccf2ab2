// one_way_anova_test.cpp: the one-way table, its comparisons of means and the homogeneity
// tests against R 4.2.2 (aov, TukeyHSD, bartlett.test, mvtnorm 1.1 for Dunnett; the Levene,
// Scheffe, Newman-Keuls and Bonferroni formulas coded in R on top of qf, pf, qt, pt, ptukey).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/anova/multiple_comparisons_computation.h"
#include "analyses/anova/one_way_anova_computation.h"
#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// Unequal sizes, a missing cell inside the second group:
//   A <- c(12.1, 14.3, 9.8, 11.5, 13.2, 10.7); B <- c(8.4, 15.9, 11.2, 7.6, 16.8, 12.3, 9.9)
//   C <- c(15.2, 17.1, 14.8, 16.3, 18.0)
const std::vector<GroupCells> kUnequal = {{12.1, 14.3, 9.8, 11.5, 13.2, 10.7},
                                          {8.4, 15.9, 11.2, M, 7.6, 16.8, 12.3, 9.9},
                                          {15.2, 17.1, 14.8, 16.3, 18.0}};
// Equal sizes: X <- c(4.2, 5.1, 3.8, 4.9, 4.5); Y <- c(6.3, 5.8, 7.1, 6.6, 5.9);
//   Z <- c(4.8, 5.5, 5.0, 4.4, 5.6)
const std::vector<GroupCells> kEqual = {
    {4.2, 5.1, 3.8, 4.9, 4.5}, {6.3, 5.8, 7.1, 6.6, 5.9}, {4.8, 5.5, 5.0, 4.4, 5.6}};

GroupMeansSummary SummaryOf(const std::vector<GroupCells>& groups, std::vector<QString> titles) {
    const OneWayAnovaResult r = ComputeOneWayAnova(groups);
    return {r.groupSizes, r.groupMeans, r.errorMeanSquare, r.errorDf, std::move(titles)};
}

TEST(OneWayAnova, TableAgreesWithAov) {
    struct Case {
        const char* name;
        const std::vector<GroupCells>* groups;
        std::vector<int32_t> sizes;
        double between, within, F, P;
        int32_t errorDf;
    };
    // R: summary(aov(y ~ g)) on the data above.
    const Case cases[] = {
        {"unequal sizes, missing cell",
         &kUnequal,
         {6, 7, 5},
         71.8671587301587,
         95.6756190476191,
         5.63365772640489,
         0.0149646571095875,
         15},
        {"equal sizes",
         &kEqual,
         {5, 5, 5},
         8.896,
         3.224,
         16.5558312655087,
         0.000354286398723805,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OneWayAnovaResult r = ComputeOneWayAnova(*c.groups);
        EXPECT_EQ(r.fault, 0);
        EXPECT_EQ(r.groupSizes, c.sizes);
        EXPECT_NEAR(r.betweenSS, c.between, 1e-10);
        EXPECT_NEAR(r.withinSS, c.within, 1e-10);
        EXPECT_NEAR(r.totalSS, c.between + c.within, 1e-10);
        EXPECT_EQ(r.betweenDf, 2);
        EXPECT_EQ(r.errorDf, c.errorDf);
        EXPECT_EQ(r.totalDf, c.errorDf + 2);
        EXPECT_NEAR(r.errorMeanSquare, c.within / c.errorDf, 1e-12);
        EXPECT_NEAR(r.F, c.F, 1e-10);
        EXPECT_NEAR(r.P, c.P, 1e-12);
    }
    // Two groups: F is the square of the pooled t. R: t.test(A, C, var.equal = TRUE)$statistic
    // = -4.75841990222714.
    const OneWayAnovaResult two = ComputeOneWayAnova({kUnequal[0], kUnequal[2]});
    EXPECT_NEAR(two.F, 4.75841990222714 * 4.75841990222714, 1e-10);
    EXPECT_EQ(two.betweenDf, 1);
}

TEST(OneWayAnova, UndefinedFiguresAreMissing) {
    // One value per group leaves no error degrees of freedom; an empty group has no mean.
    const OneWayAnovaResult single = ComputeOneWayAnova({{1.0}, {3.0}});
    EXPECT_EQ(single.fault, kOneWayNoErrorDf);
    EXPECT_EQ(single.errorMeanSquare, M);
    EXPECT_EQ(single.F, M);
    EXPECT_EQ(single.P, M);
    const OneWayAnovaResult empty = ComputeOneWayAnova({{1.0, 2.0, 4.0}, {M, M}});
    EXPECT_EQ(empty.fault, kOneWayEmptyGroup);
    EXPECT_EQ(empty.groupMeans[1], M);
    EXPECT_EQ(empty.groupSizes[1], 0);
}

TEST(OneWayAnova, GroupsWithoutSpreadHaveNoWithinSum) {
    // Each group holds one value repeated, as when the data column is its own identifier;
    // total - between rounds to -9.09E-13 on these. R: summary(aov(y ~ g)) with
    //   y <- rep(c(54.4, 26.8, 84.5, 70.2), c(5, 4, 3, 3)): between 6464.304 on 3 df,
    //   residuals 0 on 11 df ("essentially perfect fit").
    const std::vector<GroupCells> constant = {{54.4, 54.4, 54.4, 54.4, 54.4},
                                              {26.8, 26.8, 26.8, 26.8},
                                              {84.5, 84.5, 84.5},
                                              {70.2, 70.2, 70.2}};
    const OneWayAnovaResult r = ComputeOneWayAnova(constant);
    EXPECT_EQ(r.fault, 0);
    EXPECT_NEAR(r.betweenSS, 6464.304, 1e-9);
    EXPECT_EQ(r.withinSS, 0);
    EXPECT_EQ(r.errorDf, 11);
    EXPECT_EQ(r.errorMeanSquare, 0);
    EXPECT_EQ(r.F, report::InfinityCode);
    EXPECT_EQ(r.P, 0);
    // Equal means as well: 0 / 0 has no F.
    const OneWayAnovaResult flat = ComputeOneWayAnova({{2.5, 2.5}, {2.5, 2.5, 2.5}});
    EXPECT_EQ(flat.betweenSS, 0);
    EXPECT_EQ(flat.withinSS, 0);
    EXPECT_EQ(flat.F, M);
    EXPECT_EQ(flat.P, M);
    // Levene's deviations are all 0 in every group: no F either, never a negative one.
    const HomogeneityResult h = ComputeHomogeneityOfVariance(constant);
    EXPECT_EQ(h.leveneF, M);
    EXPECT_EQ(h.leveneP, M);
}

struct Row {
    const char* first;
    const char* second;
    double difference, lower, upper, key, p;
};

void ExpectRows(const ContrastTable& t, const std::vector<Row>& rows, double pTolerance,
                double limitTolerance) {
    ASSERT_EQ(t.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const ContrastRecord& c = t.rows[i];
        EXPECT_EQ(c.FirstLabel, rows[i].first);
        EXPECT_EQ(c.SecondLabel, rows[i].second);
        EXPECT_NEAR(c.Difference, rows[i].difference, 1e-12);
        if (rows[i].lower != M) {
            EXPECT_NEAR(c.LowerLimit, rows[i].lower, limitTolerance);
            EXPECT_NEAR(c.UpperLimit, rows[i].upper, limitTolerance);
        }
        EXPECT_NEAR(c.SortKey, rows[i].key, 1e-10);
        EXPECT_NEAR(c.PValue, rows[i].p, pTolerance);
    }
}

TEST(MultipleComparisons, TukeyAgreesWithTukeyHSD) {
    // R: TukeyHSD(aov(y ~ g)); q = |diff| / sqrt(mse / 2 (1/ni + 1/nj)); qtukey(0.95, 3, df).
    const ContrastTable kramer = ComputeTukeyComparisons(SummaryOf(kUnequal, {"A", "B", "C"}), 95);
    EXPECT_EQ(kramer.fault, 0);
    EXPECT_FALSE(kramer.balanced);
    EXPECT_NEAR(kramer.critical, 3.67337762497445, 1e-6);
    // The multivariate t point of the pairwise maximum: the studentized range point over
    // sqrt(2). R 4.2.2: uniroot(function(q) ptukey(q, 3, 15) - 0.95, tol = 1e-15) / sqrt(2)
    // (qtukey itself stops its search on a step of 1e-4).
    EXPECT_NEAR(kramer.d, 2.59747025247047, 1e-9);
    EXPECT_NEAR(kramer.pooledSd, 2.52554441718506, 1e-12);
    ExpectRows(kramer,
               {{"B", "C", -4.55142857142857, -8.39258673691739, -0.710270405939753,
                 4.35262365037955, 0.0197270789945451},
                {"A", "C", -4.34666666666667, -8.3189599380291, -0.374373395304236,
                 4.01957936783434, 0.0312794111097107},
                {"A", "B", 0.204761904761904, -3.44489988207913, 3.85442369160294,
                 0.206092466461274, 0.988369288587898}},
               1e-6, 1e-5);
    EXPECT_EQ(kramer.stopRow, 2);

    const ContrastTable tukey = ComputeTukeyComparisons(SummaryOf(kEqual, {"X", "Y", "Z"}), 95);
    EXPECT_TRUE(tukey.balanced);
    // R: TukeyHSD rows Y-X, Z-Y, Z-X, signs turned to first minus second.
    ExpectRows(tukey,
               {{"X", "Y", -1.84, -2.714581968858653, -0.965418031141347, 7.9377228578941,
                 0.000309840913525372},
                {"Y", "Z", 1.28, 0.405418031141346, 2.154581968858652, 5.52189416201329,
                 0.005486546815429261},
                {"X", "Z", -0.56, -1.434581968858654, 0.314581968858653, 2.41582869588081,
                 0.242107321711048651}},
               1e-6, 1e-5);
    EXPECT_EQ(tukey.stopRow, 2);
}

TEST(MultipleComparisons, ScheffeAndBonferroniAgreeWithTheirFormulas) {
    // R: S = sqrt(2 qf(0.95, 2, 15)); p = pf(t^2 / 2, 2, 15, lower.tail = FALSE).
    const GroupMeansSummary s = SummaryOf(kUnequal, {"A", "B", "C"});
    const ContrastTable scheffe = ComputeScheffeComparisons(s, 95);
    EXPECT_NEAR(scheffe.critical, 2.71378714849682, 1e-9);
    ExpectRows(scheffe,
               {{"B", "C", -4.55142857142857, -8.56459705765747, -0.538260085199674,
                 3.07776969913632, 0.0254433784278067},
                {"A", "C", -4.34666666666667, -8.49684260003965, -0.196490733293688,
                 2.8422718285132, 0.0395026576994943},
                {"A", "B", 0.204761904761904, -3.60833483255518, 4.01785864207898,
                 0.145729380586228, 0.989445081842162}},
               1e-10, 1e-8);
    EXPECT_EQ(scheffe.stopRow, 2);
    // A 99% level: every row is above 0.01, so the first carries the stop.
    EXPECT_EQ(ComputeScheffeComparisons(s, 99).stopRow, 0);
    // 0 and 100 are no level: 0.05 stands.
    EXPECT_EQ(ComputeScheffeComparisons(s, 100).alpha, 0.05);
    EXPECT_EQ(ComputeScheffeComparisons(s, 0).alpha, 0.05);

    // R: d / sqrt(mse (1/nA + 1/nC)), 2 pt(-|t|, 15), qt(0.975, 15).
    struct Case {
        int32_t typed, counted;
        double level;
    };
    for (const Case& c : {Case{3, 3, 0.05 / 3}, Case{0, 1, 0.05}, Case{-4, 1, 0.05}}) {
        const BonferroniResult b = ComputeBonferroniTest(s, 0, 2, 95, c.typed);
        EXPECT_NEAR(b.difference, -4.34666666666667, 1e-12);
        EXPECT_NEAR(b.standardError, 1.52929308979586, 1e-12);
        EXPECT_NEAR(b.t, -2.8422718285132, 1e-11);
        EXPECT_NEAR(b.P, 0.0123581575368057, 1e-12);
        EXPECT_NEAR(b.lower, -7.60627772793975, 1e-9);
        EXPECT_NEAR(b.upper, -1.08705560539359, 1e-9);
        EXPECT_EQ(b.df, 15);
        EXPECT_EQ(b.comparisons, c.counted);
        EXPECT_DOUBLE_EQ(b.bonferroniLevel, c.level);
    }
}

TEST(MultipleComparisons, NewmanKeulsStepsByTheMeansSpanned) {
    // R: q = |d| / sqrt(mse / 5), 1 - ptukey(q, span, 12).
    const ContrastTable nk = ComputeNewmanKeulsComparisons(SummaryOf(kEqual, {"X", "Y", "Z"}), 95);
    EXPECT_EQ(nk.fault, 0);
    ASSERT_EQ(nk.rows.size(), 3u);
    const int32_t spans[] = {3, 2, 2};
    const double q[] = {7.9377228578941, 5.52189416201329, 2.41582869588081};
    const double p[] = {0.000309840913525372, 0.00209270621938684, 0.113304068225633};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(nk.rows[i].SpanOrCount, spans[i]);
        EXPECT_NEAR(nk.rows[i].RangeStatistic, q[i], 1e-10);
        EXPECT_NEAR(nk.rows[i].PValue, p[i], 1e-6);
    }
    EXPECT_EQ(nk.stopRow, 2);
    // Means 1, 2 and 2: the pair (1, 2) spans all three, the equal pair two.
    const ContrastTable ties = ComputeNewmanKeulsComparisons(
        GroupMeansSummary{{4, 4, 4}, {1, 2, 2}, 0.5, 9, {"a", "b", "c"}}, 95);
    for (const ContrastRecord& c : ties.rows)
        EXPECT_EQ(c.SpanOrCount, c.SecondLabel == "c" && c.FirstLabel == "b" ? 2 : 3);
    EXPECT_EQ(ComputeNewmanKeulsComparisons(SummaryOf(kUnequal, {"A", "B", "C"}), 95).fault,
              kUnequalGroupSizes);
}

TEST(MultipleComparisons, DunnettAgreesWithMvtnorm) {
    // R: lam <- sqrt(1 / (n[1] / n[2:3] + 1)); R <- outer(lam, lam); diag(R) <- 1;
    //   qmvt(0.95, tail = "both.tails", df = 15, corr = R); 1 - pmvt(-|T|, |T|, ...).
    // qmvt's default ptol = 0.001 leaves its d at 2.44016726148537; the root of the direct
    // integral (below) is 2.44000797993467.
    const ContrastTable t = ComputeDunnettComparisons(SummaryOf(kUnequal, {"A", "B", "C"}), 95);
    EXPECT_EQ(t.fault, 0);
    EXPECT_NEAR(t.d, 2.44000797993467, 5e-8);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].FirstLabel, "C");
    EXPECT_EQ(t.rows[0].SpanOrCount, 5);
    EXPECT_NEAR(t.rows[0].Difference, 4.34666666666667, 1e-12);
    EXPECT_NEAR(t.rows[0].LowerLimit, 0.614935735731017, 2e-3);
    EXPECT_NEAR(t.rows[0].UpperLimit, 8.07839759760232, 2e-3);
    EXPECT_NEAR(t.rows[0].PValue, 0.0228119374772533, 1e-3);
    EXPECT_EQ(t.rows[1].FirstLabel, "B");
    EXPECT_NEAR(t.rows[1].PValue, 0.984606497453757, 1e-3);
    EXPECT_NEAR(t.rows[1].LowerLimit, -3.63339993498903, 2e-3);
    // Fewer than 4 error degrees of freedom: no critical value.
    const ContrastTable few = ComputeDunnettComparisons(
        GroupMeansSummary{{2, 2, 2}, {1, 2, 3}, 0.5, 3, {"a", "b", "c"}}, 95);
    EXPECT_EQ(few.fault, kCriticalValueFault);
}

TEST(MultipleComparisons, CriticalValuesHoldEveryPrintedDecimal) {
    // Tukey: R 4.2.2 uniroot(function(q) ptukey(q, k, df) - 0.95, tol = 1e-15) / sqrt(2).
    // Dunnett: R 4.2.2 uniroot(tol = 1e-12) on the direct integral over s = sqrt(chisq(df)/df)
    //   of P(max_j |lam_j Z0 + sqrt(1 - lam_j^2) Z_j| <= d s), lam_j = sqrt(n_j / (n_j + n_0)),
    //   both integrate(rel.tol 1e-12 and 1e-13); with ptol = 1e-10 and abseps = 1e-10,
    //   mvtnorm 1.1-3's qmvt gives the same to 5e-7 (2.2631483 for anorexia).
    // MASS::anorexia, Postwt - Prewt by Treat, Cont first (26, CBT 29, FT 17; 69 df): the
    // report printed Dunnett 2.263221 and Tukey 2.395384 (qmvt at its default ptol = 0.001
    // gives 2.263202). iris (50 each, 147 df): Tukey printed 2.367767. The last rows are four
    // groups of a few hundred, where the variance was taken as known from 361 df on (Dunnett
    // printed 2.358903, the infinite-df value).
    struct Case {
        const char* name;
        std::vector<int32_t> sizes;
        int32_t df;
        double tukey, dunnett;
    };
    const Case cases[] = {
        {"anorexia", {26, 29, 17}, 69, 2.39531192269268, 2.26314776101302},
        {"iris", {50, 50, 50}, 147, 2.3676933599456, 2.23354055513735},
        {"four groups, 1006 df", {300, 250, 200, 260}, 1006, 2.57333037369171, 2.36252538448374},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupMeansSummary s{c.sizes, std::vector<double>(c.sizes.size(), 1.0), 1.0, c.df,
                                  std::vector<QString>(c.sizes.size(), "g")};
        const ContrastTable tukey = ComputeTukeyComparisons(s, 95);
        EXPECT_EQ(tukey.fault, 0);
        EXPECT_NEAR(tukey.d, c.tukey, 5e-8);
        EXPECT_EQ(report::FormatStat(tukey.d, 6), report::FormatStat(c.tukey, 6));
        const ContrastTable dunnett = ComputeDunnettComparisons(s, 95);
        EXPECT_EQ(dunnett.fault, 0);
        EXPECT_NEAR(dunnett.d, c.dunnett, 5e-8);
        EXPECT_EQ(report::FormatStat(dunnett.d, 6), report::FormatStat(c.dunnett, 6));
    }
    // The anorexia limits of FT against Cont, and its P: R as above on the group means
    // (Cont -0.45, FT 7.264705882352942) and the residual mean square 56.677426727812573;
    // P = 1 minus the integral at |T|.
    const GroupMeansSummary anorexia{{26, 29, 17},
                                     {-0.44999999999999901, 3.0068965517241382, 7.264705882352942},
                                     56.677426727812573,
                                     69,
                                     {"Cont", "CBT", "FT"}};
    const ContrastTable t = ComputeDunnettComparisons(anorexia, 95);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].FirstLabel, "FT");
    // d is found to 5e-8; times s sqrt(1/26 + 1/17) = 2.35 that is 1.2e-7 in a limit, inside
    // the half unit of the sixth decimal printed.
    EXPECT_NEAR(t.rows[0].LowerLimit, 2.4004670913895, 2e-7);
    EXPECT_NEAR(t.rows[0].UpperLimit, 13.0289446733164, 2e-7);
    EXPECT_NEAR(t.rows[0].PValue, 0.00312753787290987, 1e-9);
}

TEST(Homogeneity, LeveneAndBartlettAgreeWithR) {
    // R: bartlett.test(y ~ g); anova(lm(abs(y - median[g]) ~ g)).
    const HomogeneityResult r = ComputeHomogeneityOfVariance(kUnequal);
    EXPECT_EQ(r.fault, 0);
    EXPECT_NEAR(r.leveneF, 2.62156954916284, 1e-10);
    EXPECT_EQ(r.df1, 2);
    EXPECT_EQ(r.df2, 15);
    EXPECT_NEAR(r.leveneP, 0.105584580315089, 1e-11);
    EXPECT_NEAR(r.bartlett, 4.972594477197, 1e-10);
    EXPECT_NEAR(r.bartlettP, 0.0832175314675, 1e-11);
    // A group of one value stops the run, however large the others.
    EXPECT_EQ(ComputeHomogeneityOfVariance({{1}, kEqual[0], kEqual[1]}).fault,
              kHomogeneityShortGroup);
    // A constant group beside groups with spread: ln 0 makes Bartlett's statistic unbounded,
    // R 4.2: bartlett.test(list(c(3, 5, 6, 8, 9), rep(5, 5))) and
    // bartlett.test(list(c(2.1, 3.4, 1.9, 4.2), c(7, 7, 7), c(5.5, 6.1, 4.8, 7.3, 6.6))) give
    // K^2 = Inf, P < 2.2e-16; Levene is still computed.
    const std::vector<std::vector<GroupCells>> flats = {
        {{3, 5, 6, 8, 9}, {5, 5, 5, 5, 5}},
        {{2.1, 3.4, 1.9, 4.2}, {7, 7, 7}, {5.5, 6.1, 4.8, 7.3, 6.6}},
        {{2, 2, 2}, kEqual[1]}};
    for (const std::vector<GroupCells>& groups : flats) {
        const HomogeneityResult flat = ComputeHomogeneityOfVariance(groups);
        EXPECT_EQ(flat.fault, 0);
        EXPECT_EQ(report::FormatStatDefault(flat.bartlett), QStringLiteral("infinity"));
        EXPECT_EQ(numeric::FormatPValue(flat.bartlettP), QStringLiteral("P < 0.0001"));
        EXPECT_NE(flat.leveneF, M);
    }
    // No group with spread: no statistic.
    EXPECT_EQ(ComputeHomogeneityOfVariance({{2, 2, 2}, {4, 4}}).bartlett, M);
}

}  // namespace
}  // namespace korvane::analyses::anova
