// svd_least_squares_test.cpp: weighted least squares by singular value decomposition.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/svd_least_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace korvane::numeric;

// Design rows (1, 0), (1, 1), (1, 2), (1, 3), column by column.
const std::vector<double> kDesign{1, 1, 1, 1, 0, 1, 2, 3};
// y = 1 + 2x exactly, so any positive weights give the same coefficients and only the covariance
// depends on sigma.
const std::vector<double> kY{1, 3, 5, 7};

TEST(SvdLeastSquares, ExactFitAndCovarianceWithAndWithoutWeights) {
    // R 4.2: solve(t(X) %*% diag(1 / sigma^2) %*% X), stored column by column
    const struct {
        // For sigma 1, 1, 2, 2 the weights are 1, 1, 0.25, 0.25, so X'WX is [[2.5, 2.25], [2.25,
        // 4.25]] with determinant 5.5625, and cov[0] = 4.25 / 5.5625 = 0.764.
        std::vector<double> sigma, cov;
    } cases[] = {
        {{1, 1, 1, 1}, {0.7, -0.3, -0.3, 0.2}},
        {{1, 1, 2, 2},
         {0.764044943820225, -0.404494382022472, -0.404494382022472, 0.449438202247191}},
    };
    for (const auto& c : cases) {
        std::vector<double> b, u, v, w, fitted, resid, cov;
        // Starts nonzero so that the solver has to write 0 itself on success.
        std::int32_t fault = -1;
        SvdSolve(kDesign, kY, c.sigma, 4, 2, b, u, v, w, fitted, resid, fault);
        ASSERT_EQ(fault, 0);
        EXPECT_NEAR(b[0], 1, 1e-13);
        EXPECT_NEAR(b[1], 2, 1e-13);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(fitted[i], kY[i], 1e-13);
            EXPECT_NEAR(resid[i], 0, 1e-13);
        }
        // The covariance comes from v and w of the preceding solve and is not scaled by the
        // residual variance, which is about zero here.
        SvdCovarianceMatrix(v, w, 2, cov);
        for (int e = 0; e < 4; ++e) EXPECT_NEAR(cov[e], c.cov[e], 1e-13) << e;
    }
}

TEST(SvdLeastSquares, ThresholdIsRelativeAndDropsNegligibleValues) {
    std::vector<double> tiny(kDesign);
    // Scaling the design by 1e-20 scales its singular values alike and the coefficients by 1e20.
    // An absolute cutoff would drop both values and return zeros.
    for (double& x : tiny) x *= 1e-20;
    std::vector<double> b, u, v, w, fitted, resid, cov;
    std::int32_t fault = 0;
    SvdSolve(tiny, kY, {1, 1, 1, 1}, 4, 2, b, u, v, w, fitted, resid, fault);
    EXPECT_NEAR(b[0] / 1e20, 1, 1e-12);
    EXPECT_NEAR(b[1] / 1e20, 2, 1e-12);
    // Two equal columns: one singular value is rounding noise and is dropped, giving the
    // minimum-norm solution b = (1.5, 1.5) for y = 3 x (by hand).
    const std::vector<double> twin{1, 2, 3, 1, 2, 3};
    SvdSolve(twin, {3, 6, 9}, {1, 1, 1}, 3, 2, b, u, v, w, fitted, resid, fault);
    // The dropped value is stored as exactly 0; taking the minimum avoids relying on the order of
    // w.
    EXPECT_EQ(std::min(w[0], w[1]), 0.0);
    EXPECT_NEAR(b[0], 1.5, 1e-13);
    EXPECT_NEAR(b[1], 1.5, 1e-13);
    // A zero in w must be skipped, not inverted. The remaining eigenvalue 28 of X'X, with
    // direction (1, 1) / sqrt(2), gives 1/28 * 1/2 = 1/56 in each entry.
    SvdCovarianceMatrix(v, w, 2, cov);
    for (double c : cov) EXPECT_NEAR(c, 1.0 / 56, 1e-14);  // pseudo-inverse of [[14,14],[14,14]]
}

TEST(SvdLeastSquares, AllZeroDesignGivesZeroCoefficients) {
    std::vector<double> b, u, v, w, fitted, resid;
    std::int32_t fault = 0;
    // With every singular value zero nothing may be divided by, so the coefficients and fitted
    // values are exactly 0 and the residuals equal y.
    SvdSolve(std::vector<double>(6, 0.0), {1, 2, 3}, {1, 1, 1}, 3, 2, b, u, v, w, fitted, resid,
             fault);
    EXPECT_EQ(b, (std::vector<double>{0, 0}));
    EXPECT_EQ(fitted, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(resid, (std::vector<double>{1, 2, 3}));
}

}  // namespace
