// meta_report.h: report pieces the meta-analyses share: number texts, the number formats the
// pooling services fill with, the two-sided normal P value, the per-stratum note, the report
// lines every pooled analysis ends with, and the plots they draw alike.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "analyses/meta/meta_input_computation.h"
#include "graphics/funnel_plot.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/exact_conditional.h"
#include "numeric/report_number_formats.h"
#include "numeric/stratified_tables.h"

class QWidget;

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

// The continuity correction, exact-method and delayed-correction choices of the settings.
numeric::MetaPoolingOptions PoolingOptionsFromSettings();
// One repeated block a stratum: its number into "st", its cells into "a", "b", "c", "d" and
// note(i) into "lb"; the block is dropped after the last stratum.
void FillStratumCounts(const StratumSelection& s, const std::function<QString(int32_t)>& note);
// A chi-square statistic into field, df into "df" and its upper tail P into "xp" ("*" without a
// degree of freedom).
void FillChiSquareTest(const QString& field, double chi, int32_t df);
// A random-effects estimate into field, the confidence percent into "pc", its limits into
// "dsll" and "dsul".
void FillRandomEffectsEstimate(const QString& field, double estimate, double lower, double upper,
                               double conf);
// The exact conditional block: dropped when exactCode is -9 (not asked for), otherwise emitted
// with the estimate, the exact and mid-P limits and their one- and two-sided P values.
void FillExactConditional(int32_t exactCode, const numeric::ExactConditionalOutputs& e,
                          double conf);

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

// The strata's forest plot arguments, before the pooled line: the cells and labels of s, the
// per-stratum estimates and limits (open where flagged), measureName under the axis.
graphics::StrataForestPlotArgs StratumForestArgs(const StratumSelection& s,
                                                 const std::vector<double>& estimates,
                                                 const std::vector<double>& lower,
                                                 const std::vector<double>& upper,
                                                 const std::vector<int32_t>& lowerOpen,
                                                 const std::vector<int32_t>& upperOpen,
                                                 const QString& measureName, QWidget* out);
// The same with the estimates, limits and open ends of a pooling's per-stratum arrays.
graphics::StrataForestPlotArgs StratumForestArgs(const StratumSelection& s,
                                                 const numeric::StratumLimitArrays& st,
                                                 const QString& measureName, QWidget* out);

// The studies' forest plot twice, each with one pooled row (the fixed-effect line, then the
// random-effects one), on a linear or log axis labelled "<measure> (<conf>% confidence
// interval)", inserted into out. range: the values the measure can take, where it is bounded
// (a proportion's 0 to 1), which the axis does not run past.
void DrawFixedAndRandomStudyForestPlots(
    const std::vector<QString>& labels, const std::vector<double>& estimates,
    const std::vector<double>& lower, const std::vector<double>& upper,
    const PooledForestLine& fixed, const PooledForestLine& random, bool logScale,
    const QString& measure, double conf, QWidget* out,
    std::optional<std::pair<double, double>> range = std::nullopt);

// The bias assessment plot of f with the settings' plot axis and limit choices, inserted into
// out; nothing when the graph metafile cannot be opened.
void DrawBiasAssessmentPlot(graphics::FunnelPlotArgs f, QWidget* out);

// The bias indicators of a ratio pooled over strata on its per-stratum estimates, with the
// approximate limits from limits, which it leaves in lower and upper for the plots, and the
// score regression for the table type.
using StratumRatioLimits = void (*)(const numeric::MetaStratumTable&, int32_t, double,
                                    std::vector<double>&, std::vector<double>&,
                                    std::vector<double>&, double);
void FillStratumRatioBiasIndicators(const StratumSelection& s, const std::vector<double>& estimates,
                                    StratumRatioLimits limits, int32_t tableType,
                                    double continuityCorrection, std::vector<double>& lower,
                                    std::vector<double>& upper);

// The plots of a ratio pooled over strata: the bias assessment plot (more than three strata) of
// st's estimates, totals and fixed weights with the bias limits, the L'Abbe plot with the fixed
// pooled ratio's line, then, where forest, the strata's forest plot with the fixed and the
// random-effects pooled lines, measureName under its axis.
void DrawStratumRatioPlots(const StratumSelection& s, const numeric::StratumLimitArrays& st,
                           const std::vector<double>& biasLower,
                           const std::vector<double>& biasUpper, const QString& estimateLabel,
                           const QString& measureName, bool forest, const PooledForestLine& fixed,
                           const PooledForestLine& random, QWidget* out);

// A pooling's status as the frame's next step: true for 0, otherwise the invalid-input message
// and false.
bool PooledOrShowInvalid(int32_t status);

}  // namespace korvane::analyses::meta
