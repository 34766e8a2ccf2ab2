// grouped_covariance_test.cpp: the grouped linear regression and covariance analysis against
// R's nested linear models, its degrees of freedom with replicates, its degenerate data, and
// the command end to end from the menu with its plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/glm/grouped_covariance_computation.h"
#include "tests/analyses/glm/grouped_glm_test_support.h"
#include "tests/support/expect_near.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::glm {
namespace {

using korvane::testing::ExpectRelativelyNear;

using platform::runtime::MissingValue;

CovarianceSeries Series(const QString& title, const std::vector<double>& x,
                        const std::vector<double>& y) {
    CovarianceSeries s;
    s.title = title;
    s.x = x;
    for (double v : y) s.y.push_back({v});
    return s;
}

std::vector<CovarianceSeries> CovarianceSample() {
    return {Series("a", {1, 2, 3, 4, 5}, {2.3, 3.1, 4.2, 4.8, 6.1}),
            Series("b", {2, 3, 4, 5, 6, 7}, {3.5, 4.9, 5.2, 6.8, 7.1, 8.4}),
            Series("c", {1, 3, 5, 6}, {1.1, 2.9, 4.1, 5.6})};
}

// R 4.x on the three series (g the series factor): anova(lm(y ~ g + x + g:x)) gives x
// 34.4930325443787 (the common slope), g:x 0.0671744774130698 on 2 df (MS 0.0335872387065349,
// F 0.40004582125008, P 0.681640955433951), residual 0.755626311541565 on 9 df (MS
// 0.0839584790601739); F of x 410.834413992388, P 8.06982037110429e-09; deviance(lm(y ~ g))
// 35.3158333333333. Pairs of slopes from lm(y ~ relevel(g, i) * x): (1, 2) |d|
// 0.00428571428571378, 95% -0.255552114140499 to 0.264123542711926, t -0.0373115774860594,
// P 0.971051073921132; (1, 3) 0.0808474576271193, -0.187653999494791 to 0.349348914749029, t
// 0.681149582298816, P 0.51291964228639; (2, 3) 0.085133171912833, -0.146555542843279 to
// 0.316821886668945, t 0.831221386147666, P 0.427349967905362. Covariance: total 53.4893333333333,
// 46.22, 48.4; within 35.3158333333333, 38.175, 42.25; between 18.1735, 8.045, 6.15.
// deviance(lm(y ~ x)) 9.35114325068871, deviance(lm(y ~ g + x)) 0.822800788954635, anova of
// the two F 57.00758, P 1.5645e-06; common slope 0.903550295857988; at x0 = 3.8
// predict(se.fit = TRUE) 4.82284023668639, 5.35084812623274, 3.47017751479290 with se
// 0.126858505902617, 0.115473730393209, 0.136764191112053. Pairs of adjusted means from
// lm(y ~ relevel(g, j) + x): (1, 2) -0.528007889546351, -0.918086352419047 to
// -0.137929426673654, t -2.9792404347176, P 0.0125365227591087; (1, 3) 1.35266272189349,
// 0.942925281357932 to 1.76240016242905, t 7.26609355885396, P 1.61077766237839e-05; (2, 3)
// 1.88067061143984, 1.48594765165825 to 2.27539357122143, t 10.4866666714547, P
// 4.58910991085485e-07.
TEST(GroupedCovariance, AgreesWithTheNestedLinearModels) {
    const GroupedCovarianceResult r =
        ComputeGroupedCovariance(CovarianceSample(), 0.95, MissingValue);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.slopeDf, 9);
    EXPECT_EQ(r.adjustedDf, 11);
    ExpectRelativelyNear(r.COM, 34.4930325443787, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Fcom, 410.834413992388, 1E-10, 1E-13);
    ExpectRelativelyNear(r.Pcom, 8.06982037110429e-09, 1E-8, 1E-13);
    ExpectRelativelyNear(r.BET, 0.0671744774130698, 1E-9, 1E-13);
    ExpectRelativelyNear(r.BETms, 0.0335872387065349, 1E-9, 1E-13);
    ExpectRelativelyNear(r.Fbet, 0.40004582125008, 1E-9, 1E-13);
    ExpectRelativelyNear(r.Pbet, 0.681640955433951, 1E-9, 1E-13);
    ExpectRelativelyNear(r.Esep, 0.755626311541565, 1E-10, 1E-13);
    ExpectRelativelyNear(r.s2, 0.0839584790601739, 1E-10, 1E-13);
    ExpectRelativelyNear(r.Wyy, 35.3158333333333, 1E-12, 1E-13);
    EXPECT_FALSE(r.commonNotSignificant);
    EXPECT_TRUE(r.slopesNotDifferent);
    const double dif[] = {0.00428571428571378, 0.0808474576271193, 0.085133171912833};
    const double from[] = {-0.255552114140499, -0.187653999494791, -0.146555542843279};
    const double to[] = {0.264123542711926, 0.349348914749029, 0.316821886668945};
    const double t[] = {-0.0373115774860594, 0.681149582298816, 0.831221386147666};
    const double p[] = {0.971051073921132, 0.51291964228639, 0.427349967905362};
    const int32_t order[][2] = {{1, 2}, {1, 3}, {2, 3}};
    ASSERT_EQ(r.slopePairs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SlopePair& s = r.slopePairs[i];
        EXPECT_EQ(s.i, order[i][0]);
        EXPECT_EQ(s.j, order[i][1]);
        ExpectRelativelyNear(s.difference, dif[i], 1E-8, 1E-13);
        ExpectRelativelyNear(s.lower, from[i], 1E-9, 1E-13);
        ExpectRelativelyNear(s.upper, to[i], 1E-9, 1E-13);
        ExpectRelativelyNear(s.t, t[i], 1E-8, 1E-13);
        ExpectRelativelyNear(s.p, p[i], 1E-9, 1E-13);
    }
    ExpectRelativelyNear(r.Tyy, 53.4893333333333, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Txy, 46.22, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Txx, 48.4, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Vyy, 35.3158333333333, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Vxy, 38.175, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Vxx, 42.25, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Byy, 18.1735, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Bxy, 8.045, 1E-12, 1E-13);
    ExpectRelativelyNear(r.Bxx, 6.15, 1E-12, 1E-13);
    ExpectRelativelyNear(r.ET, 9.35114325068871, 1E-12, 1E-13);
    ExpectRelativelyNear(r.EW, 0.822800788954635, 1E-11, 1E-13);
    ExpectRelativelyNear(r.EB, 9.35114325068871 - 0.822800788954635, 1E-11, 1E-13);
    ExpectRelativelyNear(r.Fadj, 57.00758, 1E-6, 1E-13);
    ExpectRelativelyNear(r.Padj, 1.5645e-06, 1E-4, 1E-13);
    ExpectRelativelyNear(r.commonSlope, 0.903550295857988, 1E-12, 1E-13);
    ExpectRelativelyNear(r.baseline, 3.8, 1E-15, 1E-13);
    const double mean[] = {4.82284023668639, 5.35084812623274, 3.47017751479290};
    const double se[] = {0.126858505902617, 0.115473730393209, 0.136764191112053};
    for (size_t i = 0; i < 3; ++i) {
        ExpectRelativelyNear(r.adjustedMean[i], mean[i], 1E-12, 1E-13);
        ExpectRelativelyNear(r.adjustedSE[i], se[i], 1E-10, 1E-13);
    }
    const double D[] = {-0.528007889546351, 1.35266272189349, 1.88067061143984};
    const double Dfrom[] = {-0.918086352419047, 0.942925281357932, 1.48594765165825};
    const double Dto[] = {-0.137929426673654, 1.76240016242905, 2.27539357122143};
    const double Dt[] = {-2.9792404347176, 7.26609355885396, 10.4866666714547};
    const double Dp[] = {0.0125365227591087, 1.61077766237839e-05, 4.58910991085485e-07};
    ASSERT_EQ(r.meanPairs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const AdjustedMeanPair& m = r.meanPairs[i];
        ExpectRelativelyNear(m.difference, D[i], 1E-11, 1E-13);
        ExpectRelativelyNear(m.lower, Dfrom[i], 1E-9, 1E-13);
        ExpectRelativelyNear(m.upper, Dto[i], 1E-9, 1E-13);
        ExpectRelativelyNear(m.t, Dt[i], 1E-9, 1E-13);
        ExpectRelativelyNear(m.p, Dp[i], 1E-8, 1E-13);
    }
}

