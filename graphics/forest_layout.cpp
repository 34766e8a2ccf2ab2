// forest_layout.cpp: the forest plots' row and axis arithmetic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/forest_layout.h"

#include <cmath>

#include "graphics/graph_state.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

// Holds the arithmetic that turns forest plot data into axis ends, x positions, row heights,
// square sides and texts, without drawing. A ratio axis first gets its ends here from the
// candidate ticks; those ends, or a linear scale's, then go into a ForestXMapping that places each
// value. Margin and reference are running values which the caller passes in again for each label
// or number, so all of them must be seen before the results are used.
ForestLogAxis ChooseForestLogAxis(double dataMin, double dataMax) {
    const auto& t = kForestLogTicks;
    const size_t n = t.size();
    ForestLogAxis axis{dataMin, dataMax};
    // The first candidate above dataMin has the wanted one just before it: 0.3 stops at 0.5 and
    // gives 0.2, while 0.2 itself also gives 0.2.
    for (size_t i = 1; i < n; ++i)
        if (t[i] > dataMin) {
            axis.start = t[i - 1];
            break;
        }
    // The mirror search from the top: 4 stops at 2 and gives 5, and 5 itself also gives 5.
    for (size_t i = n - 1; i-- > 0;)
        if (t[i] < dataMax) {
            axis.end = t[i + 1];
            break;
        }
    if (axis.start < axis.end) return axis;
    // Every value on one candidate: ln(end) - ln(start) would be 0 and nothing could be placed.
    double below = axis.start / 10, above = axis.end * 10;
    // With all data at 1 both ends are 1, and these two searches widen the axis to 0.5 and 2.
    for (size_t i = n; i-- > 0;)
        if (t[i] < axis.start) {
            below = t[i];
            break;
        }
    for (size_t i = 0; i < n; ++i)
        if (t[i] > axis.end) {
            above = t[i];
            break;
        }
    return {below, above};
}

QString ForestLogTickLabel(double tick) {
    if (tick >= 0.001 && tick <= 1000) return platform::runtime::FormatGeneral(tick);
    return platform::runtime::FormatNumber(tick, QStringLiteral("Scientific"));
}

int32_t ForestXMapping::x(double v) const {
    // On a log axis v must be above 0; the caller has to place other values itself.
    const double at = log ? std::log(v) : v;
    return RoundPosition(at / range * width + x0);
}

ForestXMapping MakeForestXMapping(bool log, double start, double end, int32_t plotLeft,
                                  int32_t plotWidth) {
    ForestXMapping m;
    m.log = log;
    m.start = log ? std::log(start) : start;
    m.range = (log ? std::log(end) : end) - m.start;
    // Written as a negation so that a NaN range is replaced too; x() divides by it.
    if (!(m.range > 0)) m.range = 1;
    m.left = plotLeft;
    m.width = plotWidth;
    // For a log axis from 0.1 to 10, plotLeft 100 and width 400, x0 is 300, so the ratio 1 falls
    // at 300 and 10 at 500.
    m.x0 = RoundPosition(plotLeft - m.start / m.range * plotWidth);
    return m;
}

ForestRow ForestRowGeometry(int32_t slot, int32_t bands, int32_t plotHeight) {
    ForestRow r;
    if (bands < 1) return r;
    // Slot 1 of 4 in a height of 400 has its centre at 50, its top at 100 and a half of 50 / 1.5,
    // so 33.
    r.centre = RoundPosition((slot - 0.5) / bands * plotHeight);
    r.top = RoundPosition(double(slot) / bands * plotHeight);
    r.half = RoundPosition((r.top - r.centre) / 1.5);
    return r;
}

int32_t ForestSquareSide(double weight, double largest, int32_t half) {
    if (weight == MissingValue || largest == MissingValue || !(largest > 0) || !(weight >= 0))
        return RoundPosition(3.5);
    // With half 33 the largest weight gives (66 + 5) * 0.7 = 49.7, so 50, and half that weight
    // gives 27.
    return RoundPosition((weight / largest * 2 * half + 5) * 0.7);
}

void WidenForestMargin(int32_t& margin, double labelWidth, int32_t plotLeft) {
    const int32_t need = RoundPosition(labelWidth + 30);
    // With margin 0 and plotLeft 60, a label 100 wide needs 130 and the margin becomes 65.
    if (need > plotLeft + margin) margin = need - plotLeft - 5;
}

QString ForestValueText(double estimate, double lower, double upper, double reference) {
    return report::FormatForestPlotValue(estimate, reference) + QStringLiteral(" (") +
           report::FormatForestPlotValue(lower, reference) + QStringLiteral(", ") +
           report::FormatForestPlotValue(upper, reference) + QStringLiteral(")");
}

void NarrowForestReference(double& reference, double v) {
    // A reference that starts at MissingValue and meets 0.5, -0.2 and 0 ends at 0.2.
    if (v == 0 || v == MissingValue || std::isnan(v)) return;
    if (std::fabs(v) < reference) reference = std::fabs(v);
}

}  // namespace korvane::graphics
