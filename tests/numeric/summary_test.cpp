// summary_test.cpp: the descriptive summary against R and its edge cases.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "tests/support/test_values.h"

namespace {

using namespace korvane::numeric;
namespace rt = korvane::platform::runtime;
using rt::MissingValue;

using korvane::testing::M;

struct Expected {
    std::vector<double> x;
    int32_t n;
    double sum, mean, var, sd, sem, lcl, gm, skew, kurt;
    double t2[5];  // centiles 5, 25, 50, 75, 95 by interpolation at (n + 1)p
    double t1[5];  // and by the inverse distribution function with averaging
};

// R 4.2: mean, var, sd, sd/sqrt(n), mean - qt(.975, n-1) sd/sqrt(n), exp(mean(log(x))),
// m3/m2^1.5, m4/m2^2, quantile(x, c(.05,.25,.5,.75,.95), type = 6) and type = 2.
const Expected kSets[] = {
    {{2, 4, 4, 4, 5, 5, 7, 9},
     8,
     40,
     5,
     4.5714285714285712,
     2.1380899352993952,
     0.7559289460184544,
     3.2125120817637898,
     4.6032155960467369,
     0.65625,
     2.78125,
     {2, 4, 4.5, 6.5, 9},
     {2, 4, 4.5, 6, 9}},
    // Missing values in the middle and at the ends are skipped.
    {{M, 3.1, 0.7, 12.5, 4.4, 2.2, M, 8.9, 1.05, 6.3, 5.5, 0.2, 9.75, 3.3, 4.4, M},
     13,
     62.3,
     4.7923076923076922,
     13.966185897435897,
     3.7371360555157604,
     1.0364950516574856,
     2.5339789758697662,
     3.0966123153115612,
     0.68025391054058515,
     2.5008446544821932,
     {0.2, 1.625, 4.4, 7.6, 12.5},
     {0.2, 2.2, 4.4, 6.3, 12.5}},
};

TEST(Summary, MatchesRForUnitWeights) {
    for (const auto& e : kSets) {
        for (int type : {1, 2}) {
            Summary s;
            ASSERT_TRUE(s.FullSummaryFromX(e.x, "v", 0.95, 5, 95, type));
            EXPECT_EQ(s.ValidData, e.n);
            EXPECT_EQ(s.MissingData, static_cast<int32_t>(e.x.size()) - e.n);
            EXPECT_NEAR(s.sum, e.sum, 1e-12);
            EXPECT_NEAR(s.mean, e.mean, 1e-13);
            EXPECT_NEAR(s.Variance, e.var, 1e-12);
            EXPECT_NEAR(s.sd, e.sd, 1e-13);
            EXPECT_NEAR(s.sem, e.sem, 1e-13);
            EXPECT_NEAR(s.MeanLCL, e.lcl, 1e-9);  // t quantile to about 1e-10
            EXPECT_NEAR(s.MeanUCL, 2 * e.mean - e.lcl, 1e-9);
            EXPECT_NEAR(s.GeometricMean, e.gm, 1e-13);
            EXPECT_NEAR(s.Skewness, e.skew, 1e-13);
            EXPECT_NEAR(s.Kurtosis, e.kurt, 1e-13);
            EXPECT_NEAR(s.VarianceCoefficient, e.sd / e.mean, 1e-13);
            EXPECT_EQ(s.WeightSum, e.n);
            const double* c = type == 2 ? e.t2 : e.t1;
            EXPECT_NEAR(s.UserCentileL, c[0], 1e-13) << type;
            EXPECT_NEAR(s.LowerQuartile, c[1], 1e-13) << type;
            EXPECT_NEAR(s.median, c[2], 1e-13) << type;
            EXPECT_NEAR(s.UpperQuartile, c[3], 1e-13) << type;
            EXPECT_NEAR(s.UserCentileU, c[4], 1e-13) << type;
            EXPECT_EQ(s.Range, s.Maximum - s.Minimum);
        }
    }
}

// Regression: the mean was sum / n, two units in its last place off for six values near 1e9
// (R 4.2: sprintf("%.17g", mean(x)), R's mean corrects by a second pass). Frequency weights
// and a normaliser take the same correction.
TEST(Summary, MeanOfLargeValuesIsCorrectedByASecondPass) {
    const std::vector<double> x = {1000000000.015, 1000000000.025, 1000000000.017,
                                   1000000000.026, 1000000000.020, 1000000000.027};
    constexpr double kRMean = 1000000000.0216666460037231;
    Summary s;
    ASSERT_TRUE(s.FullSummaryFromX(x, "v", 0.95, 0, 0, 1));
    EXPECT_EQ(s.mean, kRMean);
    EXPECT_NEAR(s.sd, 0.00504645364463329, 1e-9);  // R 4.2: sd(x); the data carry 7 digits
    // Each value twice by weight: the same mean.
    Matrix1 values(2, std::vector<double>(7, 0.0)), weights(2, std::vector<double>(7, 0.0));
    for (int i = 0; i < 6; ++i) {
        values[1][i + 1] = x[static_cast<std::size_t>(i)];
        weights[1][i + 1] = 2;
    }
    Summary w;
    ASSERT_TRUE(w.WeightedSummaryFromXK(1, values, 6, "v", 0.95, 0, 0, weights, "w", M));
    EXPECT_EQ(w.mean, kRMean);
    // A normaliser of 0.25 makes the weights sum to 3 over 6 values: the mean is halved.
    Summary h;
    ASSERT_TRUE(h.WeightedSummaryFromXK(1, values, 6, "v", 0.95, 0, 0, weights, "w", 0.25));
    EXPECT_NEAR(h.mean, 0.5 * kRMean, 1e-7);
}

// Quarters plus a common offset: the SD, skewness and kurtosis of the quarters without it. The
// deviations are taken about the first value, where value - mean would carry the mean's
// rounding (6e-5 beside 1e12, whose mean 1e12 + 3.7222... no double holds) into each, moving
// the skewness in its fourth digit. R 4.2, x <- c(2.5, 3.25, 4, 1.75, 5.5, 3, 2.25, 6.75, 4.5):
// sd(x) 1.63192966896384495, m3/m2^1.5 0.63139407016748883, m4/m2^2 2.31545762371895414.
TEST(Summary, CommonOffsetLeavesTheSpreadAndTheShape) {
    const double quarters[] = {2.5, 3.25, 4, 1.75, 5.5, 3, 2.25, 6.75, 4.5};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<double> x;
        for (const double q : quarters) x.push_back(offset + q);
        Matrix1 values(2, std::vector<double>(10, 0.0)), weights(2, std::vector<double>(10, 1.0));
        for (size_t i = 0; i < x.size(); ++i) values[1][i + 1] = x[i];
        Summary plain, weighted;
        ASSERT_TRUE(plain.FullSummaryFromX(x, "v", 0.95, 0, 0, 1));
        ASSERT_TRUE(weighted.WeightedSummaryFromXK(1, values, 9, "v", 0.95, 0, 0, weights, "w", M));
        for (const Summary* s : {&plain, &weighted}) {
            EXPECT_NEAR(s->mean - offset, 3.72222222222222232, 1e-15 + offset * 1e-16);
            EXPECT_NEAR(s->sd, 1.63192966896384495, 1e-14);
            EXPECT_NEAR(s->Skewness, 0.63139407016748883, 1e-13);
            EXPECT_NEAR(s->Kurtosis, 2.31545762371895414, 1e-13);
        }
    }
}

