// forest_drawing.h: the drawing pieces the forest plots share: the taller canvas held for the
// length of a plot, arrowheads, the label and value texts of a row, the ticks of the ratio and
// the linear axis, the zero line, and the insertion of a finished analysis plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "graphics/forest_layout.h"

class QWidget;

namespace korvane::graphics {

// Grows the canvas for rows on construction and restores the standard canvas (aspect 1,
// height 800) and clears the busy pointer on destruction, whichever way the plot ends.
class ForestCanvasScope {
public:
    explicit ForestCanvasScope(int32_t rows);
    ~ForestCanvasScope();
    ForestCanvasScope(const ForestCanvasScope&) = delete;
    ForestCanvasScope& operator=(const ForestCanvasScope&) = delete;
};

// Two strokes meeting at (x, y), opening h units to the right (pointing left) or to the left.
void DrawForestArrowhead(int32_t x, int32_t y, int32_t h, bool pointingLeft);

// A row's position past an end of the axis held at the frame (left..right); the side it lay
// beyond: -1 left, 1 right, 0 none. A lower limit past the left end and an upper limit past the
// right end get an arrowhead saying the line goes on; an interval wholly past one end shows
// only the arrowhead of that end.
int32_t HoldForestXAtFrame(int32_t& x, int32_t left, int32_t right);

// The row's label right-aligned 15 units left of the plot and its value text left-aligned 10
// units right of it, both hanging from yText, beside the frame whether or not the frame clip
// is on. The label font must be selected.
void DrawForestRowTexts(int32_t yText, const QString& label, const QString& valueText);
// The text line of a row whose centre line is y: half a text height above it, whole.
int32_t ForestTextY(int32_t y, double textHeight);

// Each candidate tick from axis start to end, labelled 12 units under the plot bottom with a
// tick up to it; label font, centred. A tick whose label would touch the label of one that
// counts more (1, then the powers of 10 outwards, then 2, 0.5, 5, 0.2) is left out.
void DrawForestLogTicks(const ForestLogAxis& axis, const ForestXMapping& m);

// The ticks of a linear scale (start, step, intervals): minor ticks 7 long between the
// labelled ones (every GraphState LabelEvery-th), labelled ticks 12 long; the label that reads
// 0 is left out for the zero line's own "  0  ". Positions follow the mapping, which may come
// from typed limits rather than the scale; a tick beyond the frame is left out.
void DrawForestLinearTicks(double start, double step, int32_t intervals, const ForestXMapping& m);

// The vertical line at x0 from yTop down to 12 under the plot bottom, solid, with "  0  "
// under it, whether or not the frame clip is on; nothing when x0 lies beyond the frame (an
// axis of typed limits that does not reach 0).
void DrawForestZeroLine(int32_t x0, int32_t yTop);

// The closed graph into target (a report editor, or a result box tagged "RTF"; null: the
// current report's editor) as a picture without a help marker. False when there is no target.
bool InsertAnalysisPlot(QWidget* target);

}  // namespace korvane::graphics
