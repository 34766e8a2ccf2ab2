// meta_report.cpp: report pieces the meta-analyses share.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_report.h"

#include <algorithm>

#include "graphics/forest_drawing.h"
#include "graphics/forest_plot.h"
#include "graphics/graph_state.h"
#include "graphics/labbe_plot.h"
#include "graphics/plot_kernels.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/i_squared.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/settings.h"

namespace korvane::analyses::meta {

using platform::runtime::MissingValue;

// Fills the report fields and draws the plots that several meta-analyses have in common. The Fill
// functions format results and write them into named template fields; the drawing functions
// collect a selection's table, labels and limits into plot arguments and draw each forest plot
// twice, with the fixed and then the random pooled line. Calculation and plot choices come from
// the stored Meta settings. For stratum ratios, FillStratumRatioBiasIndicators has to run before
// DrawStratumRatioPlots if its limits are to be used as the bias limits there.
void Fill(const QString& name, const QString& value) { report::FillTemplateField(name, value); }

// Gives the numeric bias routines the report's own formatters, so that their figures look like the
// rest of the report.
numeric::ReportNumberFormats Formats() {
    return {[](double x) { return report::FormatStatDefault(x); },
            [](double x, int32_t d) { return report::FormatStat(x, d); },
            report::FormatStatIntervalArray};
}

QString General(double x) { return platform::runtime::FormatGeneral(x); }

// MissingValue is an ordinary double used as a marker; without this test it would be printed as if
// it were a result.
QString Stat(double x) {
    return x == MissingValue ? QStringLiteral("*") : report::FormatStatDefault(x);
}

// The marker is tested before the tail area is taken, because a P value computed from it would
// look genuine.
QString NormalTwoSidedPText(double z) {
    if (z == MissingValue) return QStringLiteral("*");
    return numeric::FormatPValue(numeric::NormalTwoSidedP(z));
}

// Labels are user text, so they are escaped before they enter the RTF report. The selection keeps
// the plain texts, which the plots use.
QString StratumNote(const StratumSelection& s, int32_t i, const std::vector<int16_t>& corrected,
                    double metaCC) {
    std::vector<QString> labels;
    for (const QString& l : s.labels) labels.push_back(report::RtfEscape(l));
    return numeric::FormatContinuityCorrectionNote(s.table, i, s.labelsSelected, corrected, labels,
                                                   metaCC);
}

void FillISquared(double q, int32_t m, double conf, double z) {
    // All three start as missing, so a figure the routine leaves unset is not read uninitialised.
    double isq = MissingValue, lo = MissingValue, hi = MissingValue;
    numeric::ComputeISquared(q, m, conf, z, services::Settings().Meta.ExactMethods, isq, lo, hi);
    Fill(QStringLiteral("isq"), report::FormatStat(isq, 1));
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 1));
    Fill(QStringLiteral("llisq"), report::FormatStat(lo, 1));
    Fill(QStringLiteral("ulisq"), report::FormatStat(hi, 1));
}

numeric::MetaPoolingOptions PoolingOptionsFromSettings() {
    const services::MetaOptions& m = services::Settings().Meta;
    // Filled by position: the three values must stay in the order in which MetaPoolingOptions
    // takes them.
    return {m.ContinuityCorrection, m.ExactMethods, m.DelayedCorrection};
}

// Writes one copy of the template block per stratum, numbered from 1, with note called on the
// index from 0.
void FillStratumCounts(const StratumSelection& s, const std::function<QString(int32_t)>& note) {
    for (int32_t i = 0; i < s.k; ++i) {
        report::RepeatTemplateBlock();
        const numeric::StratumCells& t = s.table[size_t(i)];
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("a"), General(t.a));
        Fill(QStringLiteral("b"), General(t.b));
        Fill(QStringLiteral("c"), General(t.c));
        Fill(QStringLiteral("d"), General(t.d));
        Fill(QStringLiteral("lb"), note(i));
    }
    // Called once after the last stratum, and also when k is 0, to end the repetition.
    report::DropTemplateBlock();
}

void FillChiSquareTest(const QString& field, double chi, int32_t df) {
    Fill(field, Stat(chi));
    Fill(QStringLiteral("df"), General(df));
    // Without degrees of freedom there is no tail area to compute, so the missing marker goes to
    // the P value formatter instead. The df field itself is filled either way.
    Fill(QStringLiteral("xp"),
         numeric::FormatPValue(df > 0 ? numeric::ChiSquareTailP(chi, df) : MissingValue));
}

