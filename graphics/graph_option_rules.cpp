// graph_option_rules.cpp: the option dialogs' rules.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_option_rules.h"

#include <cmath>

#include "graphics/axis_scaling.h"
#include "numeric/axis_scaling.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"

namespace korvane::graphics {
namespace {
namespace rt = platform::runtime;
}  // namespace

// Turns what is typed or picked in the option dialogs into scales, styles, chart values and
// messages, without touching a widget. Text is parsed first, and the fault functions answer with a
// message or an empty string for accepted input. The style and control chart functions write
// straight into the objects passed to them, whereas the scale preview works through the shared
// graph state.
QStringList ScalePreviewLabels(const QString& lowerText, const QString& upperText) {
    // Limits that OK would refuse have no scale to show.
    const double typedUpper = rt::ParseDoubleOrMissing(upperText);
    const double typedLower = rt::ParseDoubleOrMissing(lowerText);
    // Both limits are rounded before comparing, so two that differ only beyond the rounding count
    // as equal and give no labels.
    if (typedUpper == rt::MissingValue || typedLower == rt::MissingValue ||
        !(rt::RoundTo14Places(typedUpper) > rt::RoundTo14Places(typedLower)))
        return {};
    double upper = rt::ParseNumberInput(upperText);
    double lower = rt::ParseNumberInput(lowerText);
    // This trial comes before the real choice of scale, so limits that cannot be drawn leave the
    // graph's label spacing alone.
    if (!ScaleRangeDrawable(lower, upper)) return {};
    int32_t n = 0;
    double start = 0;
    double step = 0;
    ChooseAxisScale(lower, upper, n, start, step);
    // Read only now, because choosing the scale above sets it.
    const int32_t every = Graph().LabelEvery;
    QString format;
    MakeTickLabelFormat(step, start, n, every, format);
    QStringList labels;
    // A spacing below 1 would keep the loop from advancing.
    if (every < 1) return labels;
    // With n = 10 and a spacing of 2, ticks 0, 2, 4, 6, 8 and 10 get labels.
    for (int32_t i = 0; i <= n; i += every)
        labels << FormatTickLabel(TickValue(start, step, i), format);
    return labels;
}

bool ScaleRangeDrawable(double lower, double upper) {
    // Limits of -1e308 and 1e308 are finite, yet their difference overflows to infinity, hence the
    // third test.
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(upper - lower))
        return false;
    int32_t n = 0;
    double start = 0;
    double step = 0;
    int32_t every = 1;  // the graph's own label spacing is left as it is
    numeric::ChooseAxisScale(lower, upper, n, start, step, every);
    // The last tick is tested too, since start and step can be finite while their sum over n steps
    // is not.
    return n > 0 && step > 0 && std::isfinite(step) && std::isfinite(start) &&
           std::isfinite(start + n * step);
}

int32_t SwatchColour(int swatch, int32_t buttonFace) {
    // Entry 0 of the colour table is only a filler; the button face takes its place. "Other" and
    // numbers out of range give -1.
    if (swatch == 0) return buttonFace;
    if (swatch > 0 && swatch < 16) return kSwatchColours[static_cast<size_t>(swatch)];
    return -1;
}

int FindSwatch(int32_t colour, int32_t buttonFace) {
    // The lowest match wins: with a white button face (16777215), white is found as swatch 0, not
    // 8.
    for (int i = 0; i < 16; ++i)
        if (SwatchColour(i, buttonFace) == colour) return i;
    return kOtherSwatch;
}

void ChooseSeriesWidth(SeriesStyle& style, int32_t width) {
    style.Width = width;
    // Going back to width 1 later does not bring the dashed style back.
    if (width > 1) style.Style = 0;
}

void ChooseSeriesPenStyle(SeriesStyle& style, int32_t penStyle) {
    // Choosing the solid style, 0, leaves the width as it is.
    if (penStyle > 0) style.Width = 1;
    style.Style = penStyle;
}

QStringList ControlChartKEntries(int32_t k) {
    QStringList entries;
    // k = 5 lists 5, 4, 3; k = 2 lists nothing.
    for (int32_t i = k; i >= 3; --i) entries << QString::number(i);
    return entries;
}

void ApplyControlChartEntries(const ControlChartEntries& e, ControlChartValues& v,
                              GraphOptions& o) {
    // Typed limits return early, past the clearing at the end, and leave the mean, SD and k
    // untouched.
    if (e.userLimits) {
        o.Manual2 = true;
        o.Manual1 = false;
        v.lowerWarning = rt::ParseNumberInput(e.lowerWarning);
        v.upperWarning = rt::ParseNumberInput(e.upperWarning);
        v.lowerControl = rt::ParseNumberInput(e.lowerControl);
        v.upperControl = rt::ParseNumberInput(e.upperControl);
        return;
    }
    if (e.userMeanSd) {
        o.Manual1 = true;
        o.Manual2 = false;
        v.mean = rt::ParseNumberInput(e.mean);
        v.sd = rt::ParseNumberInput(e.sd);
    } else {
        o.Manual1 = false;
        o.Manual2 = false;
        const int32_t k = rt::ParseLongInput(e.kText);
        // An entry of 2 or less is ignored and the former k stays.
        if (k != v.k && k > 2) v.k = k;
    }
    // Both other ways drop the four limits, so none typed earlier lives on beside a mean and SD or
    // a first-k rule.
    v.lowerWarning = v.upperWarning = v.lowerControl = v.upperControl = rt::MissingValue;
}

double ReadGateText(const QString& text) { return rt::ParseDoubleOrMissing(text); }

QString GateOrderFault(const QString& lowerText, const QString& upperText) {
    const double lower = ReadGateText(lowerText), upper = ReadGateText(upperText);
    // A missing gate cannot be out of order, and equal gates are accepted.
    if (lower == platform::runtime::MissingValue || upper == platform::runtime::MissingValue ||
        lower <= upper)
        return QString();
    return QStringLiteral("The lower gate (") + report::FormatStatDefault(lower) +
           QStringLiteral(") must not be above the upper gate (") +
           report::FormatStatDefault(upper) + QStringLiteral(").");
}

QString BinIntervalFault(const QString& intervalText) {
    if (rt::ParseNumberInput(intervalText) > 0) return QString();
    return QStringLiteral("The bin mid-point interval must be greater than 0.");
}

QString BoxWhiskerRangeMessage(double smallest, double largest) {
    return kRangeMessageStart + report::FormatStatDefault(smallest) + QStringLiteral(" to ") +
           report::FormatStatDefault(largest) + QStringLiteral(".");
}

}  // namespace korvane::graphics
