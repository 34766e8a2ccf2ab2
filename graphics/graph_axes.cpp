// graph_axes.cpp: axes, scales and titles on the metafile and on the text canvas.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_axes.h"

#include <algorithm>

#include "graphics/axis_scaling.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "graphics/text_canvas.h"
#include "graphics/text_metrics.h"

namespace korvane::graphics {
namespace {

// Draws a graph's frame, scales, ticks, labels and axis titles, either in the plot's logical units
// or as characters on the text canvas. DrawAxes settles the plot area and frame lines, then calls
// the X and Y routines its mode asks for. These share the plot area, interval counts and label
// spacing in Graph(), and the data limits and scale ends in Scale(). The data limits must stand in
// Scale() before a numeric axis is drawn; the axis then stores its start, end and step there.
// DrawYAxisTitle belongs after the Y axis, because it reads the label edge that the tick labels
// record.
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToPoint(x1, y1);
    LineToPoint(x2, y2);
}

// Added to a tick's y, which grows upwards, so that the label sits level with its tick instead of
// hanging below it.
int32_t HalfLabelSize() { return RoundPosition(Graph().LabelFont.Size / 2.0); }

// A Y tick label drawn right-aligned at x, in the font selected, noted for the Y title.
void DrawYTickLabel(int32_t x, int32_t y, const QString& label) {
    GraphState& g = Graph();
    DrawTextAt(x, y, label);
    // The text is right-aligned, so its left edge is x less the measured width: a label 40 wide at
    // x 300 reaches 260. The smallest edge is kept, so the widest label decides how far left a
    // rotated Y title must go.
    const int32_t left = x - RoundPosition(MeasuringSurface().textWidth(label));
    g.YTickLabelsLeft = g.YTickLabelsLeft ? std::min(*g.YTickLabelsLeft, left) : left;
}

// The room kept between a rotated Y title and the tick labels.
constexpr int32_t kYTitleGap = 8;

// The X axis line of the text canvas and the column of X tick i of n.
const QString& TextXAxisLine() {
    // Thirteen blanks put the slash in column 14, where the Y axis writes its bars, and the 61
    // dashes fill columns 15 to 75, the span of TextColumn.
    static const QString axis =
        QString(13, QLatin1Char(' ')) + QLatin1Char('/') + QString(61, QLatin1Char('-'));
    return axis;
}

// Spreads ticks 0 to n over columns 15 to 75: with n = 4, tick 1 lands at 60 / 4 * 1 + 15 = 30. n
// must be above 0, which the caller checks first.
int32_t TextColumn(int32_t i, int32_t n) { return RoundPosition(60.0 / n * i + 15); }

}  // namespace