TEST(Summary, WeightedKeepsEachRowsWeightAndGeometricMeanUsesWeightsAsPowers) {
    // Row 0 of the matrices is unused; row 1 is variable 1, from index 1.
    // R 4.2, with W = w * 5 / sum(w): sum(W x)/5, sum(W (x - m)^2)/4, exp(sum(W log x)/5), moments.
    const Matrix1 x{{}, {0, 1.5, 2, 7, 3.5, 4, 10}};
    const Matrix1 w{{}, {0, 2, 1, M, 3, 1, 0.5}};  // the third row has no weight: missing
    Summary s;
    ASSERT_TRUE(s.WeightedSummaryFromXK(1, x, 6, "v", 0.95, 0, 100, w, "w", M));
    EXPECT_EQ(s.title, "v (weight: w)");
    EXPECT_EQ(s.CentileType, 1);
    EXPECT_EQ(s.ValidData, 5);
    EXPECT_EQ(s.MissingData, 1);
    EXPECT_NEAR(s.WeightSum, 5, 1e-14);
    EXPECT_NEAR(s.mean, 3.2666666666666666, 1e-14);
    EXPECT_NEAR(s.Variance, 5.2027777777777775, 1e-13);
    // Non-unit weights: exp(sum w ln x / n), not exp(sum ln(x w) / n).
    EXPECT_NEAR(s.GeometricMean, 2.8291993638192028, 1e-13);
    EXPECT_NEAR(s.Skewness, 2.1984073812364118, 1e-12);
    EXPECT_NEAR(s.Kurtosis, 8.0820931898456436, 1e-12);
    // Cumulative weights 1.33 2 4 4.67 5: median target 2.5 -> 3.5, lower quartile 1.25 -> 1.5.
    EXPECT_EQ(s.median, 3.5);
    EXPECT_EQ(s.LowerQuartile, 1.5);
    EXPECT_EQ(s.UpperQuartile, 3.5);
    EXPECT_EQ(s.UserCentileL, M);
    EXPECT_TRUE(s.UserCentileLCaption.isEmpty());
    EXPECT_TRUE(s.UserCentileUCaption.isEmpty());
    // Weights that sum to 0: no valid data.
    Summary z;
    EXPECT_FALSE(
        z.WeightedSummaryFromXK(1, x, 2, "v", 0.95, 5, 95, Matrix1{{}, {0, 1, -1}}, "w", M));
    EXPECT_EQ(z.ValidData, 0);
    EXPECT_EQ(z.mean, M);
}

