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
// 35.3158333333333. Pairs of slopes b_i - b_j, the coefficient of relevel(g, j)i:x of
// lm(y ~ relevel(g, j) * x) with its confint: (1, 2) -0.00428571428571389, 95%
// -0.264123542711926 to 0.255552114140498, t -0.0373115774860594, P 0.971051073921132; (1, 3)
// 0.0808474576271193, -0.187653999494791 to 0.349348914749029, t 0.681149582298816, P
// 0.51291964228639; (2, 3) 0.085133171912833, -0.146555542843279 to 0.316821886668945, t
// 0.831221386147666, P 0.427349967905362. Covariance: total 53.4893333333333, 46.22, 48.4;
// within 35.3158333333333, 38.175, 42.25; between 18.1735, 8.045, 6.15. deviance(lm(y ~
// x)) 9.35114325068871, deviance(lm(y ~ g + x)) 0.822800788954635, anova of the two F 57.00758,
// P 1.5645e-06; common slope 0.903550295857988; at x0 = 3.8 predict(se.fit =
// TRUE) 4.82284023668639, 5.35084812623274, 3.47017751479290 with se 0.126858505902617,
// 0.115473730393209, 0.136764191112053. Pairs of adjusted means from lm(y ~ relevel(g, j) + x): (1,
// 2) -0.528007889546351, -0.918086352419047 to -0.137929426673654, t -2.9792404347176, P
// 0.0125365227591087; (1, 3) 1.35266272189349, 0.942925281357932 to 1.76240016242905,
// t 7.26609355885396, P 1.61077766237839e-05; (2, 3) 1.88067061143984, 1.48594765165825
// to 2.27539357122143, t 10.4866666714547, P 4.58910991085485e-07.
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
    const double dif[] = {-0.00428571428571389, 0.0808474576271193, 0.085133171912833};
    const double from[] = {-0.264123542711926, -0.187653999494791, -0.146555542843279};
    const double to[] = {0.255552114140498, 0.349348914749029, 0.316821886668945};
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

// Every figure of a run against its reference, the data taken with offsets in x and y: every
// sum of squares and products, slope, test and standard error is the same; the means and the
// baseline move with the offset, to within the rounding of the doubles that hold them.
struct CovarianceReference {
    double COM, BET, Esep, s2, Fcom, Pcom, Fbet, Pbet, Wyy;
    double Tyy, Txy, Txx, Vyy, Vxy, Vxx, Byy, Bxy, Bxx;
    double ET, EW, EB, s2w, Fadj, Padj, commonSlope, baseline;
    std::vector<double> slope, adjustedMean, adjustedSE;
    // Pairs (1, 2), (1, 3), (2, 3): estimate, lower, upper, t, P.
    double slopePairs[3][5], meanPairs[3][5];
};

std::vector<CovarianceSeries> Offset(std::vector<CovarianceSeries> series, double dx, double dy) {
    for (CovarianceSeries& s : series) {
        for (double& x : s.x) x += dx;
        for (std::vector<double>& reps : s.y)
            for (double& y : reps) y += dy;
    }
    return series;
}