// With replicates the slope comparison counts observations and the covariance section x
// values: two series of 4 x values with 3 replicates each.
// The same X values in every series put every series' X mean on the overall one, so the
// between sums of X are exactly 0; the subtraction left 2.27E-13 of Sxy (rounding of its 1488.86).
TEST(GroupedCovariance, BetweenSumsWithinTheRoundingOfTheirTermsAreZero) {
    const GroupedCovarianceResult r =
        ComputeGroupedCovariance({Series("a", {7.6, 1.3, 8.5}, {24.8, 22.5, 32.6}),
                                  Series("b", {8.5, 7.6, 1.3}, {24.4, 44.7, 19.5}),
                                  Series("c", {8.5, 1.3, 7.6}, {34.8, 13.3, 40.1})},
                                 0.95, MissingValue);
    EXPECT_EQ(r.Bxy, 0.0);
    EXPECT_EQ(r.Bxx, 0.0);
    // R 4.x: y <- c(24.8,22.5,32.6, 24.4,44.7,19.5, 34.8,13.3,40.1); g <- gl(3,3);
    // sum(tapply(y, g, function(v) 3 * (mean(v) - mean(y))^2)) = 16.0822222222222
    ExpectRelativelyNear(r.Byy, 16.0822222222222, 1E-12, 1E-13);
}

