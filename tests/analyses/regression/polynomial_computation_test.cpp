// polynomial_computation_test.cpp: prediction, back interpolation and areas of polynomial
// fits, against R's predict.lm, uniroot and integrate, and the exact parabola.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/polynomial_computation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analyses/regression/influence_computation.h"
#include "tests/analyses/regression/offset_test_support.h"

namespace korvane::analyses::regression {
namespace {

const std::vector<double> kPolyX = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kPolyY = {2.1, 5.2, 9.8, 17.1, 26.9, 37.8, 50.2, 64.5};

LinearModelFit Fit(const std::vector<double>& y, const std::vector<double>& x, int32_t degree) {
    LinearModelFit fit = BuildPolynomialDesign(y, x, "y", "x", degree);
    FitLinearModel(fit);
    return fit;
}

TEST(Polynomial, PredictionAgainstPredictLm) {
    const LinearModelFit fit = Fit(kPolyY, kPolyX, 2);
    ASSERT_EQ(fit.FitFault, 0);
    // R 4.x: predict(lm(py ~ px + I(px^2)), data.frame(px = 4.5), interval = "confidence")
    // and interval = "prediction"
    const PolynomialPrediction p = PredictPolynomial(fit, 4.5, 0.95);
    EXPECT_NEAR(p.fitted, 21.7375, 1e-10);
    EXPECT_NEAR(p.meanLower, 21.1147320382, 1e-9);
    EXPECT_NEAR(p.meanUpper, 22.3602679618, 1e-9);
    EXPECT_NEAR(p.predictionLower, 20.4223739744, 1e-9);
    EXPECT_NEAR(p.predictionUpper, 23.0526260256, 1e-9);
    EXPECT_EQ(p.terms, (std::vector<double>{1, 4.5, 20.25}));
    // R: uniroot(function(x) f(x) - 30, c(1, 8)); integrate(f, 1, 8); trapezoids of the data
    const BackInterpolation b = BackInterpolatePolynomial(fit, kPolyX, 30);
    ASSERT_TRUE(b.inRange);
    EXPECT_FALSE(b.failed);
    EXPECT_NEAR(b.x, 5.34373485075, 1e-9);
    double area = 0;
    ASSERT_TRUE(IntegratePolynomialRomberg(1, 8, area, fit.Coefficients, 3));
    EXPECT_NEAR(area, 179.180555556, 1e-8);
    EXPECT_NEAR(IntegrateDataByTrapezoids(kPolyX, kPolyY), 180.3, 1e-12);
}

// y = x^2 fitted exactly at 21 points from -1 to 1, and at 11 from 0 to 1.
TEST(Polynomial, BackInterpolationOfTheParabola) {
    std::vector<double> x, y, right, squares;
    for (int i = 0; i <= 20; ++i) {
        x.push_back(-1 + i / 10.0);
        y.push_back(x.back() * x.back());
        if (i >= 10) {
            right.push_back(x.back());
            squares.push_back(y.back());
        }
    }
    const LinearModelFit fit = Fit(y, x, 2), half = Fit(squares, right, 2);
    struct Case {
        const LinearModelFit* fit;
        const std::vector<double>* x;
        double y0;
        bool inRange;
        double x0;
    };
    // The first point from the left at which the curve reaches Y. The ends of the curve and
    // its vertex are on it, within the rounding of its values: the fitted value at x = -1 is
    // 1 - 2e-16, and Y = 1 and Y = 1 + 2e-16 are its end (regression: "Y must lie within the
    // fitted curve (0 to 1)"); at Y = 0 the curve touches without crossing (regression: the
    // search ran out and found no x). Reference: the exact parabola.
    const Case cases[] = {
        {&fit, &x, 0.25, true, -0.5},     {&fit, &x, 1, true, -1},
        {&fit, &x, 1 + 2e-16, true, -1},  {&fit, &x, 0, true, 0},
        {&fit, &x, 1.0001, false, 0},     {&fit, &x, -1e-4, false, 0},
        {&half, &right, 1, true, 1},      {&half, &right, 0, true, 0},
        {&half, &right, 0.49, true, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y0);
        const BackInterpolation b = BackInterpolatePolynomial(*c.fit, *c.x, c.y0);
        EXPECT_EQ(b.inRange, c.inRange);
        if (!c.inRange) continue;
        EXPECT_FALSE(b.failed);
        EXPECT_NEAR(b.x, c.x0, 1e-15);
        EXPECT_NEAR(b.y, c.y0, 1e-15);
    }
    double area = 0;
    ASSERT_TRUE(IntegratePolynomialRomberg(-1, 1, area, fit.Coefficients, 3));
    EXPECT_NEAR(area, 2.0 / 3, 1e-12);
    ASSERT_TRUE(PolynomialArea(fit, -1, 1, area));
    EXPECT_NEAR(area, 2.0 / 3, 1e-15);
    EXPECT_NEAR(IntegrateDataByTrapezoids(x, y), 0.67, 1e-12);
}

// The curve of degree 2 on x = 1e6 + 0..20: prediction, back interpolation, area and
// leverages from the centred fit, where the raw form 1e10 times the value cancels. Reference:
// exact rational least squares on these doubles (exact_least_squares.py); t = R 4.2
// qt(0.975, 18) = 2.10092204024104.
TEST(Polynomial, OffsetCurveAgainstExactLeastSquares) {
    const std::vector<double> x = testing::MillionX();
    const LinearModelFit fit = Fit(testing::kMillionY, x, 2);
    ASSERT_EQ(fit.FitFault, 0);
    const PolynomialPrediction p = PredictPolynomial(fit, 1e6 + 10.5, 0.95);
    EXPECT_NEAR(p.fitted, 58.400560714285715, 1e-13);
    const double half = 2.10092204024104 * 0.042050963308743268;
    EXPECT_NEAR(p.meanLower, 58.400560714285715 - half, 1e-13);
    EXPECT_NEAR(p.meanUpper, 58.400560714285715 + half, 1e-13);
    // Back to the x of that value: the curve rises over the data.
    const BackInterpolation b = BackInterpolatePolynomial(fit, x, 58.400560714285715);
    ASSERT_TRUE(b.inRange);
    EXPECT_NEAR(b.x, 1e6 + 10.5, 1e-8);
    double area = 0;
    ASSERT_TRUE(PolynomialArea(fit, x.front(), x.back(), area));
    EXPECT_NEAR(area, 1140.0453176419309, 1e-11);
    const InfluenceStatistics s = ComputeInfluence(fit, 0.05);
    EXPECT_NEAR(s.leverage[0], 0.35629587803500847, 1e-15);
    EXPECT_NEAR(s.leverage[10], 0.10755148741418764, 1e-15);
}

// A continuous predictor defaults to its mean, a two-valued one to 0.5, and each of k dummies
// sharing the text before "(" to 1/(k + 1).
TEST(Prediction, DefaultsOfThePredictionLines) {
    LinearModelInput in;
    in.columns = {{0, 1, 2, 3, 4, 5, 6}, {0, 1, 1, 1, 1, 1, 1}, {0, 30, 41, 52, 35, 60, 46},
                  {0, 0, 1, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 0, 1}};
    in.titles = {"y", "y", "age", "sex", "grp(2)", "grp(3)"};
    in.rowCount = 6;
    int32_t dropped = 0;
    const LinearModelFit fit = PrepareLinearModelData(in, dropped);
    const std::vector<double> d =
        LinearPredictionDefaults(fit, {"age = 2", "sex = 3", "grp(2) = 4", "grp(3) = 5"});
    ASSERT_EQ(d.size(), 4u);
    EXPECT_NEAR(d[0], 44, 1e-13);
    EXPECT_EQ(d[1], 0.5);
    EXPECT_NEAR(d[2], 1.0 / 3, 1e-15);
    EXPECT_NEAR(d[3], 1.0 / 3, 1e-15);
}

}  // namespace
}  // namespace korvane::analyses::regression