void ExpectCovariance(const GroupedCovarianceResult& r, const CovarianceReference& e, double dx,
                      double dy) {
    constexpr double rel = 1E-10, floor = 1E-13;
    const auto near = [&](double actual, double expected, const char* what) {
        SCOPED_TRACE(what);
        ExpectRelativelyNear(actual, expected, rel, floor);
    };
    // A mean beside an offset is held to the rounding of its double.
    const auto moved = [&](double actual, double expected, double offset, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(actual, expected + offset,
                    rel * std::fabs(expected) + 4 * std::fabs(expected + offset) * 2.3E-16);
    };
    EXPECT_EQ(r.fault, 0);
    near(r.COM, e.COM, "COM");
    near(r.BET, e.BET, "BET");
    near(r.Esep, e.Esep, "Esep");
    near(r.s2, e.s2, "s2");
    near(r.Fcom, e.Fcom, "Fcom");
    ExpectRelativelyNear(r.Pcom, e.Pcom, 1E-8);
    near(r.Fbet, e.Fbet, "Fbet");
    ExpectRelativelyNear(r.Pbet, e.Pbet, 1E-8);
    near(r.Wyy, e.Wyy, "Wyy");
    near(r.Tyy, e.Tyy, "Tyy");
    near(r.Txy, e.Txy, "Txy");
    near(r.Txx, e.Txx, "Txx");
    near(r.Vyy, e.Vyy, "Vyy");
    near(r.Vxy, e.Vxy, "Vxy");
    near(r.Vxx, e.Vxx, "Vxx");
    near(r.Byy, e.Byy, "Byy");
    near(r.Bxy, e.Bxy, "Bxy");
    near(r.Bxx, e.Bxx, "Bxx");
    near(r.ET, e.ET, "ET");
    near(r.EW, e.EW, "EW");
    near(r.EB, e.EB, "EB");
    near(r.s2w, e.s2w, "s2w");
    near(r.Fadj, e.Fadj, "Fadj");
    ExpectRelativelyNear(r.Padj, e.Padj, 1E-8);
    near(r.commonSlope, e.commonSlope, "common slope");
    moved(r.baseline, e.baseline, dx, "baseline");
    for (size_t i = 0; i < 3; ++i) {
        near(r.slope[i], e.slope[i], "slope");
        moved(r.adjustedMean[i], e.adjustedMean[i], dy, "adjusted mean");
        near(r.adjustedSE[i], e.adjustedSE[i], "adjusted mean's SE");
        const SlopePair& s = r.slopePairs[i];
        const double* es = e.slopePairs[i];
        near(s.difference, es[0], "slope difference");
        near(s.lower, es[1], "slope difference's lower limit");
        near(s.upper, es[2], "slope difference's upper limit");
        near(s.t, es[3], "slope difference's t");
        ExpectRelativelyNear(s.p, es[4], 1E-8);
        const AdjustedMeanPair& m = r.meanPairs[i];
        const double* em = e.meanPairs[i];
        near(m.difference, em[0], "adjusted mean difference");
        near(m.lower, em[1], "adjusted mean difference's lower limit");
        near(m.upper, em[2], "adjusted mean difference's upper limit");
        near(m.t, em[3], "adjusted mean difference's t");
        ExpectRelativelyNear(m.p, em[4], 1E-8);
    }
}

// ChickWeight's first 40 rows of each of diets 1 to 3, x = Time, y = weight.
std::vector<CovarianceSeries> ChickWeightDiets() {
    std::vector<double> time;
    for (int chick = 0; chick < 4; ++chick)
        for (double t : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 21})
            if (time.size() < 40) time.push_back(t);
    return {
        Series("Diet 1", time, {42, 51, 59,  64,  76,  93,  106, 125, 149, 171, 199, 205, 40, 49,
                                58, 72, 84,  103, 122, 138, 162, 187, 209, 215, 43,  39,  55, 67,
                                84, 99, 115, 138, 163, 187, 198, 202, 42,  49,  56,  67}),
        Series("Diet 2", time, {40, 50,  62,  86,  125, 163, 217, 240, 275, 307, 318, 331, 41, 55,
                                64, 77,  90,  95,  108, 111, 131, 148, 164, 167, 43,  52,  61, 73,
                                90, 103, 127, 135, 145, 163, 170, 175, 42,  52,  58,  74}),
        Series("Diet 3", time, {42, 53,  62,  73,  85,  102, 123, 138, 170, 204, 235, 256, 41, 49,
                                65, 82,  107, 129, 159, 179, 221, 263, 291, 305, 39,  50,  63, 77,
                                96, 111, 137, 144, 151, 146, 156, 147, 41,  49,  63,  85})};
}

