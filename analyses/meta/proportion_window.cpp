// proportion_window.cpp: the proportion meta-analysis command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/proportion_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "analyses/meta/proportion_computation.h"
#include "graphics/funnel_plot.h"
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

// Carries the meta-analysis of single proportions from data selection to plots. One ProportionRun
// holds the shared state: selection fills the counts, confidence level and labels, the computation
// turns them into res, and the report and plots then read the run without changing it. The steps
// are handed to an AnalysisFrame as callbacks, and each relies on what the earlier ones left in
// the run. Rows that cannot form a proportion are refused during selection, so the later steps
// work on counts that have passed those checks.
struct ProportionRun {
    // z is the two-sided normal deviate of conf (1.96 leaves 0.025 in each tail at 0.95), so the
    // two have to change together.
    double conf = 0.95, z = 1.959963984540054;
    std::vector<double> r, n;
    std::vector<QString> labels;
    bool labelsSelected = false;
    ProportionMetaResult res;
};

// Returns false when the columns are not supplied or a row fails a check. The counts may already
// be stored in run by then, so false means run must not be used.
bool SelectProportionData(ProportionRun& run) {
    AskMetaConfidence(run.conf, run.z);
    std::vector<std::vector<double>> c;
    if (!SelectRowPairedColumns({QStringLiteral("Select TOTAL number of subjects (n) studied"),
                                 QStringLiteral("Select number of subjects (r) with OUTCOME")},
                                c))
        return false;
    // The order of the prompts fixes the order of the columns: total first, outcome second.
    // Changing one without the other would exchange n and r.
    run.n = c[0];
    run.r = c[1];
    for (size_t i = 0; i < run.n.size(); ++i) {
        QString reason;
        // Negated comparisons also refuse a NaN. With n = 10, r = 0 and r = 10 pass and r = 12 is
        // refused; n = 0 is refused before r is looked at. PairedValueHolding is given the column
        // from 0 but the row from 1. In the last message, section keeps what follows the first
        // colon and space of the second value's text.
        if (!(run.n[i] > 0))
            reason = PairedValueHolding(0, i + 1) +
                     QStringLiteral(": a number of subjects must be above 0.");
        else if (!(run.r[i] >= 0))
            reason = PairedValueHolding(1, i + 1) +
                     QStringLiteral(": a number with the outcome must be 0 or more.");
        else if (run.r[i] > run.n[i])
            reason = PairedValueHolding(1, i + 1) + QStringLiteral(" where ") +
                     PairedValueHolding(0, i + 1).section(QStringLiteral(": "), 1) +
                     QStringLiteral(
                         ": the subjects with the outcome can be no more than the "
                         "subjects studied.");
        // The first bad row ends the selection, so one message is shown however many rows are
        // wrong.
        if (!reason.isEmpty()) {
            launch::ShowInvalidInputError(reason);
            return false;
        }
    }
    run.labels = SelectStratumLabels(int32_t(run.n.size()), run.labelsSelected);
    return true;
}

