// graph_drawing_test.cpp: the metafile's opening and closing, the coordinate convention,
// font and pen caches, colours, plot symbols and polygons.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_drawing.h"

#include <gtest/gtest.h>

#include <climits>

#include "graph_test_support.h"
#include "graphics/graph_axes.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
using testing::GraphTest;

// Fixture for tests that open the metafile themselves: canvas size and canvas factory are settled
// at the open, so a test that changes either must do so before calling open(). Points from
// drawn(), drawnOf() and lines() are logical, with y up, while canvas->primitives() holds raw
// metafile points with y down.
class GraphDrawingTest : public GraphTest {
protected:
    // ASSERT_TRUE returns only from the function it stands in, so after a failed open the calling
    // test body still runs on.
    void open() { ASSERT_TRUE(OpenCloseGraphMetafile(true)); }
};

TEST_F(GraphDrawingTest, LogicalYIsMeasuredUpFromTheCanvasBottom) {
    open();
    MoveToPoint(10, 0);
    LineToPoint(20, 800);
    DrawTextAt(30, 400, QStringLiteral("t"));
    const auto& p = canvas->primitives();
    // The move records nothing by itself; it only sets the start of the line, so the three calls
    // leave one line and one text.
    ASSERT_EQ(p.size(), 2u);
    // In the metafile y runs down: y = 0 is its bottom row 800, y = 800 its top row 0.
    EXPECT_EQ(p[0].points, (std::vector<QPoint>{{10, 800}, {20, 0}}));
    EXPECT_EQ(p[1].points, (std::vector<QPoint>{{30, 400}}));
    EXPECT_EQ(canvas->width(), 1132);
    EXPECT_EQ(canvas->height(), 800);
    // A close returns false even when it succeeds, so the result tells whether a metafile is open,
    // not whether the call worked.
    EXPECT_FALSE(OpenCloseGraphMetafile(false));
    EXPECT_TRUE(canvas->finished());
    // Nothing draws between a close and the next open.
    LineToPoint(1, 1);
    EXPECT_EQ(canvas->primitives().size(), 2u);
}

TEST_F(GraphDrawingTest, PositionsBeyondSixteenBitsAreClippedNotWrapped) {
    open();
    // The flip to y-down comes before the clip: 800 - INT32_MAX lies far below the range and ends
    // at -32768, while 800 + 40000 = 40800 ends at 32767. With clipping the end points stay on
    // their proper side; wrapped to 16 bits, 40000 would turn up at -25536.
    MoveToPoint(INT32_MIN, INT32_MAX);
    LineToPoint(40000, -40000);
    DrawPlotSymbol(INT32_MAX, INT32_MIN, 6, 3);
    const auto& p = canvas->primitives();
    ASSERT_GE(p.size(), 1u);
    EXPECT_EQ(p[0].points, (std::vector<QPoint>{{-32768, -32768}, {32767, 32767}}));
    for (const auto& prim : p)
        for (const QPoint& q : prim.points) {
            EXPECT_GE(q.x(), -32768);
            EXPECT_LE(q.x(), 32767);
        }
    // Values too large for 32 bits saturate, and exact halves go to the even neighbour. The
    // diamond sizes further down depend on this rule.
    EXPECT_EQ(RoundPosition(1e300), INT32_MAX);
    EXPECT_EQ(RoundPosition(2.5), 2);
    EXPECT_EQ(RoundPosition(3.5), 4);
}

TEST_F(GraphDrawingTest, TallCanvasGivesTheExtraHeightToThePlot) {
    // Both values are set before the open because the canvas is created with the height then in
    // force. The margins keep their size, so the 400 extra units all go to the plot: 600 + 400 =
    // 1000, and the title stays 20 below the top at 1200 - 20 = 1180.
    Graph().AspectFactor = 1.5;
    Graph().CanvasHeight = 1200;
    open();
    int32_t mode = 3;
    Scale().XDataMin = 0;
    Scale().XDataMax = 1;
    Scale().YDataMin = 0;
    Scale().YDataMax = 1;
    DrawAxes(true, QStringLiteral("Tall"), mode, 0);
    EXPECT_EQ(Graph().PlotHeight, 1000);
    const auto texts = drawnOf(Kind::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, QStringLiteral("Tall"));
    EXPECT_EQ(texts[0].points[0], QPoint(600, 1180));
    EXPECT_EQ(canvas->height(), 1200);
}