TEST(GroupedCovariance, ReplicatesCountObservationsForSlopesAndXValuesForMeans) {
    std::vector<CovarianceSeries> series(2);
    for (int i = 0; i < 2; ++i)
        for (int p = 1; p <= 4; ++p) {
            series[size_t(i)].x.push_back(p);
            series[size_t(i)].y.push_back({p + i + 0.1, p + i - 0.2, p * 1.1 + i});
        }
    const GroupedCovarianceResult r = ComputeGroupedCovariance(series, 0.95, MissingValue);
    EXPECT_EQ(r.slopeDf, 20);
    EXPECT_EQ(r.adjustedDf, 5);
    EXPECT_EQ(r.N, 24);
    EXPECT_EQ(r.NP, 8);
}

TEST(GroupedCovariance, MissingValuesNeverEnterTheSums) {
    std::vector<CovarianceSeries> withGaps = CovarianceSample();
    withGaps[2].x = {1, 3, MissingValue, 5, 6, 7};
    withGaps[2].y = {{1.1}, {2.9}, {9.9}, {4.1}, {5.6}, {MissingValue}};
    const GroupedCovarianceResult a = ComputeGroupedCovariance(withGaps, 0.95, MissingValue);
    const GroupedCovarianceResult b =
        ComputeGroupedCovariance(CovarianceSample(), 0.95, MissingValue);
    EXPECT_EQ(a.points[2], 4);
    EXPECT_DOUBLE_EQ(a.COM, b.COM);
    EXPECT_DOUBLE_EQ(a.Padj, b.Padj);
    EXPECT_DOUBLE_EQ(a.baseline, b.baseline);
}

// A series whose x values are all equal has no slope; with no residual degrees of freedom
// the tests cannot be formed. Each prints "*", never a number from other data.
TEST(GroupedCovariance, DegenerateDataLeaveMissingFigures) {
    std::vector<CovarianceSeries> flat = CovarianceSample();
    flat[1] = Series("b", {2, 2, 2}, {3.5, 4.9, 5.2});
    const GroupedCovarianceResult f = ComputeGroupedCovariance(flat, 0.95, MissingValue);
    EXPECT_EQ(f.fault, kCovarianceDegenerate);
    EXPECT_EQ(f.slope[1], MissingValue);
    EXPECT_EQ(f.BET, MissingValue);
    EXPECT_EQ(f.Esep, MissingValue);
    EXPECT_EQ(f.Pbet, MissingValue);
    EXPECT_EQ(f.slopePairs[0].t, MissingValue);
    EXPECT_NE(f.commonSlope, MissingValue);  // the within-series slope still stands
    EXPECT_NE(f.Padj, MissingValue);

    const std::vector<CovarianceSeries> tiny = {Series("a", {1, 2}, {1, 3}),
                                                Series("b", {1, 2}, {2, 5})};
    const GroupedCovarianceResult t = ComputeGroupedCovariance(tiny, 0.95, MissingValue);
    EXPECT_EQ(t.slopeDf, 0);
    EXPECT_EQ(t.adjustedDf, 1);
    EXPECT_EQ(t.s2, MissingValue);
    EXPECT_EQ(t.Fcom, MissingValue);
    EXPECT_EQ(t.slopePairs[0].lower, MissingValue);
    EXPECT_NE(t.slopePairs[0].difference, MissingValue);
}

class GroupedCovarianceRun : public GroupedGlmProgram {};

