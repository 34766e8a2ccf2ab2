// summary_statistic_window.cpp: the meta-analysis of summary statistics command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/summary_statistic_window.h"

#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "analyses/meta/summary_statistic_computation.h"
#include "graphics/funnel_plot.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/numeric_utilities.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::meta {

namespace {

// Gathers study estimates with their limits or standard errors, pools them through
// ComputeSummaryStatisticMeta, then fills genmeta.rtf and draws the plots. One SummaryRun, local
// to RunSummaryStatisticMeta and captured by reference in the frame's callbacks, carries the data
// between stages: selection fills its inputs, the step after selection stores the result, and the
// report and plots read both. The report and plots index the result's per-study vectors by the
// number of estimates, so they need a computation that ran to its end. The chosen measure is an
// index into kMeasures, which settles the wording, the scale and the null value quoted in the
// tests.
struct Measure {
    const char* option;
    const char* name;
    bool ratio;
    const char* null;
};
// The order must match the option text in SelectSummaryData, because the button number from
// AskOption is used directly as the index here. A new entry needs its item there and a higher
// count as well. The null is 1 for the ratios and 0 for the differences.
constexpr Measure kMeasures[] = {
    {"Odds Ratio", "Odds Ratio", true, "1"},
    {"Relative Risk", "Relative Risk", true, "1"},
    {"Risk Difference", "Risk Difference", false, "0"},
    // A measure the program does not know is named for its scale alone, which is all it is told.
    {"Other Ratio", "Ratio", true, "1"},
    {"Other Difference", "Difference", false, "0"},
};

// The confidence level and in.z are set together by AskMetaConfidence and must stay a pair: the
// limits are turned into standard errors with that z. Name gives the lower-case form for use
// inside sentences, so index 3 reads "ratio".
struct SummaryRun {
    double conf = 0.95;
    int measure = 0;
    SummaryStatisticInput in;
    SummaryStatisticResult res;
    std::vector<QString> labels;
    bool labelsSelected = false;
    QString Name() const { return QString::fromLatin1(kMeasures[measure].name).toLower(); }
};

// The first selected of count option buttons, or -1 on Cancel.
int AskOption(const QString& items, const QString& caption, int count) {
    // The labels and the checked button are set before the dialog runs, so that both questions of
    // this command start from their first option.
    launch::OptForm& opt = launch::TheOptForm();
    opt.Label(0)->setText(QString());
    opt.Label(1)->setText(QString());
    opt.Opt(0)->setChecked(true);
    if (!launch::RunOptionsDialog(items, caption)) return -1;
    for (int i = 0; i < count; ++i)
        if (opt.Opt(i)->isChecked()) return i;
    // With none of the buttons checked the first option stands, which keeps -1 for Cancel alone.
    return 0;
}

// Returns false as soon as a dialog is cancelled or a ratio is not above 0, leaving run partly
// filled. The measure has to be known before the columns are asked for, since it decides both the
// prompts and whether the estimates must be positive.
bool SelectSummaryData(SummaryRun& run) {
    AskMetaConfidence(run.conf, run.in.z);
    run.measure =
        AskOption(QStringLiteral(
                      "^Odds Ratio|^Relative Risk|^Risk Difference|^Other Ratio|^Other Difference"),
                  QStringLiteral("Select type of summary statistic"), 5);
    if (run.measure < 0) return false;
    run.in.ratio = kMeasures[run.measure].ratio;
    const int form = AskOption(QStringLiteral("^Confidence Interval|^Standard Error"),
                               QStringLiteral("Select input data type"), 2);
    if (form < 0) return false;
    run.in.limitsGiven = form == 0;
    const QString name = run.Name();
    QStringList prompts = {QStringLiteral("Select SUMMARY STATISTIC (") + name + u')'};
    if (run.in.limitsGiven)
        prompts << QStringLiteral("Select LOWER CONFIDENCE LIMIT for ") + name
                << QStringLiteral("Select UPPER CONFIDENCE LIMIT for ") + name;
    else
        prompts << QStringLiteral("Select STANDARD ERROR for ") +
                       (run.in.ratio ? QStringLiteral("LOG ") : QString()) + name;
    // The estimates are checked before the further columns are asked for.
    std::vector<std::vector<double>> c;
    // This first fetch fixes the number of studies for everything that follows.
    if (!SelectRowPairedColumns({prompts.front()}, c)) return false;
    run.in.estimate = c[0];
    // Written as a negated comparison so that a NaN is refused along with 0 and negative ratios.
    // ComputeSummaryStatisticMeta makes the same test, but only here can the message point to the
    // value at fault.
    for (size_t i = 0; i < run.in.estimate.size(); ++i)
        if (run.in.ratio && !(run.in.estimate[i] > 0)) {
            launch::ShowInvalidInputError(
                PairedValueHolding(0, i + 1) +
                QStringLiteral(": a ratio must be a number above 0 (its logarithm is pooled)."));
            return false;
        }
    std::vector<std::vector<double>> rest;
    // The study count goes along because the computation reads a limit pair or a standard error
    // for each estimate without checking the vectors' sizes.
    if (!SelectRowPairedColumns(prompts.mid(1), rest, int32_t(run.in.estimate.size())))
        return false;
    if (run.in.limitsGiven) {
        // Limits may be stored in reversed order here, as the computation swaps them. The vectors
        // of the form not chosen stay empty and are not read.
        run.in.lower = rest[0];
        run.in.upper = rest[1];
    } else {
        run.in.se = rest[0];
    }
    run.labels = SelectStratumLabels(int32_t(run.in.estimate.size()), run.labelsSelected);
    return true;
}

// Names such as stat, pc, from and to are filled several times with different values, so the order
// of the calls has to follow the order of the fields in the template.
void FillSummaryReport(const SummaryRun& run) {
    const SummaryStatisticResult& r = run.res;
    const size_t k = run.in.estimate.size();
    double conf = run.conf;
    const QString pc2 = report::FormatStat(100 * conf, 2);
    const QString name = run.Name();
    const QString test = QStringLiteral("test ") + name + QStringLiteral(" differs from ") +
                         QString::fromLatin1(kMeasures[run.measure].null);
    Fill(QStringLiteral("stat"), QString::fromLatin1(kMeasures[run.measure].name));
    Fill(QStringLiteral("pc"), pc2);
    // These totals turn weights into percentages: fixed weights of 3 and 1 print as 75 and 25.
    const double W = numeric::SumIgnoringMissing(r.w), WR = numeric::SumIgnoringMissing(r.wRandom);
    for (size_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(double(i + 1)));
        // The limits come from the result rather than the input: there they are in ascending
        // order, and they exist even when only standard errors were entered.
        const report::IntervalTexts y =
            report::FormatStatIntervalDefault(run.in.estimate[i], r.lower[i], r.upper[i]);
        Fill(QStringLiteral("y"), y.estimate);
        Fill(QStringLiteral("se"), Stat(r.se[i]));
        Fill(QStringLiteral("from"), y.lower);
        Fill(QStringLiteral("to"), y.upper);
        Fill(QStringLiteral("wt"), Stat(100 * r.w[i] / W));
        Fill(QStringLiteral("dwt"), Stat(100 * r.wRandom[i] / WR));
        Fill(QStringLiteral("lb"),
             run.labelsSelected ? report::RtfEscape(run.labels[i]) : QString());
    }
    report::DropTemplateBlock();
    Fill(QStringLiteral("stat"), name);
    const report::IntervalTexts fixed =
        report::FormatStatIntervalDefault(r.fixed, r.fixedLower, r.fixedUpper);
    Fill(QStringLiteral("rmh"), fixed.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), fixed.lower);
    Fill(QStringLiteral("to"), fixed.upper);
    Fill(QStringLiteral("stat"), test);
    Fill(QStringLiteral("z"), Stat(r.fixedZ));
    // For a ratio the z value is that of the pooled logarithm, so a pooled ratio of 1 gives z = 0
    // and the test is against 1, not 0.
    Fill(QStringLiteral("p"), NormalTwoSidedPText(r.fixedZ));
    // The degrees of freedom are one less than the studies; a single study has 0, and the
    // computation has then set Q to 0.
    FillChiSquareTest(QStringLiteral("qc"), r.Q, int32_t(k) - 1);
    Fill(QStringLiteral("tausq"), Stat(r.tauSquared));
    FillISquared(r.Q, int32_t(k), conf, run.in.z);
    Fill(QStringLiteral("stat"), name);
    FillRandomEffectsEstimate(QStringLiteral("dsrr"), r.random, r.randomLower, r.randomUpper, conf);
    Fill(QStringLiteral("stat"), test);
    Fill(QStringLiteral("dz"), Stat(r.randomZ));
    Fill(QStringLiteral("dp"), NormalTwoSidedPText(r.randomZ));
    numeric::ReportBiasIndicators(run.in.estimate, r.lower, r.upper, r.se, int32_t(k), conf,
                                  run.in.ratio, Fill, Formats());
}

