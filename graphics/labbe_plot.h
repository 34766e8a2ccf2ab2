// labbe_plot.h: the L'Abbe plot of a meta-analysis of 2 x 2 tables, appended to the caller's
// report: each study's experimental against its control percentage, sized by its total.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numeric/stratified_tables.h"
#include "platform/runtime/missing_value.h"

class QWidget;

namespace korvane::graphics {

// What the caller fills.
struct LabbePlotArgs {
    // One study per element: a treated with the outcome, b control with, c treated without, d
    // control without (the stratified tables' cell order).
    numeric::MetaStratumTable table;
    // The pooled odds ratio or relative risk on its natural scale: the dotted line's slope. A
    // missing or non-positive ratio has no line of its own (the dotted line then lies on the
    // line of equality).
    double ratio = platform::runtime::MissingValue;
    // The ratio is an odds ratio: its line of equal effect is the curve
    // experimental = ratio x control / (1 - control + ratio x control).
    bool oddsRatio = false;
    QWidget* target = nullptr;  // report editor or "RTF" result box; null: the current report
};

// Opens the graph metafile, draws the bubble plot on two 0 to 100 percent axes in a box
// ("control percent" across, "experimental percent" up, titled "L'Abbe plot (symbol size
// represents sample size)"), one symbol per study with both groups non-empty, the solid line
// of equality and the dotted line experimental = ratio x control (with oddsRatio the curve above),
// closes the metafile and appends the picture to the target without a help marker. The standard
// canvas is used.
//
// True when the picture was inserted. False, with nothing inserted, when no study has both
// proportions, when the metafile could not be opened (the kit has said so) or when there is no
// target.
bool DrawLabbePlot(const LabbePlotArgs& args);

}  // namespace korvane::graphics
