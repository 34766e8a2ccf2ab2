// graph_axes_test.cpp: title, axis lines, box, numeric and category scales and axis titles,
// read back from the recording canvas and from the decoded metafile file.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_axes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <optional>

#include "graph_test_support.h"
#include "graphics/graph_drawing.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
namespace wmf = platform::metafile::wmf;
using Segment = std::pair<QPoint, QPoint>;
using testing::GraphTest;

class GraphAxesTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(OpenCloseGraphMetafile(true));
        // X 0..1: 20 intervals of 0.05, labels "0.00" .. "1.00" every 5th tick.
        // Y 3.2..47.8: 25 intervals of 2 from 0, labels "#0" every 5th tick.
        Scale().XDataMin = 0;
        Scale().XDataMax = 1;
        Scale().YDataMin = 3.2;
        Scale().YDataMax = 47.8;
    }
    bool hasLine(QPoint a, QPoint b) const {
        for (const Segment& s : lines())
            if ((s.first == a && s.second == b) || (s.first == b && s.second == a)) return true;
        return false;
    }
};

// The frame of a graph with both scales numeric, positions as logical units.
struct Expected {
    std::vector<Segment> lines;
    std::vector<std::pair<QPoint, QString>> labels;
};

Expected standardFrame() {
    Expected e;
    e.lines = {{{150, 700}, {150, 100}}, {{150, 100}, {1050, 100}}};
    for (int i = 0; i <= 20; ++i) {
        const int x = 150 + 45 * i;
        if (i % 5 == 0) {
            e.lines.push_back({{x, 88}, {x, 100}});
            e.labels.push_back({{x, 88}, QString::number(i * 0.05, 'f', 2)});
        } else {
            e.lines.push_back({{x, 93}, {x, 100}});
        }
    }
    for (int i = 0; i <= 25; ++i) {
        const int y = 100 + 24 * i;
        if (i % 5 == 0) {
            e.labels.push_back({{135, y + 10}, QString::number(2 * i)});
            e.lines.push_back({{138, y}, {150, y}});
        } else {
            e.lines.push_back({{143, y}, {150, y}});
        }
    }
    return e;
}

TEST_F(GraphAxesTest, StandardFramePositions) {
    int32_t mode = 3;
    DrawAxes(true, QStringLiteral("Weight by age"), mode, 0);
    const auto texts = drawnOf(Kind::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, QStringLiteral("Weight by age"));
    EXPECT_EQ(texts[0].points[0], QPoint(600, 780));
    EXPECT_EQ(texts[0].state.font.height, -28);
    EXPECT_EQ(texts[0].state.textAlign, wmf::kTaCenter | wmf::kTaTop);

    const Expected e = standardFrame();
    std::vector<Segment> got = lines();
    EXPECT_EQ(got, e.lines);
    for (const auto& s : drawnOf(Kind::Line)) EXPECT_EQ(s.state.pen, (WmfPen{0, 2, 0}));
    std::vector<std::pair<QPoint, QString>> labels;
    for (size_t i = 1; i < texts.size(); ++i) labels.push_back({texts[i].points[0], texts[i].text});
    EXPECT_EQ(labels, e.labels);
    EXPECT_EQ(texts[1].state.textAlign, wmf::kTaCenter | wmf::kTaTop);
    EXPECT_TRUE(texts[1].state.font.italic);
    EXPECT_EQ(texts.back().state.textAlign, wmf::kTaRight | wmf::kTaTop);

    const AxisScale& a = Scale();
    EXPECT_EQ(Graph().XIntervals, 20);
    EXPECT_EQ(Graph().YIntervals, 25);
    EXPECT_DOUBLE_EQ(a.XScaleEnd, 1);
    EXPECT_DOUBLE_EQ(a.YScaleEnd, 50);
    EXPECT_DOUBLE_EQ(a.YTickStep, 2);
}

