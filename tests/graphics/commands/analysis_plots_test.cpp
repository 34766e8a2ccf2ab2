// analysis_plots_test.cpp: the plots that analyses draw into their open graphs (XY scatter,
// bubble plot, grouped regression lines) and the layout rules they share, on the recording
// canvas.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <algorithm>
#include <optional>

#include "graphics/bubble_plot.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/grouped_regression_plot.h"
#include "graphics/xy_scatter_plot.h"
#include "platform/runtime/missing_value.h"
#include "tests/graphics/graph_test_support.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using testing::GraphTest;
using Kind = WmfPrimitive::Kind;
namespace wmf = platform::metafile::wmf;
using korvane::testing::M;

// The centre of a plot-symbol circle: its box runs from (x - r, y + r) to (x + r + 1, y - r - 1).
QPoint CircleCentre(const testing::LogicalPrimitive& e) {
    return QPoint(e.points[0].x() + (e.points[1].x() - e.points[0].x() - 1) / 2,
                  e.points[0].y() - (e.points[0].y() - e.points[1].y() - 1) / 2);
}
int32_t CircleRadius(const testing::LogicalPrimitive& e) {
    return (e.points[1].x() - e.points[0].x() - 1) / 2;
}

bool HasLine(const std::vector<std::pair<QPoint, QPoint>>& lines, QPoint a, QPoint b) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
        return (l.first == a && l.second == b) || (l.first == b && l.second == a);
    });
}

