// axis_scaling.h: the numeric scale of a graph axis chosen from the data limits: start, tick
// step, number of intervals, which ticks carry labels, and the tick-label number format.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::numeric {

struct AxisScale {
    double XDataMin = 0;
    double XDataMax = 0;
    double YDataMin = 0;
    double YDataMax = 0;
    double XScaleStart = 0;
    double XScaleEnd = 0;
    double YScaleStart = 0;
    double YScaleEnd = 0;
    double XTickStep = 0;
    double YTickStep = 0;
};

// min and max are widened by 1 each, in place, when they are equal. start and step are left
// unwritten when intervals < 1 or the data span is not positive.
void AutoScaleAxis(double& min, double& max, int32_t intervals, double& start, double& step);
// labelEvery: every how many ticks a label goes.
void ChooseAxisScale(double& min, double& max, int32_t& intervals, double& start, double& step,
                     int32_t& labelEvery);
void ScoreAxisScale(double min, double max, double& start, double step, int32_t& intervals,
                    double& score);
void CompareAxisScales(double bestStart, double candidateStart, double bestStep,
                       double candidateStep, bool& notWorse, bool& winsOutright,
                       int32_t bestIntervals, int32_t candidateIntervals);
double CountSignificantDigits(double value, int32_t& exponent, int32_t& digits);
void ComputeIntervalScale(double& min, double& max, int32_t intervals, double& start, double& step);
void MakeTickLabelFormat(double step, double start, int32_t intervals, int32_t labelEvery,
                         QString& format);

// Tick i of a scale, start + i x step, with a value within the rounding of that sum of zero
// made exactly 0: -1E-06 + 10 x 1E-07 gives -2.1E-22 in doubles, and that tick is zero.
double TickValue(double start, double step, int32_t i);

// A tick value as its label in the given format, with the program's decimal symbol.
QString FormatTickLabel(double value, const QString& format);

}  // namespace korvane::numeric
