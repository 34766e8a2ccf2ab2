// reference_range_test.cpp: normal, log-normal and sample-quantile reference limits against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/describe/column_summaries_computation.h"
#include "analyses/describe/reference_range_computation.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {
namespace {

using platform::runtime::MissingValue;

// 1-based column with two missing cells among twelve values.
// The moments the front end takes from the column summaries.
ColumnMoments MomentsOf(const std::vector<double>& column, int32_t rows) {
    const ColumnSummary s = SummariseValues(column, rows);
    return {s.count, s.mean, s.sd};
}

const std::vector<double> kColumn = {0,   4.1, 5.3, MissingValue, 3.8, 6.2,          4.9, 5.5,
                                     7.1, 4.4, 5.0, 6.8,          3.9, MissingValue, 5.7};
constexpr int32_t kRows = 14;

void ExpectLimits(const ModelLimits& got, const std::vector<double>& want, double tol,
                  const char* what) {
    const double g[] = {got.lower,   got.upper,     got.lowerFrom,
                        got.lowerTo, got.upperFrom, got.upperTo};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(g[i], want[static_cast<std::size_t>(i)], tol) << what << " " << i;
}

// R 4.2, x the twelve values: zr <- abs(qnorm(0.025)); zc <- qnorm(0.95);
// lim <- function(m, s, n) { L <- m - zr*s; U <- m + zr*s; se <- sqrt(s^2/n + zr^2*s^2/(2*n));
//   c(L, U, L - se*zc, L + se*zc, U - se*zc, U + se*zc) }
// lim(mean(x), sd(x), 12) and exp(lim(mean(log(x)), sd(log(x)), 12));
// quantile(x, c(0.025, 0.975), type = 6) for the estimates at position (n + 1) p.
TEST(ReferenceRange, NormalLogNormalAndQuantileLimitsAgreeWithR) {
    const ColumnMoments m = MomentsOf(kColumn, kRows);
    EXPECT_EQ(m.n, 12);
    EXPECT_NEAR(m.mean, 5.2249999999999996, 1e-14);
    EXPECT_NEAR(m.sd, 1.0930565983848812, 1e-14);

    const ReferenceRangeResult r = ComputeReferenceRange(kColumn, kRows, m, 0.95, 0.90, false);
    ExpectLimits(r.normal,
                 {3.0826484341017708, 7.3673515658982289, 2.1956457256504303, 3.9696511425531114,
                  6.4803488574468879, 8.2543542743495699},
                 1e-13, "normal");
    ASSERT_TRUE(r.logNormal);
    EXPECT_EQ(r.logMoments.n, 12);
    ExpectLimits(r.logLimits,
                 {3.4014218138205417, 7.7118760121576546, 2.8712191926544208, 4.0295322576323924,
                  6.5097737444705324, 9.1359598599582128},
                 1e-13, "log-normal");
    // Not symmetric about the geometric centre.
    const double centre =
        std::exp(std::log(r.logLimits.lower) / 2 + std::log(r.logLimits.upper) / 2);
    EXPECT_GT(r.logLimits.upper - centre, centre - r.logLimits.lower);

    EXPECT_NEAR(r.quantileLower.p, 0.025, 1e-15);
    EXPECT_NEAR(r.quantileUpper.p, 0.975, 1e-15);
    EXPECT_DOUBLE_EQ(r.quantileLower.limits.estimate, 3.8);
    EXPECT_DOUBLE_EQ(r.quantileUpper.limits.estimate, 7.1);
}

// R 4.2 on y (30 values below): quantile(y, p, type = 6), and the order statistics whose
// ranks l + 1, u + 1 have binomial cdf nearest a and 1 - a (conservative: on the safe side),
// cb <- pbinom(0:30, 30, p); the achieved confidence (cb[u+1] - cb[l+1]) * 100.
TEST(ReferenceRange, QuantileLimitsConservativeOrNot) {
    const std::vector<double> y = {0,   12,   15,   9,    22,   17,   13,   11,   19,   14,   16,
                                   10,  18,   21,   8,    20,   13.5, 15.5, 17.5, 12.5, 14.5, 16.5,
                                   9.5, 11.5, 18.5, 19.5, 20.5, 7,    23,   10.5, 24};
    const ColumnMoments m = MomentsOf(y, 30);
    const ReferenceRangeResult plain = ComputeReferenceRange(y, 30, m, 0.90, 0.90, false);
    const ReferenceRangeResult safe = ComputeReferenceRange(y, 30, m, 0.90, 0.90, true);
    struct Row {
        const numeric::QuantileLimits& got;
        double estimate, lower, upper, achieved;
        bool capL, capU;
    };
    const Row rows[] = {
        {plain.quantileLower.limits, 7.55, 7.0, 9.5, 72.45896747483188, true, false},
        {plain.quantileUpper.limits, 23.45, 21.0, 24.0, 72.458967474831894, false, true},
        {safe.quantileLower.limits, 7.55, 7.0, 10.0, 76.972572592852941, true, false},
        {safe.quantileUpper.limits, 23.45, 20.5, 24.0, 76.972572592852956, false, true},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(r.got.estimate, r.estimate, 1e-12);
        EXPECT_EQ(r.got.lower, r.lower);
        EXPECT_EQ(r.got.upper, r.upper);
        EXPECT_NEAR(r.got.achieved, r.achieved, 1e-9);
        EXPECT_EQ(r.got.lowerCapped, r.capL);
        EXPECT_EQ(r.got.upperCapped, r.capU);
    }
    // The two runs differ only in the quantile limits.
    EXPECT_EQ(plain.normal.lowerFrom, safe.normal.lowerFrom);
    EXPECT_EQ(plain.logLimits.upperTo, safe.logLimits.upperTo);
}

TEST(ReferenceRange, HighCoverageOfASmallSampleCapsAtTheExtremes) {
    // Twelve values at 99 %: the positions (n + 1) p fall outside 1..n and are held at the
    // smallest and largest value. R 4.2: quantile(x, c(0.005, 0.995), type = 6) = 3.8, 7.1.
    const ColumnMoments m = MomentsOf(kColumn, kRows);
    const ReferenceRangeResult r = ComputeReferenceRange(kColumn, kRows, m, 0.99, 0.95, false);
    EXPECT_DOUBLE_EQ(r.quantileLower.limits.estimate, 3.8);
    EXPECT_DOUBLE_EQ(r.quantileUpper.limits.estimate, 7.1);
    EXPECT_TRUE(r.quantileLower.limits.lowerCapped);
    EXPECT_TRUE(r.quantileUpper.limits.upperCapped);
    EXPECT_EQ(r.quantileLower.limits.lower, 3.8);
    EXPECT_EQ(r.quantileUpper.limits.upper, 7.1);
}

TEST(ReferenceRange, ANonPositiveValueRulesOutTheLogNormalModel) {
    for (double bad : {0.0, -2.0}) {
        std::vector<double> col = kColumn;
        col[6] = bad;
        const ColumnMoments m = MomentsOf(col, kRows);
        const ReferenceRangeResult r = ComputeReferenceRange(col, kRows, m, 0.95, 0.95, false);
        EXPECT_FALSE(r.logNormal) << bad;
        EXPECT_NE(r.normal.lower, MissingValue);
        EXPECT_EQ(r.quantileLower.limits.estimate, bad < 0 ? bad : 0.0);  // smallest value
    }
}

TEST(ReferenceRange, Multiplier) {
    double zr = -1;
    // R 4.2: abs(qnorm(0.025)), abs(qnorm(0.05)).
    EXPECT_TRUE(ReferenceMultiplier(0.95, zr));
    EXPECT_NEAR(zr, 1.959963984540054, 1e-15);
    EXPECT_TRUE(ReferenceMultiplier(0.90, zr));
    EXPECT_NEAR(zr, 1.6448536269514729, 1e-15);
    // Coverage 0 gives zr = 0: every reference limit is the centre.
    EXPECT_TRUE(ReferenceMultiplier(0.0, zr));
    EXPECT_EQ(zr, 0.0);
    // 100 % and values outside [0, 1] have no multiplier.
    for (double r : {1.0, 1.5, -0.1, std::nan("")}) EXPECT_FALSE(ReferenceMultiplier(r, zr)) << r;
}

TEST(ReferenceRange, CountsSkipMissingCells) {
    EXPECT_EQ(CountValidValues(kColumn, kRows), 12);
    EXPECT_EQ(CountValidValues(kColumn, 3), 2);
    EXPECT_EQ(CountValidValues(kColumn, 999), 12);  // rows past the column are not read
    // No standard deviation (its squares overflowed): no normal limits.
    const ModelLimits l = NormalReferenceLimits({4, 1.0, MissingValue}, 1.96, 1.96);
    EXPECT_EQ(l.lower, MissingValue);
    EXPECT_EQ(l.upperTo, MissingValue);
}

}  // namespace
}  // namespace korvane::analyses::describe
