// stratified_tables_window.cpp: the stratified crosstab analyses and their report sections.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/stratified_tables_window.h"

#include <QStringList>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/scores_window.h"
#include "graphics/forest_drawing.h"
#include "graphics/funnel_plot.h"
#include "graphics/graph_state.h"
#include "graphics/labbe_plot.h"
#include "graphics/strata_forest_plot.h"
#include "launch/confidence_options.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/cornfield_limits.h"
#include "numeric/exact_conditional.h"
#include "numeric/i_squared.h"
#include "numeric/mantel_haenszel.h"
#include "numeric/numeric_utilities.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::tables {

namespace {

using platform::runtime::MissingValue;
using report::FillTemplateField;
using report::FormatStatDefault;

// The library routine takes its arguments by address, so ReportGeneralizedCmh passes pointers even
// for plain counts and the selector. constinit has the wrapper ready before any run-time
// initialisation.
constinit numeric::Routine<decltype(::GENCMH)> GENCMH{"GENCMH"};

// The level is held as a fraction and shown as a percentage: 0.95 is formatted as 95.
QString Pct2(double conf) { return report::FormatStat(100 * conf, 2); }
QString Pv(double x) { return numeric::FormatPValue(x); }
QString General(double x) { return platform::runtime::FormatGeneral(x); }

// Hands the report's own formatters to the numeric services that fill fields themselves, so their
// figures read like the rest of the report.
numeric::ReportNumberFormats Formats() {
    return {[](double x) { return report::FormatStatDefault(x); },
            [](double x, int32_t d) { return report::FormatStat(x, d); },
            report::FormatStatIntervalArray};
}
void Fill(const QString& name, const QString& value) { FillTemplateField(name, value); }

// The stratum's cells as the pooling services read them: a and b the first row's first and
// second column, c and d the second row's.
numeric::MetaStratumTable PoolingTable(const std::vector<ContingencyTable>& strata) {
    // Just the cells of the first two rows and columns are read, so the strata must be 2 x 2
    // tables. Their order is kept, which lets index s address the same stratum here, in the labels
    // and in the limit arrays.
    numeric::MetaStratumTable t;
    for (const ContingencyTable& s : strata)
        t.push_back({s.at(1, 1), s.at(1, 2), s.at(2, 1), s.at(2, 2)});
    return t;
}

// Labels are cut to 50 characters but not escaped: messages and plots use them as they are, and
// the report code escapes them when it fills a field.
std::vector<QString> StratumLabels(const CategoryList& labels) {
    std::vector<QString> out;
    for (const CategoryEntry& e : labels) out.push_back(e.label.left(50));
    return out;
}

numeric::MetaPoolingOptions PoolingOptions() {
    const services::MetaOptions& m = services::Settings().Meta;
    return {m.ContinuityCorrection, m.ExactMethods, m.DelayedCorrection};
}

// The confidence level asked for, 0.95 when the question is cancelled, and its normal deviate.
void AskConfidence(double& conf, double& z) {
    // A cancelled question becomes 0 and then falls to the default below. The test is written as a
    // negation so that a NaN is replaced as well.
    conf = launch::AskConfidenceLevel().value_or(0);
    if (!(conf > 0)) conf = 0.95;
    // The deviate is two-sided: a level of 0.95 leaves 0.025 in each tail, so p is 0.975 and z
    // about 1.96.
    double p = 1 - (1 - conf) / 2;
    int32_t fault = 0;
    z = numeric::lib::GAUINV(&p, &fault);
}

// Tells Pooled whether the pooling service has already reported the failure; a stratum counts as
// empty when its four cells add up to 0 or less.
bool AnyEmptyStratum(const numeric::MetaStratumTable& t) {
    for (const numeric::StratumCells& s : t)
        if (s.a + s.b + s.c + s.d <= 0) return true;
    return false;
}

// Repeats the count row once per stratum and ends the rows with a single DropTemplateBlock. With
// withLabels set, labels must hold an entry for each stratum, because it is indexed without a
// check; without it the label field is still filled, with empty text.
void FillStratumCounts(const numeric::MetaStratumTable& t, const std::vector<QString>& labels,
                       bool withLabels) {
    for (size_t s = 0; s < t.size(); ++s) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), QString::number(s + 1));
        Fill(QStringLiteral("a"), General(t[s].a));
        Fill(QStringLiteral("b"), General(t[s].b));
        Fill(QStringLiteral("c"), General(t[s].c));
        Fill(QStringLiteral("d"), General(t[s].d));
        Fill(QStringLiteral("lb"), withLabels ? report::RtfEscape(labels[s]) : QString());
    }
    report::DropTemplateBlock();
}