TEST(Summary, SmallSamplesAndNonPositiveValues) {
    Summary three;
    ASSERT_TRUE(three.FullSummaryFromX({1, 2, 4}, "v", 0.95, 5, 95, 1));
    EXPECT_NEAR(three.Variance, 7.0 / 3, 1e-14);
    // Three values are enough for m3 / m2^1.5 and m4 / m2^2. R 4.2: d <- x - mean(x);
    // mean(d^3) / mean(d^2)^1.5, mean(d^4) / mean(d^2)^2.
    EXPECT_NEAR(three.Skewness, 0.381801774161, 1e-11);
    EXPECT_NEAR(three.Kurtosis, 1.5, 1e-12);
    Summary two;
    ASSERT_TRUE(two.FullSummaryFromX({1, 2}, "v", 0.95, 5, 95, 1));
    EXPECT_EQ(two.Skewness, M);

    Summary one;
    ASSERT_TRUE(one.FullSummaryFromX({M, 6.5}, "v", 0.95, 5, 95, 2));
    EXPECT_EQ(one.sum, 6.5);
    EXPECT_EQ(one.Minimum, 6.5);
    EXPECT_EQ(one.Maximum, 6.5);
    for (double v : {one.Variance, one.sd, one.sem, one.MeanLCL, one.GeometricMean, one.median,
                     one.UserCentileU})
        EXPECT_EQ(v, M);

    Summary none;
    EXPECT_FALSE(none.FullSummaryFromX({M, M}, "v", 0.95, 5, 95, 1));
    EXPECT_EQ(none.MissingData, 2);
    EXPECT_EQ(none.median, M);
    EXPECT_EQ(none.Range, M);
    EXPECT_EQ(none.UserCentileLCaption, "Centile 5");

    Summary neg;
    ASSERT_TRUE(neg.FullSummaryFromX({-1, 2, 3, 4, 5}, "v", 0.95, 5, 95, 1));
    EXPECT_EQ(neg.GeometricMean, M);
    EXPECT_EQ(neg.mean, 2.6);

    // Type 2 at p = 0.01, n = 8: rank 0.09 reads the first value.
    Summary low;
    low.FullSummaryFromX(kSets[0].x, "v", 0.95, 1, 99, 2);
    EXPECT_EQ(low.UserCentileL, 2);
    EXPECT_EQ(low.UserCentileU, 9);
}

TEST(Summary, CaptionsAndSortedCopy) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    struct Row {
        double cl;
        const char* caption;
    } rows[] = {{95, " 95% CL"}, {0.9, " 90% CL"}, {0.995, " 99.5% CL"}, {0, " 95% CL"}};
    for (const auto& r : rows) {
        Summary s;
        s.FullSummaryFromX({1, 2, 3}, "v", r.cl, 2.5, 100, 1);
        EXPECT_EQ(s.CLCaption, r.caption) << r.cl;
        EXPECT_EQ(s.UserCentileLCaption, "Centile 2.5");
        EXPECT_EQ(s.UserCentileU, M);
    }
    std::vector<double> x{5, M, 3, 9, 1, 7, M, 2, 8, 4};
    Summary s;
    ASSERT_TRUE(s.FullSummaryFromXSort(x, x, "v", 0.95, 5, 95, 1));  // in place, as callers do
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4, 5, 7, 8, 9, 0, 0}));
    EXPECT_EQ(s.ValidData, 8);
    EXPECT_EQ(s.ConfidenceLevel, 0);

    const Matrix1 m{{}, {}, {0, 3, 1, 2}};
    Summary k;
    ASSERT_TRUE(k.FullSummaryFromXK(2, m, 3, "k", 0.95, 5, 95, 2));
    EXPECT_EQ(k.median, 2);
}

}  // namespace