void FillRandomEffectsEstimate(const QString& field, double estimate, double lower, double upper,
                               double conf) {
    // Estimate and limits are formatted in one call, so that their texts are chosen together
    // rather than one by one.
    const report::IntervalTexts random = report::FormatStatIntervalDefault(estimate, lower, upper);
    Fill(field, random.estimate);
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("dsll"), random.lower);
    Fill(QStringLiteral("dsul"), random.upper);
}

void FillExactConditional(int32_t exactCode, const numeric::ExactConditionalOutputs& e,
                          double conf) {
    // With this code the whole block is dropped and none of its fields may be filled, so the
    // return must come before EmitTemplateBlock.
    if (exactCode == -9) {
        report::DropTemplateBlock();
        return;
    }
    const QString pc2 = report::FormatStat(100 * conf, 2);
    report::EmitTemplateBlock();
    // One text of the estimate told apart from the exact and the mid-P limits.
    const report::IntervalsTexts exact = report::FormatStatIntervalsDefault(
        e.Estimate, {{e.ExactLower, e.ExactUpper}, {e.MidPLower, e.MidPUpper}});
    Fill(QStringLiteral("eor"), exact.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("llf"), exact.limits[0].first);
    Fill(QStringLiteral("ulf"), exact.limits[0].second);
    Fill(QStringLiteral("p1f"), numeric::FormatPValue(e.ExactOneSidedP));
    Fill(QStringLiteral("p2f"), numeric::FormatPValue(e.ExactTwoSidedP));
    // The confidence level is filled a second time, for the mid-P limits; the fills keep the order
    // exact results first, mid-P results second.
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("llm"), exact.limits[1].first);
    Fill(QStringLiteral("ulm"), exact.limits[1].second);
    Fill(QStringLiteral("p1m"), numeric::FormatPValue(e.MidPOneSidedP));
    Fill(QStringLiteral("p2m"), numeric::FormatPValue(e.MidPTwoSidedP));
}

// The arguments are taken by value, so the caller's copy keeps its own pooled line. Each pass
// replaces the weights, the pooled figures and the title and leaves the study data alone; the
// result of draw is not used.
void DrawFixedAndRandomForestPlots(graphics::StrataForestPlotArgs a,
                                   bool (*draw)(const graphics::StrataForestPlotArgs&),
                                   const PooledForestLine& fixed, const PooledForestLine& random) {
    for (const PooledForestLine* line : {&fixed, &random}) {
        a.weights = line->weights;
        a.pooledEstimate = line->estimate;
        a.pooledLower = line->lower;
        a.pooledUpper = line->upper;
        a.title = line->title;
        draw(a);
    }
}

graphics::StrataForestPlotArgs StratumForestArgs(const StratumSelection& s,
                                                 const std::vector<double>& estimates,
                                                 const std::vector<double>& lower,
                                                 const std::vector<double>& upper,
                                                 const std::vector<int32_t>& lowerOpen,
                                                 const std::vector<int32_t>& upperOpen,
                                                 const QString& measureName, QWidget* out) {
    graphics::StrataForestPlotArgs a;
    a.table = s.table;
    // These are the unescaped labels, since the plot is not RTF text.
    for (const QString& label : s.labels) a.labels << label;
    a.estimates = estimates;
    a.lowerLimits = lower;
    a.upperLimits = upper;
    a.lowerOpen = lowerOpen;
    a.upperOpen = upperOpen;
    a.confidenceLevel = s.conf;
    a.measureName = measureName;
    a.target = out;
    return a;
}

// Unpacks the limit arrays for the overload above; the two flag arrays become the open ends of the
// intervals.
graphics::StrataForestPlotArgs StratumForestArgs(const StratumSelection& s,
                                                 const numeric::StratumLimitArrays& st,
                                                 const QString& measureName, QWidget* out) {
    return StratumForestArgs(s, st.StratumEstimates, st.StratumLower, st.StratumUpper,
                             st.LowerMissingFlags, st.UpperMissingFlags, measureName, out);
}