void DrawAxes(bool graphicMode, const QString& title, int32_t& axisMode, int32_t extraLeftMargin) {
    GraphState& g = Graph();
    if (!graphicMode) {
        const int32_t top = static_cast<int32_t>(g.TextCanvas.size()) - 1;
        // Centres the title on column 40: 20 characters start at column 30. A title of 80 or more
        // characters would start before column 1 and is left out, as is any title on an empty
        // canvas, where top is -1.
        const int32_t from = 40 - static_cast<int32_t>(title.size() / 2);
        if (top >= 0 && from >= 1) WriteTextCanvas(top, from, title);
    } else {
        // The sign is dropped in the caller's own variable, so a second call with the same
        // variable resets the plot area unless the caller makes the mode negative again.
        if (axisMode < 0)
            axisMode = -axisMode;
        else
            ResetPlotArea();
        // The left edge moves in and the width shrinks by the same amount, so the right edge
        // stays: left 200 and width 1000 with a margin of 50 become 250 and 950, still ending at
        // 1200. On a kept plot area, repeated calls add up.
        g.PlotLeft = g.PlotLeft + extraLeftMargin;
        g.PlotWidth = g.PlotWidth - extraLeftMargin;
        // Without this, labels of an earlier graph would still count in the minimum and push the Y
        // title too far left.
        g.YTickLabelsLeft.reset();
        SetTextAlignment(TextAlignment::Centre);
        SelectGraphFont(g.TitleFont);
        DrawTextAt(RoundPosition(g.PlotWidth / 2.0 + g.PlotLeft), g.PlotHeight + 180, title);
        // The ticks are drawn with this pen as well, since the axis routines select fonts but no
        // pen.
        SelectGraphPen(g.SeriesStyles[10], true);
        const int32_t left = g.PlotLeft, bottom = g.PlotBottom;
        const int32_t right = g.PlotLeft + g.PlotWidth, top = g.PlotBottom + g.PlotHeight;
        switch (axisMode) {
            case 1:
            case 2:
            case 3:
            case 7:
            case 8:
            case 9:
            case 23:
                // Drawn down the left side and along the bottom so that the pen ends at the bottom
                // right corner, from which the box goes on up and back to the left.
                MoveToPoint(left, top);
                LineToPoint(left, bottom);
                LineToPoint(right, bottom);
                break;
            case 4:
            case 6:
                MoveToPoint(left, bottom);
                LineToPoint(right, bottom);
                break;
            case 5:
                MoveToPoint(left, bottom);
                LineToPoint(left, top);
                break;
            default:
                break;
        }
        if (axisMode == 7 || axisMode == 8 || axisMode == 9 || g.Options.BoxAxes) {
            LineToPoint(right, top);
            LineToPoint(left, top);
        }
    }
    // Mode 6 has no case here, so it keeps its bare X line without ticks or labels.
    switch (axisMode) {
        case 1:
        case 8:
            DrawXNumericAxis(graphicMode);
            DrawYCategoryAxis(graphicMode);
            break;
        case 2:
        case 9:
            DrawYNumericAxis(graphicMode);
            DrawXCategoryAxis(graphicMode);
            break;
        case 3:
        case 7:
            DrawXNumericAxis(graphicMode);
            DrawYNumericAxis(graphicMode);
            break;
        case 4:
            DrawXNumericAxis(graphicMode);
            break;
        case 5:
            DrawYNumericAxis(graphicMode);
            break;
        case 23:
            DrawXNumericAxis(graphicMode);
            DrawYNumericAxis(graphicMode, true);
            break;
        default:
            break;
    }
}

void DrawXNumericAxis(bool graphicMode, bool plain) {
    GraphState& g = Graph();
    AxisScale& a = Scale();
    QString format;
    double step = 0;
    if (graphicMode && plain) {
        // The plain form takes the data limits themselves as the scale's ends and cuts them into
        // 20 equal steps: limits 0 and 50 give a step of 2.5. It draws short ticks only, so no
        // label format is made.
        g.XIntervals = 20;
        g.LabelEvery = 5;
        a.XTickStep = (a.XDataMax - a.XDataMin) / 20;
        a.XScaleStart = a.XDataMin;
        a.XScaleEnd = a.XDataMax;
        step = a.XTickStep;
    } else {
        int32_t n = 0;
        double start = 0;
        ChooseAxisScale(a.XDataMin, a.XDataMax, n, start, step);
        g.XIntervals = n;
        a.XTickStep = step;
        a.XScaleStart = start;
        // The end follows from whole steps, not from the largest value: start 0, step 5 and 4
        // intervals end at 20. Code that places points must use these ends to agree with the
        // ticks.
        a.XScaleEnd = step * n + start;
        MakeTickLabelFormat(step, start, n, g.LabelEvery, format);
    }
    const int32_t n = g.XIntervals;
    // The scale is already stored at this point; leaving here keeps the tick positions below from
    // dividing by zero.
    if (n <= 0) return;
    if (!graphicMode) {
        // The axis line goes in before the loop, because the plus signs are then written over its
        // dashes.
        if (g.TextCanvas.size() > 2) g.TextCanvas[2] = TextXAxisLine();
        for (int32_t i = 0; i <= n; ++i) {
            if (i % g.LabelEvery != 0) continue;
            const int32_t col = TextColumn(i, n);
            const QString label = FormatTickLabel(TickValue(a.XScaleStart, step, i), format);
            // A negative label starts one column earlier, so that its first digit, not the minus
            // sign, stands at the tick's column.
            WriteTextCanvas(1, label.startsWith(QLatin1Char('-')) ? col - 1 : col, label);
            WriteTextCanvas(2, col, QStringLiteral("+"));
        }
        return;
    }
    SetTextAlignment(TextAlignment::Centre);
    SelectGraphFont(g.LabelFont);
    for (int32_t i = 0; i <= n; ++i) {
        // The cast keeps the division from being done in integers, where 1 / 4 would be 0. With n
        // = 4, width 1000 and left 200, tick 1 falls at 450.
        const int32_t x = RoundPosition(static_cast<double>(i) / n * g.PlotWidth + g.PlotLeft);
        if (i % g.LabelEvery != 0 || plain) {
            Line(x, g.PlotBottom - 7, x, g.PlotBottom);
        } else {
            DrawTextAt(x, g.PlotBottom - 12,
                       FormatTickLabel(TickValue(a.XScaleStart, step, i), format));
            Line(x, g.PlotBottom - 12, x, g.PlotBottom);
        }
    }
}