namespace {

TEST(Summary, LargeSamplesSortLikeAComparisonSort) {
    // Above a few thousand values the pairs take the radix sort: negatives, zeros of both
    // signs, ties and extremes must come out in the order std::sort gives.
    std::vector<double> x;
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        x.push_back(static_cast<double>(static_cast<int64_t>(state >> 40) - (1 << 23)) / 1024.0);
    }
    x.push_back(-0.0);
    x.push_back(0.0);
    x.push_back(1e300);
    x.push_back(-1e300);
    x.push_back(MissingValue);
    std::vector<double> expected;
    for (double v : x)
        if (v != MissingValue) expected.push_back(v);
    std::sort(expected.begin(), expected.end());
    std::vector<double> sorted;
    Summary s;
    ASSERT_TRUE(s.FullSummaryFromXSort(x, sorted, "v", 0.95, 5, 95, 2));
    sorted.pop_back();  // the row of the missing value
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(s.Minimum, -1e300);
    EXPECT_EQ(s.Maximum, 1e300);
}

// Unsorted unit-weight summaries select their centiles (the extremes taken with the sums, a
// copy of a million values or more on huge pages); the sorting summary reads them from the
// sorted pairs. Both give the same order statistics, ties and both zeros included.
TEST(Summary, SelectedCentilesEqualSortedOnes) {
    for (const int size : {30001, 1100001}) {
        std::vector<double> x = {MissingValue};
        uint64_t state = 777;
        for (int i = 0; i < size; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            x.push_back(static_cast<double>(static_cast<int64_t>(state >> 52) - 2048) / 8.0);
        }
        x.push_back(MissingValue);
        if (size > 30001) {
            // the extremes first and last among the valid values
            x[1] = -300.0;
            x[x.size() - 2] = 300.0;
        }
        for (int type : {1, 2}) {
            for (const auto& [lo, hi] :
                 {std::pair{5.0, 95.0}, std::pair{25.0, 50.0}, std::pair{0.001, 99.999}}) {
                Summary selected, sorted;
                std::vector<double> copy;
                ASSERT_TRUE(selected.FullSummaryFromX(x, "v", 0.95, lo, hi, type));
                ASSERT_TRUE(sorted.FullSummaryFromXSort(x, copy, "v", 0.95, lo, hi, type));
                EXPECT_EQ(selected.ValidData, size);
                EXPECT_EQ(selected.Minimum, sorted.Minimum);
                EXPECT_EQ(selected.LowerQuartile, sorted.LowerQuartile) << type;
                EXPECT_EQ(selected.median, sorted.median) << type;
                EXPECT_EQ(selected.UpperQuartile, sorted.UpperQuartile) << type;
                EXPECT_EQ(selected.Maximum, sorted.Maximum);
                EXPECT_EQ(selected.UserCentileL, sorted.UserCentileL) << type << " " << lo;
                EXPECT_EQ(selected.UserCentileU, sorted.UserCentileU) << type << " " << hi;
                // the same sums in another order: plain sums of a million terms differ by
                // about 1e-14
                EXPECT_NEAR(selected.sd, sorted.sd, 1e-12 * sorted.sd);
                EXPECT_NEAR(selected.Kurtosis, sorted.Kurtosis, 1e-12 * sorted.Kurtosis);
                if (size == 30001) {
                    // Python Fraction: the exact mean of the 30001 values. The correction pass
                    // of the sorted summary adds every negative deviation first; summed plainly
                    // that was 4e-11 off. The deviations' own rounding leaves a few eps of
                    // their 256.
                    EXPECT_NEAR(selected.mean, -0.8364179527349088, 1e-14);
                    EXPECT_NEAR(sorted.mean, -0.8364179527349088, 1e-14);
                } else {
                    EXPECT_EQ(selected.Minimum, -300.0);
                    EXPECT_EQ(selected.Maximum, 300.0);
                    EXPECT_NEAR(selected.mean, sorted.mean, 1e-14);
                }
            }
        }
    }
}

}  // namespace