// m is the number of strata that entered the pooling, not the number supplied: Q from 5 included
// strata is tested on 4 degrees of freedom.
void FillHeterogeneity(double q, int32_t m, double tau2, double conf, double z, bool exact) {
    Fill(QStringLiteral("qc"), FormatStatDefault(q));
    Fill(QStringLiteral("df"), QString::number(m - 1));
    Fill(QStringLiteral("xp"), Pv(numeric::ChiSquareTailP(q, m - 1)));
    Fill(QStringLiteral("tausq"), FormatStatDefault(tau2));
    // The three figures start as missing, so whatever ComputeISquared leaves unset is formatted as
    // missing and not as a stray number.
    double isq = MissingValue, lo = MissingValue, hi = MissingValue;
    numeric::ComputeISquared(q, m, conf, z, exact, isq, lo, hi);
    Fill(QStringLiteral("isq"), report::FormatStat(isq, 1));
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 1));
    Fill(QStringLiteral("llisq"), report::FormatStat(lo, 1));
    Fill(QStringLiteral("ulisq"), report::FormatStat(hi, 1));
}

// Call this once the section's last field is filled. The text is closed even when there is no
// output editor; with one, the help topic is set on the editor before the text goes into it.
void FlushSection(int32_t helpContext) {
    report::CloseReportText();
    if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
        out->setProperty("HelpContextID", helpContext);
        report::FlushReportText(out);
    }
}

// The strata as both pooled analyses read them, with the confidence level asked for.
struct StratifiedInput {
    double conf = 0.95, z = 0;
    std::vector<QString> labels;
    numeric::MetaStratumTable T;
    int32_t k = 0;
    numeric::MetaPoolingOptions options;
    // Holds the estimates, limits, weights and flags by stratum index. PrepareStrata gives it its
    // size and the pooling call fills it, so the weights and limits mean nothing before that call.
    numeric::StratumLimitArrays st;
    // Kept for Pooled, which must not show a second message for an empty stratum.
    bool emptyStratum = false;
};

StratifiedInput PrepareStrata(const std::vector<ContingencyTable>& strata,
                              const CategoryList& labelList) {
    StratifiedInput in;
    // This opens a question to the user, so it belongs after EmptyStratumRefused, which turns away
    // unusable strata before anything is asked.
    AskConfidence(in.conf, in.z);
    in.labels = StratumLabels(labelList);
    in.T = PoolingTable(strata);
    in.k = int32_t(in.T.size());
    in.options = PoolingOptions();
    // One slot per stratum has to exist before the pooling service is given st.
    in.st.Resize(size_t(in.k));
    in.emptyStratum = AnyEmptyStratum(in.T);
    return in;
}

// The stratum counts, the level and the method of the limits; W and WR are the sums of the
// fixed and random-effects weights the stratum rows give shares of.
void FillStratumHeader(const StratifiedInput& in, bool withLabels, const QString& method, double& W,
                       double& WR) {
    FillStratumCounts(in.T, in.labels, withLabels);
    Fill(QStringLiteral("pc"), Pct2(in.conf));
    Fill(QStringLiteral("method"), method);
    // Missing weights are left out of the sums, so one stratum without a weight does not spoil the
    // shares of the others. The pooling must have run by now. A weight of 2 in a sum of 8 is later
    // shown as 100 * 2 / 8 = 25.
    W = numeric::SumIgnoringMissing(in.st.FixedWeights);
    WR = numeric::SumIgnoringMissing(in.st.RandomWeights);
}

