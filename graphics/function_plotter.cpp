// function_plotter.cpp: the function plotter's formula check and points.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/function_plotter.h"

#include "numeric/expression_evaluator.h"
#include "numeric/graph_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::graphics {

namespace {
// Checks and normalises the text of a formula, then evaluates it at equally spaced x values. The
// check looks at the text alone, so a misspelt formula can pass it and shows up only as points
// without a value. The evaluator's missing value becomes kNoPlotValue in the points, so callers
// test one marker.
constexpr double kMissing = platform::runtime::MissingValue;
}

PlotFormula CheckPlotFormula(const QString& text) {
    PlotFormula r;
    QString t = text.trimmed().toUpper();
    // The length is measured before the prefix is dropped: VX alone is refused, while Y=X passes
    // and becomes X.
    if (t.size() <= 2 || !numeric::IsFreeOfDigitGrouping(t)) {
        r.message = kInvalidFunctionMessage;
        return r;
    }
    if (t.startsWith(u'Y')) t.remove(0, 1);
    if (t.startsWith(u'=')) t = t.mid(1).trimmed();
    // Only the letter is looked for, not the name VX.
    if (!t.contains(u'X')) {
        r.message = kFunctionNeedsVxMessage;
        return r;
    }
    r.ok = true;
    r.formula = t.trimmed().toUpper();
    return r;
}

QString FunctionHasOneValueMessage(double x) {
    return QStringLiteral("The function has a value at one point of the range only (VX = ") +
           numeric::NumberText(x) +
           QStringLiteral(
               "), and a line needs two: choose another start, increment or number "
               "of steps.");
}

bool PlotStepsValid(int32_t steps) { return steps >= 2 && steps <= kMaxPlotSteps; }

std::vector<PlotPoint> ComputePlotPoints(const QString& formula, double start, double increment,
                                         int32_t steps) {
    std::vector<PlotPoint> points;
    // Checked before the cast to size_t below, so a negative count never reaches reserve.
    if (!PlotStepsValid(steps)) return points;
    points.reserve(size_t(steps));
    for (int32_t i = 1; i <= steps; ++i) {
        PlotPoint p;
        // Computed from the index, not by repeated adding, so rounding errors do not build up.
        p.x = start + (i - 1) * increment;
        const double y = numeric::EvaluateFunctionAtX(formula, p.x);
        p.y = y == kMissing ? kNoPlotValue : y;
        points.push_back(p);
    }
    return points;
}

}  // namespace korvane::graphics
