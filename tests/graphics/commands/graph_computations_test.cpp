// graph_computations_test.cpp: what the Graphics menu's plots compute before they draw: box
// statistics, normal scores, bin counts, whisker ends, legends and the text-graph layouts,
// against values computed once in R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <random>

#include "graphics/box_statistics.h"
#include "graphics/box_whisker_plot.h"
#include "graphics/histogram_counts.h"
#include "graphics/histogram_plot.h"
#include "graphics/normal_scores.h"
#include "graphics/text_graph_report.h"
#include "graphics/xy_series_plots.h"
#include "platform/runtime/missing_value.h"

namespace korvane::graphics {
namespace {

using platform::runtime::MissingValue;

const std::vector<double> kTen = {2.3, 4.1, 5.0, 5.5, 7.2, 8.8, 9.1, 12.6, 15.0, 30.2};

TEST(BoxStatisticsTest, AgreeWithRQuantileType6MeanSdAndT) {
    struct Case {
        const char* name;
        std::vector<double> values;
        BoxKind kind;
        double p;
        BoxStatistics expected;  // centre, lower, upper, fences
    };
    const double m = 9.98, sd = 8.0913946057936545;
    const std::vector<Case> cases = {
        // R 4.x: quantile(x, c(.25, .5, .75), type = 6); fences 1.5 IQR beyond.
        {"quartiles",
         kTen,
         BoxKind::Quartiles,
         0,
         {8.0, 4.775, 13.2, 4.775 - 1.5 * 8.425, 13.2 + 1.5 * 8.425}},
        // R: quantile(1:4, type = 6) at .25, .5, .75.
        {"four", {1, 2, 3, 4}, BoxKind::Quartiles, 0, {2.5, 1.25, 3.75, 1.25 - 3.75, 3.75 + 3.75}},
        {"three", {1, 2, 3}, BoxKind::Quartiles, 0, {2, 1, 3, -2, 6}},
        // R: mean(x), sd(x).
        {"sd", kTen, BoxKind::StandardDeviation, 0, {m, m - sd, m + sd, m - 2 * sd, m + 2 * sd}},
        {"sd of 2 4 6", {2, 4, 6}, BoxKind::StandardDeviation, 0, {4, 2, 6, 0, 8}},
        // R: mean(x) -/+ qt(0.975, 9) * sd(x) / sqrt(10).
        {"ci",
         kTen,
         BoxKind::ConfidenceInterval,
         0.025,
         {m, 4.1917649898117260, 15.7682350101882740, m - 2 * sd, m + 2 * sd}},
        {"one value", {7.5}, BoxKind::ConfidenceInterval, 0.025, {7.5, 7.5, 7.5, 7.5, 7.5}},
        {"one value quartiles", {7.5}, BoxKind::Quartiles, 0, {7.5, 7.5, 7.5, 7.5, 7.5}},
        // Ties, in no order. R: quantile(c(3, 1, 2, 9, 2, 1, 2, 9, 2), type = 6).
        {"ties", {3, 1, 2, 9, 2, 1, 2, 9, 2}, BoxKind::Quartiles, 0, {2, 1.5, 6, -5.25, 12.75}},
    };
    for (const Case& c : cases) {
        // The values as given, descending and rotated: the quartiles of values in no order
        // are selected, not read from sorted positions, to the same figures.
        std::vector<double> descending = c.values, rotated = c.values;
        std::sort(descending.rbegin(), descending.rend());
        std::rotate(rotated.begin(), rotated.begin() + std::ptrdiff_t(rotated.size() / 2),
                    rotated.end());
        for (const auto& values : {c.values, descending, rotated}) {
            SCOPED_TRACE(c.name);
            const BoxStatistics b = ComputeBoxStatistics(values, c.kind, c.p);
            EXPECT_NEAR(b.centre, c.expected.centre, 1e-9);
            EXPECT_NEAR(b.lower, c.expected.lower, 1e-9);
            EXPECT_NEAR(b.upper, c.expected.upper, 1e-9);
            EXPECT_NEAR(b.lowerFence, c.expected.lowerFence, 1e-9);
            EXPECT_NEAR(b.upperFence, c.expected.upperFence, 1e-9);
        }
    }
    // Many values with heavy ties, every size modulo 4 (each interpolation weight): selection
    // gives exactly the figures of the sorted copy.
    std::mt19937_64 rng(76);
    std::uniform_int_distribution<int> level(0, 300);
    for (const size_t n : {100001u, 100002u, 100003u, 100004u}) {
        std::vector<double> v(n);
        for (double& x : v) x = level(rng) / 8.0;
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        const BoxStatistics a = ComputeBoxStatistics(v, BoxKind::Quartiles, 0);
        const BoxStatistics b = ComputeBoxStatistics(sorted, BoxKind::Quartiles, 0);
        EXPECT_EQ(a.centre, b.centre) << n;
        EXPECT_EQ(a.lower, b.lower) << n;
        EXPECT_EQ(a.upper, b.upper) << n;
        EXPECT_EQ(a.lower, PositionQuantile(sorted, 0.25)) << n;
    }
    // Values the selection's buckets divide unevenly or not at all: a far outlier that leaves
    // the rest in one bucket, a range no double holds, one narrower than a bucket width can
    // be, equal values, and few values. Each gives exactly the figures of the sorted copy.
    struct Spread {
        const char* name;
        std::vector<double> values;
    };
    std::normal_distribution<double> normal;
    std::vector<Spread> spreads;
    for (const size_t n : {1u, 2u, 3u, 5u, 8u, 9u, 17u, 1000u, 99999u}) {
        std::vector<double> v(n);
        for (double& x : v) x = normal(rng);
        spreads.push_back({"normal", v});
    }
    {
        std::vector<double> v(50001);
        for (double& x : v) x = normal(rng);
        v[123] = 1e300;
        v[4567] = -1e250;
        spreads.push_back({"far outliers", v});
        std::vector<double> wide = v;
        wide[1] = -1.7e308;
        wide[2] = 1.7e308;
        spreads.push_back({"range past a double", wide});
        std::vector<double> narrow(v.size());
        for (size_t i = 0; i < narrow.size(); ++i) narrow[i] = 1e-310 * double(i % 7);
        spreads.push_back({"subnormal range", narrow});
        spreads.push_back({"all equal", std::vector<double>(4003, -2.5)});
        std::vector<double> half(4004, 1.0);
        for (size_t i = 0; i < half.size(); i += 2) half[i] = -0.0;
        spreads.push_back({"two values", half});
    }
    for (const Spread& sp : spreads) {
        SCOPED_TRACE(sp.name);
        SCOPED_TRACE(sp.values.size());
        std::vector<double> sorted = sp.values;
        std::sort(sorted.begin(), sorted.end());
        const BoxStatistics a = ComputeBoxStatistics(sp.values, BoxKind::Quartiles, 0);
        EXPECT_EQ(a.lower, PositionQuantile(sorted, 0.25));
        EXPECT_EQ(a.centre, PositionQuantile(sorted, 0.5));
        EXPECT_EQ(a.upper, PositionQuantile(sorted, 0.75));
    }
    // A sum of squares past 1E+300 leaves the box and fences at the mean.
    const BoxStatistics huge =
        ComputeBoxStatistics({-1e200, 1e200, 0}, BoxKind::StandardDeviation, 0);
    EXPECT_EQ(huge.lower, huge.centre);
    EXPECT_EQ(huge.upperFence, huge.centre);
    // The mean and SD boxes of 2000 values plus a common offset are those of the same doubles
    // less it (exact), less the offset: the mean of their raw sum (near 2e15, rounded by units
    // of its last place) moved every deviation.
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<double> shifted, plain;
        for (int i = 1; i <= 2000; ++i) {
            shifted.push_back(std::fmod(0.37 * i, 5.0) + offset);
            plain.push_back(shifted.back() - offset);
        }
        for (const BoxKind kind : {BoxKind::StandardDeviation, BoxKind::ConfidenceInterval}) {
            const BoxStatistics a = ComputeBoxStatistics(shifted, kind, 0.025),
                                b = ComputeBoxStatistics(plain, kind, 0.025);
            // Within the rounding of a value near the offset, 2^-52 of it.
            const double ulp = 2.3e-16 * offset;
            EXPECT_NEAR(a.centre - offset, b.centre, ulp);
            EXPECT_NEAR(a.upper - offset, b.upper, 2 * ulp);
            EXPECT_NEAR(a.lowerFence - offset, b.lowerFence, 2 * ulp);
        }
    }
}

TEST(NormalScoresTest, AgreeWithRForTheThreeMethodsWithTies) {
    // y <- c(3.1, 1.2, 4.5, 1.2, 2.8, 6.0, 3.1, 5.2); r <- rank(y)
    const std::vector<double> y = {3.1, 1.2, 4.5, 1.2, 2.8, 6.0, 3.1, 5.2};
    struct Case {
        NormalScoreMethod method;
        std::vector<double> expected;
        const char* axis;
    };
    const std::vector<Case> cases = {
        // R: qnorm(r / (n + 1))
        {NormalScoreMethod::VanDerWaerden,
         {0, -0.96742156610170138, 0.43072729929545733, -0.96742156610170138, -0.43072729929545744,
          1.22064034884734940, 0, 0.76470967378638721},
         "Normal scores (van der Waerden)"},
        // R: qnorm((r - 3/8) / (n + 1/4))
        {NormalScoreMethod::Blom,
         {0, -1.09680356209351348, 0.47278912099226722, -1.09680356209351348, -0.47278912099226728,
          1.43420015968637937, 0, 0.85249503427469386},
         "Normal scores (Blom)"},
        // R: integrate() of t n!/((i-1)!(n-i)!) pnorm(t)^(i-1) pnorm(-t)^(n-i) dnorm(t) over
        // the real line; tied values take the mean over the ranks they span (1 and 2, 4 and 5).
        {NormalScoreMethod::ExpectedOrder,
         {0, -1.1379125842917843, 0.47282249494061795, -1.1379125842917843, -0.47282249494061795,
          1.4236003060452778, 0, 0.85222486253829099},
         "Expected normal order scores"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const NormalScores s = ComputeNormalScores(y, c.method);
        EXPECT_EQ(s.method, c.method);
        ASSERT_EQ(s.scores.size(), c.expected.size());
        for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(s.scores[i], c.expected[i], 1e-9) << i;
        EXPECT_EQ(NormalScoreAxisTitle(s.method), QString::fromLatin1(c.axis));
    }
    // A single value scores 0 under every method.
    for (NormalScoreMethod m : {NormalScoreMethod::VanDerWaerden, NormalScoreMethod::Blom,
                                NormalScoreMethod::ExpectedOrder})
        EXPECT_NEAR(ComputeNormalScores({4.2}, m).scores.at(0), 0, 1e-12);
    // Past 4000 values expected order scores fall back to van der Waerden's.
    std::vector<double> many(4001);
    for (size_t i = 0; i < many.size(); ++i) many[i] = double(i);
    const NormalScores big = ComputeNormalScores(many, NormalScoreMethod::ExpectedOrder);
    EXPECT_EQ(big.method, NormalScoreMethod::VanDerWaerden);
    EXPECT_NEAR(big.scores[2000], 0, 1e-12);
}

TEST(HistogramCountsTest, AgreeWithRCutAndCountWhatLiesOutside) {
    struct Case {
        const char* name;
        std::vector<double> sorted;
        int32_t bins;
        double firstMid, interval;
        std::vector<int64_t> counts;
        int64_t below, above;
    };
    const std::vector<Case> cases = {
        // The first bin is closed below, as hist() has it. R: table(cut(h, seq(0.5, 4.5, 1),
        // include.lowest = TRUE)); sum(h < 0.5); sum(h > 4.5)
        {"edges",
         {0.5, 1, 1.2, 1.5, 2, 2.49, 2.5, 2.51, 3.7, 4.5, 4.6, 9},
         4,
         1,
         1,
         {4, 3, 1, 2},
         0,
         2},
        // Whole numbers on whole-number edges: the smallest values stay in the first bar.
        // R: hist(c(2, 2, 2, 2, 3, 4, 4, 5, 6), breaks = seq(2, 6, 1))$counts
        {"whole numbers", {2, 2, 2, 2, 3, 4, 4, 5, 6}, 4, 2.5, 1, {5, 2, 1, 1}, 0, 0},
        {"below the first edge", {0.49, 0.5, 1}, 1, 1, 1, {2}, 1, 0},
        {"1 2 2 3", {1, 2, 2, 3}, 3, 1, 1, {1, 2, 1}, 0, 0},
        // Values outside the bins go into no bar.
        {"0 and 9", {0, 2, 9}, 2, 2, 1, {1, 0}, 1, 1},
        {"no bins", {0, 2, 9}, 0, 2, 1, {}, 2, 1},
    };
    for (const Case& c : cases) {
        // Descending, the values are counted one by one, to the same counts.
        std::vector<double> descending = c.sorted;
        std::reverse(descending.begin(), descending.end());
        for (const auto& values : {c.sorted, descending}) {
            SCOPED_TRACE(c.name);
            const HistogramCounts h = CountHistogramBins(values, c.bins, c.firstMid, c.interval);
            EXPECT_EQ(h.counts, c.counts);
            EXPECT_EQ(h.below, c.below);
            EXPECT_EQ(h.above, c.above);
            if (!c.counts.empty()) {
                EXPECT_EQ(h.largest, *std::max_element(c.counts.begin(), c.counts.end()));
            }
        }
    }
    // Many values on and near the edges of bins whose edges are not exact in binary.
    std::mt19937_64 rng(76);
    std::uniform_int_distribution<int> tenths(-40, 140);
    std::vector<double> v(200000);
    for (double& x : v) x = tenths(rng) / 10.0;
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const HistogramCounts a = CountHistogramBins(v, 9, 0.1, 0.3);
    const HistogramCounts b = CountHistogramBins(sorted, 9, 0.1, 0.3);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.below, b.below);
    EXPECT_EQ(a.above, b.above);
    EXPECT_EQ(a.largest, b.largest);
    EXPECT_EQ(OutsideBinsNote(CountHistogramBins({0, 2, 9}, 2, 2, 1)),
              QStringLiteral("Outside the bins: 1 below, 1 above"));
    EXPECT_TRUE(OutsideBinsNote(CountHistogramBins({1, 2}, 2, 1, 1)).isEmpty());
}

TEST(HistogramCountsTest, NormalCurveHeightsAndTheOneBinGuard) {
    // R: 1 * 10 / (2 * sqrt(2 * pi)) * exp(-0.5 * ((x - 3) / 2)^2) at x = 1, 2, 3
    const std::vector<double> h = NormalCurveHeights(3, 2, 10, 1, 1, 2, 1);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_NEAR(h[0], 1.2098536225957168, 1e-9);
    EXPECT_NEAR(h[1], 1.7603266338214978, 1e-9);
    EXPECT_NEAR(h[2], 1.9947114020071637, 1e-9);
    EXPECT_TRUE(NormalCurveHeights(3, 2, 10, 1, 1, 0, 1).empty());  // one bin
    EXPECT_TRUE(NormalCurveHeights(3, 2, 10, 1, 1, 3, 0).empty());  // no step
    EXPECT_TRUE(NormalCurveHeights(3, 0, 10, 1, 1, 3, 5).empty());  // no spread
}

TEST(TextHistogramTest, RowsHoldCountMidPointAndBar) {
    HistogramCounts h;
    h.counts = {1, 40, 0};
    h.midPoints = {1.5, 2.5, 3.5};
    const QStringList rows = TextHistogramRows(h, QStringLiteral("0.0"), 200);
    ASSERT_EQ(rows.size(), 3);
    // 60 columns stand for 200: one value rounds to no "=" and shows ":" at column 20.
    EXPECT_EQ(rows[0].left(20), QStringLiteral("1              1.5|:"));
    EXPECT_EQ(rows[1].trimmed(), QStringLiteral("40             2.5|") + QString(12, u'='));
    EXPECT_EQ(rows[2].trimmed(), QStringLiteral("0              3.5|"));
}

TEST(BoxWhiskerLayoutTest, WhiskerEndsLegendsAndTextRows) {
    const std::vector<double> v = kTen;
    const BoxStatistics q = ComputeBoxStatistics(v, BoxKind::Quartiles, 0);
    const BoxWhiskerEnds fenced = FindWhiskerEnds(v, q, q.lowerFence, q.upperFence);
    EXPECT_EQ(fenced.low, 2.3);
    EXPECT_FALSE(fenced.lowOutliers);
    EXPECT_NEAR(fenced.high, 25.8375, 1e-12);
    EXPECT_TRUE(fenced.highOutliers);
    const BoxWhiskerEnds open = FindWhiskerEnds(v, q, MissingValue, MissingValue);
    EXPECT_EQ(open.low, 2.3);
    EXPECT_EQ(open.high, 30.2);
    EXPECT_FALSE(open.lowOutliers || open.highOutliers);

    // What the plot draws of a column in no order: the box, the whisker ends and the values
    // beyond the gates, ascending, as read from the sorted column. R 4.x: quantile(x, c(.25,
    // .5, .75), type = 6) of x = c(30.2, 2.3, 40, 9.1, 5.0, 12.6, 8.8, 4.1, 15.0, 5.5, 7.2,
    // -20, 33): 4.55, 8.8, 22.6; the fences 4.55 - 1.5 * 18.05 = -22.525 and 49.675.
    const std::vector<double> shuffled = {30.2, 2.3,  40,  9.1, 5.0, 12.6, 8.8,
                                          4.1,  15.0, 5.5, 7.2, -20, 33};
    const BoxFigures fenced13 = ComputeBoxFigures(shuffled, BoxKind::Quartiles, 0, true, 0, 0);
    EXPECT_NEAR(fenced13.box.lower, 4.55, 1e-12);
    EXPECT_NEAR(fenced13.box.lowerFence, -22.525, 1e-12);
    EXPECT_NEAR(fenced13.box.upperFence, 49.675, 1e-12);
    EXPECT_EQ(fenced13.box.centre, 8.8);
    EXPECT_NEAR(fenced13.box.upper, 22.6, 1e-12);
    EXPECT_EQ(fenced13.ends.low, -20);
    EXPECT_EQ(fenced13.ends.high, 40);
    EXPECT_TRUE(fenced13.below.empty() && fenced13.above.empty());
    // Typed limits 3 and 31: the whiskers stop there, the values beyond marked in order.
    const BoxFigures limited = ComputeBoxFigures(shuffled, BoxKind::Quartiles, 0, false, 3, 31);
    EXPECT_EQ(limited.ends.low, 3);
    EXPECT_EQ(limited.ends.high, 31);
    EXPECT_EQ(limited.below, (std::vector<double>{-20, 2.3}));
    EXPECT_EQ(limited.above, (std::vector<double>{33, 40}));
    EXPECT_EQ(limited.lowGate, 3);
    EXPECT_EQ(limited.highGate, 31);
    // No limits: nothing is marked.
    const BoxFigures none =
        ComputeBoxFigures(shuffled, BoxKind::Quartiles, 0, false, MissingValue, MissingValue);
    EXPECT_EQ(none.ends.low, -20);
    EXPECT_EQ(none.ends.high, 40);
    EXPECT_TRUE(none.below.empty() && none.above.empty());
    EXPECT_TRUE(ComputeBoxFigures({}, BoxKind::Quartiles, 0, true, 0, 0).below.empty());

    struct Legend {
        BoxKind kind;
        bool fences, gate;
        const char16_t* text;
    };
    const std::vector<Legend> legends = {
        {BoxKind::Quartiles, false, false,
         u"min -[ lower quartile - median - upper quartile ]- max"},
        {BoxKind::Quartiles, true, false,
         u"min < fence -[ lower quartile - median - upper quartile ]- fence > max"},
        {BoxKind::StandardDeviation, true, false,
         u"min < 2SD -[ mean \u00B1 standard deviation ]- 2SD > max"},
        {BoxKind::StandardDeviation, false, true,
         u"min < limit -[ mean \u00B1 standard deviation ]- limit > max"},
        {BoxKind::ConfidenceInterval, false, false,
         u"min -[ mean \u00B1 95% confidence interval ]- max"},
    };
    for (const Legend& l : legends)
        EXPECT_EQ(BoxWhiskerLegend(l.kind, 0.95, l.fences, l.gate), QString::fromUtf16(l.text));
}

TEST(TextGraphReportTest, TitleAndLinesFromTheTopDownEscaped) {
    struct Case {
        const char* name;
        QStringList bottomFirst;
        QString title, graph;
    };
    const std::vector<Case> cases = {
        {"blank lines left out, leading blanks kept",
         {"  x axis   ", "   ", "   *  {a}", "", "  Title \\ here  "},
         "Title \\\\ here",
         "   *  \\{a\\}\\par   x axis\\par "},
        {"title only", {"", "Only"}, "Only", ""},
        {"blank", {"   ", ""}, "", ""},
        {"not 7-bit", {QString::fromUtf16(u"mean \u00B1 sd"), "T"}, "T", "mean \\'b1 sd\\par "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextGraphFields f = ComposeTextGraph(c.bottomFirst);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.graph, c.graph);
    }
}

TEST(XYSeriesTest, SeriesCountsAndCompleteErrorBarRows) {
    const std::vector<std::pair<QString, std::optional<int32_t>>> counts = {
        {"1", 1},
        {" 3 ", 3},
        {"10", 10},
        {"1.6", 2},
        {"0", std::nullopt},
        {"11", std::nullopt},
        {"-2", std::nullopt},
        {"two", std::nullopt},
        {"~~cancel", std::nullopt}};
    for (const auto& [text, n] : counts) EXPECT_EQ(ParseSeriesCount(text), n) << text.toStdString();
    const double M = MissingValue;
    EXPECT_EQ(
        CompleteErrorBarRows({1, 2, M, 4, 5}, {1, M, 3, 4, 5}, {2, 3, 4, M, 6}, {0, 1, 2, 3, 4}),
        (std::vector<int32_t>{0, 4}));
}

}  // namespace
}  // namespace korvane::graphics
