// graph_option_rules.cpp: the option dialogs' rules.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_option_rules.h"

#include "graphics/axis_scaling.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"

#include <cmath>

namespace korvane::graphics {
namespace {
namespace rt = platform::runtime;
}  // namespace

double ReadNumberText(const QString& text) {
    const auto v = rt::CDbl(text);
    if (!v) return 0;
    // Beyond 2^53 / 1e14 there are no 14 decimals left to round.
    constexpr double kScale = 1e14;
    constexpr double kLimit = 9007199254740992.0 / kScale;
    if (!std::isfinite(*v) || std::fabs(*v) >= kLimit) return *v;
    return std::nearbyint(*v * kScale) / kScale;
}

int32_t ReadWholeText(const QString& text) {
    const auto v = rt::CDbl(text);
    return v ? rt::CLng(*v).value_or(0) : 0;
}

QStringList ScalePreviewLabels(const QString& lowerText, const QString& upperText) {
    double upper = ReadNumberText(upperText);
    double lower = ReadNumberText(lowerText);
    int32_t n = 0;
    double start = 0;
    double step = 0;
    ChooseAxisScale(lower, upper, n, start, step);
    const int32_t every = Graph().LabelEvery;
    QString format;
    MakeTickLabelFormat(step, start, n, every, format);
    QStringList labels;
    if (every < 1) return labels;
    for (int32_t i = 0; i <= n; i += every) labels << FormatTickLabel(i * step + start, format);
    return labels;
}

int32_t SwatchColour(int swatch, int32_t buttonFace) {
    if (swatch == 0) return buttonFace;
    if (swatch > 0 && swatch < 16) return kSwatchColours[static_cast<size_t>(swatch)];
    return -1;
}

int FindSwatch(int32_t colour, int32_t buttonFace) {
    for (int i = 0; i < 16; ++i)
        if (SwatchColour(i, buttonFace) == colour) return i;
    return kOtherSwatch;
}

void ChooseSeriesWidth(SeriesStyle& style, int32_t width) {
    style.Width = width;
    if (width > 1) style.Style = 0;
}

void ChooseSeriesPenStyle(SeriesStyle& style, int32_t penStyle) {
    if (penStyle > 0) style.Width = 1;
    style.Style = penStyle;
}

QStringList ControlChartKEntries(int32_t k) {
    QStringList entries;
    for (int32_t i = k; i >= 3; --i) entries << QString::number(i);
    return entries;
}

void ApplyControlChartEntries(const ControlChartEntries& e, ControlChartValues& v,
                              GraphOptions& o) {
    if (e.userLimits) {
        o.Manual2 = true;
        o.Manual1 = false;
        v.lowerWarning = ReadNumberText(e.lowerWarning);
        v.upperWarning = ReadNumberText(e.upperWarning);
        v.lowerControl = ReadNumberText(e.lowerControl);
        v.upperControl = ReadNumberText(e.upperControl);
        return;
    }
    if (e.userMeanSd) {
        o.Manual1 = true;
        o.Manual2 = false;
        v.mean = ReadNumberText(e.mean);
        v.sd = ReadNumberText(e.sd);
    } else {
        o.Manual1 = false;
        o.Manual2 = false;
        const int32_t k = ReadWholeText(e.kText);
        if (k != v.k && k > 2) v.k = k;
    }
    v.lowerWarning = v.upperWarning = v.lowerControl = v.upperControl = rt::MissingValue;
}

double ReadGateText(const QString& text) {
    const auto v = rt::CDbl(text);
    return v ? *v : rt::MissingValue;
}

QString BoxWhiskerRangeMessage(double smallest, double largest) {
    return kRangeMessageStart + report::FormatStatDefault(smallest) + QStringLiteral(" to ") +
           report::FormatStatDefault(largest) + QStringLiteral(".");
}

}  // namespace korvane::graphics