TEST_F(GraphAxesTest, DecodedMetafileShowsTheFrame) {
    OpenCloseGraphMetafile(false);
    SetGraphCanvasFactory({});
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    int32_t mode = 3;
    DrawAxes(true, QStringLiteral("Weight by age"), mode, 0);
    OpenCloseGraphMetafile(false);
    QFile file(GraphMetafilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
    ASSERT_TRUE(picture.isValid()) << picture.error().toStdString();
    std::vector<Segment> got;
    std::vector<std::pair<QPoint, QString>> texts;
    for (const WmfPrimitive& p : picture.primitives()) {
        auto logical = [](QPoint q) { return QPoint(q.x(), 800 - q.y()); };
        if (p.kind == Kind::Line) got.push_back({logical(p.points[0]), logical(p.points[1])});
        if (p.kind == Kind::Text) texts.push_back({logical(p.points[0]), p.text});
    }
    const Expected e = standardFrame();
    EXPECT_EQ(got, e.lines);
    ASSERT_EQ(texts.size(), e.labels.size() + 1);
    EXPECT_EQ(texts[0], std::make_pair(QPoint(600, 780), QStringLiteral("Weight by age")));
    EXPECT_EQ(std::vector(texts.begin() + 1, texts.end()), e.labels);
}

TEST_F(GraphAxesTest, BoxAndSingleAxisModes) {
    Graph().Options.BoxAxes = true;
    int32_t mode = 3;
    DrawAxes(true, {}, mode, 0);
    auto l = lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[2], Segment({1050, 100}, {1050, 700}));
    EXPECT_EQ(l[3], Segment({1050, 700}, {150, 700}));

    mode = 5;  // Y only: the box adds just the top edge
    const size_t from = lines().size();
    DrawAxes(true, {}, mode, 0);
    l = lines();
    EXPECT_EQ(l[from], Segment({150, 100}, {150, 700}));
    EXPECT_EQ(l[from + 1], Segment({150, 700}, {1050, 700}));
    EXPECT_EQ(l[from + 2], Segment({1050, 700}, {150, 700}));
    EXPECT_EQ(l[from + 3].second, QPoint(150, 100));  // then the Y ticks

    Graph().Options.BoxAxes = false;
    mode = 6;  // X line, no scale
    const size_t from6 = lines().size();
    const size_t texts6 = drawnOf(Kind::Text).size();
    DrawAxes(true, {}, mode, 0);
    EXPECT_EQ(lines().size(), from6 + 1);
    EXPECT_EQ(lines().back(), Segment({150, 100}, {1050, 100}));
    EXPECT_EQ(drawnOf(Kind::Text).size(), texts6 + 1);  // the (empty) title only
}

TEST_F(GraphAxesTest, NegativeModeKeepsTheCallersPlotArea) {
    ResetPlotArea();
    Graph().PlotWidth = 500;
    int32_t mode = -4;
    DrawAxes(true, {}, mode, 0);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(Graph().PlotWidth, 500);
    EXPECT_EQ(lines()[0], Segment({150, 100}, {650, 100}));
}

TEST_F(GraphAxesTest, ExtraLeftMarginNarrowsThePlot) {
    int32_t mode = 3;
    DrawAxes(true, QStringLiteral("T"), mode, 60);
    EXPECT_EQ(Graph().PlotLeft, 210);
    EXPECT_EQ(Graph().PlotWidth, 840);
    EXPECT_EQ(drawnOf(Kind::Text)[0].points[0], QPoint(630, 780));
    EXPECT_EQ(lines()[0], Segment({210, 700}, {210, 100}));
}

TEST_F(GraphAxesTest, PlainXAxisHasShortTicksAndNoLabels) {
    Scale().XDataMin = 2.5;
    Scale().XDataMax = 7.5;
    ResetPlotArea();
    DrawXNumericAxis(true, true);
    EXPECT_DOUBLE_EQ(Scale().XTickStep, 0.25);
    EXPECT_EQ(Scale().XScaleStart, 2.5);
    EXPECT_EQ(Scale().XScaleEnd, 7.5);
    EXPECT_TRUE(drawnOf(Kind::Text).empty());
    const auto l = lines();
    ASSERT_EQ(l.size(), 21u);
    for (const Segment& s : l) EXPECT_EQ(s.first.y(), 93);
}

TEST_F(GraphAxesTest, ReversedYLabels) {
    int32_t mode = 23;
    DrawAxes(true, {}, mode, 0);
    const auto texts = drawnOf(Kind::Text);
    // Y labels follow the five X labels and the title: bottom tick shows the top value.
    ASSERT_EQ(texts.size(), 1u + 5u + 6u);
    EXPECT_EQ(texts[6].text, QStringLiteral("50"));
    EXPECT_EQ(texts[6].points[0], QPoint(135, 110));
    EXPECT_EQ(texts[11].text, QStringLiteral("0"));
}

