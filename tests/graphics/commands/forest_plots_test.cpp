// forest_plots_test.cpp: the analysis plots on the recording canvas: the strata (ratio) and
// difference forest plots, the general and effect-size forest plots, the funnel and Peto plots
// and the L'Abbe plot, through their edge cases. No report is open here, so the
// self-contained plots draw but insert nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "graphics/effect_size_forest_plot.h"
#include "graphics/forest_layout.h"
#include "graphics/forest_plot.h"
#include "graphics/funnel_plot.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/labbe_plot.h"
#include "graphics/plot_kernels.h"
#include "graphics/strata_forest_plot.h"
#include "graphics/text_metrics.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"
#include "tests/graphics/graph_test_support.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
namespace wmf = platform::metafile::wmf;
using korvane::testing::M;
constexpr double Inf = numeric::InfinityCode;

class ForestPlotTest : public testing::GraphTest {
public:
    using GraphTest::drawnOf;
    int CanvasHeight() const { return canvas ? canvas->height() : 0; }
    bool HasLine(QPoint a, QPoint b, int style = -1) const {
        for (const auto& p : drawnOf(Kind::Line))
            if (((p.points[0] == a && p.points[1] == b) ||
                 (p.points[0] == b && p.points[1] == a)) &&
                (style < 0 || p.state.pen.style == style))
                return true;
        return false;
    }
    const testing::LogicalPrimitive* Text(const QString& text) const {
        texts_ = drawnOf(Kind::Text);
        for (const auto& t : texts_)
            if (t.text == text) return &t;
        return nullptr;
    }
    // The polygons centred on (x, y) with half-size h: squares and diamonds.
    bool HasSquare(int32_t x, int32_t y, int32_t half) const {
        for (const auto& p : drawnOf(Kind::Polygon))
            if (p.points.size() == 5 && p.points[0] == QPoint(x - half, y - half) &&
                p.points[2] == QPoint(x + half, y + half))
                return true;
        return false;
    }
    bool HasDiamond(int32_t x, int32_t y, int32_t half) const {
        for (const auto& p : drawnOf(Kind::Polygon))
            if (p.points.size() == 5 && p.points[0] == QPoint(x - half, y) &&
                p.points[2] == QPoint(x + half, y))
                return true;
        return false;
    }
    bool HasArrowhead(int32_t x, int32_t y, int32_t h, bool left) const {
        const int32_t back = left ? x + h : x - h;
        return HasLine({back, y + h}, {x, y}) && HasLine({x, y}, {back, y - h});
    }
    static void ExpectStandardCanvas() {
        EXPECT_DOUBLE_EQ(Graph().AspectFactor, 1.0);
        EXPECT_EQ(Graph().CanvasHeight, 800);
    }
    // The linear axis over the data's own range.
    static ForestXMapping LinearDataMapping() {
        const GraphState& g = Graph();
        const AxisScale& s = Scale();
        return MakeForestXMapping(false, s.XDataMin, s.XDataMax, g.PlotLeft, g.PlotWidth);
    }
    mutable std::vector<testing::LogicalPrimitive> texts_;
};

// Four strata on a ratio axis: a plain one, one with lower limit 0, one with an infinite upper
// limit, and one the inclusion rule rejects (its weight still sets the largest square).
StrataForestPlotArgs FourStrata() {
    StrataForestPlotArgs a;
    a.table = {{3, 2, 7, 8}, {1, 2, 9, 8}, {4, 1, 6, 9}, {0, 0, 5, 5}};
    a.labels = {"Alpha", "Beta", "Gamma", "Delta"};
    a.weights = {10, 5, 20, 40};
    a.estimates = {2, 0.5, 3, 1.5};
    a.lowerLimits = {1, 0, 0.8, 1};
    a.upperLimits = {4, 3, Inf, 2};
    a.lowerOpen = {0, 0, 0, 0};
    a.upperOpen = {0, 0, 0, 0};
    a.pooledEstimate = 1.8;
    a.pooledLower = 1.1;
    a.pooledUpper = 2.9;
    a.title = QStringLiteral("Odds ratio meta-analysis plot [fixed effects]");
    a.measureName = QStringLiteral("odds ratio");
    return a;
}

TEST_F(ForestPlotTest, StrataRowsOnTheRatioAxis) {
    EXPECT_FALSE(DrawStrataForestPlot(FourStrata()));  // drawn; no report to take it
    ExpectStandardCanvas();
    const GraphState& g = Graph();
    // Smallest positive limit 0.8 and largest value 4: from the tick 0.5 to the tick 5.
    EXPECT_DOUBLE_EQ(Scale().XDataMin, std::log(0.5));
    EXPECT_DOUBLE_EQ(Scale().XDataMax, std::log(5.0));
    const ForestXMapping m = MakeForestXMapping(true, 0.5, 5, g.PlotLeft, g.PlotWidth);
    const int32_t B = g.PlotBottom, left = g.PlotLeft, right = left + g.PlotWidth;
    // Five rows of 120 over a plot 600 high: centres 540 (Alpha) down to 60 (pooled), h 40.
    const int32_t yA = B + 540, yB = B + 420, yC = B + 300, yD = B + 180, yP = B + 60, h = 40;
    EXPECT_TRUE(HasLine({m.x(1), yA}, {m.x(4), yA}));
    EXPECT_TRUE(HasSquare(m.x(2), yA, 9));  // (10 / 40 x 80 + 5) x 0.7 = 17.5: side 18
    EXPECT_FALSE(HasArrowhead(m.x(1), yA, h, true));
    // Lower limit 0: from the plot's left edge, with an arrowhead there.
    EXPECT_TRUE(HasLine({left, yB}, {m.x(3), yB}));
    EXPECT_TRUE(HasArrowhead(left, yB, h, true));
    // Infinite upper limit: to the axis end with an arrowhead.
    EXPECT_TRUE(HasLine({m.x(0.8), yC}, {m.x(5), yC}));
    EXPECT_TRUE(HasArrowhead(m.x(5), yC, h, false));
    EXPECT_TRUE(HasSquare(m.x(3), yC, 16));  // (20 / 40 x 80 + 5) x 0.7 = 31.5: side 32
    // The excluded stratum: label and "* (excluded)", nothing on the axis.
    ASSERT_NE(Text("* (excluded)"), nullptr);
    EXPECT_EQ(Text("* (excluded)")->points[0].x(), right + 10);
    EXPECT_FALSE(HasLine({m.x(1), yD}, {m.x(2), yD}));
    // Pooled row: hollow diamond, interval through it, dotted line up to the top row.
    EXPECT_TRUE(HasDiamond(m.x(1.8), yP, h));
    EXPECT_TRUE(HasLine({m.x(2.9), yP}, {m.x(1.1), yP}));
    EXPECT_TRUE(HasLine({m.x(1.8), yA}, {m.x(1.8), yP + h}, wmf::kPsDot));
    ASSERT_NE(Text("combined [fixed]"), nullptr);
    EXPECT_NE(Text("1.80 (1.10, 2.90)"), nullptr);
    EXPECT_NE(Text("3.00 (0.80, infinity)"), nullptr);
    // The line of no effect at the ratio 1, from the top row down to the axis.
    EXPECT_TRUE(HasLine({m.x0, yA + h}, {m.x0, B}, wmf::kPsSolid));
    for (const char* tick : {"0.5", "1", "2", "5"}) EXPECT_NE(Text(tick), nullptr) << tick;
    EXPECT_EQ(Text("0.2"), nullptr);
    const auto* caption = Text("odds ratio (95% confidence interval)");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->points[0], QPoint(RoundPosition(g.PlotWidth / 2.0 + left), 50));
    // The value column fits: plot width 940 less the widest value text, less the margin.
    EXPECT_LE(right + 10, 1132);
}

