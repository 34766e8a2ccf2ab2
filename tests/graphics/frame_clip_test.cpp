// frame_clip_test.cpp: segments and polygons cut to a rectangle, and the kit's primitives under
// the frame clip, read back from the recording canvas.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/frame_clip.h"

#include <gtest/gtest.h>

#include "graph_test_support.h"
#include "graphics/graph_drawing.h"
#include "graphics/series_line.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
using Segment = std::pair<QPoint, QPoint>;
using testing::GraphTest;

const FrameRect kBox{0, 0, 100, 50};

TEST(FrameClipGeometry, SegmentsAreCutAtTheRectangle) {
    const struct {
        const char* name;
        ClipPoint a, b;
        bool visible;
        ClipPoint from, to;
    } cases[] = {
        {"inside", {10, 10}, {90, 40}, true, {10, 10}, {90, 40}},
        {"out through both sides", {-50, 25}, {150, 25}, true, {0, 25}, {100, 25}},
        {"out at the top", {50, 25}, {50, 500}, true, {50, 25}, {50, 50}},
        {"a diagonal across a corner", {90, -10}, {110, 10}, true, {100, 0}, {100, 0}},
        {"along an edge", {-10, 50}, {40, 50}, true, {0, 50}, {40, 50}},
        {"beside the rectangle", {-20, 10}, {-5, 40}, false, {}, {}},
        {"past a corner", {90, 70}, {130, 30}, false, {}, {}},
        {"far beyond", {2e9, -2e9}, {2e9, 2e9}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto part = ClipSegment(c.a, c.b, kBox);
        ASSERT_EQ(part.has_value(), c.visible);
        if (!part) continue;
        EXPECT_NEAR(part->first.x, c.from.x, 1e-9);
        EXPECT_NEAR(part->first.y, c.from.y, 1e-9);
        EXPECT_NEAR(part->second.x, c.to.x, 1e-9);
        EXPECT_NEAR(part->second.y, c.to.y, 1e-9);
    }
}

TEST(FrameClipGeometry, PolygonsAreCutToTheRectangle) {
    // A bar from 20 to 40 reaching to 200 keeps the part below 50; closed or open alike.
    const std::vector<ClipPoint> bar = {{20, 10}, {20, 200}, {40, 200}, {40, 10}, {20, 10}};
    const std::vector<ClipPoint> cut = ClipPolygon(bar, kBox);
    ASSERT_EQ(cut.size(), 4u);
    for (const ClipPoint& p : cut) EXPECT_TRUE(kBox.contains(p.x, p.y)) << p.x << ", " << p.y;
    double top = 0;
    for (const ClipPoint& p : cut) top = std::max(top, p.y);
    EXPECT_EQ(top, 50);
    // A square over the whole rectangle is the rectangle; one beside it is nothing.
    EXPECT_EQ(ClipPolygon({{-10, -10}, {-10, 60}, {110, 60}, {110, -10}}, kBox).size(), 4u);
    EXPECT_TRUE(ClipPolygon({{200, 0}, {200, 10}, {210, 10}, {210, 0}}, kBox).empty());
}

class FrameClipTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(OpenCloseGraphMetafile(true));
        // The standard plot area: 150..1050 across, 100..700 up.
        ResetPlotArea();
    }
    static constexpr int32_t kLeft = 150, kRight = 1050, kBottom = 100, kTop = 700;
    static constexpr int32_t kRoom = kFrameSlack;
};

TEST_F(FrameClipTest, LinesAreCutAndThePenFollowsItsPoints) {
    {
        const FrameClipScope clip;
        MoveToPoint(500, 400);
        LineToPoint(500, 5000);   // up through the top
        LineToPoint(600, 6000);   // wholly above: nothing
        LineToPoint(600, 400);    // back down from above
        LineToPoint(-3000, 400);  // out to the left
    }
    // The clip is over: the next line starts from where the pen was left.
    LineToPoint(300, 200);
    EXPECT_EQ(lines(), (std::vector<Segment>{{{500, 400}, {500, kTop + kRoom}},
                                             {{600, kTop + kRoom}, {600, 400}},
                                             {{600, 400}, {kLeft - kRoom, 400}},
                                             {{-3000, 400}, {300, 200}}}));
}

TEST_F(FrameClipTest, ShapesSymbolsAndTextsUnderTheClip) {
    {
        const FrameClipScope clip;
        // An outline past the top keeps its three edges' parts inside, and no edge along the
        // frame; a filled square centred in the frame is drawn whole, one beyond it not at all.
        DrawRectangleOutline(200, 900, 300, kBottom);
        DrawFilledSquare(kRight, 300, 40);
        DrawFilledSquare(kRight + 30, 300, 40);
        DrawPlotSymbol(kLeft - 2, 300, 6, 1);  // a square symbol at the edge: whole
        DrawPlotSymbol(kLeft - 20, 300, 6, 1);
        DrawEllipseBox(400, 306, 412, 294);
        DrawEllipseBox(400, kTop + 30, 412, kTop + 18);
        DrawTextAt(500, 300, QStringLiteral("inside"));
        DrawTextAt(500, kTop + 40, QStringLiteral("above"));
    }
    DrawTextAt(500, kTop + 40, QStringLiteral("title"));
    std::vector<Segment> expectedEdges = {{{200, kTop + kRoom}, {200, kBottom}},
                                          {{200, kBottom}, {300, kBottom}},
                                          {{300, kBottom}, {300, kTop + kRoom}}};
    EXPECT_EQ(lines(), expectedEdges);
    const auto polygons = drawnOf(Kind::Polygon);
    ASSERT_EQ(polygons.size(), 2u);  // the square at the frame and the symbol at the edge
    EXPECT_EQ(polygons[0].points[0], QPoint(kRight - 20, 280));
    EXPECT_EQ(polygons[1].points[0], QPoint(kLeft - 8, 306));
    ASSERT_EQ(drawnOf(Kind::Ellipse).size(), 1u);
    QStringList texts;
    for (const auto& t : drawnOf(Kind::Text)) texts << t.text;
    EXPECT_EQ(texts, (QStringList{"inside", "title"}));
}

// Under the clip a point mapped below or left of the canvas is a value beyond an axis: the
// series' line runs towards it (cut at the frame) instead of skipping it as missing.
TEST_F(FrameClipTest, ASeriesLineRunsTowardsAPointBeyondTheAxis) {
    std::vector<SeriesPoint> points = {{-1, -1}, {400, 400}, {500, -300}, {600, 400}};
    {
        const FrameClipScope clip;
        DrawSeriesLine(points, 3, 6, 0, true);
    }
    int reachingTheBottom = 0;
    for (const Segment& s : lines())
        if (s.first.y() == kBottom - kRoom || s.second.y() == kBottom - kRoom) ++reachingTheBottom;
    EXPECT_EQ(reachingTheBottom, 2);
}

}  // namespace
}  // namespace korvane::graphics