// R 4.2 on d <- do.call(rbind, lapply(split(subset(ChickWeight, Diet %in% 1:3), ~Diet), head,
// 40)) (x = Time, y = weight, g = droplevels(Diet)): anova(lm(y ~ g + x + g:x)) x
// 469347.626434889 (F 438.441064649131, P 7.16195536697752e-41), g:x 1828.44225873006 (F
// 0.854019627899707, P 0.42840553508847), residual 122036.08130638 on 114 df (MS
// 1070.49194128404); deviance(lm(y ~ g)) 593212.15; centred sums by hand: total 599752, 51701,
// 5695.125, within 593212.15, 51701, 5695.125, between 6539.85, 0, 0 (every diet has the same
// times); deviance(lm(y ~ x)) 130404.373565111, deviance(lm(y ~ g + x)) 123864.52356511,
// anova of the two 6539.85 (F 3.06230782699142, P 0.0505798106288031, MS 1067.79761694061);
// coef(lm(y ~ x)) by diet 8.2903140844143, 9.34509778099691, 9.59893329821558; slopes b_i - b_j
// and adjusted means from lm(y ~ relevel(g, j) * x) and lm(y ~ relevel(g, j) + x) with
// confint; predict(lm(y ~ g + x), se.fit = TRUE) at mean(x) = 10.125.
const CovarianceReference kChickWeightDiets = {
    469347.626434889,
    1828.44225873006,
    122036.08130638,
    1070.49194128404,
    438.441064649131,
    7.16195536697752e-41,
    0.854019627899707,
    0.42840553508847,
    593212.15,
    599752,
    51701,
    5695.125,
    593212.15,
    51701,
    5695.125,
    6539.85,
    0,
    0,
    130404.373565111,
    123864.52356511,
    6539.85,
    1067.79761694061,
    3.06230782699142,
    0.0505798106288031,
    9.07811505454226,
    10.125,
    {8.2903140844143, 9.34509778099691, 9.59893329821558},
    {109.575, 125.7, 124.725},
    {5.16671466441831, 5.16671466441831, 5.16671466441831},
    {{-1.0547836965826, -3.15855478782894, 1.04898739466373, -0.993225160120796, 0.322703752782568},
     {-1.30861921380128, -3.41239030504761, 0.795151877445057, -1.23224650928527,
      0.220392462420829},
     {-0.253835517218672, -2.357606608465, 1.84993557402766, -0.23902134916447, 0.81151820179021}},
    {{-16.1250000000001, -30.5971132421638, -1.65288675783631, -2.20683695292022,
      0.0292945166827476},
     {-15.1500000000001, -29.6221132421638, -0.677886757836294, -2.07340029995294,
      0.0403491397517506},
     {0.975000000000008, -13.4971132421637, 15.4471132421637, 0.13343665296727, 0.89407927499573}}};

// Three series of different x values with unequal replicates, in quarters that every offset
// below holds exactly.
std::vector<CovarianceSeries> ReplicateSeries() {
    std::vector<CovarianceSeries> s(3);
    s[0].x = {1, 2, 3.5, 5};
    s[0].y = {{2.25, 2.75}, {3.5}, {5.25, 4.75, 5.0}, {6.5, 7.0}};
    s[1].x = {2, 3, 4, 6, 7};
    s[1].y = {{3.5}, {4.75, 5.25}, {5.5}, {7.0, 7.5, 6.75}, {8.5}};
    s[2].x = {0.5, 1.5, 3, 4.5};
    s[2].y = {{1.0, 1.5}, {2.25}, {3.0, 3.75}, {5.5, 5.0}};
    return s;
}

// R 4.2 on the 23 observations (N = 23, NP = 13): anova(lm(y ~ g + x + g:x)) x
// 53.721724616605 (F 434.625359290777, P 1.5169606374689e-13), g:x 0.401326330674268 (MS
// 0.200663165337134, F 1.62342703912599, P 0.226347984889328), residual 2.10127940986361 (MS
// 0.123604671168448); centred sums by hand: total 88.7771739130435, 80.0271739130435,
// 77.6521739130435, within 56.2243303571429, 56.34375, 59.09375, between 32.5528435559006,
// 23.6834239130435, 18.5584239130435; deviance(lm(y ~ x)) 6.30236037234043, deviance(lm(y ~ g
// + x)) 2.50260574053788; the adjusted means' test, standard errors and pairs on NP - k - 1 = 9
// df by Armitage and Berry's formulas in R from these sums (E_B = E_T - E_W 3.79975463180254,
// s2w 0.278067304504209, F 6.83243691410873 with pf(F, 2, 9, lower.tail = FALSE)
// 0.0156675618057808; A_i = (x0 - xbar_i) b_c + ybar_i, SE_i = sqrt(s2w (1 / N_i + (x0 -
// xbar_i)^2 / W_xx)), D and its SE likewise with qt(0.975, 9)); slopes b_i - b_j from
// lm(y ~ relevel(g, j) * x) with confint.
const CovarianceReference kReplicateSeries = {
    53.721724616605,
    0.401326330674268,
    2.10127940986361,
    0.123604671168448,
    434.625359290777,
    1.5169606374689e-13,
    1.62342703912599,
    0.226347984889328,
    56.2243303571429,
    88.7771739130435,
    80.0271739130435,
    77.6521739130435,
    56.2243303571429,
    56.34375,
    59.09375,
    32.5528435559006,
    23.6834239130435,
    18.5584239130435,
    6.30236037234043,
    2.50260574053788,
    3.79975463180254,
    0.278067304504209,
    6.83243691410873,
    0.0156675618057808,
    0.953463775780011,
    3.43478260869565,
    {1.05467372134039, 0.859947643979058, 0.978571428571429},
    {4.97995798174419, 4.95892083208792, 4.03413849847759},
    {0.264894291555588, 0.249558398266088, 0.271345911709844},
    {{0.194726077361329, -0.037862158451878, 0.427314313174537, 1.76636668656472,
      0.0952836771699277},
     {0.0761022927689589, -0.173882356348583, 0.326086941886501, 0.64228664983859,
      0.529254326160983},
     {-0.118623784592371, -0.352044945853256, 0.114797376668514, -1.07220059776332,
      0.298615679649947}},
    {{0.0210371496562667, -0.815099693136355, 0.857173992448888, 0.0569157299908438,
      0.955855900085303},
     {0.945819483266601, 0.0978197325551807, 1.79381923397802, 2.52310489123452,
      0.0326021347531521},
     {0.924782333610334, 0.0592930423976944, 1.79027162482297, 2.41713329240012,
      0.0387925774122669}}};