void DrawSummaryPlots(const SummaryRun& run, QWidget* out) {
    const SummaryStatisticResult& r = run.res;
    const size_t k = run.in.estimate.size();
    const QString name = run.Name();
    // The bias plot needs at least four studies, whereas the forest plots below are drawn for
    // fewer too.
    if (k > 3) {
        graphics::FunnelPlotArgs f;
        f.estimates = run.in.estimate;
        // This command asks for no study sizes, so zeros fill the vector to the length of the
        // others.
        f.sizes.assign(k, 0);
        f.weights = r.w;
        f.estimateLabel = name;
        f.lowerLimits = r.lower;
        f.upperLimits = r.upper;
        f.confidenceLevel = run.conf;
        f.z = run.in.z;
        f.pooledEstimate = r.fixed;
        f.logScale = run.in.ratio;
        DrawBiasAssessmentPlot(f, out);
    }
    // Both plots show the same study intervals; the weights and the pooled estimate with its
    // limits must come from the same model within each group of arguments.
    DrawFixedAndRandomStudyForestPlots(
        run.labels, run.in.estimate, r.lower, r.upper,
        {r.w, r.fixed, r.fixedLower, r.fixedUpper,
         QStringLiteral("Summary meta-analysis plot [fixed effects]")},
        {r.wRandom, r.random, r.randomLower, r.randomUpper,
         QStringLiteral("Summary meta-analysis plot [random effects]")},
        run.in.ratio, name, run.conf, out);
}

}  // namespace

void RunSummaryStatisticMeta(int32_t helpContext) {
    SummaryRun run;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("genmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectSummaryData(run); };
    // Faults that selection lets through surface here: equal limits of 2 and 2, for instance, give
    // a standard error of 0 and the fault kSummaryInvalidStandardError.
    frame.afterSelection = [&] {
        run.res = ComputeSummaryStatisticMeta(run.in);
        return PooledOrShowInvalid(run.res.fault);
    };
    frame.compute = [&] {
        FillSummaryReport(run);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawSummaryPlots(run, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
