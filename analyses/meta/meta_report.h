// meta_report.h: report pieces the meta-analyses share: number texts, the number formats the
// pooling services fill with, the two-sided normal P value, and the per-stratum note.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/meta/meta_input_computation.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/report_number_formats.h"

namespace korvane::analyses::meta {

void Fill(const QString& name, const QString& value);
numeric::ReportNumberFormats Formats();
QString General(double x);
// FormatStatDefault, "*" for MissingValue.
QString Stat(double x);
// 2 min(P, 1 - P) of a standard normal z as the report's P text; "*" for MissingValue.
QString NormalTwoSidedPText(double z);
// The "lb" field of stratum i: its label when labels were selected, "* (excluded)" for a
// stratum without information, a continuity-correction note where one applies (escaped).
QString StratumNote(const StratumSelection& s, int32_t i, const std::vector<int16_t>& corrected,
                    double metaCC);
// I-squared of Q on m strata into "isq", "pc", "llisq", "ulisq".
void FillISquared(double q, int32_t m, double conf, double z);

// One pooled line of a forest plot: the method's weights, its pooled value and limits, and
// the graph title.
struct PooledForestLine {
    std::vector<double> weights;
    double estimate;
    double lower;
    double upper;
    QString title;
};

// The strata's forest plot twice, drawn by draw: with the fixed-effect weights and pooled
// line, then with the random-effects ones.
void DrawFixedAndRandomForestPlots(graphics::StrataForestPlotArgs a,
                                   bool (*draw)(const graphics::StrataForestPlotArgs&),
                                   const PooledForestLine& fixed, const PooledForestLine& random);

}  // namespace korvane::analyses::meta
