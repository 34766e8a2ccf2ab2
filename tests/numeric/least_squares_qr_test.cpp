// least_squares_qr_test.cpp: least squares by Householder triangularisation against R 4.2's
// lm() and exact rational arithmetic, aliased columns, and a common offset in the response and
// a column.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/least_squares_qr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::numeric {
namespace {

constexpr double kEps = 2.220446049250313e-16;

const std::vector<double> kX1 = {0.1, 0.7, 1.3, 2.9, 3.1, 4.6, 5.2, 6.8, 7.3, 8.9};
const std::vector<double> kX2 = {3.2, 1.1, 4.7, 2.2, 6.5, 5.1, 8.3, 7.7, 9.9, 8.8};
const std::vector<double> kX4 = {1, -1, 2, 0, 1, -2, 0, 3, -1, 1};
const std::vector<double> kY = {4.1, 2.3, 6.9, 5.0, 9.7, 8.2, 12.5, 13.1, 15.8, 16.0};

std::vector<double> Plus(const std::vector<double>& a, const std::vector<double>& b, double k) {
    std::vector<double> c(a);
    for (size_t i = 0; i < c.size(); ++i) c[i] += k * b[i];
    return c;
}

void ExpectRelative(double a, double b, double rel, const char* what) {
    EXPECT_NEAR(a, b, rel * std::fabs(b)) << what;
}

TEST(LeastSquaresQr, AliasedColumnStepsAsideAsInLm) {
    // x3 = x1 + x2 / 3, rounded as the doubles hold it, lies within rounding of x1 and x2.
    // R 4.2: coef(lm(y ~ x1 + x2 + x3 + x4)), x3 NA; deviance and df.residual.
    const std::vector<double> x3 = Plus(kX1, kX2, 1.0 / 3);
    const LeastSquaresQrFit f = FitLeastSquaresQr({kX1, kX2, x3, kX4}, kY, true);
    EXPECT_EQ(f.rank, 3);
    EXPECT_EQ(f.aliased, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(f.residualDf, 6);
    const double b[] = {0.63628558337476260, 1.04572345271579104, 0, 0.14064709427134731};
    for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(f.coefficients[j], b[j], 64 * kEps) << j;
    ExpectRelative(f.intercept, 0.68842327317288143, 256 * kEps, "intercept");
    ExpectRelative(f.residualSS, 0.67619652204586, 1e-13, "residual");

    // Through the origin: R 4.2: lm(y ~ 0 + x1 + x2).
    const LeastSquaresQrFit g = FitLeastSquaresQr({kX1, kX2}, kY, false);
    EXPECT_EQ(g.rank, 2);
    EXPECT_EQ(g.residualDf, 8);
    EXPECT_EQ(g.intercept, 0);
    ExpectRelative(g.coefficients[0], 0.56267443492664049, 64 * kEps, "x1");
    ExpectRelative(g.coefficients[1], 1.20684145535074427, 64 * kEps, "x2");
    ExpectRelative(g.residualSS, 1.8301703605817201, 1e-13, "residual");

    // A constant column is the intercept's; a column of zeros has nothing without one.
    const std::vector<double> constant(kY.size(), 2.5), zeros(kY.size(), 0.0);
    EXPECT_EQ(FitLeastSquaresQr({constant, kX1}, kY, true).aliased,
              (std::vector<bool>{true, false}));
    EXPECT_EQ(FitLeastSquaresQr({zeros, kX1}, kY, false).aliased, (std::vector<bool>{true, false}));
}

TEST(LeastSquaresQr, EmptyCellLeavesAnInteractionColumnAliased) {
    // A (2 levels) by B (3 levels) with no observation in cell (2, 3), sum-to-zero codes as
    // R's contr.sum makes them: the last interaction column is a combination of the others.
    // R 4.2: lm(y ~ A * B, contrasts = list(A = "contr.sum", B = "contr.sum")): A1:B2 NA,
    // deviance 11.28125 on 7 df; anova(): A:B 0.234375, what the additive fit leaves beyond.
    const std::vector<double> y = {10, 11.5, 14, 15.75, 13, 9.5, 8, 12.25, 13, 14.5, 15, 17.25};
    const std::vector<double> a1 = {1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1};
    const std::vector<double> b1 = {1, 1, 0, 0, 0, -1, -1, 1, 1, 1, 0, 0};
    const std::vector<double> b2 = {0, 0, 1, 1, 1, -1, -1, 0, 0, 0, 1, 1};
    std::vector<double> a1b1(y.size()), a1b2(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
        a1b1[i] = a1[i] * b1[i];
        a1b2[i] = a1[i] * b2[i];
    }
    const LeastSquaresQrFit full = FitLeastSquaresQr({a1, b1, b2, a1b1, a1b2}, y, true);
    EXPECT_EQ(full.aliased, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(full.rank, 4);
    EXPECT_EQ(full.residualDf, 7);
    const double b[] = {-0.93749999999999989, -0.18749999999999983, 2.99999999999999911,
                        -0.31249999999999906, 0};
    for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(full.coefficients[j], b[j], 64 * kEps) << j;
    ExpectRelative(full.intercept, 12.1875, 16 * kEps, "intercept");
    ExpectRelative(full.residualSS, 11.28125, 1e-14, "residual");
    const LeastSquaresQrFit additive = FitLeastSquaresQr({a1, b1, b2}, y, true);
    ExpectRelative(additive.residualSS - full.residualSS, 0.234375, 1e-13, "interaction");
}

TEST(LeastSquaresQr, ColumnFarAboveRoundingIsKept) {
    // x5 = x1 + 1e-9 z: its own part is some 1e-10 of its norm, far above the rounding of the
    // data (1e-15), though below lm()'s default tolerance of 1e-7, which drops it. Exact least
    // squares of the stored doubles (Python fractions): b0 3.0775111851810153, b1
    // -199552292.508065, b5 199552294.03924677, RSS 26.04958949459883. The condition number
    // is some 1e10, so the coefficients keep about six digits.
    const std::vector<double> z = {1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
    const LeastSquaresQrFit f = FitLeastSquaresQr({kX1, Plus(kX1, z, 1e-9)}, kY, true);
    EXPECT_EQ(f.rank, 2);
    ExpectRelative(f.coefficients[0], -199552292.508065, 1e-5, "x1");
    ExpectRelative(f.coefficients[1], 199552294.03924677, 1e-5, "x5");
    ExpectRelative(f.residualSS, 26.04958949459883, 1e-9, "residual");
}

TEST(LeastSquaresQr, CommonOffsetCostsNoDigits) {
    // Whole x and quarters of y, which 1e6 + x and 1e12 + y hold exactly: the slopes and the
    // residual are those of the data themselves, the intercept moves by 1e12 - b 1e6.
    const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> y = {2.25, 3.5, 3.75, 5.5, 6.25, 6.5, 8.75, 9.25};
    std::vector<double> xo = x, yo = y;
    for (double& v : xo) v += 1e6;
    for (double& v : yo) v += 1e12;
    const LeastSquaresQrFit plain = FitLeastSquaresQr({x}, y, true);
    const LeastSquaresQrFit offset = FitLeastSquaresQr({xo}, yo, true);
    // Exact least squares (Python fractions; R 4.2's lm(y ~ x) agrees): b 337/336, b0 135/112,
    // RSS 1.1793154761904763.
    ExpectRelative(plain.coefficients[0], 337.0 / 336, 16 * kEps, "slope");
    ExpectRelative(plain.intercept, 135.0 / 112, 64 * kEps, "intercept");
    ExpectRelative(plain.residualSS, 1.1793154761904763, 1e-13, "residual");
    EXPECT_EQ(offset.coefficients[0], plain.coefficients[0]);
    EXPECT_EQ(offset.residualSS, plain.residualSS);
    ExpectRelative(offset.intercept, 1e12 + plain.intercept - plain.coefficients[0] * 1e6, 4 * kEps,
                   "offset intercept");
}

}  // namespace
}  // namespace korvane::numeric