// One stratum's row: its estimate under key with its limits, weights and continuity note.
void FillStratumRow(const StratifiedInput& in, int32_t s, const QString& key, const QString& wt,
                    const QString& dwt) {
    // s counts from 0 because it indexes the arrays; the report numbers the strata from 1. The
    // shares arrive as finished text because the two analyses format them differently.
    const size_t i = size_t(s);
    report::RepeatTemplateBlock();
    Fill(QStringLiteral("st"), QString::number(s + 1));
    // Estimate and limits are formatted in one call, so their texts are made to go together.
    const report::IntervalTexts row = report::FormatStatIntervalDefault(
        in.st.StratumEstimates[i], in.st.StratumLower[i], in.st.StratumUpper[i]);
    Fill(key, row.estimate);
    Fill(QStringLiteral("lci"), row.lower);
    Fill(QStringLiteral("uci"), row.upper);
    Fill(QStringLiteral("wt"), wt);
    Fill(QStringLiteral("dwt"), dwt);
    // The note can carry the stratum's label, which is user text, so it is escaped before it
    // enters the RTF.
    Fill(QStringLiteral("lb"),
         report::RtfEscape(numeric::FormatContinuityCorrectionNote(
             in.T, s, true, in.st.CorrectedFlags, in.labels, in.options.MetaCC)));
}

// The random-effects estimate under key with its limits and its one-degree chi-square.
void FillRandomEffects(const QString& key, double estimate, double lower, double upper,
                       double chiSquare, double conf) {
    // Shared by both analyses, which differ in the estimate's field name: dsor for odds ratios,
    // dsrr for relative risks. The remaining field names are the same in both templates.
    const report::IntervalTexts random = report::FormatStatIntervalDefault(estimate, lower, upper);
    Fill(key, random.estimate);
    Fill(QStringLiteral("pc"), Pct2(conf));
    Fill(QStringLiteral("dsll"), random.lower);
    Fill(QStringLiteral("dsul"), random.upper);
    Fill(QStringLiteral("dsx2"), FormatStatDefault(chiSquare));
    Fill(QStringLiteral("df"), QStringLiteral("1"));
    Fill(QStringLiteral("xp"), Pv(numeric::ChiSquareTailP(chiSquare, 1)));
}

// The plots that follow a stratified report, in the order funnel (more than three strata),
// L'Abbe, then the fixed and random-effects forest plots (when forest is set).
struct StratifiedPlots {
    // The text is also a switch: DrawStratifiedPlots compares it with "Odds ratio" to choose the
    // kind of L'Abbe plot, so a change of wording here must be made there too.
    const char* measure;  // "Odds ratio" or "Relative risk"
    QString fixedTitle, randomTitle, measureName;
    // Callers clear this when the pooled estimate cannot be drawn; the funnel and L'Abbe plots do
    // not depend on it.
    bool forest = true;
};

void DrawStratifiedPlots(const StratifiedPlots& p, const StratifiedInput& in,
                         const std::vector<double>& logLower, const std::vector<double>& logUpper,
                         double pooled, double pooledLower, double pooledUpper, double random,
                         double randomLower, double randomUpper) {
    // The plots go into the report editor, so without one there is nothing to draw on.
    QWidget* out = report::OutputReportEditor();
    if (!out) return;
    const numeric::MetaStratumTable& T = in.T;
    const numeric::StratumLimitArrays& st = in.st;
    const size_t k = T.size();
    // The strata are counted first, so with 3 or fewer no metafile is opened that would then need
    // closing.
    if (k > 3 && graphics::OpenCloseGraphMetafile(true)) {
        graphics::FunnelPlotArgs f;
        f.estimates = st.StratumEstimates;
        f.sizes = st.StratumTotals;
        f.weights = st.FixedWeights;
        f.estimateLabel = QString::fromLatin1(p.measure);
        // These limits are on the log scale, as FillBiasIndicators returned them, and not the ones
        // printed in the stratum rows.
        f.lowerLimits = logLower;
        f.upperLimits = logUpper;
        f.confidenceLevel = in.conf;
        f.z = in.z;
        f.pooledEstimate = pooled;
        f.logScale = true;
        const bool drawn = graphics::DrawFunnelPlot(f);
        // The metafile is closed whether or not the drawing succeeded, and before the insertion,
        // which happens just for a plot that was drawn.
        graphics::OpenCloseGraphMetafile(false);
        if (drawn) graphics::InsertAnalysisPlot(out);
    }
    graphics::LabbePlotArgs l;
    l.table = T;
    // The L'Abbe plot is given the fixed-effects estimate; the random-effects one appears on the
    // second forest plot.
    l.ratio = pooled;
    l.oddsRatio = QLatin1String(p.measure) == QLatin1String("Odds ratio");
    l.target = out;
    graphics::DrawLabbePlot(l);
    if (!p.forest) return;
    // One set of arguments serves both forest plots. SetPooledForestLine replaces the weights, the
    // pooled line and the title between the two drawings, while the strata and their limits stay
    // the same.
    graphics::StrataForestPlotArgs a = StratumForestPlotArgs(
        T, QStringList(in.labels.begin(), in.labels.end()), st, in.conf, p.measureName);
    a.target = out;
    SetPooledForestLine(a, st.FixedWeights, pooled, pooledLower, pooledUpper, p.fixedTitle);
    graphics::DrawStrataForestPlot(a);
    SetPooledForestLine(a, st.RandomWeights, random, randomLower, randomUpper, p.randomTitle);
    graphics::DrawStrataForestPlot(a);
}