TEST_F(ForestPlotTest, StrataPlotEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(StrataForestPlotArgs&)> edit;
        std::function<void(ForestPlotTest&)> check;
    };
    const Case cases[] = {
        {"eleven strata grow the canvas, which is restored afterwards",
         [](StrataForestPlotArgs& a) {
             for (int i = 0; i < 7; ++i) {
                 a.table.push_back({1, 1, 1, 1});
                 a.labels << QStringLiteral("S");
                 a.weights.push_back(1);
                 a.estimates.push_back(1);
                 a.lowerLimits.push_back(0.5);
                 a.upperLimits.push_back(2);
             }
         },
         [](ForestPlotTest& t) { EXPECT_EQ(t.CanvasHeight(), 840); }},
        {"axis from above 1: no line of no effect and no tick 1",
         [](StrataForestPlotArgs& a) {
             a.estimates = {3, 4, 5, 6};
             a.lowerLimits = {2.5, 3, 3, 3};
             a.upperLimits = {4, 6, 7, 8};
             a.pooledEstimate = 4;
             a.pooledLower = 3;
             a.pooledUpper = 5;
         },
         [](ForestPlotTest& t) {
             EXPECT_DOUBLE_EQ(Scale().XDataMin, std::log(2.0));
             EXPECT_EQ(t.Text("1"), nullptr);
             EXPECT_NE(t.Text("2"), nullptr);
         }},
        {"open flags put arrowheads at computed limits",
         [](StrataForestPlotArgs& a) {
             a.lowerOpen = {1, 0, 0, 0};
             a.upperOpen = {1, 0, 0, 0};
         },
         [](ForestPlotTest& t) {
             const GraphState& g = Graph();
             const ForestXMapping m = MakeForestXMapping(true, 0.5, 5, g.PlotLeft, g.PlotWidth);
             const int32_t y = g.PlotBottom + 540;
             EXPECT_TRUE(t.HasArrowhead(m.x(1), y, 40, true));
             EXPECT_TRUE(t.HasArrowhead(m.x(4), y, 40, false));
         }},
        {"every weight missing: the smallest squares",
         [](StrataForestPlotArgs& a) {
             a.weights = {M, M, M, M};
         },
         [](ForestPlotTest& t) {
             const GraphState& g = Graph();
             const ForestXMapping m = MakeForestXMapping(true, 0.5, 5, g.PlotLeft, g.PlotWidth);
             EXPECT_TRUE(t.HasSquare(m.x(2), g.PlotBottom + 540, 2));
         }},
        {"a pooled value with no place: no diamond, an open end at the plot edge",
         [](StrataForestPlotArgs& a) {
             a.pooledEstimate = M;
             a.pooledLower = 0;
         },
         [](ForestPlotTest& t) {
             const GraphState& g = Graph();
             const int32_t y = g.PlotBottom + 60;
             EXPECT_TRUE(t.HasArrowhead(g.PlotLeft, y, 40, true));
             EXPECT_TRUE(t.drawnOf(Kind::Polygon).size() == 3u);  // three squares only
             EXPECT_NE(t.Text("* (0.00, 2.90)"), nullptr);
         }},
        {"a Peto title labels the pooled row \"combined\"",
         [](StrataForestPlotArgs& a) { a.title = QStringLiteral("Peto odds ratio plot"); },
         [](ForestPlotTest& t) { EXPECT_NE(t.Text("combined"), nullptr); }},
        {"no pooled row: neither diamond nor caption",
         [](StrataForestPlotArgs& a) { a.pooledRows = 0; },
         [](ForestPlotTest& t) {
             EXPECT_EQ(t.Text("combined [fixed]"), nullptr);
             EXPECT_EQ(t.Text("odds ratio (95% confidence interval)"), nullptr);
             // Four rows of 150: Alpha's centre at 525.
             const GraphState& g = Graph();
             const ForestXMapping m = MakeForestXMapping(true, 0.5, 5, g.PlotLeft, g.PlotWidth);
             EXPECT_TRUE(t.HasLine({m.x(1), g.PlotBottom + 525}, {m.x(4), g.PlotBottom + 525}));
         }},
        {"the smallest value 0.004 gives three decimals",
         [](StrataForestPlotArgs& a) {
             a.estimates[0] = 1.25;
             a.lowerLimits[0] = 0.004;
             a.upperLimits[0] = 3.1;
         },
         [](ForestPlotTest& t) { EXPECT_NE(t.Text("1.250 (0.004, 3.100)"), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGraphState();
        StrataForestPlotArgs a = FourStrata();
        c.edit(a);
        DrawStrataForestPlot(a);
        ExpectStandardCanvas();
        c.check(*this);
    }
}

// A study of a huge total beside one of limits 1e-7 to 1e9: the axis runs from 1e-8 to 1e8,
// where the labels of 0.1, 0.2, 0.5, 1 and 2 would run together ("0.10.20.5 1 2"). Ticks whose
// labels would touch one that counts more are left out (1 stays), and the upper limit past the
// axis ends at the frame with an arrowhead, not over the value texts.
TEST_F(ForestPlotTest, LongRatioAxisDropsCollidingTicksAndClipsLinesAtTheFrame) {
    StrataForestPlotArgs a;
    a.table = {{2.5e11, 2e11, 2.5e11, 3e11}, {1, 1, 1, 1}};
    a.labels = {"Huge", "Wide"};
    a.weights = {1e12, 1};
    a.estimates = {1.5, 1};
    a.lowerLimits = {1.4999, 1e-7};
    a.upperLimits = {1.5001, 1e9};
    a.lowerOpen = {0, 0};
    a.upperOpen = {0, 0};
    a.pooledEstimate = 1.5;
    a.pooledLower = 1.4999;
    a.pooledUpper = 1.5001;
    a.title = QStringLiteral("Odds ratio meta-analysis plot [fixed effects]");
    a.measureName = QStringLiteral("odds ratio");
    EXPECT_FALSE(DrawStrataForestPlot(a));  // drawn; no report to take it
    const GraphState& g = Graph();
    const int32_t left = g.PlotLeft, right = left + g.PlotWidth;
    const ForestXMapping m = MakeForestXMapping(true, 1e-8, 1e8, left, right - left);
    // The tick labels under the plot: none touches the next.
    std::vector<std::pair<double, double>> spans;
    QStringList ticks;
    for (const auto& t : drawnOf(Kind::Text)) {
        if (t.points[0].y() != g.PlotBottom - 12) continue;
        const double w = MeasuringSurface().textWidth(t.text);
        spans.emplace_back(t.points[0].x() - w / 2, t.points[0].x() + w / 2);
        ticks << t.text;
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LT(spans[i - 1].second, spans[i].first) << ticks.join(u' ').toStdString();
    EXPECT_TRUE(ticks.contains("1"));
    EXPECT_GE(ticks.size(), 3) << ticks.join(u' ').toStdString();
    EXPECT_LT(ticks.size(), 15);
    // Every interval line stays within the frame; the wide one ends there with an arrowhead.
    const int32_t yWide = g.PlotBottom + ForestRowGeometry(2, 3, g.PlotHeight).centre;
    const int32_t h = ForestRowGeometry(2, 3, g.PlotHeight).half;
    for (const auto& l : drawnOf(Kind::Line))
        if (l.points[0].y() == l.points[1].y() && l.points[0].y() > g.PlotBottom)
            for (const QPoint& p : l.points) {
                EXPECT_GE(p.x(), left);
                EXPECT_LE(p.x(), right);
            }
    EXPECT_TRUE(HasLine({m.x(1e-7), yWide}, {right, yWide}));
    EXPECT_TRUE(HasArrowhead(right, yWide, h, false));
}

TEST_F(ForestPlotTest, NothingWithAPlaceDrawsNothing) {
    StrataForestPlotArgs a = FourStrata();
    a.estimates = {M, M, M, M};
    a.pooledEstimate = a.pooledLower = a.pooledUpper = M;
    EXPECT_FALSE(DrawStrataForestPlot(a));
    ExpectStandardCanvas();
    EXPECT_FALSE(DrawDifferenceForestPlot(a));
    EXPECT_TRUE(drawnOf(Kind::Text).empty());
}

TEST_F(ForestPlotTest, DifferenceRowsOnALinearAxis) {
    StrataForestPlotArgs a;
    a.labels = {"One", "Two", "Three"};
    a.weights = {1, 2, 3};
    a.estimates = {-0.1, 0.2, M};
    a.lowerLimits = {-0.3, M, 0};
    a.upperLimits = {0.1, Inf, 0};
    a.lowerOpen = {0, 1, 0};
    a.upperOpen = {0, 0, 0};
    a.pooledEstimate = 0.05;
    a.pooledLower = -0.1;
    a.pooledUpper = 0.2;
    a.title = QStringLiteral("Risk difference meta-analysis plot [random effects]");
    a.measureName = QStringLiteral("risk difference");
    DrawDifferenceForestPlot(a);
    ExpectStandardCanvas();
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    ASSERT_LE(s.XDataMin, -0.3);
    ASSERT_GE(s.XDataMax, 0.2);
    const ForestXMapping m = LinearDataMapping();
    const int32_t B = g.PlotBottom, right = g.PlotLeft + g.PlotWidth;
    // Four rows of 150: One at 525, Two at 375, Three at 225, pooled at 75; h 50.
    EXPECT_TRUE(HasLine({m.x(-0.3), B + 525}, {m.x(0.1), B + 525}));
    EXPECT_FALSE(HasArrowhead(m.x(-0.3), B + 525, 50, true));
    // Missing lower limit with its flag: from the left edge with an arrowhead; the infinite
    // upper limit runs to the right edge, with no arrowhead since its flag is not set.
    EXPECT_TRUE(HasLine({g.PlotLeft, B + 375}, {right, B + 375}));
    EXPECT_TRUE(HasArrowhead(g.PlotLeft, B + 375, 50, true));
    EXPECT_FALSE(HasArrowhead(right, B + 375, 50, false));
    EXPECT_NE(Text("* (excluded)"), nullptr);
    EXPECT_NE(Text("combined [random]"), nullptr);
    EXPECT_NE(Text("risk difference (95% confidence interval)"), nullptr);
    // The zero line reaches 12 under the axis, with "  0  " in place of a tick label 0.
    EXPECT_TRUE(HasLine({m.x0, B + 525 + 50}, {m.x0, B - 12}));
    EXPECT_NE(Text("  0  "), nullptr);
    EXPECT_EQ(Text("0"), nullptr);
}

TEST_F(ForestPlotTest, DifferencePlotOfThePooledValuesAlone) {
    StrataForestPlotArgs a;
    a.labels = {"One"};
    a.estimates = {M};
    a.pooledEstimate = 0.3;
    a.pooledLower = 0.1;
    a.pooledUpper = 0.5;
    a.measureName = QStringLiteral("risk difference");
    DrawDifferenceForestPlot(a);
    EXPECT_NE(Text("* (excluded)"), nullptr);
    EXPECT_NE(Text("0.30 (0.10, 0.50)"), nullptr);  // two decimals
    EXPECT_LE(Scale().XDataMin, 0.1);
    EXPECT_GE(Scale().XDataMax, 0.5);
}

TEST(FunnelValues, YQuantityTitlesAndDirectionByMode) {
    struct Case {
        const char* name;
        int32_t mode;
        bool log;
        QString label;
        double level;
        double lower, upper, size, weight;  // one study
        double y;                           // MissingValue: no Y value
        const char* yTitle;
        bool reversed;
    };
    // R 4.x: (log(2) - log(0.5)) / (2 * qnorm(0.975)) = 0.35365301915106706, its reciprocal
    // 2.8276303208169082; (0.9 - 0.1) / (2 * qnorm(0.95)) = 0.24318273276470775.
    const Case cases[] = {
        {"SE of a ratio", 1, true, "Odds ratio", 0.95, 0.5, 2, 40, 4, 0.35365301915106706,
         "Standard error", true},
        {"SE of a difference at 90%", 1, false, "Risk difference", 0.9, 0.1, 0.9, 40, 4,
         0.24318273276470775, "Standard error", true},
        {"level 0 read as 95%", 1, true, "Odds ratio", 0, 0.5, 2, 40, 4, 0.35365301915106706,
         "Standard error", true},
        {"a limit of 0 on a ratio", 1, true, "Odds ratio", 0.95, 0, 2, 40, 4, M, "Standard error",
         true},
        {"precision", 2, true, "Odds ratio", 0.95, 0.5, 2, 40, 4, 2.8276303208169082, "Precision",
         false},
        {"a zero-width interval has no precision", 2, false, "Effect size", 0.95, 1, 1, 40, 4, M,
         "Precision", false},
        {"1/size in person-time", 3, true, "Incidence rate ratio", 0.95, 0.5, 2, 40, 4, 0.025,
         "1/person-time", true},
        {"size", 4, false, "Proportion", 0.95, 0.5, 2, 40, 4, 40, "Sample size", false},
        {"a size of 1 has no 1/log", 5, false, "Proportion", 0.95, 0.5, 2, 1, 4, M,
         "1/Log(sample size)", true},
        {"1/log10(100)", 5, false, "Proportion", 0.95, 0.5, 2, 100, 4, 0.5, "1/Log(sample size)",
         true},
        {"log10(100) in person-time", 6, false, "incidence rate", 0.95, 0.5, 2, 100, 4, 2,
         "Log(person-time)", false},
        {"1/weight", 7, true, "Odds ratio", 0.95, 0.5, 2, 40, 4, 0.25, "1/MH weight", true},
        {"a mode past the seven reads as the first", 9, true, "Odds ratio", 0.95, 0.5, 2, 40, 4,
         0.35365301915106706, "Standard error", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunnelPlotArgs a;
        a.estimates = {1};
        a.lowerLimits = {c.lower};
        a.upperLimits = {c.upper};
        a.sizes = {c.size};
        a.weights = {c.weight};
        a.estimateLabel = c.label;
        a.logScale = c.log;
        a.plotMode = c.mode;
        a.confidenceLevel = c.level;
        const FunnelValues v = PrepareFunnelValues(a);
        ASSERT_EQ(v.y.size(), 1u);
        if (c.y == M)
            EXPECT_EQ(v.y[0], M);
        else
            EXPECT_NEAR(v.y[0], c.y, 1e-12 * std::fabs(c.y));
        EXPECT_EQ(v.yTitle, c.yTitle);
        EXPECT_EQ(v.reversed, c.reversed);
        EXPECT_EQ(v.title, "Bias assessment plot");
        EXPECT_EQ(v.level, c.level > 0 ? c.level : 0.95);
    }
    // The Peto label in any case: the observed - expected counts go up unchanged.
    FunnelPlotArgs peto;
    peto.estimates = {3, 5};
    peto.weights = {-1.5, 0};
    peto.estimateLabel = QStringLiteral("peto WEIGHTS");
    const FunnelValues v = PrepareFunnelValues(peto);
    EXPECT_EQ(v.y, (std::vector<double>{-1.5, 0}));
    EXPECT_EQ(v.title, "Peto O-E vs. V plot");
    EXPECT_EQ(v.yTitle, "Observed-Expected");
    EXPECT_EQ(v.mode, 2);
    EXPECT_FALSE(v.reversed);
    EXPECT_FALSE(v.showLimits);
}

class SymbolPlotTest : public ForestPlotTest {
protected:
    // The centres of the plot symbols: circles from (x - r, y + r) to (x + r + 1, y - r - 1).
    std::vector<QPoint> Symbols() const {
        std::vector<QPoint> out;
        for (const auto& e : drawnOf(Kind::Ellipse))
            out.emplace_back(e.points[0].x() + (e.points[1].x() - e.points[0].x() - 1) / 2,
                             e.points[0].y() - (e.points[0].y() - e.points[1].y() - 1) / 2);
        return out;
    }
};

TEST_F(SymbolPlotTest, StandardErrorFunnelOpensFromThePooledEstimate) {
    FunnelPlotArgs a;
    a.estimates = {1, 2, M, 0.5};
    a.lowerLimits = {0.5, 1.5, 1, 0.25};
    a.upperLimits = {2, 3, 2, 1};
    a.sizes = {10, 20, 30, 40};
    a.estimateLabel = QStringLiteral("Odds ratio");
    a.logScale = true;
    a.pooledEstimate = 1.2;
    a.confidenceLevel = 0;
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    EXPECT_TRUE(DrawFunnelPlot(a));
    OpenCloseGraphMetafile(false);
    EXPECT_EQ(a.confidenceLevel, 0.95);  // written back
    const AxisScale& s = Scale();
    const GraphState& g = Graph();
    const PlotMapping m = CurrentPlotMapping();
    auto y = [&](double v) { return MapValueToPlotY(m.y0, s.YScaleEnd - s.YScaleStart, v, true); };
    // The study without an estimate has no symbol; the Y axis runs downwards.
    // R 4.x: (log(3) - log(1.5)) / (2 * qnorm(0.975)) = 0.17682650957553356.
    std::vector<QPoint> want = {{m.x(0), y(0.35365301915106706)},
                                {m.x(std::log(2.0)), y(0.17682650957553356)},
                                {m.x(std::log(0.5)), y(0.35365301915106706)}};
    std::vector<QPoint> got = Symbols();
    auto order = [](QPoint p, QPoint q) {
        return std::pair(p.x(), p.y()) < std::pair(q.x(), q.y());
    };
    std::sort(want.begin(), want.end(), order);
    std::sort(got.begin(), got.end(), order);
    EXPECT_EQ(got, want);
    EXPECT_GT(y(s.YScaleStart), y(s.YScaleEnd));
    // The pooled line and the two straight funnel sides from (P, Ys) to (P +- z Ye, Ye).
    const double P = std::log(1.2), z = a.z, ys = s.YScaleStart, ye = s.YScaleEnd;
    EXPECT_TRUE(HasLine({m.x(P), y(ys)}, {m.x(P), y(ye)}));
    EXPECT_TRUE(HasLine({m.x(P), y(ys)}, {m.x(P + z * ye), y(ye)}));
    EXPECT_TRUE(HasLine({m.x(P), y(ys)}, {m.x(P - z * ye), y(ye)}));
    // The X range was widened to hold the widest interval.
    EXPECT_LE(s.XScaleStart, P - z * ye);
    EXPECT_GE(s.XScaleEnd, P + z * ye);
    EXPECT_NE(Text("Log(Odds ratio)"), nullptr);
    EXPECT_NE(Text("Standard error"), nullptr);
    EXPECT_NE(Text("Bias assessment plot"), nullptr);
    (void)g;
}

// Standard errors of 0.2 to 0.6 about a pooled log odds ratio of -0.395: the lines meet at
// SE 0, not at the smallest study's SE, and are P +- 1.96 SE at every SE in between.
TEST_F(SymbolPlotTest, StandardErrorFunnelLinesAreThePooledValuePlusMinusZTimesSe) {
    FunnelPlotArgs a;
    const double z = a.z, P = -0.395;
    // Limits exp(e +- z se) for se 0.2, 0.4, 0.6.
    const double e[] = {-0.5, 0.1, -0.9}, se[] = {0.2, 0.4, 0.6};
    for (int i = 0; i < 3; ++i) {
        a.estimates.push_back(std::exp(e[i]));
        a.lowerLimits.push_back(std::exp(e[i] - z * se[i]));
        a.upperLimits.push_back(std::exp(e[i] + z * se[i]));
    }
    a.estimateLabel = QStringLiteral("Odds ratio");
    a.logScale = true;
    a.pooledEstimate = std::exp(P);
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    EXPECT_TRUE(DrawFunnelPlot(a));
    OpenCloseGraphMetafile(false);
    const AxisScale& s = Scale();
    EXPECT_EQ(s.YScaleStart, 0);
    const PlotMapping m = CurrentPlotMapping();
    auto y = [&](double v) { return MapValueToPlotY(m.y0, s.YScaleEnd - s.YScaleStart, v, true); };
    const double ye = s.YScaleEnd;
    // At SE 0.4 the left line must be at P - 1.96 x 0.4 = -1.179 (the narrower funnel drawn from
    // SE 0.2 was near -0.98 there).
    bool left = false, right = false;
    for (const auto& l : drawnOf(Kind::Line)) {
        const QPoint p0 = l.points[0], p1 = l.points[1];
        if (p0 != QPoint(m.x(P), y(0)) || p1.y() != y(ye) || p1.x() == p0.x()) continue;
        const double t = double(y(0.4) - p0.y()) / (p1.y() - p0.y());
        const double xAt = p0.x() + t * (p1.x() - p0.x());
        const double want = p1.x() < p0.x() ? m.x(P - z * 0.4) : m.x(P + z * 0.4);
        EXPECT_NEAR(xAt, want, 1.5);
        (p1.x() < p0.x() ? left : right) = true;
        EXPECT_EQ(p1.x(), p1.x() < p0.x() ? m.x(P - z * ye) : m.x(P + z * ye));
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_NEAR(P - z * 0.4, -1.179, 1e-3);
}

TEST_F(SymbolPlotTest, PrecisionLinesStepDownAndSizeModesDrawNone) {
    struct Case {
        int32_t mode;
        bool showLimits;
        size_t minLines;  // lines of the funnel sides beyond the frame and pooled line
    };
    const Case cases[] = {{2, true, 100}, {7, true, 100}, {3, true, 0}, {2, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ResetGraphState();
        FunnelPlotArgs a;
        a.estimates = {0.1, 0.4, -0.2};
        a.lowerLimits = {-0.3, 0.1, -0.5};
        a.upperLimits = {0.5, 0.7, 0.1};
        a.sizes = {10, 20, 30};
        a.weights = {2, 3, 4};
        a.estimateLabel = QStringLiteral("Risk difference");
        a.pooledEstimate = 0.1;
        a.plotMode = c.mode;
        a.showLimits = c.showLimits;
        ASSERT_TRUE(OpenCloseGraphMetafile(true));
        EXPECT_TRUE(DrawFunnelPlot(a));
        OpenCloseGraphMetafile(false);
        const PlotMapping m = CurrentPlotMapping();
        size_t sides = 0;
        const GraphState& g = Graph();
        for (const auto& l : drawnOf(Kind::Line)) {
            if (l.points[0].x() == l.points[1].x() || l.points[0].y() == l.points[1].y()) continue;
            ++sides;
            // Points past the X scale are passed over, so no side leaves the plot.
            for (const QPoint& p : l.points) {
                EXPECT_GE(p.x(), g.PlotLeft - 1);
                EXPECT_LE(p.x(), g.PlotLeft + g.PlotWidth + 1);
            }
        }
        if (c.minLines == 0)
            EXPECT_EQ(sides, 0u);
        else
            EXPECT_GE(sides, c.minLines);  // of 2 x 300 steps
        EXPECT_LE(Scale().XScaleStart, 0.1);
        EXPECT_EQ(Symbols().size(), 3u);
        (void)m;
    }
}

TEST_F(SymbolPlotTest, PetoPlotLineThroughTheOriginAndNothingDrawable) {
    // metafor's dat.yusuf1985, table 6 (the strata with counts): V and O - E of each, and the
    // pooled Peto odds ratio exp(coef(rma.peto(...))) = 0.9331702. The line is O - E = ln(OR) V
    // through the origin, not the corner-to-corner diagonal whose slope the axes fix.
    FunnelPlotArgs a;
    a.estimates = {5.451861, 6.667026, 5.841518, 4.310406, 10.157088, 1.964862, 1.121795,
                   6.498803, 5.362762, 2.093755, 0,        4.417530,  1.421724, 0,
                   0.493232, 0.719388, 6.795223, 0,        3.208597,  2.428319, 1.212801};
    a.weights = {-0.245614, -0.784615, 1.153846,  -1.555556, -1.400881, -1.956522, -0.5,
                 0.930070,  3.436364,  0.310924,  0,         -1.719231, 0.030928,  0,
                 0.045455,  -1.5,      -0.273942, 0,         -2.012887, 1.015873,  0.172524};
    a.estimateLabel = QStringLiteral("Peto weights");
    a.peto = true;
    a.pooledEstimate = 0.9331702;
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    EXPECT_TRUE(DrawFunnelPlot(a));
    OpenCloseGraphMetafile(false);
    const GraphState& g = Graph();
    EXPECT_FALSE(HasLine({g.PlotLeft, g.PlotBottom},
                         {g.PlotLeft + g.PlotWidth, g.PlotBottom + g.PlotHeight}));
    const PlotMapping m = CurrentPlotMapping();
    const double slope = std::log(0.9331702), xe = Scale().XScaleEnd;
    EXPECT_LE(Scale().XScaleStart, 0);
    // From the origin to the right edge, where the line is still inside the Y scale.
    ASSERT_GE(slope * xe, Scale().YScaleStart);
    bool found = false;
    for (const auto& l : drawnOf(Kind::Line)) {
        const QPoint from = l.points[0], to = l.points[1];
        found =
            found || (std::abs(from.x() - m.x(0)) <= 1 && std::abs(from.y() - m.y(0)) <= 1 &&
                      std::abs(to.x() - m.x(xe)) <= 1 && std::abs(to.y() - m.y(slope * xe)) <= 1);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Symbols().size(), 21u);

    // A steep line leaves through the bottom of the plot: it ends where O - E = ln(OR) V meets
    // the lowest value of the Y scale.
    ResetGraphState();
    FunnelPlotArgs steep;
    steep.estimates = {3, 5, 2};
    steep.weights = {-1.5, 0, 1};
    steep.estimateLabel = QStringLiteral("Peto weights");
    steep.peto = true;
    steep.pooledEstimate = 0.2;
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    EXPECT_TRUE(DrawFunnelPlot(steep));
    OpenCloseGraphMetafile(false);
    const PlotMapping sm = CurrentPlotMapping();
    const double bottom = Scale().YScaleStart, at = bottom / std::log(0.2);
    ASSERT_LT(at, Scale().XScaleEnd);
    bool clipped = false;
    for (const auto& l : drawnOf(Kind::Line)) {
        const QPoint from = l.points[0], to = l.points[1];
        clipped =
            clipped || (std::abs(from.x() - sm.x(0)) <= 1 && std::abs(from.y() - sm.y(0)) <= 1 &&
                        std::abs(to.x() - sm.x(at)) <= 1 && std::abs(to.y() - sm.y(bottom)) <= 1);
    }
    EXPECT_TRUE(clipped);
    EXPECT_NE(Text("Peto O-E vs. V plot"), nullptr);
    EXPECT_NE(Text("Observed-Expected"), nullptr);

    // No study with both values: nothing is drawn and the caller inserts nothing.
    ResetGraphState();
    FunnelPlotArgs none;
    none.estimates = {M, 2};
    none.lowerLimits = {0.5, M};
    none.upperLimits = {2, 3};
    none.estimateLabel = QStringLiteral("Odds ratio");
    none.logScale = true;
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    EXPECT_FALSE(DrawFunnelPlot(none));
    OpenCloseGraphMetafile(false);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(SymbolPlotTest, LabbeStudiesAndTheRatioLine) {
    struct Case {
        double ratio;
        QPoint end;  // of the dotted line from the lower left corner (150, 100)
    };
    // Axes 0 to 100 over 150..1050 and 100..700: ratio 2 meets the top at control 50 %, 0.5
    // the right side at experimental 50 %; no usable ratio lies on the line of equality.
    const Case cases[] = {{2, {600, 700}}, {0.5, {1050, 400}}, {M, {1050, 700}}, {-1, {1050, 700}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        ResetGraphState();
        LabbePlotArgs a;
        a.table = {{5, 10, 15, 10}, {2, 0, 3, 0}, {4, 4, 4, 4}};
        a.ratio = c.ratio;
        EXPECT_FALSE(DrawLabbePlot(a));  // drawn; no report to take it
        // 25 % experimental, 50 % control at (150 + 450, 100 + 150); the study without control
        // subjects has no symbol.
        const std::vector<QPoint> symbols = Symbols();
        ASSERT_EQ(symbols.size(), 2u);
        EXPECT_EQ(symbols[0], QPoint(600, 250));
        EXPECT_EQ(symbols[1], QPoint(600, 400));
        EXPECT_TRUE(HasLine({150, 100}, c.end, wmf::kPsDot));
        EXPECT_TRUE(HasLine({150, 100}, {1050, 700}, wmf::kPsSolid));
        EXPECT_NE(Text("L'Abbe plot (symbol size represents sample size)"), nullptr);
    }
    // No study with both groups: the graph is not even opened.
    ResetGraphState();
    canvas.reset();
    LabbePlotArgs empty;
    empty.table = {{1, 0, 1, 0}};
    EXPECT_FALSE(DrawLabbePlot(empty));
    EXPECT_EQ(canvas, nullptr);
}

// An odds ratio's line of equal effect is the curve p1 = OR p0 / (1 - p0 + OR p0) from corner
// to corner: OR 2 passes (20 %, 33.3 %) and (50 %, 66.7 %); a relative risk keeps the line.
TEST_F(SymbolPlotTest, LabbeOddsRatioCurve) {
    LabbePlotArgs a;
    a.table = {{5, 10, 15, 10}, {4, 4, 4, 4}};
    a.ratio = 2;
    a.oddsRatio = true;
    EXPECT_FALSE(DrawLabbePlot(a));  // drawn; no report to take it
    const PlotMapping m = CurrentPlotMapping();
    std::vector<QPoint> dotted;
    for (const auto& l : drawnOf(Kind::Line))
        if (l.state.pen.style == wmf::kPsDot) {
            if (dotted.empty()) dotted.push_back(l.points[0]);
            dotted.push_back(l.points[1]);
        }
    ASSERT_EQ(dotted.size(), 101u);
    EXPECT_EQ(dotted.front(), QPoint(150, 100));
    EXPECT_EQ(dotted.back(), QPoint(1050, 700));
    EXPECT_EQ(dotted[20], QPoint(m.x(20), m.y(100.0 / 3)));
    EXPECT_EQ(dotted[50], QPoint(m.x(50), m.y(200.0 / 3)));
    EXPECT_FALSE(HasLine({150, 100}, {600, 700}, wmf::kPsDot));
}

// Study, subgroup and pooled rows on a given ratio axis; a row without estimate takes no space.
ForestPlotArgs SixRows() {
    ForestPlotArgs a;
    a.labels = {"Study 1", "Study 2", "Missing", "Study 3", "Subgroup", "Pooled"};
    a.estimates = {0.5, 2, M, 1.5, 1.2, 1.1};
    a.lowerLimits = {0.3, 3, 0.1, 0, 0.8, 0.9};
    a.upperLimits = {0.9, 1, 9, 4, 1.9, 1.4};
    a.weights = {10, 20, 50, 0, M, M};
    a.pooling = {0, 0, 0, 0, 1, -1};
    a.title = QStringLiteral("Forest plot");
    a.logScale = true;
    a.axisLabel = QStringLiteral("odds ratio");
    return a;
}

TEST_F(ForestPlotTest, GeneralPlotRowsAndTheirSwappedLimits) {
    ForestPlotArgs a = SixRows();
    ASSERT_TRUE(DrawForestPlot(a));
    // A lower limit above its upper one comes back swapped.
    EXPECT_EQ(a.lowerLimits[1], 1);
    EXPECT_EQ(a.upperLimits[1], 3);
    const GraphState& g = Graph();
    // Estimates 0.5..2 and positive limits 0.3..4: from the tick 0.2 to the tick 5.
    const ForestXMapping m = MakeForestXMapping(true, 0.2, 5, g.PlotLeft, g.PlotWidth);
    EXPECT_DOUBLE_EQ(Scale().XDataMin, std::log(0.2));
    const int32_t B = g.PlotBottom, h = 40;
    // Five drawn rows of 120: Study 1 at 540 down to Pooled at 60.
    const int32_t y1 = B + 540, y2 = B + 420, y3 = B + 300, ySub = B + 180, yPool = B + 60;
    EXPECT_TRUE(HasLine({m.x(0.3), y1}, {m.x(0.9), y1}));
    // The largest weight is 50, of the study row without estimate.
    EXPECT_TRUE(HasSquare(m.x(0.5), y1, 8));  // (10 / 50 x 80 + 5) x 0.7 = 14.7: side 15
    EXPECT_TRUE(HasSquare(m.x(2), y2, 13));   // (20 / 50 x 80 + 5) x 0.7 = 25.9: side 26
    // Lower limit 0 on a ratio axis: open end at the plot's left edge; weight 0, smallest square.
    EXPECT_TRUE(HasLine({g.PlotLeft, y3}, {m.x(4), y3}));
    EXPECT_TRUE(HasArrowhead(g.PlotLeft, y3, h, true));
    EXPECT_TRUE(HasSquare(m.x(1.5), y3, 2));
    EXPECT_TRUE(HasDiamond(m.x(1.2), ySub, h));
    EXPECT_TRUE(HasDiamond(m.x(1.1), yPool, h));
    EXPECT_TRUE(HasLine({m.x(1.1), yPool + h}, {m.x(1.1), y1}, wmf::kPsDot));
    EXPECT_FALSE(HasLine({m.x(1.2), ySub + h}, {m.x(1.2), y1}, wmf::kPsDot));
    EXPECT_TRUE(HasLine({m.x(1), y1 + h}, {m.x(1), B}, wmf::kPsSolid));
    for (const char* text : {"0.50 (0.30, 0.90)", "2.00 (1.00, 3.00)", "1.50 (0.00, 4.00)", "0.2",
                             "0.5", "1", "2", "5", "Study 3"})
        EXPECT_NE(Text(text), nullptr) << text;
    EXPECT_EQ(Text("Missing"), nullptr);
    ASSERT_NE(Text("odds ratio"), nullptr);
    EXPECT_EQ(Text("odds ratio")->points[0],
              QPoint(RoundPosition(g.PlotLeft + g.PlotWidth / 2.0), 50));
}

TEST_F(ForestPlotTest, MissingLowerLimitKeepsItsSide) {
    // An estimate and an upper limit without a lower one: nothing to swap, the open end on
    // the left, on a ratio axis and on a linear one.
    for (const bool log : {true, false}) {
        SCOPED_TRACE(log);
        ResetGraphState();
        ForestPlotArgs a;
        a.labels = {"Open below", "Closed"};
        a.estimates = {0.7, 1.1};
        a.lowerLimits = {M, 0.9};
        a.upperLimits = {1.3, 1.6};
        a.logScale = log;
        ASSERT_TRUE(DrawForestPlot(a));
        EXPECT_EQ(a.lowerLimits[0], M);
        EXPECT_EQ(a.upperLimits[0], 1.3);
        EXPECT_NE(Text("0.70 (*, 1.30)"), nullptr);
        EXPECT_EQ(Text("0.70 (1.30, *)"), nullptr);
        const GraphState& g = Graph();
        const AxisScale& sc = Scale();
        const double start = log ? std::exp(sc.XDataMin) : sc.XScaleStart;
        const double end = log ? std::exp(sc.XDataMax) : sc.XScaleEnd;
        const ForestXMapping m = MakeForestXMapping(log, start, end, g.PlotLeft, g.PlotWidth);
        // Two rows of 300: the first at 450 with h 100.
        const int32_t y = g.PlotBottom + 450;
        EXPECT_TRUE(HasLine({g.PlotLeft, y}, {m.x(1.3), y}));
        EXPECT_TRUE(HasArrowhead(g.PlotLeft, y, 100, true));
        EXPECT_FALSE(HasArrowhead(g.PlotLeft + g.PlotWidth, y, 100, false));
    }
}

TEST_F(ForestPlotTest, GeneralPlotLinearAxisAndCanvas) {
    ForestPlotArgs a;
    a.labels = {"A", "B"};
    a.estimates = {-0.2, 0.3};
    a.lowerLimits = {-0.5, 0.1};
    a.upperLimits = {0.1, M};
    a.logScale = false;
    a.axisLabel = QStringLiteral("unused without a pooled row");
    ASSERT_TRUE(DrawForestPlot(a));
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    ASSERT_LE(s.XScaleStart, -0.5);
    const ForestXMapping m =
        MakeForestXMapping(false, s.XScaleStart, s.XScaleEnd, g.PlotLeft, g.PlotWidth);
    const int32_t B = g.PlotBottom;
    // Two rows of 300: A at 450, B at 150, h 100. B's missing upper limit: open at the right.
    EXPECT_TRUE(HasLine({m.x(-0.5), B + 450}, {m.x(0.1), B + 450}));
    EXPECT_TRUE(HasLine({m.x(0.1), B + 150}, {g.PlotLeft + g.PlotWidth, B + 150}));
    EXPECT_TRUE(HasArrowhead(g.PlotLeft + g.PlotWidth, B + 150, 100, false));
    EXPECT_TRUE(HasLine({m.x0, B + 550}, {m.x0, B}));
    EXPECT_NE(Text("0.30 (0.10, *)"), nullptr);
    EXPECT_EQ(Text("unused without a pooled row"), nullptr);

    // Thirty rows: the canvas stays grown for the caller's picture, until it restores it.
    ForestPlotArgs many;
    for (int i = 0; i < 30; ++i) {
        many.estimates.push_back(1 + i / 10.0);
        many.lowerLimits.push_back(0.5);
        many.upperLimits.push_back(4);
    }
    many.logScale = true;
    ASSERT_TRUE(DrawForestPlot(many));
    EXPECT_EQ(CanvasHeight(), 1600);
    EXPECT_EQ(Graph().CanvasHeight, 1600);
    RestoreStandardCanvas();
    ExpectStandardCanvas();

    // No estimate at all: nothing is drawn.
    ResetGraphState();
    canvas.reset();
    ForestPlotArgs none;
    none.estimates = {M, M};
    none.logScale = true;
    none.estimates.resize(30, M);
    EXPECT_FALSE(DrawForestPlot(none));
    ExpectStandardCanvas();  // nothing to insert: the caller will not restore it
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(drawn().empty());
}

EffectSizeForestPlotArgs ThreeEffects() {
    EffectSizeForestPlotArgs a;
    a.firstSizes = {10, 20, 5};
    a.secondSizes = {10, 20, M};
    a.labels = {"Trial A", "Trial B", "Trial C"};
    a.estimates = {-0.4, 1.3, 0.2};
    a.lowerLimits = {-0.9, 0.7, M};
    a.upperLimits = {0.1, 1.9, 0.6};
    a.pooledEstimate = 0.5;
    a.pooledLower = 0.2;
    a.pooledUpper = 0.8;
    a.title = QStringLiteral("Effect size meta-analysis plot [random effects]");
    a.insert = false;
    return a;
}

TEST_F(ForestPlotTest, EffectSizeRowsZeroLineAndPooledSentence) {
    struct Case {
        const char* name;
        QString title;
        bool insert;
        const char* sentence;
    };
    const Case cases[] = {
        {"not inserted: no prefix", "Effect size meta-analysis plot [random effects]", false,
         "pooled weighted mean difference = 0.5  (95% CI = 0.2 to 0.8)"},
        {"random effects, inserted: DL", "Effect size meta-analysis plot [random effects]", true,
         "DL pooled weighted mean difference = 0.5  (95% CI = 0.2 to 0.8)"},
        {"fixed effects", "Effect size meta-analysis plot [Fixed effects]", true,
         "pooled weighted mean difference = 0.5  (95% CI = 0.2 to 0.8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGraphState();
        EffectSizeForestPlotArgs a = ThreeEffects();
        a.title = c.title;
        a.insert = c.insert;
        EXPECT_EQ(DrawEffectSizeForestPlot(a), !c.insert);  // no report here to insert into
        ExpectStandardCanvas();
        EXPECT_NE(Text(c.sentence), nullptr);
        const GraphState& g = Graph();
        const AxisScale& s = Scale();
        ASSERT_LE(s.XDataMin, -0.9);
        ASSERT_GE(s.XDataMax, 1.9);
        const ForestXMapping m = LinearDataMapping();
        const int32_t B = g.PlotBottom;
        // Four rows of 150: A 525, B 375, C 225, pooled 75; h 50. Sizes 20, 40 and missing.
        EXPECT_TRUE(HasLine({m.x(-0.9), B + 525}, {m.x(0.1), B + 525}));
        EXPECT_TRUE(HasSquare(m.x(-0.4), B + 525, 19));  // (20 / 40 x 100 + 5) x 0.7 = 38.5: 38
        EXPECT_TRUE(HasSquare(m.x(1.3), B + 375, 37));   // (100 + 5) x 0.7 = 73.5: side 74
        EXPECT_TRUE(HasSquare(m.x(0.2), B + 225, 2));    // a missing size: the smallest
        EXPECT_TRUE(HasArrowhead(g.PlotLeft, B + 225, 50, true));  // its missing lower limit
        EXPECT_TRUE(HasDiamond(m.x(0.5), B + 75, 50));
        EXPECT_TRUE(HasLine({m.x(0.5), B + 525}, {m.x(0.5), B + 125}, wmf::kPsDot));
        EXPECT_TRUE(HasLine({m.x0, B + 575}, {m.x0, B - 12}));
        EXPECT_NE(Text("  0  "), nullptr);
        EXPECT_EQ(Text("0"), nullptr);
        EXPECT_NE(Text("Trial C"), nullptr);
    }
}

TEST_F(ForestPlotTest, EffectSizeWithoutPooledRowOrAnything) {
    EffectSizeForestPlotArgs a = ThreeEffects();
    a.pooledRows = 0;
    a.pooledEstimate = a.pooledLower = a.pooledUpper = M;
    a.estimates = {2, 3, 2.5};
    a.lowerLimits = {1.5, 2.5, 2};
    a.upperLimits = {2.5, 3.5, 3};
    EXPECT_TRUE(DrawEffectSizeForestPlot(a));
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    ASSERT_GT(s.XDataMin, 0);
    const ForestXMapping m = LinearDataMapping();
    // Three rows of 200 fill the plot: A at 500, h 67; (20 / 40 x 134 + 5) x 0.7 = 50.4.
    EXPECT_TRUE(HasLine({m.x(1.5), g.PlotBottom + 500}, {m.x(2.5), g.PlotBottom + 500}));
    EXPECT_TRUE(HasSquare(m.x(2), g.PlotBottom + 500, 25));
    EXPECT_EQ(drawnOf(Kind::Polygon).size(), 3u);  // squares only
    for (const auto& t : drawnOf(Kind::Text)) EXPECT_FALSE(t.text.contains("pooled"));
    EXPECT_EQ(Text("  0  "), nullptr);  // the scale starts above 0

    ResetGraphState();
    EffectSizeForestPlotArgs none;
    none.estimates = {M};
    EXPECT_FALSE(DrawEffectSizeForestPlot(none));
    ExpectStandardCanvas();
}

}  // namespace
}  // namespace korvane::graphics
