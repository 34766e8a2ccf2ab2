// effect_size_forest_plot.h: the forest plot of the effect-size meta-analysis, on a linear
// axis with the pooled result as a diamond and as a sentence under the axis.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

class QWidget;

namespace korvane::graphics {

// What the caller fills. Studies are counted from 0, study 0 at the top; their number is
// estimates.size(), and a shorter vector reads as MissingValue past its end.
struct EffectSizeForestPlotArgs {
    // The two arms' group sizes; a study's square follows their sum.
    std::vector<double> firstSizes, secondSizes;
    QStringList labels;
    std::vector<double> estimates;  // MissingValue: the study is not drawn and takes no space
    std::vector<double> lowerLimits, upperLimits;
    double pooledEstimate = platform::runtime::MissingValue;
    double pooledLower = platform::runtime::MissingValue;
    double pooledUpper = platform::runtime::MissingValue;
    double confidenceLevel = 0.95;  // a fraction
    // The graph title; without "fixed" (any case) the pooled sentence starts "DL ".
    QString title;
    int32_t pooledRows = 1;  // 1: the pooled row at the bottom and the pooled sentence
    QString effectName = QStringLiteral("weighted mean difference");
    // false: drawn and closed but not inserted, and no "DL " prefix.
    bool insert = true;
    QWidget* target = nullptr;  // report editor or "RTF" result box; null: the current report
};

// Grows the canvas for the studies, opens the graph metafile, draws the study rows (square,
// interval, label), the ticks of the automatic scale (which the scale request may replace;
// typed limits whose maximum is not above the minimum keep it), the zero line with "  0  ",
// the pooled row and its sentence, closes the metafile and, with insert, appends the picture
// to the target without a help marker. The standard canvas is back, and the busy pointer
// cleared, on every way out.
//
// True when the plot was drawn (and, with insert, inserted). False when the metafile could not
// be opened or nothing has a place on the axis (no study estimate and no pooled value); then
// nothing is inserted. A limit that is missing ends the study's interval at the plot edge with
// an arrowhead; a missing pooled estimate draws no diamond.
bool DrawEffectSizeForestPlot(const EffectSizeForestPlotArgs& args);

}  // namespace korvane::graphics