using StratumLimits = void (*)(const numeric::MetaStratumTable&, int32_t, double,
                               std::vector<double>&, std::vector<double>&, std::vector<double>&,
                               double);

// The bias indicators on each stratum's log limits from limits, which it returns for the plots,
// and the score regression for the table type.
void FillBiasIndicators(StratifiedInput& in, StratumLimits limits, int32_t tableType,
                        std::vector<double>& logLower, std::vector<double>& logUpper) {
    // Both vectors are sized to the number of strata before limits writes to them; what the caller
    // passed in is overwritten.
    logLower.assign(size_t(in.k), 0);
    logUpper.assign(size_t(in.k), 0);
    std::vector<double> logSE;
    // The log limits and standard errors must be computed before the bias indicators that read
    // them. The continuity correction is passed on so that these limits follow the same option as
    // the pooling.
    limits(in.T, in.k, in.z, logLower, logUpper, logSE, in.options.MetaCC);
    numeric::ReportBiasIndicators(in.st.StratumEstimates, logLower, logUpper, logSE, in.k, in.conf,
                                  true, Fill, Formats());
    // The callers pass 1 for odds ratios and 2 for relative risks. Like the indicators above, this
    // fills report fields, so it has to run before FlushSection.
    numeric::ScoreBiasRegression(in.T, in.k, in.conf, tableType, Fill, Formats());
}

// Ends a run after its plots, or after a template that would not load. An error left pending by
// any earlier step is shown here, once the pointer is back to normal.
void Closing() {
    services::ClearBusyCursor();
    if (AnalysisFaultPending())
        platform::dialogs::ShowCenteredMessage(
            QStringLiteral("Error: ") + worksheet::pendingAnalysisFault().Description(),
            platform::dialogs::kStyleOkExclamation);
}

// A pooling's status as a go-ahead: a failed pooling has told the user of an empty stratum
// itself, any other failure is invalid input.
bool Pooled(const StratifiedInput& in, int32_t status) {
    if (status == 0) return true;
    if (!in.emptyStratum) launch::ShowInvalidInputError();
    // The callers return at once on false and never reach Closing, so the pointer is restored
    // here.
    services::ClearBusyCursor();
    return false;
}

// A stratum without counts has no estimate to pool: it is named before the level is asked.
bool EmptyStratumRefused(const std::vector<ContingencyTable>& strata,
                         const CategoryList& labelList) {
    // Stops at the first empty stratum. If the third of the strata is empty and labelled North,
    // the message starts with: Stratum 3 ("North") holds no counts.
    const numeric::MetaStratumTable t = PoolingTable(strata);
    const std::vector<QString> labels = StratumLabels(labelList);
    for (size_t s = 0; s < t.size(); ++s) {
        if (t[s].a + t[s].b + t[s].c + t[s].d > 0) continue;
        QString name = QStringLiteral("Stratum %1").arg(s + 1);
        // There may be fewer labels than strata, or blank ones; the stratum is then named by its
        // number alone.
        if (s < labels.size() && !labels[s].isEmpty())
            name += QStringLiteral(" (\"%1\")").arg(labels[s]);
        services::ClearBusyCursor();
        launch::ShowInvalidInputError(
            name + QStringLiteral(" holds no counts: each stratum needs a count of 1 or more."));
        return true;
    }
    return false;
}

