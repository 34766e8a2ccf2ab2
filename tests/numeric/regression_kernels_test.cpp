// regression_kernels_test.cpp: sign transfer, column moments, prediction half widths and the
// Durbin-Watson statistic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/regression_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace korvane::numeric;

// The result takes the magnitude of the first argument and the sign of the second. Negative zero
// counts as non-negative here, and NaN gives the negative branch, so std::copysign would not be a
// drop-in replacement.
TEST(TransferSign, SignedZerosAndNaN) {
    EXPECT_EQ(TransferSign(-3, 0), 3);
    EXPECT_EQ(TransferSign(-3, -0.0), 3);
    EXPECT_EQ(TransferSign(3, -1E-300), -3);
    // signbit is needed because -0.0 == 0.0, so an equality check would pass with either sign.
    EXPECT_TRUE(std::signbit(TransferSign(0, -1)));
    EXPECT_EQ(TransferSign(2, std::nan("")), -2);
}

TEST(ColumnMoments, MeanSdCovarianceAndCorrelation) {
    // Each inner list is one column. The divisor is n - 1: column 0 has squared deviations summing
    // to 5, giving a variance of 5/3.
    const DataMatrix x{
        {1, 2, 3, 4}, {2, 4, 6, 8}, {8, 6, 4, 2}, {1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4}};
    double mean = 0, sd = 0;
    ComputeColumnMeanSd(x, 4, 0, mean, sd);
    EXPECT_EQ(mean, 2.5);
    EXPECT_NEAR(sd, std::sqrt(5.0 / 3), 1e-15);
    ComputeColumnMeanSd(x, 4, 3, mean, sd);  // large offset: two-pass keeps the digits
    EXPECT_NEAR(sd, std::sqrt(5.0 / 3), 1e-12);
    double cov = 0, corr = 0;
    // Only the first three rows enter: deviations -1, 0, 1 and -2, 0, 2 give 4 / 2 = 2.
    ComputeColumnCovariance(cov, corr, x, 3, 0, 1);
    EXPECT_NEAR(cov, 2, 1e-15);
    EXPECT_NEAR(corr, 1, 1e-15);
    ComputeColumnCovariance(cov, corr, x, 3, 0, 2);
    EXPECT_NEAR(cov, -2, 1e-15);
    EXPECT_NEAR(corr, -1, 1e-15);
    ComputeColumnCovariance(cov, corr, x, 4, 0, 0);
    EXPECT_NEAR(cov, 5.0 / 3, 1e-15);
    EXPECT_NEAR(corr, 1, 1e-15);
    // Near 1e12 the means round by 1e-4: the products take out that rounding as the variances
    // do. Exact rational covariance of these doubles: -0.01999206393957138 (uncorrected:
    // -0.019992060959339142).
    DataMatrix offset(2);
    for (double v : {0.1, 0.2, 0.4, 0.3, 0.7}) offset[0].push_back(1e12 + v);
    for (double v : {0.5, 0.1, 0.3, 0.9, 0.2}) offset[1].push_back(1e12 + v);
    ComputeColumnCovariance(cov, corr, offset, 5, 0, 1);
    EXPECT_NEAR(cov, -0.01999206393957138, 1e-15);
}

TEST(PredictionLimitHalfWidths, WorkedValues) {
    double mean = 0, pred = 0;
    // The quadratic form is 2 * 0.25 * 2 = 1. With variance 4 and multiplier 2, the mean's half
    // width is 2 * sqrt(4 * 1) = 4, and a prediction adds one more variance: 2 * sqrt(4 * (1 +
    // 1)).
    PredictionLimitHalfWidths({2}, {{0.25}}, 1, 4, 2, mean, pred);
    EXPECT_DOUBLE_EQ(mean, 4);
    EXPECT_DOUBLE_EQ(pred, 2 * std::sqrt(8.0));
    PredictionLimitHalfWidths({0, 0}, {{1, 0.5}, {0.5, 2}}, 2, 9, 2.5, mean, pred);
    EXPECT_EQ(mean, 0);
    EXPECT_DOUBLE_EQ(pred, 7.5);
}

TEST(LagDifferences, LagsAndNoOps) {
    std::vector<double> d{-1, -1, -1};
    std::int32_t count = 99;
    // A lag of zero or below must leave both the count and the output untouched, hence the
    // sentinels 99 and -1.
    LagDifferences({1, 4, 9, 16}, d, 4, 0, count);
    EXPECT_EQ(count, 99);
    LagDifferences({1, 4, 9, 16}, d, 4, -2, count);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(d, (std::vector<double>{-1, -1, -1}));
    // 9 - 1 = 8 and 16 - 4 = 12; the element past the count keeps its old value.
    LagDifferences({1, 4, 9, 16}, d, 4, 2, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(d, (std::vector<double>{8, 12, -1}));
    // A positive lag longer than the series does write the count, as 0.
    LagDifferences({1, 4}, d, 2, 3, count);
    EXPECT_EQ(count, 0);
}

TEST(ComputeDurbinWatson, Residuals) {
    const struct {
        std::vector<double> e;
        double dw;
    } cases[] = {
        {{1, -1}, 2},
        {{1, 1, 1}, 0},
        {{1, -1, 1}, 8.0 / 3},
        {{5}, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the single residual, which has no successive difference, still
        // gets 0 written.
        double dw = -1;
        ComputeDurbinWatson(c.e, static_cast<std::int32_t>(c.e.size()), dw);
        EXPECT_DOUBLE_EQ(dw, c.dw);
    }
}

}  // namespace