// Summed in one pass, 1E12 left the residual about the separate lines at -25770274952 and every
// interval "*"; 1E9 put the common slope's F at 484.4 and 1E6 moved the residual's seventh
// digit. Taken about values of the data every figure stands.
TEST(GroupedCovariance, AnOffsetInXOrYLeavesEveryFigure) {
    const double offsets[][2] = {{0, 0},    {1E6, 0},  {0, 1E6},     {1E9, 1E9},
                                 {1E12, 0}, {0, 1E12}, {1E12, 1E12}, {-1E12, 1E9}};
    for (const auto& [dx, dy] : offsets) {
        SCOPED_TRACE(::testing::Message() << "x + " << dx << ", y + " << dy);
        ExpectCovariance(
            ComputeGroupedCovariance(Offset(ChickWeightDiets(), dx, dy), 0.95, MissingValue),
            kChickWeightDiets, dx, dy);
        // A baseline typed: R 4.2, predict(lm(y ~ g + x), se.fit = TRUE) at x = 12.
        const GroupedCovarianceResult at12 =
            ComputeGroupedCovariance(Offset(ChickWeightDiets(), dx, dy), 0.95, dx + 12);
        const double mean12[] = {126.596465727267, 142.721465727267, 141.746465727267};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(at12.adjustedMean[i], mean12[i] + dy,
                        1E-10 * mean12[i] + 1E-15 * std::fabs(dy));
            ExpectRelativelyNear(at12.adjustedSE[i], 5.23011438264691, 1E-10);
        }
        const GroupedCovarianceResult r =
            ComputeGroupedCovariance(Offset(ReplicateSeries(), dx, dy), 0.95, MissingValue);
        EXPECT_EQ(r.slopeDf, 17);
        EXPECT_EQ(r.adjustedDf, 9);
        ExpectCovariance(r, kReplicateSeries, dx, dy);
    }
}

// The difference of two slopes, its interval and its t carry one sign, that of b_i - b_j
// (the difference 1.054784 printed beside t = -0.993225 tested b_1 - b_2 = -1.054784); so do
// the adjusted means' differences.
TEST(GroupedCovariance, EveryDifferenceCarriesTheSignOfItsT) {
    for (const std::vector<CovarianceSeries>& data : {ChickWeightDiets(), ReplicateSeries()}) {
        const GroupedCovarianceResult r = ComputeGroupedCovariance(data, 0.95, MissingValue);
        for (const SlopePair& p : r.slopePairs) {
            EXPECT_DOUBLE_EQ(p.difference, p.bi - p.bj);
            EXPECT_GT(p.difference * p.t, 0);
            EXPECT_NEAR((p.lower + p.upper) / 2, p.difference, 1E-12);
        }
        for (const AdjustedMeanPair& p : r.meanPairs) {
            EXPECT_GT(p.difference * p.t, 0);
            EXPECT_NEAR((p.lower + p.upper) / 2, p.difference, 1E-12);
        }
    }
}