// The report template, or the close of a run that cannot report.
bool TemplateLoaded(const QString& file) {
    // On false the run is already closed, pending error included, so the caller just returns.
    if (report::LoadReportTemplate(file)) return true;
    Closing();
    return false;
}

}  // namespace

// Pools the strata, adds the exact conditional results, fills mantel.rtf from top to bottom,
// flushes it and then draws the plots. The calculations come before the template is loaded, so a
// failed pooling leaves no half-filled report. Field names such as pc, df and xp recur, so the
// Fill calls must stay in template order.
void AnalyseStratifiedOddsRatios(const std::vector<ContingencyTable>& strata,
                                 const CategoryList& labelList) {
    if (EmptyStratumRefused(strata, labelList)) return;
    services::SetBusyCursor();
    StratifiedInput in = PrepareStrata(strata, labelList);
    // These are references into in, not copies: what the pooling writes to st is what the row,
    // bias and plot helpers later read through in.
    double &conf = in.conf, &z = in.z;
    const numeric::MetaStratumTable& T = in.T;
    const int32_t k = in.k;
    const numeric::MetaPoolingOptions& options = in.options;
    numeric::StratumLimitArrays& st = in.st;
    numeric::MantelHaenszelOddsRatioResult pooled;
    numeric::PoolMantelHaenszelOddsRatio(k, T, z, conf, options, st, pooled);
    if (!Pooled(in, pooled.Status)) return;
    // The exact calculation takes the raw counts of each stratum, without a continuity correction
    // from the options.
    std::vector<numeric::ExactStratum> exact;
    for (const numeric::StratumCells& s : T)
        exact.push_back(numeric::TwoByTwoStratum(s.a, s.b, s.c, s.d));
    numeric::ExactConditionalOutputs ex;
    bool logScale = false;
    int32_t exactCode = 0;
    numeric::ComputeExactConditionalInference(k, numeric::kExactTwoByTwo, exact, conf, ex, logScale,
                                              exactCode);
    // A failed exact calculation does not end the run. Its nine figures, the estimate, four limits
    // and four P values, become missing and the pooled results are still reported.
    if (exactCode != 0)
        ex = {MissingValue, MissingValue, MissingValue, MissingValue, MissingValue,
              MissingValue, MissingValue, MissingValue, MissingValue};
    if (!TemplateLoaded(QStringLiteral("mantel.rtf"))) return;
    double W = 0, WR = 0;
    // The count rows go without labels in this report; the label field of the estimate rows below
    // carries the note instead.
    FillStratumHeader(in, false,
                      options.MetaExact ? QStringLiteral("CML") : QStringLiteral("logit"), W, WR);
    for (int32_t s = 0; s < k; ++s) {
        const size_t i = size_t(s);
        FillStratumRow(in, s, QStringLiteral("or"),
                       report::FormatStat(100 * st.FixedWeights[i] / W, 2),
                       report::FormatStat(100 * st.RandomWeights[i] / WR, 2));
        if (options.MetaExact &&
            (st.StratumLower[i] == MissingValue || st.StratumUpper[i] == MissingValue)) {
            const numeric::StandInLimits standIn = numeric::ComputeStandInOddsRatioLimits(
                conf, z, T[i], st.StratumEstimates[i], st.StratumLower[i], st.StratumUpper[i],
                options.MetaCC);
            report::RepeatTemplateBlock();
            // The stand-in limits go on a line of their own under the stratum's row, marked by the
            // note at its end: a number in the stratum column would read as a stratum of its own.
            Fill(QStringLiteral("st"), QString());
            Fill(QStringLiteral("or"), QString());
            const auto limits =
                report::FormatStatLimitsDefault(st.StratumLower[i], st.StratumUpper[i]);
            Fill(QStringLiteral("lci"), limits.first);
            Fill(QStringLiteral("uci"), limits.second);
            Fill(QStringLiteral("wt"), QString());
            Fill(QStringLiteral("dwt"), QString());
            Fill(QStringLiteral("lb"), numeric::StandInLimitsNote(standIn));
        }
    }
    report::DropTemplateBlock();
    const numeric::PooledOddsRatioTexts line = numeric::FormatPooledOddsRatio(
        pooled, [](double x) { return FormatStatDefault(x); }, report::FormatStatIntervalArray);
    // The Mantel-Haenszel estimate is R / S. With R 6 and S 3 it is 2; R 0 makes it 0 and S 0
    // leaves it without a finite value, and in both cases the forest plots are left out.
    const bool bounded = pooled.DenominatorS != 0 && pooled.NumeratorR != 0;
    Fill(QStringLiteral("meth"), line.method);
    Fill(QStringLiteral("odds"), line.estimate);
    Fill(QStringLiteral("pc"), Pct2(conf));
    Fill(QStringLiteral("from"), line.lower);
    Fill(QStringLiteral("to"), line.upper);
    Fill(QStringLiteral("chi_mantel"), FormatStatDefault(pooled.MantelHaenszelChiSquare));
    Fill(QStringLiteral("chi_p"), Pv(numeric::ChiSquareTailP(pooled.MantelHaenszelChiSquare, 1)));
    report::EmitTemplateBlock();
    // One text of the estimate told apart from the exact and the mid-P limits.
    const report::IntervalsTexts exactTexts = report::FormatStatIntervalsDefault(
        ex.Estimate, {{ex.ExactLower, ex.ExactUpper}, {ex.MidPLower, ex.MidPUpper}});
    Fill(QStringLiteral("eor"), exactTexts.estimate);
    Fill(QStringLiteral("pc"), Pct2(conf));
    Fill(QStringLiteral("llf"), exactTexts.limits[0].first);
    Fill(QStringLiteral("ulf"), exactTexts.limits[0].second);
    Fill(QStringLiteral("p1f"), Pv(ex.ExactOneSidedP));
    Fill(QStringLiteral("p2f"), Pv(ex.ExactTwoSidedP));
    // The mid-P lines have a level field of their own, so the same level is filled a second time.
    Fill(QStringLiteral("pc"), Pct2(conf));
    Fill(QStringLiteral("llm"), exactTexts.limits[1].first);
    Fill(QStringLiteral("ulm"), exactTexts.limits[1].second);
    Fill(QStringLiteral("p1m"), Pv(ex.MidPOneSidedP));
    Fill(QStringLiteral("p2m"), Pv(ex.MidPTwoSidedP));
    // Strata left out of the pooling do not count towards the degrees of freedom: with 5 included
    // strata both heterogeneity tests use 4.
    const int32_t m = pooled.IncludedCount;
    Fill(QStringLiteral("bd"), line.breslowDay);
    Fill(QStringLiteral("df"), QString::number(m - 1));
    Fill(QStringLiteral("xp"), line.breslowDayP);
    FillHeterogeneity(pooled.CochranQ, m, pooled.TauSquared, conf, z, options.MetaExact);
    FillRandomEffects(QStringLiteral("dsor"), pooled.RandomOddsRatio, pooled.RandomLower,
                      pooled.RandomUpper, pooled.RandomChiSquare, conf);
    std::vector<double> logitLower, logitUpper;
    // Fills the last fields of the report and also yields the log limits for the funnel plot, so
    // it stands between the other fields and the flush.
    FillBiasIndicators(in, numeric::StratumOddsRatioLimits, 1, logitLower, logitUpper);
    // The text goes out first, so that the plots follow it in the report.
    FlushSection(1307);
    // A pooled odds ratio of 0 or unbounded has no place on a forest plot.
    DrawStratifiedPlots(
        {"Odds ratio", QStringLiteral("Odds ratio meta-analysis plot [fixed effects]"),
         QStringLiteral("Odds ratio meta-analysis plot [random effects]"),
         QStringLiteral("odds ratio"), bounded},
        in, logitLower, logitUpper, pooled.PooledOddsRatio, pooled.PooledLower, pooled.PooledUpper,
        pooled.RandomOddsRatio, pooled.RandomLower, pooled.RandomUpper);
    Closing();
}