TEST_F(GraphDrawingTest, FailedCreationShowsTheMessageAndResetsTheCaches) {
    open();
    SelectGraphFont(Graph().LabelFont);
    SelectSolidPen(2, 255);
    OpenCloseGraphMetafile(false);
    // A dummy entry makes sure the font cache is not empty after the close, so finding it empty
    // later proves that the failed open clears it.
    Graph().FontCache.push_back({});
    SetGraphCanvasFactory([](const QString&, int, int) { return nullptr; });
    EXPECT_FALSE(OpenCloseGraphMetafile(true));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].prompt, QStringLiteral("Error creating metafile."));
    EXPECT_EQ(host.messages[0].style, 48);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Korvane Report Generator"));
    EXPECT_TRUE(Graph().FontCache.empty());
    EXPECT_TRUE(Graph().SolidPenCache.empty());
    EXPECT_EQ(Graph().GdiObjectCount, 0);
}

TEST_F(GraphDrawingTest, DefaultMetafileLivesInThePrivateTemporaryFolder) {
    // An empty factory selects the default canvas, which writes a real file instead of recording
    // in memory.
    SetGraphCanvasFactory({});
    const QString path = GraphMetafilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/~tmp.wmf")));
    EXPECT_EQ(path, platform::runtime::PrivateTempDir() + QStringLiteral("~tmp.wmf"));
    // The folder holding the file must grant no read permission to group or others, so the masked
    // bits have to come out empty.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    MoveToPoint(0, 0);
    LineToPoint(100, 100);
    // The file is read back only after the close, when the metafile has been completed on disk.
    OpenCloseGraphMetafile(false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
    ASSERT_TRUE(picture.isValid()) << picture.error().toStdString();
    EXPECT_EQ(picture.bounds(), QRect(0, 0, 1132, 800));
}

TEST_F(GraphDrawingTest, FontCacheKeysOnTheWholeRequest) {
    open();
    GraphState& g = Graph();
    ResetPlotArea();  // selects LabelFont: one entry
    ASSERT_EQ(g.FontCache.size(), 1u);
    // Angle and scale belong to the key along with the font: the same LabelFont gives a second
    // entry at 900 and a third at scale 0.9, where the height 20 becomes 20 * 0.9 = 18, stored
    // negative.
    SelectGraphFont(g.LabelFont, 900);
    EXPECT_EQ(g.FontCache.size(), 2u);
    SelectGraphFont(g.LabelFont, 900);
    EXPECT_EQ(g.FontCache.size(), 2u);
    SelectGraphFont(g.LabelFont, 900, 0.9);
    ASSERT_EQ(g.FontCache.size(), 3u);
    EXPECT_EQ(g.FontCache[2].Height, -18);
    // A turned font is never italic, though LabelFont is.
    const WmfFont turned = canvas->fontSelections().back();
    EXPECT_EQ(turned.escapement, 900);
    EXPECT_FALSE(turned.italic);
    EXPECT_EQ(turned.height, -18);
    SelectGraphFont(g.LabelFont);
    EXPECT_TRUE(canvas->fontSelections().back().italic);
    // Face names differing in case share an entry.
    GraphFont upper = g.LabelFont;
    upper.FaceName = QStringLiteral("ARIAL");
    SelectGraphFont(upper);
    EXPECT_EQ(g.FontCache.size(), 3u);
    EXPECT_EQ(g.GdiObjectCount, 3);
    // ResetPlotArea empties the font cache; the fonts stay listed for the close.
    ResetPlotArea();
    EXPECT_EQ(g.FontCache.size(), 1u);
    // The reset selects LabelFont again through an empty cache, so a fourth object is created
    // although an equal one is still listed: 3 + 1 = 4.
    EXPECT_EQ(g.GdiObjectCount, 4);
    OpenCloseGraphMetafile(false);
    EXPECT_EQ(g.GdiObjectCount, 0);
    EXPECT_TRUE(g.GdiObjects.empty());
}

TEST_F(GraphDrawingTest, MeasuringSurfaceFollowsTheGraphFont) {
    open();
    GraphFont bold = Graph().TitleFont;
    bold.Weight = 700;
    SelectGraphFont(bold, 0, 0.5);
    const MeasuringFont f = MeasuringSurface().font();
    // The scale passed to SelectGraphFont reaches the measuring font too: 28 / 1.4 = 20 points,
    // halved to 10. Without it, text widths would be measured for a font twice the size drawn.
    EXPECT_DOUBLE_EQ(f.pointSize, 28 / 1.4 * 0.5);
    EXPECT_TRUE(f.bold);
    EXPECT_FALSE(f.italic);
}

TEST_F(GraphDrawingTest, PensAndColours) {
    open();
    GraphState& g = Graph();
    // Passing true forces a solid line whatever the record's Style says; passing false uses that
    // Style. The two requests therefore need separate cache entries.
    SelectGraphPen(g.SeriesStyles[10], true);
    EXPECT_EQ(canvas->penSelections().back(), (WmfPen{0, 2, 0}));
    SelectGraphPen(g.SeriesStyles[10], false);
    EXPECT_EQ(canvas->penSelections().back(), (WmfPen{2, 2, 0}));  // dotted
    EXPECT_EQ(g.PenCache.size(), 2u);
    SeriesStyle a = g.SeriesStyles[1], b = a;
    b.Shape = 4;
    SelectGraphPen(a, false);
    SelectGraphPen(b, false);
    EXPECT_EQ(g.PenCache.size(), 4u);  // differ only in Shape: two pens
    // The caller's record is never changed.
    EXPECT_EQ(g.SeriesStyles[10].Style, 2);

    SelectSolidPen(3, 255);
    EXPECT_EQ(canvas->penSelections().back(), (WmfPen{0, 3, 255}));  // no + 1
    g.Options.AllBlack = 1;
    SelectSolidPen(2, 255);
    SelectSolidPen(2, 65280);
    // The key holds the colour after AllBlack is applied: the width 3 pen is one entry, and the
    // two width 2 requests, 255 and 65280, both become black and share the second.
    EXPECT_EQ(g.SolidPenCache.size(), 2u);
    EXPECT_EQ(canvas->penSelections().back().color, 0u);
    // This record was already cached before AllBlack was set, so the call checks that the switch
    // still takes effect on a repeated request.
    SelectGraphPen(a, false);
    EXPECT_EQ(canvas->penSelections().back().color, 0u);

    const int32_t colours[] = {GetBlackColour(), GetRedColour(), GetMagentaColour(),
                               GetGreenColour()};
    for (int32_t c : colours) EXPECT_EQ(c, 0);
    g.Options.AllBlack = 0;
    // Colours are Windows COLORREF values with red in the lowest byte, hence 0x0000FF for red.
    EXPECT_EQ(GetRedColour(), 0x0000FF);
    EXPECT_EQ(GetMagentaColour(), 0xFF00FF);
    EXPECT_EQ(GetGreenColour(), 0x00FF00);
    // Text takes the font colour, or black under AllBlack.
    GraphFont red = g.LabelFont;
    red.Colour = 255;
    SelectGraphFont(red);
    DrawTextAt(0, 0, QStringLiteral("r"));
    g.Options.AllBlack = 1;
    SelectGraphFont(red);
    DrawTextAt(0, 0, QStringLiteral("k"));
    // Each recorded primitive keeps the drawing state of its own moment, so both text colours can
    // be checked after the option has changed.
    const auto texts = drawnOf(Kind::Text);
    EXPECT_EQ(texts[0].state.textColor, 255u);
    EXPECT_EQ(texts[1].state.textColor, 0u);
}

TEST_F(GraphDrawingTest, PlotSymbolStyleIndexAndShapes) {
    open();
    GraphState& g = Graph();
    // Index 15 uses entry 5 (circle with a bar, magenta), 10 the fixed black entry.
    DrawPlotSymbol(100, 100, 6, 15);
    EXPECT_EQ(canvas->penSelections().back(), (WmfPen{0, 2, 16711935}));
    auto p = drawn();
    ASSERT_EQ(p.size(), 2u);
    // With r = 6 and r1 = 7 the box runs from 94 to 107 across and from 106 down to 93. GDI leaves
    // out the right and bottom edges of an ellipse's box, which the extra unit makes up for.
    EXPECT_EQ(p[0].kind, Kind::Ellipse);
    // Box x - r .. x + r1, y - r1 .. y + r, logical.
    EXPECT_EQ(p[0].points, (std::vector<QPoint>{{94, 106}, {107, 93}}));
    EXPECT_EQ(p[1].points, (std::vector<QPoint>{{100, 94}, {100, 106}}));
    DrawPlotSymbol(100, 100, 6, 10);
    EXPECT_EQ(canvas->penSelections().back(), (WmfPen{0, 2, 0}));
    const size_t before = canvas->primitives().size();
    const size_t pensBefore = canvas->penSelections().size();
    // A negative index must return before any pen is selected, so both counts stay as they were.
    DrawPlotSymbol(100, 100, 6, -1);
    EXPECT_EQ(canvas->primitives().size(), before);
    EXPECT_EQ(canvas->penSelections().size(), pensBefore);

    struct ShapeCase {
        int32_t shape;
        // A line has two points; a polygon repeats its first point at the end, so a square has
        // five. Shape 9 has an empty list because it draws nothing.
        std::vector<std::vector<QPoint>> figures;  // each line or polygon, logical points
    };
    const ShapeCase shapes[] = {
        {1, {{{94, 106}, {94, 94}, {106, 94}, {106, 106}, {94, 106}}}},
        {2, {{{93, 93}, {100, 106}}, {{100, 106}, {107, 93}}, {{107, 93}, {93, 93}}}},
        {3, {{{94, 100}, {107, 100}}, {{100, 94}, {100, 107}}}},
        {4, {{{94, 94}, {107, 107}}, {{94, 106}, {107, 93}}}},
        {6, {{{94, 106}, {94, 93}, {107, 93}, {107, 106}, {94, 106}}, {{94, 106}, {106, 94}}}},
        {7,
         {{{94, 106}, {94, 93}, {107, 93}, {107, 106}, {94, 106}},
          {{94, 94}, {106, 106}},
          {{94, 106}, {106, 94}}}},
        {8, {{{94, 100}, {107, 100}}}},
        {9, {}},
    };
    for (const ShapeCase& c : shapes) {
        SCOPED_TRACE(c.shape);
        // Index 11 maps to entry 1, so overwriting that entry's Shape each round picks the figure.
        // The count taken beforehand is where this round's figures start in drawn().
        g.SeriesStyles[1].Shape = c.shape;
        const size_t from = canvas->primitives().size();
        DrawPlotSymbol(100, 100, 6, 11);
        const auto all = drawn();
        ASSERT_EQ(all.size() - from, c.figures.size());
        for (size_t i = 0; i < c.figures.size(); ++i) EXPECT_EQ(all[from + i].points, c.figures[i]);
    }
}

TEST_F(GraphDrawingTest, PolygonsUseStockBrushesAndRestoreTheBrush) {
    open();
    const WmfBrush before = canvas->brush();
    // Halves round to even, so sizes 5 and 7 give half-widths 2 and 4: the diamonds span 48 to 52
    // and 46 to 54.
    DrawDiamond(50, 50, 5, true);   // h = round(2.5) = 2
    DrawDiamond(50, 50, 7, false);  // h = round(3.5) = 4
    DrawFilledSquare(10, 10, 4);
    // The four arguments are two opposite corners, not a corner with a width and height: (1, 2)
    // and (3, 4).
    DrawRectangleOutline(1, 2, 3, 4);
    const auto p = drawnOf(Kind::Polygon);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].points, (std::vector<QPoint>{{48, 50}, {50, 48}, {52, 50}, {50, 52}, {48, 50}}));
    EXPECT_EQ(p[0].state.brush.style, platform::metafile::wmf::kBsSolid);
    EXPECT_EQ(p[0].state.brush.color, 0u);
    EXPECT_EQ(p[1].points, (std::vector<QPoint>{{46, 50}, {50, 46}, {54, 50}, {50, 54}, {46, 50}}));
    EXPECT_EQ(p[1].state.brush.style, platform::metafile::wmf::kBsNull);
    EXPECT_EQ(p[2].points, (std::vector<QPoint>{{8, 8}, {8, 12}, {12, 12}, {12, 8}, {8, 8}}));
    EXPECT_EQ(p[3].points, (std::vector<QPoint>{{1, 2}, {1, 4}, {3, 4}, {3, 2}, {1, 2}}));
    EXPECT_EQ(p[3].state.brush.style, platform::metafile::wmf::kBsNull);
    EXPECT_EQ(canvas->brush(), before);
}

TEST_F(GraphDrawingTest, HorizontalReferenceLineIsGreenAcrossThePlot) {
    open();
    // The reset supplies the plot's left edge and width, from which the line takes its ends: 150
    // and 150 + 900 = 1050.
    ResetPlotArea();
    DrawHorizontalRefLine(300);
    EXPECT_EQ(canvas->penSelections().back(), (WmfPen{0, 2, 0x00FF00}));
    EXPECT_EQ(lines().back(), std::make_pair(QPoint(150, 300), QPoint(1050, 300)));
}

}  // namespace
}  // namespace korvane::graphics