// Axes across zero at steps of 1e-6, 1e-12 and 1e6: the tick at zero reads 0 in its format
// (0.00E+00 in scientific), never a rounding residue such as -2.12E-22, on both axes and on
// the reversed Y axis; every other label is at least half a step from zero.
TEST_F(GraphAxesTest, TheZeroTickReadsZeroAtEveryScale) {
    const struct {
        double low, high;
    } cases[] = {{-1e-6, 1.3e-6}, {-2e-6, 3e-6}, {-1e-12, 1.3e-12},
                 {-3e-12, 2e-12}, {-1e7, 1.4e7}, {-3e6, 2e6}};
    for (const auto& c : cases) {
        for (const int32_t axisMode : {3, 23}) {
            SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high << " mode " << axisMode);
            Scale() = AxisScale{c.low, c.high, c.low, c.high};
            const size_t before = drawnOf(Kind::Text).size();
            int32_t mode = axisMode;
            DrawAxes(true, QString(), mode, 0);
            const auto texts = drawnOf(Kind::Text);
            const AxisScale& s = Scale();
            ASSERT_GT(s.XTickStep, 0);
            QString format;
            MakeTickLabelFormat(s.YTickStep, s.YScaleStart, Graph().YIntervals, Graph().LabelEvery,
                                format);
            const QString zero = FormatTickLabel(0, format);
            int zeros = 0;
            for (size_t k = before + 1; k < texts.size(); ++k) {  // after the empty title
                const double v = platform::runtime::Val(texts[k].text);
                if (texts[k].text == zero) ++zeros;
                if (v != 0) {
                    EXPECT_GE(std::fabs(v), s.YTickStep / 2) << texts[k].text.toStdString();
                } else {
                    EXPECT_EQ(texts[k].text, zero);
                }
            }
            // One zero label on each axis, where the scale passes 0 on a labelled tick.
            EXPECT_GE(zeros, 1) << zero.toStdString();
        }
    }
}

TEST_F(GraphAxesTest, CategorySlots) {
    host.titles = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    int32_t mode = 2;
    DrawAxes(true, {}, mode, 0);
    std::vector<std::pair<QPoint, QString>> texts;
    for (const auto& t : drawnOf(Kind::Text)) texts.push_back({t.points[0], t.text});
    ASSERT_GE(texts.size(), 3u);
    const std::vector<std::pair<QPoint, QString>> slotTexts(texts.end() - 3, texts.end());
    EXPECT_EQ(slotTexts,
              (std::vector<std::pair<QPoint, QString>>{{{300, 88}, QStringLiteral("A")},
                                                       {{600, 88}, QStringLiteral("B")},
                                                       {{900, 88}, QStringLiteral("C")}}));
    for (int x : {450, 750, 1050}) EXPECT_TRUE(hasLine({x, 88}, {x, 100})) << x;

    mode = 1;  // categories up the Y axis: 600 / 3 = 200 a slot
    DrawAxes(true, {}, mode, 0);
    texts.clear();
    for (const auto& t : drawnOf(Kind::Text)) texts.push_back({t.points[0], t.text});
    EXPECT_EQ(texts.back(), std::make_pair(QPoint(135, 610), QStringLiteral("C")));
    EXPECT_TRUE(hasLine({138, 300}, {150, 300}));
    EXPECT_TRUE(hasLine({138, 700}, {150, 700}));
}

