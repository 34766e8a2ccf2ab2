// function_plotter.h: what the function plotter computes: the formula as it is accepted or
// refused, the number of steps, and the run of points y = f(VX).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

inline const QString kInvalidFunctionMessage = QStringLiteral("Invalid user-defined function");
inline const QString kFunctionNeedsVxMessage = QStringLiteral("Function must contain VX");
inline const QString kInvalidStepsMessage = QStringLiteral("Invalid number of steps");
inline const QString kFunctionHasNoValueMessage = QStringLiteral(
    "The function has no value at any point of the range: check its spelling and brackets, or "
    "choose a range where it is defined.");
// The refusal of a range where the function has its value at x alone.
QString FunctionHasOneValueMessage(double x);

// The Y value of a point whose formula has no value.
inline constexpr double kNoPlotValue = 1E+308;
inline constexpr int32_t kMaxPlotSteps = 1000;

struct PlotFormula {
    bool ok = false;
    QString message;  // the refusal, when not ok
    QString formula;  // trimmed, upper case, a leading "Y" and "=" dropped
};

// Trims and upper-cases the text; refuses 2 characters or fewer or a digit grouping symbol,
// drops a leading "Y" and then a leading "=", and refuses a formula without "X".
PlotFormula CheckPlotFormula(const QString& text);

// 2 to 1000 steps are plotted.
bool PlotStepsValid(int32_t steps);

struct PlotPoint {
    double x = 0;
    double y = kNoPlotValue;
};

// x = start + (i - 1) increment for i = 1..steps, y the formula's value or kNoPlotValue.
std::vector<PlotPoint> ComputePlotPoints(const QString& formula, double start, double increment,
                                         int32_t steps);

}  // namespace korvane::graphics