// Tags such as st, pc, from and to recur with different values, so the order of the Fill calls
// decides which figure lands in which place. Reordering them means reordering propmeta.rtf to
// match.
void FillProportionReport(const ProportionRun& run) {
    const ProportionMetaResult& res = run.res;
    const size_t k = run.n.size();
    double conf = run.conf;
    const QString pc2 = report::FormatStat(100 * conf, 2);
    // A label goes into RTF, where an unescaped brace or backslash would be read as markup.
    auto label = [&](size_t i) {
        return run.labelsSelected ? report::RtfEscape(run.labels[i]) : QString();
    };
    for (size_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(double(i + 1)));
        Fill(QStringLiteral("r"), General(run.r[i]));
        Fill(QStringLiteral("n"), General(run.n[i]));
        Fill(QStringLiteral("lb"), label(i));
    }
    report::DropTemplateBlock();
    Fill(QStringLiteral("pc"), pc2);
    // Totals that turn weights into percentages: a weight of 30 in a total of 120 is reported as
    // 25.
    const double sumW = numeric::SumIgnoringMissing(res.w);
    const double sumWR = numeric::SumIgnoringMissing(res.wRandom);
    for (size_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(double(i + 1)));
        const report::IntervalTexts p =
            report::FormatStatIntervalDefault(res.p[i], res.lower[i], res.upper[i]);
        Fill(QStringLiteral("p"), p.estimate);
        Fill(QStringLiteral("from"), p.lower);
        Fill(QStringLiteral("to"), p.upper);
        Fill(QStringLiteral("wt"), Stat(100 * res.w[i] / sumW));
        Fill(QStringLiteral("dwt"), Stat(100 * res.wRandom[i] / sumWR));
        Fill(QStringLiteral("lb"), label(i));
    }
    report::DropTemplateBlock();
    const report::IntervalTexts fixed =
        report::FormatStatIntervalDefault(res.fixed, res.fixedLower, res.fixedUpper);
    Fill(QStringLiteral("rmh"), fixed.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), fixed.lower);
    Fill(QStringLiteral("to"), fixed.upper);
    // Every selected stratum has subjects, so all k count and Q is tested on k - 1 degrees of
    // freedom, 4 for 5 strata.
    FillChiSquareTest(QStringLiteral("qc"), res.Q, int32_t(k) - 1);
    Fill(QStringLiteral("tausq"), Stat(res.tauSquared));
    FillISquared(res.Q, int32_t(k), conf, run.z);
    const report::IntervalTexts random =
        report::FormatStatIntervalDefault(res.random, res.randomLower, res.randomUpper);
    Fill(QStringLiteral("dspr"), random.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), random.lower);
    Fill(QStringLiteral("to"), random.upper);
    // The exact limits are built from no standard error: their widths give it.
    numeric::ReportBiasIndicators(
        res.p, res.lower, res.upper,
        numeric::StandardErrorsFromLimits(res.lower, res.upper, conf, false), int32_t(k), conf,
        false, Fill, Formats());
    // These rows hold no 2 x 2 counts: each has r, n, the pooled fixed effects proportion and 0,
    // so the pooling must be done before the table is built.
    numeric::MetaStratumTable bias;
    for (size_t i = 0; i < k; ++i) bias.push_back({run.r[i], run.n[i], res.fixed, 0});
    numeric::ScoreBiasRegression(bias, int32_t(k), conf, 3, Fill, Formats());
}

void DrawProportionPlots(const ProportionRun& run, QWidget* out) {
    const ProportionMetaResult& res = run.res;
    const size_t k = run.n.size();
    // Four strata are the fewest that get the bias plot; the forest plots below are drawn whatever
    // k is.
    if (k > 3) {
        graphics::FunnelPlotArgs f;
        f.estimates = res.p;
        f.sizes = run.n;
        f.weights = res.w;
        f.estimateLabel = QStringLiteral("Proportion");
        f.lowerLimits = res.lower;
        f.upperLimits = res.upper;
        f.confidenceLevel = run.conf;
        f.z = run.z;
        f.pooledEstimate = res.fixed;
        DrawBiasAssessmentPlot(f, out);
    }
    // The two plots share the strata and their limits and differ in weights, pooled estimate and
    // title. The closing pair, 0 and 1, is the range a proportion can take.
    DrawFixedAndRandomStudyForestPlots(
        run.labels, res.p, res.lower, res.upper,
        {res.w, res.fixed, res.fixedLower, res.fixedUpper,
         QStringLiteral("Proportion meta-analysis plot [fixed effects]")},
        {res.wRandom, res.random, res.randomLower, res.randomUpper,
         QStringLiteral("Proportion meta-analysis plot [random effects]")},
        false, QStringLiteral("proportion"), run.conf, out, std::pair{0.0, 1.0});
}

}  // namespace

// The callbacks hold run by reference, so they must not be called once this function has returned.
void RunProportionMeta(int32_t helpContext) {
    ProportionRun run;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("propmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectProportionData(run); };
    // Pooling needs the counts together with the chosen conf and z, so it follows the selection.
    // Any nonzero fault is returned as false.
    frame.afterSelection = [&] {
        run.res = ComputeProportionMeta(run.r, run.n, run.conf, run.z);
        return run.res.fault == 0;
    };
    frame.compute = [&] {
        FillProportionReport(run);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawProportionPlots(run, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
