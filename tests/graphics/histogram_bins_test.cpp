// histogram_bins_test.cpp: the automatic histogram bins for fixed data sets, the search limit,
// bin membership at edges, trimming, and the Low / Mid-point / High preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/histogram_bins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "graphics/graph_state.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using korvane::testing::kEps;

class HistogramBinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        ResetGraphState();
    }
    void TearDown() override { ResetGraphState(); }
    static HistogramSetup autoBins(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        double min = v.empty() ? 0 : v.front();
        double max = v.empty() ? 0 : v.back();
        return HistogramReset(v, min, max, true, QString());
    }
};

// Sample of 150 values: R 4.2: set.seed(1); round(rnorm(150, 100, 15), 1)
const std::vector<double> kNormal150 = {
    90.6,  102.8, 87.5,  123.9, 104.9, 87.7,  107.3, 111.1, 108.6, 95.4,  122.7, 105.8, 90.7,
    66.8,  116.9, 99.3,  99.8,  114.2, 112.3, 108.9, 113.8, 111.7, 101.1, 70.2,  109.3, 99.2,
    97.7,  77.9,  92.8,  106.3, 120.4, 98.5,  105.8, 99.2,  79.3,  93.8,  94.1,  99.1,  116.5,
    111.4, 97.5,  96.2,  110.5, 108.3, 89.7,  89.4,  105.5, 111.5, 98.3,  113.2, 106,   90.8,
    105.1, 83.1,  121.5, 129.7, 94.5,  84.3,  108.5, 98,    136,   99.4,  110.3, 100.4, 88.9,
    102.8, 72.9,  122,   102.3, 132.6, 107.1, 89.4,  109.2, 86,    81.2,  104.4, 93.4,  100,
    101.1, 91.2,  91.5,  98,    117.7, 77.1,  108.9, 105,   115.9, 95.4,  105.6, 104,   91.9,
    118.1, 117.4, 110.5, 123.8, 108.4, 80.9,  91.4,  81.6,  92.9,  90.7,  100.6, 86.3,  102.4,
    90.2,  126.5, 110.8, 113.7, 105.8, 125.2, 90.5,  93.1,  121.5, 90.2,  96.9,  94.1,  95.2,
    95.8,  107.4, 97.3,  92.4,  120.1, 96.8,  97.3,  98.5,  110.7, 98.9,  99.4,  89.8,  95.1,
    100.9, 91.2,  108,   77.2,  104.6, 77,    95.5,  92.1,  90.2,  99.1,  71.3,  117.6, 75,
    93,    83.3,  88.7,  131.3, 100.3, 80.7,  75.4};

