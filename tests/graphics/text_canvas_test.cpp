// text_canvas_test.cpp: the character canvas of text graphs and its axes, against golden
// lines.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/text_canvas.h"

#include <gtest/gtest.h>

#include "graph_test_support.h"
#include "graphics/graph_axes.h"

namespace korvane::graphics {
namespace {

using testing::GraphTest;

class TextCanvasTest : public GraphTest {
protected:
    // Pads to the canvas width of 85 columns; the text given must not be longer than that.
    static QString padded(const char* text) {
        QString s = QString::fromLatin1(text);
        return s + QString(85 - s.size(), QLatin1Char(' '));
    }
    // Returns the live canvas, so a reference taken once also shows what later calls draw.
    const QStringList& canvasLines() const { return Graph().TextCanvas; }
};

TEST_F(TextCanvasTest, ScatterFrameMatchesGoldenLines) {
    ClearTextCanvas(30);
    ASSERT_EQ(canvasLines().size(), 31);
    EXPECT_EQ(canvasLines()[0], QString(85, QLatin1Char(' ')));
    // X 0..1: 20 intervals, every 5th labelled; Y 3.2..47.8: 25 intervals of 2 from 0.
    Scale().XDataMin = 0;
    Scale().XDataMax = 1;
    Scale().YDataMin = 3.2;
    Scale().YDataMax = 47.8;
    int32_t mode = 3;
    DrawAxes(false, QStringLiteral("Scatter of Y vs X.."), mode, 0);
    const QStringList& l = canvasLines();
    EXPECT_EQ(l[30], padded("                              Scatter of Y vs X.."));
    // The first tick stands in column 15 and each interval takes 3 columns, so a labelled tick
    // follows every 5 * 3 = 15 columns. Four such steps end the line in column 75.
    EXPECT_EQ(l[2], QStringLiteral("             /+--------------+--------------+--------------+"
                                   "--------------+"));
    EXPECT_EQ(l[1], padded("              0.00           0.25           0.50           0.75"
                           "           1.00"));
    EXPECT_EQ(l[3], padded("            0+"));
    EXPECT_EQ(l[4], padded("             |"));
    EXPECT_EQ(l[8], padded("           10+"));
    EXPECT_EQ(l[28], padded("           50+"));
    EXPECT_EQ(l[29], QString(85, QLatin1Char(' ')));
    // The X axis line is the exception to the width of 85: it ends at its last tick.
    for (int i = 0; i < l.size(); ++i) EXPECT_EQ(l[i].size(), i == 2 ? 75 : 85) << i;
}

TEST_F(TextCanvasTest, MarksCountCoincidingPoints) {
    ClearTextCanvas(3);
    // The first mark is a star, the second to ninth show the count, and from the tenth on the cell
    // stays at X, since a cell has room for one character.
    const char* expected[] = {"*", "2", "3", "4", "5", "6", "7", "8", "9", "X", "X"};
    for (const char* e : expected) {
        MarkTextCanvasPoint(20, 1);
        // Columns count from 1 and string positions from 0, so column 20 is read at position 19.
        EXPECT_EQ(canvasLines()[1].mid(19, 1), QString::fromLatin1(e));
    }
    WriteTextCanvas(2, 14, QStringLiteral("|+-"));
    // Marks that fall on axis characters leave them as they are.
    for (int col : {14, 15, 16}) MarkTextCanvasPoint(col, 2);
    EXPECT_EQ(canvasLines()[2].mid(13, 3), QStringLiteral("|+-"));
    // Outside the canvas: ignored.
    MarkTextCanvasPoint(86, 1);
    MarkTextCanvasPoint(0, 1);
    MarkTextCanvasPoint(5, 4);
    MarkTextCanvasPoint(5, -1);
    // Only columns 84 and 85 are left for this text, so its third character is cut off and the
    // line keeps its width.
    WriteTextCanvas(1, 84, QStringLiteral("abc"));
    EXPECT_EQ(canvasLines()[1].size(), 85);
    EXPECT_EQ(canvasLines()[1].right(2), QStringLiteral("ab"));
    // A negative size is ignored: the four lines made by ClearTextCanvas(3) remain.
    ClearTextCanvas(-1);
    EXPECT_EQ(canvasLines().size(), 4);
}

TEST_F(TextCanvasTest, NegativeLabelsAndWideYLabels) {
    ClearTextCanvas(30);
    // X -20..20: 20 intervals of 2; "-10" at tick 5 (column 30) starts one column early.
    Scale().XDataMin = -20;
    Scale().XDataMax = 20;
    Scale().YDataMin = 100;
    Scale().YDataMax = 200;
    int32_t mode = 3;
    DrawAxes(false, {}, mode, 0);
    ASSERT_EQ(Graph().XIntervals, 20);
    EXPECT_EQ(canvasLines()[1].mid(28, 3), QStringLiteral("-10"));
    // Zero is tick 10, in column 15 + 10 * 3 = 45, which is position 44.
    EXPECT_EQ(canvasLines()[1].mid(44, 1), QStringLiteral("0"));
    // Y labels end in column 13, just before the axis in column 14, so a longer label grows to the
    // left.
    EXPECT_EQ(canvasLines()[3].mid(10, 4), QStringLiteral("100+"));
}

TEST_F(TextCanvasTest, CategoryTitlesAndUnwrittenCases) {
    host.titles = {QStringLiteral("Placebo"), QStringLiteral("A very long treatment")};
    ClearTextCanvas(10);
    Scale().XDataMin = 0;
    Scale().XDataMax = 1;
    int32_t mode = 1;
    DrawAxes(false, QString(80, QLatin1Char('T')), mode, 0);
    const QStringList& l = canvasLines();
    EXPECT_EQ(l[10], QString(85, QLatin1Char(' ')));  // a title of 80 is not written
    EXPECT_EQ(l[3], padded("     Placebo |"));
    EXPECT_EQ(l[4], padded("             +"));
    EXPECT_EQ(l[5], padded("A very long t|"));
    EXPECT_EQ(l[6], padded("             +"));

    ClearTextCanvas(10);
    mode = -3;  // a negative mode draws no scales in text mode
    DrawAxes(false, QStringLiteral("ab"), mode, 0);
    EXPECT_EQ(mode, -3);
    EXPECT_EQ(canvasLines()[10], padded("                                      ab"));
    EXPECT_EQ(canvasLines()[2], QString(85, QLatin1Char(' ')));
}

}  // namespace
}  // namespace korvane::graphics
