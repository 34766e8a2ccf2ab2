// forest_layout.h: the arithmetic every forest plot shares: the fifteen candidate ticks of the
// ratio axis and the axis ends they give, the mapping of values across the plot, the rows'
// heights, the squares' sides, the left margin for the labels and the value column's texts.
// Pure functions: nothing here draws.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace korvane::graphics {

// The candidate ticks of the logarithmic (ratio) axis, ascending.
inline constexpr std::array<double, 15> kForestLogTicks = {
    1e-8, 1e-5, 0.001, 0.01, 0.1, 0.2, 0.5, 1, 2, 5, 10, 100, 1000, 1e5, 1e8};

struct ForestLogAxis {
    double start = 1;  // the value at the left end
    double end = 1;    // the value at the right end
};

// The largest candidate not above dataMin (1e-8 below it, dataMin itself above every
// candidate) and the smallest candidate not below dataMax (1e8 beyond it, dataMax itself
// below every candidate). When the two meet (every value on one candidate) the axis widens to
// the neighbouring candidates, or a factor of 10 past the last, so that it keeps a length.
ForestLogAxis ChooseForestLogAxis(double dataMin, double dataMax);

// A candidate tick's label: general text from 0.001 to 1000, "Scientific" (1.00E-05) beyond.
QString ForestLogTickLabel(double tick);

// Values to x across the plot. A log mapping takes natural logarithms of the values and of the
// ends. x0 is the whole x of the value 0 (of the ratio 1 on a log axis).
struct ForestXMapping {
    bool log = false;
    double start = 0;  // axis start, as a logarithm on a log axis
    double range = 1;  // end - start, likewise
    int32_t left = 0, width = 0, x0 = 0;
    int32_t x(double v) const;
};
// start and end as values (positive on a log axis); range 0 or less gives a range of 1.
ForestXMapping MakeForestXMapping(bool log, double start, double end, int32_t plotLeft,
                                  int32_t plotWidth);

// One row of the plot, slot counted from 1 at the bottom of the plot height cut into equal
// bands: its centre line and top above the plot bottom, and the half-height unit h of its
// square, diamond and arrowheads.
struct ForestRow {
    int32_t centre = 0, top = 0, half = 0;
};
ForestRow ForestRowGeometry(int32_t slot, int32_t bands, int32_t plotHeight);

// A study square's side: (weight / largest x 2h + 5) x 0.7, whole. A missing weight, or no
// positive largest weight, gives the smallest square, 4.
int32_t ForestSquareSide(double weight, double largest, int32_t half);

// The label margin rule: a label (or pooled label) of the measured width needs width + 30,
// whole; when that passes plotLeft + margin the margin becomes the need - plotLeft - 5.
void WidenForestMargin(int32_t& margin, double labelWidth, int32_t plotLeft);

// "est (lower, upper)", each by FormatForestPlotValue with the reference.
QString ForestValueText(double estimate, double lower, double upper, double reference);
// The reference reduced by |v| when v is neither 0 nor MissingValue.
void NarrowForestReference(double& reference, double v);

}  // namespace korvane::graphics
