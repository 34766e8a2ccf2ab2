// graph_option_rules.h: the rules behind the graph option dialogs, apart from their widgets:
// the scale preview, the series style interlocks and colour swatches,
// font sizes between settings and the font dialog, the control chart's write-back and the
// box-and-whisker gates.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "graphics/graph_state.h"

namespace korvane::graphics {

// "Resulting scale:" of the scale limits dialog: the labelled tick values of the axis that
// the typed limits give, in the axis' label format. Sets LabelEvery, as the axes do. None
// while the limits are not numbers or the upper is not above the lower, as OK refuses them.
QStringList ScalePreviewLabels(const QString& lowerText, const QString& upperText);
// Whether limits lower < upper give an axis whose ticks are all finite numbers: limits so far
// apart that their difference overflows have no scale.
bool ScaleRangeDrawable(double lower, double upper);

// The colour swatches of "Marker Colour": 0 the system's button face (passed in), 1-15 fixed
// colours, 16 "Other".
inline constexpr int kOtherSwatch = 16;
inline constexpr std::array<int32_t, 16> kSwatchColours = {
    -1,       255,     65280, 16711680, 65535,   16711935, 16776960, 0,
    16777215, 8421504, 128,   32768,    8388608, 32896,    8388736,  8421376};
int32_t SwatchColour(int swatch, int32_t buttonFace);
// The swatch that shows colour: the first of 0..15 that matches, else "Other".
int FindSwatch(int32_t colour, int32_t buttonFace);

// A width above 1 goes with the solid style; a dashed or dotted style with width 1.
void ChooseSeriesWidth(SeriesStyle& style, int32_t width);
void ChooseSeriesPenStyle(SeriesStyle& style, int32_t penStyle);

// Stored font sizes are twice the point size; the dialog and the samples show whole points.
inline int32_t FontPointSize(const GraphFont& font) { return font.Size / 2; }
// The sample shows bold exactly at weight 700.
inline bool SampleIsBold(const GraphFont& font) { return font.Weight == 700; }

// What the control chart returns besides its title, labels and flags.
struct ControlChartValues {
    int32_t k = 0;  // observations used for the statistics
    double mean = 0;
    double sd = 0;
    double lowerWarning = 0;
    double upperWarning = 0;
    double lowerControl = 0;
    double upperControl = 0;
};
struct ControlChartEntries {
    bool userLimits = false;  // "Specify warning and control limits"
    bool userMeanSd = false;  // "Specify mean and standard deviation"
    QString mean, sd, lowerWarning, upperWarning, lowerControl, upperControl;
    QString kText;  // the text of the "Use the first" list
};
// The entries of the "Use the first" list: k, k - 1, ..., 3 (none below 3).
QStringList ControlChartKEntries(int32_t k);
// Limits typed win over a typed mean and SD, which win over the first-k rule; sets Manual1
// and Manual2 to say which.
void ApplyControlChartEntries(const ControlChartEntries& entries, ControlChartValues& values,
                              GraphOptions& options);

// A box-and-whisker gate: blank or not a number means no gate (MissingValue).
double ReadGateText(const QString& text);
// Why the typed gates are refused ("" when they are accepted): a lower gate above the upper
// one would leave no whisker range.
QString GateOrderFault(const QString& lowerText, const QString& upperText);
// Why a typed bin mid-point interval is refused ("" when accepted): bins need a positive width.
QString BinIntervalFault(const QString& intervalText);
inline const QString kRangeMessageStart = QStringLiteral(
    "Leave these boxes blank if you want the whiskers to represent the range, which is ");
// The range message completed with the data's smallest and largest values.
QString BoxWhiskerRangeMessage(double smallest, double largest);

}  // namespace korvane::graphics