TEST_F(GraphAxesTest, AxisTitles) {
    ResetPlotArea();
    DrawXAxisTitle(QStringLiteral("Age"));
    DrawXAxisEndTitle(QStringLiteral("n"));
    // 16 characters of the 20-unit label font measure 152 units: wider than the margin.
    DrawYAxisTitle(QStringLiteral("Sixteen chars..."), 1);
    DrawYAxisTitle(QStringLiteral("Fifteen chars.."), 1);
    auto t = drawnOf(Kind::Text);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].points[0], QPoint(1050, 48));
    EXPECT_EQ(t[0].state.textAlign, wmf::kTaRight | wmf::kTaTop);
    EXPECT_EQ(t[1].points[0], QPoint(1050, 48));
    EXPECT_EQ(t[1].state.textAlign, wmf::kTaCenter | wmf::kTaTop);
    EXPECT_EQ(t[2].points[0], QPoint(12, 740));
    EXPECT_EQ(t[2].state.textAlign, wmf::kTaLeft | wmf::kTaTop);
    EXPECT_EQ(t[3].points[0], QPoint(150, 740));
    EXPECT_EQ(t[3].state.textAlign, wmf::kTaRight | wmf::kTaTop);

    Graph().Options.RotateY = true;
    DrawYAxisTitle(QStringLiteral("Up"), 1);
    DrawYAxisTitle(QStringLiteral("Low"), 2);
    t = drawnOf(Kind::Text);
    EXPECT_EQ(t[4].points[0], QPoint(30, 400));
    EXPECT_EQ(t[4].state.font.escapement, 900);
    EXPECT_FALSE(t[4].state.font.italic);
    EXPECT_EQ(t[5].points[0], QPoint(30, 300));
    // The label font is selected again afterwards.
    EXPECT_EQ(canvas->fontSelections().back().escapement, 0);
}

// A rotated Y title stands clear of every tick label, however wide: residuals about 1e-9 with
// labels such as "-6.00E-10", and categories with long names up the Y axis. Boxes in logical
// units (y up): a label drawn right-aligned from its top-right corner; the title turned a
// quarter left, centred on its point, its top to the left.
TEST_F(GraphAxesTest, ARotatedYTitleKeepsClearOfTheTickLabels) {
    struct Box {
        double left, right, bottom, top;
        bool overlaps(const Box& o) const {
            return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
        }
    };
    const struct {
        const char* name;
        int32_t mode;
        AxisScale scale;
        QStringList categories;
    } cases[] = {
        {"residuals about 1e-9", 3, AxisScale{0, 10, -1.6e-9, 2.4e-9}, {}},
        {"long categories",
         1,
         AxisScale{0, 10, 0, 1},
         {QStringLiteral("Placebo"), QStringLiteral("Treatment A"), QStringLiteral("Treatment B"),
          QStringLiteral("Treatment C")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenCloseGraphMetafile(true));
        Scale() = c.scale;
        host.titles = c.categories;
        Graph().Options.RotateY = true;
        int32_t mode = c.mode;
        DrawAxes(true, {}, mode, 0);
        const QString title = QStringLiteral("Residuals (Y - y fit) of weight in kilograms");
        DrawYAxisTitle(title, 1);
        SelectGraphFont(Graph().LabelFont);
        const double height = MeasuringSurface().textHeight(title);
        std::vector<Box> labels;
        QStringList labelTexts;  // for the messages
        std::optional<Box> titleBox;
        for (const auto& t : drawnOf(Kind::Text)) {
            const QPoint p = t.points[0];
            const double w = MeasuringSurface().textWidth(t.text);
            if (t.state.font.escapement == 900) {
                titleBox = Box{double(p.x()), p.x() + height, p.y() - w / 2, p.y() + w / 2};
            } else if (t.state.textAlign == (wmf::kTaRight | wmf::kTaTop) &&
                       p.x() < Graph().PlotLeft) {
                labels.push_back({p.x() - w, double(p.x()), p.y() - height, double(p.y())});
                labelTexts << QStringLiteral("%1 at %2").arg(t.text).arg(p.y());
            }
        }
        ASSERT_TRUE(titleBox.has_value());
        ASSERT_GE(labels.size(), 2u);
        // Where a title 120 units left of the plot would stand: over a label, else the case
        // shows nothing.
        const double fixedLeft = Graph().PlotLeft - 120;
        const Box fixed{fixedLeft, fixedLeft + height, titleBox->bottom, titleBox->top};
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [&](const Box& b) { return fixed.overlaps(b); }))
            << "the case shows no fault to mend: " << labelTexts.join(", ").toStdString();
        EXPECT_GE(titleBox->left, 0);
        for (const Box& b : labels)
            EXPECT_FALSE(titleBox->overlaps(b))
                << "title " << titleBox->left << ".." << titleBox->right << ", label " << b.left
                << ".." << b.right;
        OpenCloseGraphMetafile(false);
    }
}

}  // namespace
}  // namespace korvane::graphics