TEST_F(GroupedCovarianceRun, ReportsSlopesCovarianceAndAdjustedMeansWithThePlot) {
    // Series c has a row without x and a row without y: both are left out, the rest pairs by
    // worksheet row.
    worksheet::WorksheetForm* form =
        Book({"xa", "xb", "xc", "ya", "yb", "yc"}, {{"1", "2", "3", "4", "5"},
                                                    {"2", "3", "4", "5", "6", "7"},
                                                    {"1", "3", "", "5", "6", "7"},
                                                    {"2.3", "3.1", "4.2", "4.8", "6.1"},
                                                    {"3.5", "4.9", "5.2", "6.8", "7.1", "8.4"},
                                                    {"1.1", "2.9", "9.9", "4.1", "5.6", ""}});
    ASSERT_NE(form, nullptr);
    Select(1, 3, 7);
    Select(4, 4, 7);
    Select(5, 5, 7);
    Select(6, 6, 7);
    report::TemplateChecker check;
    const QString text =
        Run(form, {QStringLiteral("Regression & Correlation"), QStringLiteral("Grouped Linear"),
                   QStringLiteral("Covariance")});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList{QStringLiteral("grpcov.rtf")});
    ASSERT_FALSE(inputs->Shown().empty());
    EXPECT_EQ(inputs->Shown().back().proposed, QStringLiteral("3.8"));
    // R as in AgreesWithTheNestedLinearModels.
    ExpectHolds(
        text,
        {"Common slope\t34.493033\t1\t34.493033\t410.834414\tP < 0.0001",
         "Between slopes\t0.0671745\t2\t0.0335872\t0.400046\tP = 0.6816",
         "Separate residuals\t0.755626\t9\t0.083958", "Within groups\t35.315833\t12",
         "The common slope is significant", "The slopes are NOT significantly different",
         "Slopes of 1 (xa) and 2 (xb): 0.93 and 0.934286",
         "Difference between slopes (95% confidence interval) = 0.00428571 (-0.255552 to 0.264124)",
         "t = -0.0373116 P = 0.9711", "Between\t18.1735\t8.045\t6.15\t2",
         "Within\t35.315833\t38.175\t42.25\t12", "Total\t53.489333\t46.22\t48.4\t14",
         "Test of adjusted means: P < 0.0001", "Adjusted means at x = 3.8", "4.82284 (0.126859)",
         "Common slope = 0.90355",
         "Difference between adjusted means 1 (xa) and 2 (xb) = -0.528008",
         "95% confidence interval = -0.918086 to -0.137929", "t = -2.97924 (df = 11) P = 0.0125"});
    EXPECT_FALSE(text.contains(QStringLiteral("not comparable")));
    report::ReportForm* report = report::reportTable().currentReport();
    EXPECT_TRUE(report->Out->RTFString().contains(QStringLiteral("\\pict")));
    EXPECT_EQ(report->Out->property("HelpContextID").toInt(), 170120);
}

// By identifier the series, Y and X columns pair by row; a row missing Y or X is left out and
// the report is that of the same data by column.
TEST_F(GroupedCovarianceRun, SeriesByIdentifierPairByRow) {
    worksheet::WorksheetForm* form = Book(
        {"grp", "y", "x"},
        {{"a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b", "c", "c", "c", "c", "c", "c"},
         {"2.3", "3.1", "4.2", "4.8", "6.1", "3.5", "4.9", "5.2", "6.8", "7.1", "8.4", "1.1", "2.9",
          "9.9", "4.1", "5.6", ""},
         {"1", "2", "3", "4", "5", "2", "3", "4", "5", "6", "7", "1", "3", "", "5", "6", "7"}});
    ASSERT_NE(form, nullptr);
    worksheet::worksheetHost().SetUseGroupID(true);
    Select(1, 1, 18);
    Select(2, 2, 18);
    Select(3, 3, 18);
    report::TemplateChecker check;
    const QString text =
        Run(form, {QStringLiteral("Regression & Correlation"), QStringLiteral("Grouped Linear"),
                   QStringLiteral("Covariance")});
    worksheet::worksheetHost().SetUseGroupID(false);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R as in AgreesWithTheNestedLinearModels.
    ExpectHolds(text, {"Common slope\t34.493033\t1\t34.493033\t410.834414\tP < 0.0001",
                       "Slopes of 1 (grp_a) and 2 (grp_b): 0.93 and 0.934286",
                       "Test of adjusted means: P < 0.0001", "Adjusted means at x = 3.8",
                       "t = -2.97924 (df = 11) P = 0.0125"});
    EXPECT_TRUE(
        report::reportTable().currentReport()->Out->RTFString().contains(QStringLiteral("\\pict")));
}

}  // namespace
}  // namespace korvane::analyses::glm