void DrawYNumericAxis(bool graphicMode, bool reverse) {
    GraphState& g = Graph();
    AxisScale& a = Scale();
    int32_t n = 0;
    double start = 0, step = 0;
    ChooseAxisScale(a.YDataMin, a.YDataMax, n, start, step);
    g.YIntervals = n;
    a.YTickStep = step;
    a.YScaleStart = start;
    a.YScaleEnd = step * n + start;
    QString format;
    MakeTickLabelFormat(step, start, n, g.LabelEvery, format);
    if (n <= 0) return;
    if (!graphicMode) {
        // Row 2 holds the X axis line, so tick 0 takes row 3 and each further interval one row
        // more.
        for (int32_t i = 0; i <= n; ++i) {
            if (i % g.LabelEvery != 0) {
                WriteTextCanvas(i + 3, 14, QStringLiteral("|"));
                continue;
            }
            const QString label = FormatTickLabel(TickValue(start, step, i), format);
            // The label ends in column 13, just before the mark: 5 characters start at column 9.
            // One of 14 or more would start before column 1, so only its plus sign is written.
            if (label.size() < 14)
                WriteTextCanvas(i + 3, 14 - static_cast<int32_t>(label.size()), label);
            WriteTextCanvas(i + 3, 14, QStringLiteral("+"));
        }
        return;
    }
    SetTextAlignment(TextAlignment::Right);
    SelectGraphFont(g.LabelFont);
    const int32_t half = HalfLabelSize();
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t y = RoundPosition(static_cast<double>(i) / n * g.PlotHeight + g.PlotBottom);
        if (i % g.LabelEvery != 0) {
            Line(g.PlotLeft - 7, y, g.PlotLeft, y);
        } else {
            // Reversing turns only the labels over; Scale() stays ascending, so whoever places the
            // points must mirror them. With start 0, step 5 and n = 4, the bottom tick reads 20
            // and the top one 0.
            const double value = TickValue(start, step, reverse ? n - i : i);
            DrawYTickLabel(g.PlotLeft - 15, y + half, FormatTickLabel(value, format));
            Line(g.PlotLeft - 12, y, g.PlotLeft, y);
        }
    }
}

void DrawXCategoryAxis(bool graphicMode) {
    if (!graphicMode) return;
    GraphState& g = Graph();
    // No font is selected here: DrawAxes draws the numeric axis first, and that selects the label
    // font on the way to its labels.
    SetTextAlignment(TextAlignment::Centre);
    const QStringList titles = CurrentGraphHost().CategoryTitles();
    const int32_t slotCount = static_cast<int32_t>(titles.size());
    for (int32_t k = 0; k < slotCount; ++k) {
        // Titles stand in the middle of equal slots and ticks at the slots' far ends: two titles
        // over a width of 1000 are centred at 250 and 750, with ticks at 500 and 1000. With no
        // titles the loop never divides.
        const int32_t centre = RoundPosition((k + 0.5) / slotCount * g.PlotWidth) + g.PlotLeft;
        const int32_t boundary =
            RoundPosition(static_cast<double>(k + 1) / slotCount * g.PlotWidth) + g.PlotLeft;
        DrawTextAt(centre, g.PlotBottom - 12, titles[k]);
        Line(boundary, g.PlotBottom - 12, boundary, g.PlotBottom);
    }
}

