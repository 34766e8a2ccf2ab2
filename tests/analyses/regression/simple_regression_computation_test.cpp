// simple_regression_computation_test.cpp: the straight-line fit and its options against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/simple_regression_computation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/tail_areas.h"
#include "report/report_numbers.h"
#include "tests/analyses/regression/offset_test_support.h"

namespace korvane::analyses::regression {
namespace {

SimpleRegressionFit Line(std::vector<double> x, std::vector<double> y) {
    SimpleRegressionFit fit;
    fit.XValues = std::move(x);
    fit.YValues = std::move(y);
    return fit;
}

// The fit the window keeps after its base analysis at the given level.
SimpleRegressionFit Kept(SimpleRegressionFit fit, double confidence, SimpleRegressionSums& s) {
    s = ComputeSimpleRegression(fit);
    fit.SumX = s.sumX;
    fit.SumSquaresX = s.sxx;
    fit.TotalSumOfSquares = s.syy;
    fit.RegressionSumOfSquares = s.regressionSS;
    fit.ResidualSumOfSquares = s.residualSS;
    fit.ResidualMeanSquare = s.residualMS;
    numeric::QuantileForConfidence(int32_t(fit.XValues.size()) - 2, fit.CiCriticalT, confidence,
                                   fit.Alpha);
    return fit;
}

const std::vector<double> kSimpleX = {1.2, 2.3, 3.1, 4.8, 5.6, 6.3, 7.9, 8.4};
const std::vector<double> kSimpleY = {2.9, 4.1, 6.2, 8.1, 10.3, 11.1, 14.6, 15.2};

void ExpectNearSimple(double got, double want, double relative = 1e-10) {
    EXPECT_NEAR(got, want, relative * std::max(1.0, std::fabs(want))) << "want " << want;
}

TEST(SimpleRegression, FiguresAgainstLm) {
    SimpleRegressionSums s;
    const SimpleRegressionFit fit = Kept(Line(kSimpleX, kSimpleY), 0.95, s);
    // R 4.x: summary(lm(y ~ x)), confint(), cor(), cor.test()
    ExpectNearSimple(fit.LineSlope, 1.74683410722);
    ExpectNearSimple(fit.LineIntercept, 0.41567116927);
    ExpectNearSimple(s.r, 0.996005349631);
    EXPECT_FALSE(s.perfectFit);
    const SlopeInterval b = ComputeSlopeInterval(fit, s, fit.CiCriticalT);
    ExpectNearSimple(b.standardError, 0.0639344015138);
    ExpectNearSimple(b.lower, 1.590392262458);
    ExpectNearSimple(b.upper, 1.90327595198);
    const CorrelationTest c = TestCorrelation(s.r, 8, fit.Alpha);
    ExpectNearSimple(c.lower, 0.977159969105, 1e-9);
    ExpectNearSimple(c.upper, 0.999306799750, 1e-9);
    ExpectNearSimple(c.t, 27.3222876238);
    ExpectNearSimple(c.P, 1.58881846624e-07, 1e-6);
    EXPECT_EQ(c.df, 6);
    // R: anova(lm(y ~ x))
    const SimpleAnovaTable a = SimpleRegressionAnova(fit, 8);
    ExpectNearSimple(a.regressionSS, 144.57672488);
    ExpectNearSimple(a.residualMS, 0.19367085, 1e-8);
    ExpectNearSimple(a.F, 746.5074, 1e-7);
    ExpectNearSimple(a.rSquared, 0.992026656493);
    // R: predict(f, data.frame(x = 5), interval = "confidence") and "prediction"
    const MeanYConfidence m = ComputeMeanYConfidence(fit, 8, 5);
    ExpectNearSimple(m.fitted, 9.14984170536);
    ExpectNearSimple(m.meanSe, 0.155624791098);
    ExpectNearSimple(m.meanLower, 8.76904155969);
    ExpectNearSimple(m.predictionSe, 0.466786812458);
    ExpectNearSimple(m.predictionUpper, 10.2920278887);
    // R: (10 - coef(f)[1]) / coef(f)[2]
    ExpectNearSimple(InterpolateX(fit, 10), 5.48668519302);
    ExpectNearSimple(InterpolateY(fit, 5), 9.14984170536);
}

// Figures that cannot be formed print "*", never 0.
TEST(SimpleRegression, UndefinedFiguresAreMissing) {
    SimpleRegressionSums s;
    // Every x equal: no slope, no line, no r.
    SimpleRegressionFit flat = Kept(Line({2, 2, 2, 2}, {1, 3, 2, 5}), 0.95, s);
    EXPECT_EQ(flat.LineSlope, MissingValue);
    EXPECT_EQ(flat.LineIntercept, MissingValue);
    EXPECT_EQ(s.r, MissingValue);
    EXPECT_EQ(InterpolateY(flat, 3), MissingValue);
    // n = 2: the line exists, the residual mean square and every interval do not.
    SimpleRegressionFit two = Kept(Line({1, 2}, {3, 5}), 0.95, s);
    ExpectNearSimple(two.LineSlope, 2);
    EXPECT_EQ(s.residualMS, MissingValue);
    const MeanYConfidence m = ComputeMeanYConfidence(two, 2, 1.5);
    ExpectNearSimple(m.fitted, 4);
    EXPECT_EQ(m.meanLower, MissingValue);
    EXPECT_EQ(m.predictionSe, MissingValue);
    EXPECT_EQ(ComputeSlopeInterval(two, s, two.CiCriticalT).lower, MissingValue);
    // A zero slope has no x for a given y.
    SimpleRegressionFit level = Kept(Line({1, 2, 3, 4}, {5, 5, 5, 5}), 0.95, s);
    EXPECT_EQ(level.LineSlope, 0);
    EXPECT_EQ(InterpolateX(level, 5), MissingValue);
}

TEST(SimpleRegression, PointsOnALineArePerfect) {
    SimpleRegressionSums s;
    SimpleRegressionFit fit = Kept(Line({1, 2, 3}, {-1, -3, -5}), 0.95, s);
    EXPECT_TRUE(s.perfectFit);
    ExpectNearSimple(s.r, -1);
    ExpectNearSimple(fit.LineIntercept, 1);
}

TEST(SimpleRegression, PerfectFitHasNoNegativeResidualSum) {
    // y = 8.1 + 2.2 x exactly; Syy - Sxy^2 / Sxx rounds to -5.7E-13 here. R: anova(lm(y ~ x)):
    // regression 775.432533333333 on 1 df, residuals 0 on 4 df ("essentially perfect fit").
    SimpleRegressionSums s;
    const SimpleRegressionFit fit = Kept(
        Line({11.7, 0.2, 5.9, 5.5, 16.3, 5.2}, {33.84, 8.54, 21.08, 20.2, 43.96, 19.54}), 0.95, s);
    EXPECT_EQ(s.residualMS, 0);
    const SimpleAnovaTable a = SimpleRegressionAnova(fit, 6);
    ExpectNearSimple(a.regressionSS, 775.432533333333);
    EXPECT_EQ(a.residualSS, 0);
    EXPECT_EQ(a.residualMS, 0);
    EXPECT_EQ(a.F, report::InfinityCode);
    EXPECT_EQ(a.P, 0);
}

TEST(SimpleRegression, CommonOffsetKeepsTheSums) {
    // Values that are multiples of 1/4, which 1e12 + v stores exactly. R 4.2:
    // anova(lm(y ~ x)): regression 39.5372023809524, residual 1.8377976190476.
    const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> y = {2.25, 3.5, 3.75, 5.5, 6.25, 6, 8.5, 9.25};
    std::vector<double> sx = x, sy = y;
    for (double& v : sx) v += 1e12;
    for (double& v : sy) v += 1e12;
    SimpleRegressionSums plain, offset;
    const SimpleRegressionFit a = Kept(Line(x, y), 0.95, plain);
    const SimpleRegressionFit b = Kept(Line(sx, sy), 0.95, offset);
    ExpectNearSimple(plain.regressionSS, 39.5372023809524);
    ExpectNearSimple(plain.syy - plain.regressionSS, 1.8377976190476);
    ExpectNearSimple(offset.regressionSS, plain.regressionSS);
    ExpectNearSimple(offset.syy, plain.syy);
    ExpectNearSimple(offset.sxx, plain.sxx);
    ExpectNearSimple(offset.r, plain.r);
    ExpectNearSimple(b.LineSlope, a.LineSlope);
    const SimpleAnovaTable ta = SimpleRegressionAnova(a, 8), tb = SimpleRegressionAnova(b, 8);
    ExpectNearSimple(tb.F, ta.F);
    ExpectNearSimple(tb.residualSS, ta.residualSS);
}

// y = 2 x + noise of 1e-9 on x near 20: r rounds to 1, but the residuals are 1e5 times the
// rounding of the data, so the fit is not perfect and its limits are apart. Regression: a
// residual sum below 1e-12 of the total was set to 0 ("Perfect fit", mean limits "2.00000E-06 to
// 2.00000E-06"). Reference: exact rational least squares (exact_least_squares.py); R 4.2's
// lm() keeps five digits of the residual standard error here (7.648483893145e-10).
TEST(SimpleRegression, CloseFitIsNotPerfect) {
    SimpleRegressionSums s;
    const SimpleRegressionFit fit = Kept(Line(testing::kNearX1, testing::kNearY), 0.95, s);
    EXPECT_FALSE(s.perfectFit);
    ExpectNearSimple(s.residualSS / 5.8499175445740765e-18, 1, 1e-9);
    ExpectNearSimple(s.residualSD / 7.6484753674010591e-10, 1, 1e-9);
    ExpectNearSimple(fit.LineSlope, 2.0000000000592511, 1e-15);
    const SlopeInterval b = ComputeSlopeInterval(fit, s, fit.CiCriticalT);
    ExpectNearSimple(b.standardError / 4.5154078536148962e-10, 1, 1e-9);
    const MeanYConfidence m = ComputeMeanYConfidence(fit, 12, 20);
    EXPECT_NEAR(m.fitted, 39.999999999996543, 1e-14);
    ExpectNearSimple(m.meanSe / 2.2235804933683219e-10, 1, 1e-9);
    EXPECT_LT(m.meanLower, m.meanUpper);
    // r near 1 keeps its test: t = r / sqrt((1 - r^2) / 10) with 1 - r^2 = RSS / Syy, the
    // slope's t (exact: 2.0000000000592511 / 4.5154078536148962e-10).
    const CorrelationTest c = TestCorrelation(s.r, 12, fit.Alpha, s.unexplained);
    ExpectNearSimple(c.t / 4429278738.260848, 1, 1e-9);
    EXPECT_EQ(c.upper, 1);
}

// A predictor at 1e6: the line is evaluated about the means, where b x + a would keep only
// the digits that 6e10 leaves. Reference: exact rational least squares (exact_least_squares.py).
TEST(SimpleRegression, OffsetPredictorAgainstExactLeastSquares) {
    SimpleRegressionSums s;
    const SimpleRegressionFit fit = Kept(Line(testing::MillionX(), testing::kMillionY), 0.95, s);
    ExpectNearSimple(fit.LineSlope, 0.80158571428571418, 4e-16);
    EXPECT_NEAR(InterpolateY(fit, 1e6 + 10.5), 57.302554761904762, 1e-13);
    EXPECT_NEAR(InterpolateX(fit, 55), 1000007.6275002525, 1e-9);
    const MeanYConfidence m = ComputeMeanYConfidence(fit, 21, 1e6 + 10.5);
    ExpectNearSimple(m.meanSe, 0.22849503634857174, 1e-13);
}

}  // namespace
}  // namespace korvane::analyses::regression
