// series_line_test.cpp: series polylines across missing points and one symbol per point.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/series_line.h"

#include <gtest/gtest.h>

#include "graph_test_support.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
using Segment = std::pair<QPoint, QPoint>;
using testing::GraphTest;

class SeriesLineTest : public GraphTest {
protected:
    // The metafile has to be open before a test draws, since the assertions read back the
    // primitives recorded on the canvas.
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(OpenCloseGraphMetafile(true));
    }
    // DrawSeriesLine takes its points from element 1 on, so the list is shifted by one: {a, b}
    // becomes {(7,7), a, b} and is passed with a count of 2. The odd value (7,7) would be noticed
    // if it were drawn.
    static std::vector<SeriesPoint> series(std::vector<SeriesPoint> pts) {
        pts.insert(pts.begin(), SeriesPoint{7, 7});  // scratch element 0
        return pts;
    }
    size_t symbols() const { return drawnOf(Kind::Polygon).size(); }  // style 1: squares
};

TEST_F(SeriesLineTest, LineBridgesAMissingPoint) {
    auto pts = series({{10, 10}, {20, 20}, {-1, -1}, {40, 40}, {50, 50}});
    ASSERT_TRUE(DrawSeriesLine(pts, 5, 6, 1, true));
    // Each segment runs from the newer point back to the last present one. Point 3 is missing, so
    // point 4 joins to point 2, and four present points give three segments and four symbols.
    EXPECT_EQ(lines(), (std::vector<Segment>{
                           {{20, 20}, {10, 10}}, {{40, 40}, {20, 20}}, {{50, 50}, {40, 40}}}));
    EXPECT_EQ(symbols(), 4u);
    // The line keeps the style's pattern; the symbols are outlined solid.
    const auto line = drawnOf(Kind::Line)[0];
    EXPECT_EQ(line.state.pen, (WmfPen{0, 2, 255}));
    // Element 0 is scratch and the rest ends sorted.
    EXPECT_EQ(pts[0], (SeriesPoint{-1, -1}));
    // The array is sorted in place, so the missing point moves to the front and the caller's order
    // is lost.
    EXPECT_EQ(pts[1], (SeriesPoint{-1, -1}));
    EXPECT_EQ(pts[5], (SeriesPoint{50, 50}));
}

TEST_F(SeriesLineTest, MissingFirstPointAndRepeatedPoints) {
    // With the first point missing the line starts at the second: one segment and two symbols.
    auto first = series({{-1, -1}, {10, 10}, {20, 20}});
    DrawSeriesLine(first, 3, 6, 1, true);
    EXPECT_EQ(lines(), (std::vector<Segment>{{{20, 20}, {10, 10}}}));
    EXPECT_EQ(symbols(), 2u);

    auto repeated = series({{10, 10}, {10, 10}, {20, 20}});
    DrawSeriesLine(repeated, 3, 6, 1, true);
    // The canvas keeps what the first call drew. The repeated series therefore adds one line (1 +
    // 1 = 2) and two symbols (2 + 2 = 4), as the two equal points count as one.
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(symbols(), 4u);
}

TEST_F(SeriesLineTest, StyleIndexOfTheLineAndSymbols) {
    // The colour is fixed here so that the pen expected for style 10 is fully known.
    Graph().SeriesStyles[10].Colour = 0;
    auto a = series({{10, 10}, {20, 30}});
    DrawSeriesLine(a, 2, 6, -1, true);
    ASSERT_EQ(drawn().size(), 1u);  // the line, and no symbols for a negative index
    EXPECT_EQ(drawn()[0].state.pen, (WmfPen{2, 2, 0}));  // style 10: dotted, 2 wide

    auto b = series({{10, 10}, {20, 30}});
    DrawSeriesLine(b, 2, 6, 12, true);  // style 2: green triangles
    const auto all = drawn();
    // The first call's line is still recorded, then come the second line and two triangles of
    // three primitives each: 1 + 1 + 6 = 8. Index 1 is thus the second line and index 2 the first
    // side of a triangle.
    ASSERT_EQ(all.size(), 1u + 1u + 2u * 3u);
    EXPECT_EQ(all[1].state.pen, (WmfPen{0, 2, 65280}));
    EXPECT_EQ(all[2].state.pen, (WmfPen{0, 2, 65280}));
}

TEST_F(SeriesLineTest, KeepPenSelectsNothing) {
    auto pts = series({{10, 10}, {20, 30}});
    // The count is taken before the call and compared afterwards, so pens selected earlier do not
    // matter.
    const size_t pens = canvas->penSelections().size();
    DrawSeriesLine(pts, 2, 6, 1, true, true);
    EXPECT_EQ(canvas->penSelections().size(), pens);
    EXPECT_EQ(symbols(), 2u);
}

TEST_F(SeriesLineTest, ShortArrayIsRefused) {
    // Three elements hold the scratch element and only two points, while a count of 3 needs four
    // elements.
    std::vector<SeriesPoint> pts(3);
    EXPECT_FALSE(DrawSeriesLine(pts, 3, 6, 1, true));
    EXPECT_TRUE(canvas->primitives().empty());
}

}  // namespace
}  // namespace korvane::graphics