void DrawYCategoryAxis(bool graphicMode) {
    GraphState& g = Graph();
    const QStringList titles = CurrentGraphHost().CategoryTitles();
    const int32_t slotCount = static_cast<int32_t>(titles.size());
    if (!graphicMode) {
        for (int32_t k = 0; k < slotCount; ++k) {
            const QString title = titles[k].left(13);
            // A title of 5 characters starts at column 8 and leaves column 13 blank before the
            // axis; one cut to 13 fills columns 1 to 13.
            const int32_t from = title.size() < 13 ? 13 - static_cast<int32_t>(title.size()) : 1;
            // Each category takes two rows, the title beside a bar and then a plus sign for the
            // boundary: category 1 uses rows 5 and 6.
            WriteTextCanvas(2 * k + 3, from, title);
            WriteTextCanvas(2 * k + 3, 14, QStringLiteral("|"));
            WriteTextCanvas(2 * k + 4, 14, QStringLiteral("+"));
        }
        return;
    }
    const int32_t half = HalfLabelSize();
    SetTextAlignment(TextAlignment::Right);
    for (int32_t k = 0; k < slotCount; ++k) {
        const int32_t centre = RoundPosition((k + 0.5) / slotCount * g.PlotHeight) + g.PlotBottom;
        const int32_t boundary =
            RoundPosition(static_cast<double>(k + 1) / slotCount * g.PlotHeight) + g.PlotBottom;
        DrawYTickLabel(g.PlotLeft - 15, centre + half, titles[k]);
        Line(g.PlotLeft - 12, boundary, g.PlotLeft, boundary);
    }
}

void DrawXAxisTitle(const QString& text) {
    const GraphState& g = Graph();
    SetTextAlignment(TextAlignment::Right);
    // The text ends at the axis's right end. It starts two font sizes below the point where the
    // tick labels are drawn, which keeps it clear of them.
    DrawTextAt(g.PlotLeft + g.PlotWidth, g.PlotBottom - 2 * g.LabelFont.Size - 12, text);
}

void DrawXAxisEndTitle(const QString& text) {
    const GraphState& g = Graph();
    SetTextAlignment(TextAlignment::Centre);
    // Centred on the right end of the axis, so half of the text reaches beyond the plot area.
    DrawTextAt(g.PlotLeft + g.PlotWidth, g.PlotBottom - 2 * g.LabelFont.Size - 12, text);
}

void DrawYAxisTitle(const QString& text, int32_t position) {
    const GraphState& g = Graph();
    // Measured in the font selected at the time of the call; only the unrotated title uses this
    // width.
    const int32_t w = RoundPosition(MeasuringSurface().textWidth(text));
    if (g.Options.RotateY) {
        // Turned a quarter left, the text's top faces left: it takes its height to the right
        // of x, which stays left of the widest tick label (as far as the canvas allows).
        SelectGraphFont(g.LabelFont, 900);
        const int32_t height = RoundPosition(MeasuringSurface().textHeight(text));
        int32_t x = g.PlotLeft - 120;
        // The usual place is 120 left of the axis, moved further out when the labels need it: with
        // PlotLeft 250, labels reaching 150 and a height of 40, x is the smaller of 130 and 150 -
        // 8 - 40 = 102.
        if (g.YTickLabelsLeft)
            x = std::max(0, std::min(x, *g.YTickLabelsLeft - kYTitleGap - height));
        SetTextAlignment(TextAlignment::Centre);
        const int32_t y = position < 2 ? RoundPosition(g.PlotHeight / 2.0 + g.PlotBottom)
                                       : RoundPosition(g.PlotBottom + g.PlotHeight / 3.0);
        DrawTextAt(x, y, text);
        // Puts the upright label font back, since whatever is written next would otherwise come
        // out turned.
        SelectGraphFont(g.LabelFont);
        return;
    }
    const int32_t y = g.PlotBottom + g.PlotHeight + 2 * g.LabelFont.Size;
    // A title wider than the space left of the axis would run off the canvas if it ended there, so
    // it starts near the left edge instead.
    if (w > g.PlotLeft) {
        SetTextAlignment(TextAlignment::Left);
        DrawTextAt(12, y, text);
    } else {
        SetTextAlignment(TextAlignment::Right);
        DrawTextAt(g.PlotLeft, y, text);
    }
}

}  // namespace korvane::graphics
