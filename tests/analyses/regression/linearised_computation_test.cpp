// linearised_computation_test.cpp: the three linearised curves against R's lm on the
// transformed values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/linearised_computation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::analyses::regression {
namespace {

const std::vector<double> kX = {1, 2, 3, 4, 5, 6};
const std::vector<double> kY = {2.7, 7.2, 20.5, 54, 150, 400};

TEST(Linearised, ModelsAgainstLm) {
    // R 4.x: lm(log(y) ~ x), lm(log(y) ~ log(x)), lm(I(1/y) ~ I(1/x)); a and b from coef(),
    // r squared and sigma from summary().
    struct Case {
        LinearisedModel model;
        double b0, b1, r2, sigma;
    };
    const Case cases[] = {
        {LinearisedModel::Exponential, -0.0104549880223, 1.0019795952895, 0.9999260909490,
         0.0180182566531},
        {LinearisedModel::Geometric, 0.493806042330, 2.738306341925, 0.936927621384,
         0.526360827130},
        {LinearisedModel::Hyperbolic, -0.0880803840547, 0.4547784639091, 0.9949638533525,
         0.0113355836962},
    };
    for (const Case& c : cases) {
        const LinearisedFit f = FitLinearised(c.model, kX, kY);
        const bool hyperbolic = c.model == LinearisedModel::Hyperbolic;
        EXPECT_NEAR(f.a, hyperbolic ? c.b1 : std::exp(c.b0), 1e-10) << int(c.model);
        EXPECT_NEAR(f.b, hyperbolic ? c.b0 : c.b1, 1e-10) << int(c.model);
        EXPECT_NEAR(f.sums.r * f.sums.r, c.r2, 1e-10) << int(c.model);
        EXPECT_NEAR(f.sums.residualSD, c.sigma, 1e-10) << int(c.model);
        EXPECT_EQ(f.leftOut, 0);
    }
    // The curve at x = 0: the exponential gives a, the hyperbolic 0.
    EXPECT_NEAR(EvaluateLinearised(LinearisedModel::Exponential, 2.5, 1, 0), 2.5, 1e-15);
    EXPECT_EQ(EvaluateLinearised(LinearisedModel::Hyperbolic, 0, 1, 0), 0);
    // A zero denominator stands as 1E-07.
    EXPECT_NEAR(EvaluateLinearised(LinearisedModel::Hyperbolic, -2, 1, 2), 2 / 1E-07, 1e-3);
}

// Pairs without a transformed value are left out and counted, never fitted as 0.
TEST(Linearised, PairsOutsideTheDomainAreLeftOut) {
    std::vector<double> x = kX, y = kY;
    x.push_back(-1);
    y.push_back(5);  // a negative x: no logarithm for the power curve
    x.push_back(7);
    y.push_back(0);  // a zero Y: none for any curve
    const LinearisedFit e = FitLinearised(LinearisedModel::Exponential, x, y);
    EXPECT_EQ(e.leftOut, 1);
    EXPECT_EQ(e.line.XValues.size(), 7u);
    const LinearisedFit g = FitLinearised(LinearisedModel::Geometric, x, y);
    EXPECT_EQ(g.leftOut, 2);
    // Without the two pairs the fit is the one of ModelsAgainstLm.
    EXPECT_NEAR(g.b, 2.738306341925, 1e-10);
    EXPECT_EQ(FitLinearised(LinearisedModel::Hyperbolic, x, y).leftOut, 1);
}

}  // namespace
}  // namespace korvane::analyses::regression