TEST(GraphLayoutRules, CanvasGrowsWithRowsBeyondTen) {
    struct Case {
        int32_t rows;
        double aspect;
        int32_t height;
    };
    // (rows - 10) / 20 + 1, at most 5; height aspect x 800.
    const Case cases[] = {{1, 1, 800},   {10, 1, 800},  {11, 1.05, 840},
                          {30, 2, 1600}, {90, 5, 4000}, {250, 5, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ResetGraphState();
        GrowCanvasForRows(c.rows);
        EXPECT_DOUBLE_EQ(Graph().AspectFactor, c.aspect);
        EXPECT_EQ(Graph().CanvasHeight, c.height);
        ResetPlotArea();
        EXPECT_EQ(Graph().PlotHeight, c.height - 200);
    }
    ResetGraphState();
}

TEST(GraphLayoutRules, SeriesStyles) {
    struct Case {
        int32_t index, throughAxis, group, cycling;
    };
    // Index from 0 (the eleventh series takes the axes' style 10); groups from 1.
    const Case cases[] = {{0, 0, 1, 0},   {9, 9, 10, 9},  {10, 10, 11, 0},
                          {11, 1, 12, 1}, {20, 0, 20, 9}, {21, 1, 21, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(StyleThroughAxisStyle(c.index), c.throughAxis) << c.index;
        EXPECT_EQ(StyleCyclingUserStyles(c.group), c.cycling) << c.group;
    }
}

class AnalysisPlotTest : public GraphTest {
protected:
    void Open() { ASSERT_TRUE(OpenCloseGraphMetafile(true)); }
    std::vector<testing::LogicalPrimitive> ellipses() const { return drawnOf(Kind::Ellipse); }
};

// Rows two label sizes (40 units) apart down from the plot's top; a marker, or a small step,
// then the text.
TEST_F(AnalysisPlotTest, LeftLegendRows) {
    Open();
    ResetPlotArea();
    const int32_t top = Graph().PlotBottom + Graph().PlotHeight;
    DrawLegendMarker(1, 0);
    DrawLegendStep(2, 1);
    DrawLegendText(2, QStringLiteral("Treated"));
    OpenCloseGraphMetafile(false);
    ASSERT_EQ(ellipses().size(), 1u);
    EXPECT_EQ(CircleCentre(ellipses()[0]), QPoint(12, top - 40 - 22));
    const int32_t y = top - 80 - 18;
    EXPECT_TRUE(HasLine(lines(), QPoint(10, y), QPoint(20, y)));
    EXPECT_TRUE(HasLine(lines(), QPoint(20, y), QPoint(20, y - 10)));
    const auto texts = drawnOf(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].points[0], QPoint(24, top - 80 - 10));
    EXPECT_EQ(texts[0].state.textAlign, wmf::kTaLeft | wmf::kTaTop);
}

// The range modes: -99 keeps all four limits, 0 takes both from the data (every element, also
// past n, missing ones skipped), any other value X from the data and Y from the caller.
TEST_F(AnalysisPlotTest, ScatterRangeModes) {
    const std::vector<double> x = {0, 2, M, 5, 9};  // index 4 lies past n = 3
    const std::vector<double> y = {0, 10, 40, M, 70};
    struct Case {
        int32_t mode;
        double xMin, xMax, yMin, yMax;
    };
    const Case cases[] = {{kRangeFromCaller, -1, 1, -3, 3},
                          {kRangeFromData, 2, 9, 10, 70},
                          {1, 2, 9, -3, 3},
                          {7, 2, 9, -3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Scale() = AxisScale{-1, 1, -3, 3};
        Open();
        DrawXYScatter(x, y, 3, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("T"), false,
                      c.mode);
        OpenCloseGraphMetafile(false);
        EXPECT_EQ(Scale().XDataMin, c.xMin);
        EXPECT_EQ(Scale().XDataMax, c.xMax);
        EXPECT_EQ(Scale().YDataMin, c.yMin);
        EXPECT_EQ(Scale().YDataMax, c.yMax);
        EXPECT_LE(Scale().XScaleStart, c.xMin);
        EXPECT_GE(Scale().XScaleEnd, c.xMax);
    }
    EXPECT_GT(host.busy, 0);
}

// Limits 0 to 1 give scales 0 to 1, so value v lies at 150 + 900 v across and 100 + 600 v up.
TEST_F(AnalysisPlotTest, ScatterMarkersByMappedPosition) {
    Scale() = AxisScale{0, 1, 0, 1};
    Open();
    // One point missing in x, two on one position, one left of the canvas, one right of the
    // plot area.
    const std::vector<double> x = {0, 0.5, M, 0.5, -0.5, 1.5, 0.1};
    const std::vector<double> y = {0, 0.25, 0.5, 0.25, 0.5, 0.5, 0.9};
    DrawXYScatter(x, y, 6, QStringLiteral("Fitted"), QStringLiteral("Residual"),
                  QStringLiteral("Residuals"), true, kRangeFromCaller);
    OpenCloseGraphMetafile(false);
    ASSERT_EQ(Scale().XScaleStart, 0);
    ASSERT_EQ(Scale().XScaleEnd, 1);
    ASSERT_EQ(Scale().YScaleEnd, 1);
    std::vector<QPoint> centres;
    for (const auto& e : ellipses()) {
        centres.push_back(CircleCentre(e));
        EXPECT_EQ(CircleRadius(e), 6);
    }
    // Sorted by x then y; the coinciding pair once; (-0.5, 0.5) at x -300 is skipped.
    EXPECT_EQ(centres, (std::vector<QPoint>{{240, 640}, {600, 250}, {1500, 400}}));
    // The zero line across the plot at the height of Y = 0.
    EXPECT_TRUE(HasLine(lines(), QPoint(150, 100), QPoint(1050, 100)));
    bool titled = false;
    for (const auto& t : drawnOf(Kind::Text)) titled |= t.text == QStringLiteral("Residuals");
    EXPECT_TRUE(titled);
}

TEST_F(AnalysisPlotTest, ScatterZeroLineBelowTheScaleAndNoPoints) {
    Scale() = AxisScale{0, 10, 11, 15};
    Open();
    DrawXYScatter({0}, {0}, 0, {}, {}, {}, true, kRangeFromCaller);
    OpenCloseGraphMetafile(false);
    EXPECT_TRUE(ellipses().empty());
    const AxisScale& s = Scale();
    ASSERT_GT(s.YScaleStart, 0);
    const int32_t y0 = RoundPosition(100 - s.YScaleStart / (s.YScaleEnd - s.YScaleStart) * 600);
    EXPECT_LT(y0, 100);
    EXPECT_TRUE(HasLine(lines(), QPoint(150, y0), QPoint(1050, y0)));
}

TEST(BubbleRadii, ReferenceSizeAndBounds) {
    struct Case {
        const char* name;
        std::vector<double> sizes;  // from index 1
        std::vector<int32_t> radii;
    };
    // R 4.2: round(6 * s / ref), which rounds halves to even like the kit; then at least 3.
    const Case cases[] = {
        {"equal sizes", {4, 4, 4}, {6, 6, 6}},
        // ref 100 / 5 = 20, largest / ref 4.8: round(6 * 96 / 20) = 29
        {"largest within five times", {1, 1, 1, 1, 96}, {3, 3, 3, 3, 29}},
        // ref 1000 / 10 = 100, 9.91 > 5: ref 991 / 5, round(6 * 991 / 198.2) = 30
        {"largest held to 30", {1, 1, 1, 1, 1, 1, 1, 1, 1, 991}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 30}},
        // ref 4: 6 * 5 / 4 = 7.5 and 6 * 3 / 4 = 4.5, round() gives 8 and 4
        {"halves to even", {5, 3}, {8, 4}},
        {"all zero", {0, 0, 0}, {3, 3, 3}},
        // ref 0.5: 6 * 2 / 0.5 = 24, a negative size 3
        {"a negative size", {2, -1}, {24, 3}},
        // A missing size takes no part in the reference size: ref 100 / 5 as above.
        {"a missing size", {1, 1, M, 1, 1, 96}, {3, 3, 3, 3, 3, 29}},
        {"only missing sizes", {M, M}, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> sizes = {0};
        sizes.insert(sizes.end(), c.sizes.begin(), c.sizes.end());
        const std::vector<int32_t> radii = BubbleRadii(sizes, int32_t(c.sizes.size()));
        EXPECT_EQ(std::vector<int32_t>(radii.begin() + 1, radii.end()), c.radii);
    }
    EXPECT_TRUE(BubbleRadii({0}, -1).empty());
}

// Regression row: one missing size made the mean huge and every symbol radius 3.
TEST_F(AnalysisPlotTest, BubbleMissingSizeKeepsTheOtherRadii) {
    Scale() = AxisScale{0, 1, 0, 1};
    Open();
    const std::vector<double> x = {0, 0.2, 0.4, 0.6};
    const std::vector<double> y = {0, 0.5, 0.5, 0.5};
    const std::vector<double> sizes = {0, 10, 30, M};
    DrawBubblePlot(x, y, sizes, 3, {}, {}, {}, false, kRangeFromCaller);
    OpenCloseGraphMetafile(false);
    std::vector<int32_t> radii;
    for (const auto& e : ellipses()) radii.push_back(CircleRadius(e));
    // ref 20: 6 * 10 / 20 = 3, 6 * 30 / 20 = 9; the missing size 3. In array order.
    EXPECT_EQ(radii, (std::vector<int32_t>{3, 9, 3}));
}

// Percentage mode: two 0 to 100 axes in a box, the solid diagonal and the dotted slope line
// ending on the top side (slope >= 1) or on the right side.
TEST_F(AnalysisPlotTest, BubblePercentageReferenceLines) {
    struct Case {
        double slope;
        int32_t n;
        QPoint end;
    };
    // n = 0: the frame and the two lines without symbols.
    const Case cases[] = {
        {1, 1, {1050, 700}}, {0.5, 1, {1050, 400}}, {2, 1, {600, 700}}, {1, 0, {1050, 700}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope);
        Scale() = AxisScale{};
        Open();
        const std::vector<double> p = {0, 0.25};
        DrawBubblePlot(p, p, {0, 1}, c.n, QStringLiteral("control percent"),
                       QStringLiteral("experimental percent"), {}, false, kRangeFromData, c.slope);
        OpenCloseGraphMetafile(false);
        ASSERT_EQ(Scale().XScaleEnd, 100);
        ASSERT_EQ(Scale().YScaleEnd, 100);
        // 25 percent at 150 + 225 across, 100 + 150 up.
        ASSERT_EQ(ellipses().size(), size_t(c.n));
        if (c.n == 1) {
            EXPECT_EQ(CircleCentre(ellipses()[0]), QPoint(375, 250));
        }
        bool diagonal = false, dotted = false;
        for (const auto& l : drawnOf(Kind::Line)) {
            if (l.points[0] != QPoint(150, 100)) continue;
            if (l.points[1] == QPoint(1050, 700) && l.state.pen.style == wmf::kPsSolid)
                diagonal = true;
            if (l.points[1] == c.end && l.state.pen.style == wmf::kPsDot) dotted = true;
        }
        EXPECT_TRUE(diagonal);
        EXPECT_TRUE(dotted);
    }
}

struct RegressionGroups {
    std::vector<std::vector<double>> x{{}};
    std::vector<std::vector<std::vector<double>>> y{{}};
    std::vector<int32_t> nObs{0};
    std::vector<std::vector<int32_t>> nReps{{}};
    std::vector<double> slopes{0}, intercepts{0};
    QStringList labels{QString()};

    // Observations (x, replicates...) of one group.
    void add(const std::vector<std::pair<double, std::vector<double>>>& obs, double slope,
             double intercept, const QString& label) {
        x.push_back({0});
        y.push_back({{}});
        nReps.push_back({0});
        for (const auto& [xv, reps] : obs) {
            x.back().push_back(xv);
            std::vector<double> r = {0};
            r.insert(r.end(), reps.begin(), reps.end());
            y.back().push_back(r);
            nReps.back().push_back(int32_t(reps.size()));
        }
        nObs.push_back(int32_t(obs.size()));
        slopes.push_back(slope);
        intercepts.push_back(intercept);
        labels << label;
    }
    void draw() const {
        DrawGroupedRegressionLines(x, y, int32_t(nObs.size()) - 1, nObs, nReps, slopes, intercepts,
                                   QStringLiteral("X"), QStringLiteral("Y Replicates"),
                                   QStringLiteral("Grouped Linear Regression"), labels);
    }
};

std::vector<std::pair<QPoint, QPoint>> LinesInColour(
    const std::vector<testing::LogicalPrimitive>& all, WmfColor colour) {
    std::vector<std::pair<QPoint, QPoint>> out;
    // Right of the legend, whose markers draw in the groups' styles too.
    for (const auto& p : all)
        if (p.kind == Kind::Line && p.points[0].x() > 100 && p.points[1].x() > 100 &&
            p.state.pen.color == colour && p.state.pen.style == wmf::kPsSolid)
            out.emplace_back(p.points[0], p.points[1]);
    return out;
}

TEST_F(AnalysisPlotTest, GroupedRegressionLinesStayInTheirGroupsRanges) {
    RegressionGroups groups;
    // R 4.2, f <- lm(y ~ x) of x = c(1, 1, 2, 3, 4), y = c(2.1, 2.1, 3.9, 6.2, 7.8):
    //   coef(f) 0.1558823529411764, 1.9382352941176473; predict(f) at x = 1 is 2.094118 (below
    //   2.1) and at x = 4 7.908824 (above 7.8), so both ends are cut: (c(2.1, 7.8) - a) / b
    //   = 1.003034901, 3.943854325.
    groups.add({{1, {2.1, 2.1}}, {2, {3.9}}, {3, {6.2}}, {4, {7.8}}}, 1.9382352941176473,
               0.1558823529411764, QStringLiteral("Rising"));
    // Slope 0 above the data: held at the largest Y (6) with its ends at x 1 and 3.
    groups.add({{1, {2}}, {3, {6}}}, 0, 10, QString());
    // No drawable point (every replicate missing): no line.
    groups.add({{2, {M, M}}}, 1, 0, QStringLiteral("Empty"));
    Scale() = AxisScale{0, 5, 0, 10};
    Open();
    groups.draw();
    OpenCloseGraphMetafile(false);
    const PlotMapping m = CurrentPlotMapping();
    ASSERT_EQ(Scale().XScaleStart, 0);
    ASSERT_EQ(Scale().YScaleStart, 0);
    const auto all = drawn();
    const auto rising = LinesInColour(all, WmfColor(Graph().SeriesStyles[0].Colour));
    EXPECT_TRUE(
        HasLine(rising, QPoint(m.x(1.003034901), m.y(2.1)), QPoint(m.x(3.943854325), m.y(7.8))));
    const auto flat = LinesInColour(all, WmfColor(Graph().SeriesStyles[1].Colour));
    EXPECT_TRUE(HasLine(flat, QPoint(m.x(1), m.y(6)), QPoint(m.x(3), m.y(6))));
    EXPECT_TRUE(LinesInColour(all, WmfColor(Graph().SeriesStyles[2].Colour)).empty());
    // The two equal replicates of the first group give one symbol at (1, 2.1).
    int32_t atFirst = 0;
    for (const auto& e : ellipses()) atFirst += CircleCentre(e) == QPoint(m.x(1), m.y(2.1));
    EXPECT_EQ(atFirst, 1);
    // Legend rows two label sizes apart from the plot's top; the empty label's row stays empty.
    const int32_t top = Graph().PlotBottom + Graph().PlotHeight;
    std::vector<std::pair<QString, QPoint>> legend;
    for (const auto& t : drawnOf(Kind::Text))
        if (t.points[0].x() == 24) legend.emplace_back(t.text, t.points[0]);
    EXPECT_EQ(legend, (std::vector<std::pair<QString, QPoint>>{
                          {QStringLiteral("Rising"), QPoint(24, top - 40 - 10)},
                          {QStringLiteral("Empty"), QPoint(24, top - 120 - 10)}}));
}

TEST_F(AnalysisPlotTest, OneGroupHasNoLegendButItsLabelWidensTheMargin) {
    RegressionGroups groups;
    const QString label = QStringLiteral("A rather long label for the only group");
    groups.add({{1, {1}}, {2, {2}}}, 1, 0, label);
    Scale() = AxisScale{0, 3, 0, 3};
    Open();
    ResetPlotArea();
    const int32_t wide = RoundPosition(MeasuringSurface().textWidth(label) + 55);
    ASSERT_GT(wide, 150);
    groups.draw();
    OpenCloseGraphMetafile(false);
    EXPECT_EQ(Graph().PlotLeft, wide);
    EXPECT_EQ(Graph().PlotWidth, 900 - (wide - 150));
    for (const auto& t : drawnOf(Kind::Text)) EXPECT_NE(t.text, label);
}

}  // namespace
}  // namespace korvane::graphics