void DrawFixedAndRandomStudyForestPlots(const std::vector<QString>& labels,
                                        const std::vector<double>& estimates,
                                        const std::vector<double>& lower,
                                        const std::vector<double>& upper,
                                        const PooledForestLine& fixed,
                                        const PooledForestLine& random, bool logScale,
                                        const QString& measure, double conf, QWidget* out,
                                        std::optional<std::pair<double, double>> range) {
    for (const PooledForestLine* pooled : {&fixed, &random}) {
        // Built afresh on each pass, so that the pooled row appended below is not added twice.
        graphics::ForestPlotArgs a;
        for (const QString& l : labels) a.labels << l;
        // The pooled result is drawn as one more row, so each per-row array gets one extra entry:
        // 5 studies make 6 labels, estimates, limits, weights and pooling codes. An array left at
        // 5 would no longer line up with the others.
        a.labels << graphics::MakePooledLabel(QString());
        a.estimates = estimates;
        a.estimates.push_back(pooled->estimate);
        a.lowerLimits = lower;
        a.lowerLimits.push_back(pooled->lower);
        a.upperLimits = upper;
        a.upperLimits.push_back(pooled->upper);
        a.weights = pooled->weights;
        // The pooled row has no weight of its own, hence the missing marker.
        a.weights.push_back(MissingValue);
        // Studies carry the code 0 and the last row -1, which sets the pooled row apart.
        a.pooling.assign(estimates.size(), 0);
        a.pooling.push_back(-1);
        a.title = pooled->title;
        a.logScale = logScale;
        a.range = range;
        a.axisLabel = measure + QStringLiteral(" (") + report::FormatStat(100 * conf, 1) +
                      QStringLiteral("% confidence interval)");
        // The plot is inserted only when drawing succeeded, but the canvas is restored in both
        // cases, so that a failed first plot does not affect the second.
        if (graphics::DrawForestPlot(a)) graphics::InsertAnalysisPlot(out);
        graphics::RestoreStandardCanvas();
    }
}

void DrawBiasAssessmentPlot(graphics::FunnelPlotArgs f, QWidget* out) {
    // If the metafile cannot be opened, nothing is drawn and nothing needs closing.
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    const services::MetaOptions& m = services::Settings().Meta;
    f.plotMode = m.BiasPlotAxis;
    f.showLimits = m.BiasPlotCI;
    const bool drawn = graphics::DrawFunnelPlot(f);
    // Closed whether or not the drawing succeeded, and before the plot is inserted.
    graphics::OpenCloseGraphMetafile(false);
    if (drawn) graphics::InsertAnalysisPlot(out);
}

void FillStratumRatioBiasIndicators(const StratumSelection& s, const std::vector<double>& estimates,
                                    StratumRatioLimits limits, int32_t tableType,
                                    double continuityCorrection, std::vector<double>& lower,
                                    std::vector<double>& upper) {
    // Both outputs are sized to k before the callback gets them, and anything the caller left in
    // them is lost. They go back to the caller as well as into the indicators below.
    lower.assign(size_t(s.k), 0);
    upper.assign(size_t(s.k), 0);
    std::vector<double> logSE;
    // The callback supplies the limits and standard errors for the chosen ratio, so this function
    // serves more than one measure.
    limits(s.table, s.k, s.z, lower, upper, logSE, continuityCorrection);
    double conf = s.conf;
    numeric::ReportBiasIndicators(estimates, lower, upper, logSE, s.k, conf, true, Fill, Formats());
    // This regression works from the table itself and not from the limits computed above.
    numeric::ScoreBiasRegression(s.table, s.k, conf, tableType, Fill, Formats());
}

void DrawStratumRatioPlots(const StratumSelection& s, const numeric::StratumLimitArrays& st,
                           const std::vector<double>& biasLower,
                           const std::vector<double>& biasUpper, const QString& estimateLabel,
                           const QString& measureName, bool forest, const PooledForestLine& fixed,
                           const PooledForestLine& random, QWidget* out) {
    // The bias plot needs at least 4 strata; with 3 or fewer it is left out and the other plots
    // still follow.
    if (s.k > 3) {
        graphics::FunnelPlotArgs f;
        f.estimates = st.StratumEstimates;
        f.sizes = st.StratumTotals;
        f.weights = st.FixedWeights;
        f.estimateLabel = estimateLabel;
        f.lowerLimits = biasLower;
        f.upperLimits = biasUpper;
        f.confidenceLevel = s.conf;
        f.z = s.z;
        // The bias and L'Abbé plots use the fixed-effects estimate; the random one appears only in
        // the forest plots.
        f.pooledEstimate = fixed.estimate;
        f.logScale = true;
        DrawBiasAssessmentPlot(f, out);
    }
    graphics::LabbePlotArgs l;
    l.table = s.table;
    l.ratio = fixed.estimate;
    // The label text itself decides the kind of plot, so rewording "Odds ratio" at a caller would
    // silently turn this flag off.
    l.oddsRatio = estimateLabel == QLatin1String("Odds ratio");
    l.target = out;
    graphics::DrawLabbePlot(l);
    if (!forest) return;
    DrawFixedAndRandomForestPlots(StratumForestArgs(s, st, measureName, out),
                                  graphics::DrawStrataForestPlot, fixed, random);
}

// Any status but 0 shows the standard invalid-input message and returns False, on which the caller
// is to stop.
bool PooledOrShowInvalid(int32_t status) {
    if (status == 0) return true;
    launch::ShowInvalidInputError();
    return false;
}

}  // namespace korvane::analyses::meta