void AnalyseStratifiedRelativeRisks(const std::vector<ContingencyTable>& strata,
                                    const CategoryList& labelList) {
    if (EmptyStratumRefused(strata, labelList)) return;
    services::SetBusyCursor();
    StratifiedInput in = PrepareStrata(strata, labelList);
    double &conf = in.conf, &z = in.z;
    const numeric::MetaStratumTable& T = in.T;
    const int32_t k = in.k;
    const numeric::MetaPoolingOptions& options = in.options;
    numeric::StratumLimitArrays& st = in.st;
    numeric::MantelHaenszelRelativeRiskResult pooled;
    // Fills both st and pooled; the level enters through its deviate z, so conf itself is not
    // passed.
    numeric::PoolMantelHaenszelRelativeRisk(k, T, z, options, st, pooled);
    if (!Pooled(in, pooled.Status)) return;
    if (!TemplateLoaded(QStringLiteral("rrmeta.rtf"))) return;
    double W = 0, WR = 0;
    FillStratumHeader(in, true,
                      options.MetaExact ? QStringLiteral("Koopman") : QStringLiteral("approximate"),
                      W, WR);
    for (int32_t s = 0; s < k; ++s) {
        const size_t i = size_t(s);
        FillStratumRow(in, s, QStringLiteral("rr"), FormatStatDefault(100 * st.FixedWeights[i] / W),
                       FormatStatDefault(100 * st.RandomWeights[i] / WR));
    }
    report::DropTemplateBlock();
    const report::IntervalTexts pooledRisk = report::FormatStatIntervalDefault(
        pooled.PooledRelativeRisk, pooled.PooledLower, pooled.PooledUpper);
    Fill(QStringLiteral("rr"), pooledRisk.estimate);
    Fill(QStringLiteral("pc"), Pct2(conf));
    Fill(QStringLiteral("from"), pooledRisk.lower);
    Fill(QStringLiteral("to"), pooledRisk.upper);
    Fill(QStringLiteral("x2"), FormatStatDefault(pooled.PooledChiSquare));
    Fill(QStringLiteral("df"), QStringLiteral("1"));
    Fill(QStringLiteral("xp"), Pv(numeric::ChiSquareTailP(pooled.PooledChiSquare, 1)));
    // The included strata are counted here too, so the degrees of freedom can be lower than k - 1.
    FillHeterogeneity(pooled.CochranQ, pooled.IncludedCount, pooled.TauSquared, conf, z,
                      options.MetaExact);
    FillRandomEffects(QStringLiteral("dsrr"), pooled.RandomRelativeRisk, pooled.RandomLower,
                      pooled.RandomUpper, pooled.RandomChiSquare, conf);
    std::vector<double> logLower, logUpper;
    FillBiasIndicators(in, numeric::StratumRelativeRiskLimits, 2, logLower, logUpper);
    FlushSection(140902);
    // No forest plots for an undefined pooled relative risk.
    DrawStratifiedPlots(
        {"Relative risk", QStringLiteral("Relative risk meta-analysis plot (fixed effects)"),
         QStringLiteral("Relative risk meta-analysis plot (random effects)"),
         QStringLiteral("relative risk"), pooled.PooledRelativeRisk != MissingValue},
        in, logLower, logUpper, pooled.PooledRelativeRisk, pooled.PooledLower, pooled.PooledUpper,
        pooled.RandomRelativeRisk, pooled.RandomLower, pooled.RandomUpper);
    Closing();
}