// Lines through every point leave residuals of exactly 0, and no test; residuals of 1E-9 on
// values near 30 are far above the rounding of the data and stand.
TEST(GroupedCovariance, OnlyAnExactFitLeavesNoResidual) {
    const std::vector<double> x = {1, 2, 3, 4, 5};
    const GroupedCovarianceResult exact = ComputeGroupedCovariance(
        {Series("a", x, {22, 24, 26, 28, 30}), Series("b", x, {27, 29, 31, 33, 35})}, 0.95,
        MissingValue);
    EXPECT_EQ(exact.Esep, 0.0);
    EXPECT_EQ(exact.EW, 0.0);
    EXPECT_EQ(exact.Fcom, MissingValue);
    const GroupedCovarianceResult close = ComputeGroupedCovariance(
        {Series("a", x, {22.000000001, 23.999999998, 26.000000001, 28.0000000005, 29.9999999995}),
         Series("b", x, {26.999999999, 29, 31.000000002, 32.999999999, 35})},
        0.95, MissingValue);
    // Exact rational arithmetic on these doubles (fractions.Fraction): sum of Syy_i - Sxy_i^2 /
    // Sxx_i and W_yy - W_xy^2 / W_xx. The residuals themselves round by about 1E-15 of 30.
    ExpectRelativelyNear(close.Esep, 1.23749908567901e-17, 1E-4);
    ExpectRelativelyNear(close.EW, 1.24874911418604e-17, 1E-4);
    EXPECT_NE(close.Fcom, MissingValue);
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
         "Difference between slopes (95% confidence interval) = -0.00428571 (-0.264124 to "
         "0.255552)",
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

// ChickWeight's diets beside 1E12 in x and in y, through the menu: the report is that of the
// data without the offset, the means and the baseline moved by it.
TEST_F(GroupedCovarianceRun, AnOffsetOfTenToTheTwelfthLeavesTheReport) {
    std::vector<QStringList> columns(6);
    const std::vector<CovarianceSeries> diets = Offset(ChickWeightDiets(), 1E12, 1E12);
    for (size_t i = 0; i < 3; ++i) {
        std::vector<double> y;
        for (const std::vector<double>& reps : diets[i].y) y.push_back(reps[0]);
        columns[i] = Numbers(diets[i].x);
        columns[i + 3] = Numbers(y);
    }
    worksheet::WorksheetForm* form = Book({"t1", "t2", "t3", "w1", "w2", "w3"}, columns);
    ASSERT_NE(form, nullptr);
    Select(1, 3, 41);
    Select(4, 4, 41);
    Select(5, 5, 41);
    Select(6, 6, 41);
    const QString text =
        Run(form, {QStringLiteral("Regression & Correlation"), QStringLiteral("Grouped Linear"),
                   QStringLiteral("Covariance")});
    // R as in kChickWeightDiets; the means print the 15 digits a double beside 1E12 holds.
    ExpectHolds(
        text,
        {"Common slope\t469347.626435\t1\t469347.626435\t438.441065\tP < 0.0001",
         "Between slopes\t1828.442259\t2\t914.221129\t0.85402\tP = 0.4284",
         "Separate residuals\t122036.081306\t114\t1070.491941", "Within groups\t593212.15\t117",
         "Slopes of 1 (t1) and 2 (t2): 8.290314 and 9.345098",
         "Difference between slopes (95% confidence interval) = -1.054784 (-3.158555 to 1.048987)",
         "t = -0.993225 P = 0.3227", "Between\t6539.85\t0\t0\t2",
         "Within\t593212.15\t51701\t5695.125\t117", "Total\t599752\t51701\t5695.125\t119",
         "Between (adjusted means)\t6539.85\t2\t3269.925\t3.062308",
         "Within (parallel lines)\t123864.523565\t116\t1067.797617",
         "Total (one line)\t130404.373565\t118", "Test of adjusted means: P = 0.0506",
         // 12 significant digits, the whole part never rounded away.
         "Adjusted means at x = 1000000000010 ", "1000000000126 (5.166715)",
         "Common slope = 9.078115", "Difference between adjusted means 1 (t1) and 2 (t2) = -16.125",
         "95% confidence interval = -30.597113 to -1.652887",
         "t = -2.206837 (df = 116) P = 0.0293"});
    EXPECT_FALSE(text.contains(QStringLiteral("* to *")));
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