// Expected bins: an independent R 4.2 implementation of the automatic rule over the axis
// scaling rule (scratch script: search 1..k0, shorter-text candidates, refinement, trimming).
TEST_F(HistogramBinsTest, AutomaticBinsOfFixedDataSets) {
    struct Row {
        const char* name;
        std::vector<double> values;
        int32_t bins;
        double minMid;
        double interval;
    };
    const Row rows[] = {
        {"1..10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6, 0, 2},
        {"twelve", {2.3, 4.1, 4.4, 5.0, 5.2, 5.9, 6.1, 6.6, 7.0, 7.8, 8.4, 9.9}, 5, 2, 2},
        {"fractions",
         {0.12, 0.15, 0.31, 0.33, 0.4, 0.42, 0.5, 0.55, 0.61, 0.7, 0.72, 0.9, 0.93, 1.4},
         7,
         0.2,
         0.2},
        {"normal150", kNormal150, 18, 68, 4},
    };
    for (const Row& r : rows) {
        const HistogramSetup s = autoBins(r.values);
        // The values in their own order give the same proposal.
        {
            double min = *std::min_element(r.values.begin(), r.values.end());
            double max = *std::max_element(r.values.begin(), r.values.end());
            std::vector<double> descending = r.values;
            std::sort(descending.rbegin(), descending.rend());
            for (const auto& values : {r.values, descending}) {
                const HistogramSetup u = HistogramReset(values, min, max, true, QString());
                EXPECT_EQ(u.bins, s.bins) << r.name;
                EXPECT_EQ(u.minMid, s.minMid) << r.name;
                EXPECT_EQ(u.interval, s.interval) << r.name;
            }
        }
        EXPECT_EQ(s.bins, r.bins) << r.name;
        EXPECT_NEAR(s.minMid, r.minMid, 4 * kEps * std::max(1.0, std::fabs(r.minMid))) << r.name;
        EXPECT_NEAR(s.interval, r.interval, 4 * kEps * r.interval) << r.name;
        EXPECT_EQ(s.preview.size(), r.bins + 1) << r.name;
        // Trimmed ends: the top bin's low edge lies below the largest value and the bottom
        // bin's high edge reaches the smallest.
        std::vector<double> v = r.values;
        std::sort(v.begin(), v.end());
        EXPECT_LT(s.minMid + (s.bins - 1) * s.interval - s.interval / 2, v.back()) << r.name;
        EXPECT_GE(s.minMid + s.interval / 2, v.front()) << r.name;
        EXPECT_LE(s.bins, 20);
    }
    // Many values in no order, on tenths that fall on candidate edges: the search over cells of
    // the range proposes what the walk over the sorted values does.
    for (const int spread : {30, 3000}) {
        std::mt19937_64 rng(76);
        std::uniform_int_distribution<int> tenths(-spread, 2 * spread);
        std::vector<double> v(100000);
        for (double& x : v) x = tenths(rng) / 10.0;
        const HistogramSetup sorted = autoBins(v);
        double min = *std::min_element(v.begin(), v.end());
        double max = *std::max_element(v.begin(), v.end());
        const HistogramSetup u = HistogramReset(v, min, max, true, QString());
        EXPECT_EQ(u.bins, sorted.bins) << spread;
        EXPECT_EQ(u.minMid, sorted.minMid) << spread;
        EXPECT_EQ(u.interval, sorted.interval) << spread;
    }
    const HistogramSetup s = autoBins({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(s.binsText, "6");
    EXPECT_EQ(s.midMinText, "0");
    EXPECT_EQ(s.midIntText, "2");
    EXPECT_EQ(s.preview.front(), "Low\tMid-point\tHigh");
    EXPECT_EQ(s.preview[1], "-1\t0\t1");
    EXPECT_EQ(s.preview[6], "9\t10\t11");
}

TEST_F(HistogramBinsTest, EqualValuesWidenTheRangeAndNoValuesGiveNoBins) {
    std::vector<double> v = {5, 5, 5};
    double min = 5, max = 5;
    const HistogramSetup s = HistogramReset(v, min, max, true, QString());
    EXPECT_EQ(min, 4);  // the scale routine widened the caller's range
    EXPECT_EQ(max, 6);
    EXPECT_EQ(s.bins, 1);
    EXPECT_EQ(s.minMid, 4);
    EXPECT_EQ(s.interval, 2);

    const HistogramSetup none = autoBins({});
    EXPECT_EQ(none.bins, 0);
    EXPECT_EQ(none.preview, QStringList{"Low\tMid-point\tHigh"});
}

TEST_F(HistogramBinsTest, GivenBinCountIsHeldToOneToTwenty) {
    std::vector<double> v = kNormal150;
    std::sort(v.begin(), v.end());
    struct Row {
        const char* text;
        int32_t bins;  // -1: as the automatic proposal
    };
    const HistogramSetup full = autoBins(kNormal150);
    for (const Row r : {Row{"25", 20}, Row{"5", 5}, Row{"-3", 1}, Row{"0", -1}, Row{"abc", -1}}) {
        double min = v.front(), max = v.back();
        const HistogramSetup s = HistogramReset(v, min, max, false, QString::fromLatin1(r.text));
        const int32_t want = r.bins < 0 ? full.bins : r.bins;
        EXPECT_EQ(s.bins, want) << r.text;
        EXPECT_EQ(s.binsText, QString::number(want)) << r.text;
        EXPECT_EQ(s.preview.size(), want + 1) << r.text;
    }
}

TEST_F(HistogramBinsTest, SearchLimitSteps) {
    // Bounds of each step of round(n^0.88 / 4) within 7..20.
    const std::pair<int64_t, int32_t> rows[] = {
        {0, 7},    {47, 7},   {48, 8},   {54, 8},   {55, 9},   {62, 9},   {63, 10},
        {69, 10},  {70, 11},  {77, 11},  {78, 12},  {85, 12},  {86, 13},  {93, 13},
        {94, 14},  {100, 14}, {101, 15}, {108, 15}, {109, 16}, {116, 16}, {117, 17},
        {124, 17}, {125, 18}, {133, 18}, {134, 19}, {141, 19}, {142, 20}, {100000, 20}};
    for (const auto& [n, k] : rows) EXPECT_EQ(HistogramSearchLimit(n), k) << n;
}

TEST_F(HistogramBinsTest, ValueOnAnEdgeCountsInTheLowerBin) {
    // Bins of width 1 with mid-points 0.5 and 1.5: the edge 1 belongs to the first.
    EXPECT_EQ(CountFilledBins({1.0, 1.0}, 2, 0.5, 1.0), 1);
    EXPECT_EQ(CountFilledBins({1.0, 1.5}, 2, 0.5, 1.0), 2);
    EXPECT_EQ(CountFilledBins({-4.0, 1.0}, 2, 0.5, 1.0), 1);  // below the first low edge
    EXPECT_EQ(CountFilledBins({2.5}, 2, 0.5, 1.0), 0);        // beyond the top
    // In no order.
    EXPECT_EQ(CountFilledBins({1.5, 1.0}, 2, 0.5, 1.0), 2);
    EXPECT_EQ(CountFilledBins({1.0, -4.0}, 2, 0.5, 1.0), 1);
    EXPECT_EQ(CountFilledBins({2.5, 1.0, 2.0}, 2, 0.5, 1.0), 2);
}

TEST_F(HistogramBinsTest, PreviewShowsFloatingResidueAsZero) {
    // -0.3 + 3 x 0.1 is 5.55E-17 in doubles.
    const QStringList snapped = HistogramPreview(5, -0.3, 0.1, true);
    ASSERT_EQ(snapped.size(), 6);
    EXPECT_EQ(snapped[4].split(u'\t')[1], "0");
    EXPECT_EQ(snapped[1], "-0.35\t-0.3\t-0.25");
    const QStringList raw = HistogramPreview(5, -0.3, 0.1, false);
    EXPECT_NE(raw[4].split(u'\t')[1], "0");
    // Nine decimals at most.
    EXPECT_EQ(HistogramPreview(1, 1.0 / 3, 1, false)[1], "-0.166666667\t0.333333333\t0.833333333");
}

TEST_F(HistogramBinsTest, ManualPreviewTakesTheTypedTexts) {
    EXPECT_EQ(HistogramManualPreview("0", "1", "2"), QStringList{"Low\tMid-point\tHigh"});
    EXPECT_EQ(HistogramManualPreview("-2", "1", "2").size(), 1);
    EXPECT_EQ(HistogramManualPreview("2", "1", "2"),
              (QStringList{"Low\tMid-point\tHigh", "0\t1\t2", "2\t3\t4"}));
    // Not numbers read as 0.
    EXPECT_EQ(HistogramManualPreview("2", "x", "y"),
              (QStringList{"Low\tMid-point\tHigh", "0\t0\t0", "0\t0\t0"}));
    // A huge typed count lists a bounded number of bins instead of hanging the dialog.
    EXPECT_EQ(HistogramManualPreview("2000000000", "0", "1").size(), kMaxPreviewBins + 1);
}

TEST_F(HistogramBinsTest, DataValuesComeFromTheFirstLongestColumn) {
    const double m = platform::runtime::MissingValue;
    // Row 0 of each column holds 0 and is no datum; N counts the missing cells too.
    const std::vector<std::vector<double>> columns = {{0, 1, 2}, {0, 3, 4, m}, {0, 5, 6, 7}};
    EXPECT_EQ(HistogramDataValues(columns, {2, 3, 3}), (std::vector<double>{3, 4}));
    EXPECT_EQ(HistogramDataValues(columns, {2, 2, 3}), (std::vector<double>{5, 6, 7}));
    EXPECT_TRUE(HistogramDataValues({}, {}).empty());
}

}  // namespace
}  // namespace korvane::graphics