// Tests association across strata of r x c tables: the counts are laid out for the library, the
// user confirms the scores, three statistics are computed and gencmh.rtf is filled. A cancelled
// Scores window ends it before anything is computed or loaded.
void ReportGeneralizedCmh(const std::vector<ContingencyTable>& strata, const QString& rowTitle,
                          const QString& columnTitle, const QString& strataTitle) {
    const int32_t k = int32_t(strata.size());
    // The first stratum sets the dimensions for all of them, so strata must not be empty and its
    // tables must share one size.
    const int32_t r = strata.front().rows, c = strata.front().columns;
    // Row fastest, then the stratum, then the column: the order the library reads.
    std::vector<double> counts;
    counts.reserve(size_t(k) * size_t(r) * size_t(c));
    double N = 0;
    // Counting from 0, row i, stratum s and column j land at (i - 1) + r * s + r * k * (j - 1).
    // With r 2 and k 3, row 2 of the second stratum in column 2 is at 1 + 2 + 6 = 9.
    for (int32_t j = 1; j <= c; ++j)
        for (int32_t s = 0; s < k; ++s)
            for (int32_t i = 1; i <= r; ++i) {
                counts.push_back(strata[size_t(s)].at(i, j));
                N += counts.back();
            }
    std::vector<double> u(static_cast<size_t>(r)), v(static_cast<size_t>(c));
    // The scores offered to the user are the category positions 1, 2, 3 and so on, which treats
    // the categories as evenly spaced.
    for (int32_t i = 0; i < r; ++i) u[size_t(i)] = i + 1;
    for (int32_t j = 0; j < c; ++j) v[size_t(j)] = j + 1;
    if (!AskTableScores(u, v, platform::dialogs::MainWindow(), rowTitle, columnTitle)) return;
    // AskTableScores has cleared the busy pointer for its window, so it is set only now.
    services::SetBusyCursor();
    double stat[3], df[3], p[3];
    for (int32_t n = 0; n < 3; ++n) {
        // The library's selectors run 3, 2, 1 while the report's tests run 1, 2, 3, so the result
        // of selector 3 ends up in fields x21, df1 and p1.
        const int32_t selector = 3 - n;
        int32_t fault = 0;
        GENCMH(&k, &r, &c, counts.data(), v.data(), u.data(), &selector, &stat[n], &df[n], &p[n],
               &fault);
        // A fault affects the figures of its own test; the loop goes on and the other tests are
        // still reported.
        if (fault != 0) stat[n] = p[n] = MissingValue;
    }
    auto join = [](const std::vector<double>& x) {
        QStringList parts;
        for (double y : x) parts << General(y);
        return parts.join(QStringLiteral(", "));
    };
    if (!report::LoadReportTemplate(QStringLiteral("gencmh.rtf"))) {
        services::ClearBusyCursor();
        return;
    }
    Fill(QStringLiteral("ylab"), report::RtfEscape(rowTitle));
    Fill(QStringLiteral("xlab"), report::RtfEscape(columnTitle));
    Fill(QStringLiteral("zlab"), report::RtfEscape(strataTitle));
    // Both titles occur twice in the template, first in the heading and again beside their scores,
    // hence the repeated fills.
    Fill(QStringLiteral("ylab"), report::RtfEscape(rowTitle));
    Fill(QStringLiteral("rscore"), join(u));
    Fill(QStringLiteral("xlab"), report::RtfEscape(columnTitle));
    Fill(QStringLiteral("cscore"), join(v));
    for (int32_t n = 0; n < 3; ++n) {
        const QString d = QString::number(n + 1);
        Fill(QStringLiteral("x2") + d, FormatStatDefault(stat[n]));
        Fill(QStringLiteral("df") + d,
             df[n] == MissingValue ? QStringLiteral("*") : QString::number(std::nearbyint(df[n])));
        Fill(QStringLiteral("p") + d, Pv(p[n]));
    }
    // Fixed notation with no decimals keeps a large total readable: 1500000 would otherwise be
    // written as 1.5e+06.
    Fill(QStringLiteral("nt"), QString::number(std::nearbyint(N), 'f', 0));
    FlushSection(13099);
    services::ClearBusyCursor();
}

