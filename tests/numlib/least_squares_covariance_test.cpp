// least_squares_covariance_test.cpp: coefficient covariance (RCOVARB) and the least-squares
// triangular solve (DUTLSI).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "numlib/korvane.h"

namespace {

std::vector<double> Rcovarb(int32_t n, const std::vector<double>& r, double s2, int32_t* ifault) {
    std::vector<double> cov(static_cast<std::size_t>(n) * n, -99.0);
    RCOVARB(&n, r.data(), &n, &s2, cov.data(), &n, ifault);
    return cov;
}

TEST(Rcovarb, WorkedExamples) {
    const struct {
        const char* what;
        int32_t n;
        std::vector<double> r;
        double s2;
        std::vector<double> cov;
    } cases[] = {
        // (R'R)^-1 for R = (2, 1; 0, 4): R'R = (4, 2; 2, 17), inverse /64 = (17, -2; -2, 4)/64.
        {"full rank", 2, {2, 0, 1, 4}, 1, {0.265625, -0.03125, -0.03125, 0.0625}},
        {"scaled by S2", 2, {2, 0, 1, 4}, 2, {0.53125, -0.0625, -0.0625, 0.125}},
        {"dropped regressor", 2, {1, 0, 0, 0}, 3, {3, 0, 0, 0}},
        {"one coefficient", 1, {5}, 50, {2}},
    };
    for (const auto& c : cases) {
        int32_t ifault = 0;
        const auto cov = Rcovarb(c.n, c.r, c.s2, &ifault);
        EXPECT_EQ(ifault, 0) << c.what;
        for (std::size_t k = 0; k < cov.size(); ++k)
            EXPECT_DOUBLE_EQ(cov[k], c.cov[k]) << c.what << " " << k;
    }
}

TEST(Rcovarb, FaultsLeaveTheCovarianceUncomputed) {
    int32_t ifault = 0;
    auto cov = Rcovarb(2, {0, 0, 1, 2}, 1, &ifault);  // zero diagonal with an element to its right
    EXPECT_EQ(ifault, 5);
    ifault = 3;
    cov = Rcovarb(2, {2, 0, 1, 4}, 1, &ifault);
    EXPECT_EQ(ifault, 3);
    EXPECT_EQ(cov[0], -99.0);
}

TEST(Dutlsi, MatchesMxinvAndUsesTheEpsTolerance) {
    // Full rank: identical to MXINV in every mode.
    const std::vector<double> r = {2, 0, 1, 4};
    const std::vector<double> b = {4, 8};
    const int32_t n = 2, ld = 2, nb = 1;
    for (int32_t mode = 1; mode <= 4; ++mode) {
        double x1[2], x2[2], i1[4], i2[4];
        int32_t rank1 = 0, rank2 = 0, f1 = 0, f2 = 0;
        MXINV(&n, r.data(), &ld, &nb, b.data(), &ld, &mode, &rank1, x1, &ld, i1, &ld, &f1);
        DUTLSI(&n, r.data(), &ld, &nb, b.data(), &ld, &mode, &rank2, x2, &ld, i2, &ld, &f2);
        EXPECT_EQ(f1, f2);
        EXPECT_EQ(rank1, rank2);
        EXPECT_EQ(x1[0], x2[0]);
        EXPECT_EQ(x1[1], x2[1]);
    }
    // R' x = b with R = (1, 0, 1; 0, 1, 1; 0, 0, 0) and b = (A, -A, 1): the residual at the zero
    // pivot is exactly 1 against the terms 2A + 1 = 2.2516e13, which lies between the two
    // tolerances: 1 <= 200 * 2.22096e-16 * 2.2516e13 = 1.00014 (MXINV accepts) but
    // 1 > 200 * eps * 2.2516e13 = 0.99990 (DUTLSI flags it).
    const int32_t n3 = 3;
    const double big = 1.1258e13;
    const std::vector<double> rd = {1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::vector<double> bd = {big, -big, 1};
    const int32_t mode = 2;
    double x[3];
    int32_t rank = 0, f_mxinv = 0, f_dutlsi = 0;
    MXINV(&n3, rd.data(), &n3, &nb, bd.data(), &n3, &mode, &rank, x, &n3, nullptr, &n3, &f_mxinv);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(x[2], 0.0);
    DUTLSI(&n3, rd.data(), &n3, &nb, bd.data(), &n3, &mode, &rank, x, &n3, nullptr, &n3, &f_dutlsi);
    EXPECT_EQ(f_mxinv, 0);
    EXPECT_EQ(f_dutlsi, 2);
    EXPECT_EQ(x[2], 0.0);
}

}  // namespace