// Sets the part of the arguments that does not depend on the pooling model. The target, weights,
// pooled line and title are still to be set, the last three through SetPooledForestLine.
graphics::StrataForestPlotArgs StratumForestPlotArgs(const numeric::MetaStratumTable& T,
                                                     const QStringList& labels,
                                                     const numeric::StratumLimitArrays& st,
                                                     double conf, const QString& measureName) {
    graphics::StrataForestPlotArgs a;
    a.table = T;
    a.labels = labels;
    a.estimates = st.StratumEstimates;
    a.lowerLimits = st.StratumLower;
    a.upperLimits = st.StratumUpper;
    // The flags recorded for missing limits mark the ends of an interval that are to be drawn as
    // open.
    a.lowerOpen = st.LowerMissingFlags;
    a.upperOpen = st.UpperMissingFlags;
    a.confidenceLevel = conf;
    a.measureName = measureName;
    return a;
}

// Replaces all the fields that differ between the fixed and random-effects plots, so the same
// arguments can be drawn twice without anything left over from the first model.
void SetPooledForestLine(graphics::StrataForestPlotArgs& a, const std::vector<double>& weights,
                         double estimate, double lower, double upper, const QString& title) {
    a.weights = weights;
    a.pooledEstimate = estimate;
    a.pooledLower = lower;
    a.pooledUpper = upper;
    a.title = title;
}

}  // namespace korvane::analyses::tables
