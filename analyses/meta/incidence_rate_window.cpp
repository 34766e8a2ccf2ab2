// incidence_rate_window.cpp: the incidence rate meta-analysis command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/incidence_rate_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/incidence_rate_computation.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "graphics/forest_drawing.h"
#include "graphics/funnel_plot.h"
#include "graphics/strata_forest_plot.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/exact_conditional.h"
#include "numeric/numeric_utilities.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/settings.h"

namespace korvane::analyses::meta {

namespace {

using platform::runtime::MissingValue;

// Takes stratified cases and person-time from the column selection through pooling to the report
// and plots, as rate ratios or rate differences. One IncidenceRun holds inputs and results and is
// shared by reference among the frame callbacks. Its mode is set before the frame is built and
// decides, through ratio(), the template, the pooling routine, the field names and the drawing
// function. Compute must come after the selection and before the report and plots, because the
// result series are empty until then. The pooling status it leaves decides what afterSelection
// returns.
struct IncidenceRun {
    int32_t mode = kIncidenceRateRatio;
    double conf = 0.95, z = 1.959963984540054;
    std::vector<double> a1, t1, a0, t0;
    std::vector<QString> labels;
    bool labelsSelected = false;
    std::vector<double> est, w, wr, lo, hi, limitSE;
    std::vector<int32_t> loMissing, hiMissing;
    double fixed = MissingValue, fixedLower = MissingValue, fixedUpper = MissingValue,
           fixedZ = MissingValue, Q = 0, random = MissingValue, randomZ = MissingValue,
           randomLower = MissingValue, randomUpper = MissingValue, tau2 = 0;
    int32_t included = 0, status = -1;
    numeric::ExactConditionalOutputs exact;
    // 0 means the exact figures are usable; -9 stands until the exact routine has been run.
    int32_t exactCode = -9;
    bool ratio() const { return mode == kIncidenceRateRatio; }
    // The four columns are paired by row, so the length of a1 is the number of strata.
    size_t k() const { return a1.size(); }

    void Compute() {
        const size_t n = k();
        // The routines write by index and do not resize, so the series must have n elements before
        // the call. limitSE is the exception: the routine sizes it itself.
        for (auto* v : {&est, &w, &wr, &lo, &hi}) v->assign(n, MissingValue);
        loMissing.assign(n, 0);
        hiMissing.assign(n, 0);
        // Both routines share one signature, so a single call with the same outputs serves either
        // measure.
        auto* routine = ratio() ? StratumRateRatios : StratumRateDifferences;
        routine(int32_t(n), a1, a0, t1, t0, fixed, fixedLower, fixedUpper, fixedZ, z, conf, est, w,
                wr, lo, hi, loMissing, hiMissing, Q, random, randomZ, randomLower, randomUpper,
                included, tau2, status, limitSE);
        exactCode = -9;
        // Exact inference is run only for ratios that could be pooled, and only when the setting
        // asks for it.
        if (status == 0 && ratio() && services::Settings().Meta.ExactMethods) {
            std::vector<numeric::ExactStratum> strata;
            // Strata left out of the pooling are passed too, so the list length agrees with the n
            // given to the routine.
            for (size_t i = 0; i < n; ++i) {
                numeric::ExactStratum e;
                e.Count = a1[i];
                // The exact method is conditional on all cases of the stratum, exposed and
                // non-exposed together.
                e.Total = a1[i] + a0[i];
                e.SizeOne = t1[i];
                e.SizeTwo = t0[i];
                e.Multiplicity = 1;
                // -1 marks a stratum with cases over some person-time in at least one group: 0
                // cases in 100 and 3 in 50 give -1, no cases in either group gives 0.
                e.Informative = (a1[i] * t1[i] != 0 || a0[i] * t0[i] != 0) ? -1 : 0;
                strata.push_back(e);
            }
            bool logScale = false;
            numeric::ComputeExactConditionalInference(int32_t(n), numeric::kExactPersonTime, strata,
                                                      conf, exact, logScale, exactCode);
        }
        // Covers both a failed and a skipped exact run, so figures from neither can reach the
        // report.
        if (exactCode != 0)
            exact = {MissingValue, MissingValue, MissingValue, MissingValue, MissingValue,
                     MissingValue, MissingValue, MissingValue, MissingValue};
    }
};

bool SelectIncidenceData(IncidenceRun& run) {
    AskMetaConfidence(run.conf, run.z);
    std::vector<std::vector<double>> c;
    // The prompts alternate cases and person-time, exposed first. The assignments and the check
    // below depend on that order.
    if (!SelectRowPairedColumns({QStringLiteral("Select numbers of CASES in EXPOSED groups"),
                                 QStringLiteral("Select PERSON-TIME for EXPOSED groups"),
                                 QStringLiteral("Select number of CASES in NON-EXPOSED groups"),
                                 QStringLiteral("Select PERSON-TIME for NON-EXPOSED groups")},
                                c))
        return false;
    run.a1 = c[0];
    run.t1 = c[1];
    run.a0 = c[2];
    run.t0 = c[3];
    run.labels = SelectStratumLabels(int32_t(run.k()), run.labelsSelected);
    // Negative cases or person-time are no data.
    const std::vector<double>* columns[] = {&run.a1, &run.t1, &run.a0, &run.t0};
    // Even columns are cases and odd ones person-time, which picks the message; rows are counted
    // from 1 for the user. The first negative value ends the selection. Zeros pass, since the
    // computation excludes the strata it cannot use.
    for (size_t c = 0; c < 4; ++c)
        for (size_t i = 0; i < columns[c]->size(); ++i)
            if ((*columns[c])[i] < 0) {
                launch::ShowInvalidInputError(
                    PairedValueHolding(c, i + 1) +
                    (c % 2 == 0 ? QStringLiteral(": a number of cases must be 0 or more.")
                                : QStringLiteral(": a person-time must be 0 or more.")));
                return false;
            }
    return true;
}

void FillIncidenceReport(const IncidenceRun& r) {
    double conf = r.conf;
    const size_t k = r.k();
    const QString pc2 = report::FormatStat(100 * conf, 2);
    auto label = [&](size_t i) {
        return r.labelsSelected ? report::RtfEscape(r.labels[i]) : QString();
    };
    // The first table repeats the input, including strata that are later excluded, so its
    // numbering agrees with the second table.
    for (size_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(double(i + 1)));
        Fill(QStringLiteral("a"), General(r.a1[i]));
        Fill(QStringLiteral("pt1"), Stat(r.t1[i]));
        Fill(QStringLiteral("b"), General(r.a0[i]));
        Fill(QStringLiteral("pt2"), Stat(r.t0[i]));
        Fill(QStringLiteral("lb"), label(i));
    }
    report::DropTemplateBlock();
    Fill(QStringLiteral("pc"), pc2);
    // Missing weights are left out of the sums, so the shares of the pooled strata add up to 100:
    // weights 3 and 1 show as 75 and 25. Fixed and random weights have separate totals.
    const double W = numeric::SumIgnoringMissing(r.w), WR = numeric::SumIgnoringMissing(r.wr);
    auto share = [](double x, double sum) {
        // The asterisk marks a stratum that took no part in the pooling, such as one without
        // exposed cases when ratios are pooled.
        return x == MissingValue ? QStringLiteral("*") : Stat(100 * x / sum);
    };
    for (size_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(double(i + 1)));
        const report::IntervalTexts ratio =
            report::FormatStatIntervalDefault(r.est[i], r.lo[i], r.hi[i]);
        Fill(r.ratio() ? QStringLiteral("irr") : QStringLiteral("ird"), ratio.estimate);
        Fill(QStringLiteral("lci"), ratio.lower);
        Fill(QStringLiteral("uci"), ratio.upper);
        Fill(QStringLiteral("wt"), share(r.w[i], W));
        Fill(QStringLiteral("dwt"), share(r.wr[i], WR));
        Fill(QStringLiteral("lb"), label(i));
    }
    report::DropTemplateBlock();
    // The pooled fields are filled without a test here, because afterSelection has already put the
    // status to PooledOrShowInvalid.
    const report::IntervalTexts fixed =
        report::FormatStatIntervalDefault(r.fixed, r.fixedLower, r.fixedUpper);
    Fill(QStringLiteral("rmh"), fixed.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), fixed.lower);
    Fill(QStringLiteral("to"), fixed.upper);
    Fill(QStringLiteral("z"), Stat(r.fixedZ));
    Fill(QStringLiteral("p"), NormalTwoSidedPText(r.fixedZ));
    if (r.ratio()) FillExactConditional(r.exactCode, r.exact, conf);
    // Degrees of freedom come from the strata actually pooled, not from the rows. Six rows, one of
    // them without exposed cases, leave 5 in a ratio analysis and so 4 degrees of freedom.
    FillChiSquareTest(QStringLiteral("qc"), r.Q, r.included - 1);
    Fill(QStringLiteral("tausq"), Stat(r.tau2));
    FillISquared(r.Q, r.included, conf, r.z);
    FillRandomEffectsEstimate(r.ratio() ? QStringLiteral("dsirr") : QStringLiteral("dsird"),
                              r.random, r.randomLower, r.randomUpper, conf);
    Fill(QStringLiteral("dz"), Stat(r.randomZ));
    Fill(QStringLiteral("dp"), NormalTwoSidedPText(r.randomZ));
    // Receives the full k rows, so excluded strata arrive as MissingValue; the ratio flag tells
    // which scale the estimates are on.
    numeric::ReportBiasIndicators(r.est, r.lo, r.hi, r.limitSE, int32_t(k), conf, r.ratio(), Fill,
                                  Formats());
}

void DrawIncidencePlots(const IncidenceRun& r, QWidget* out) {
    const size_t k = r.k();
    const QString measure = r.ratio() ? QStringLiteral("ratio") : QStringLiteral("difference");
    // Counts rows, excluded strata among them, so four rows are enough for the bias plot.
    if (k > 3) {
        graphics::FunnelPlotArgs f;
        f.estimates = r.est;
        // Total person-time stands for the size of a study, as there are no head counts.
        for (size_t i = 0; i < k; ++i) f.sizes.push_back(r.t1[i] + r.t0[i]);
        f.weights = r.w;
        f.estimateLabel = QStringLiteral("Incidence rate ") + measure;
        f.lowerLimits = r.lo;
        f.upperLimits = r.hi;
        f.confidenceLevel = r.conf;
        f.z = r.z;
        f.pooledEstimate = r.fixed;
        f.logScale = r.ratio();
        DrawBiasAssessmentPlot(f, out);
    }
    graphics::StrataForestPlotArgs a;
    // Each row of the table has four figures, so the two person-times are given twice.
    for (size_t i = 0; i < k; ++i) a.table.push_back({r.t1[i], r.t0[i], r.t1[i], r.t0[i]});
    for (const QString& label : r.labels) a.labels << label;
    a.estimates = r.est;
    a.lowerLimits = r.lo;
    a.upperLimits = r.hi;
    // The flags are -1 where a limit could not be formed, as for an excluded stratum or a
    // difference of exactly 0.
    a.lowerOpen = r.loMissing;
    a.upperOpen = r.hiMissing;
    a.confidenceLevel = r.conf;
    a.measureName = QStringLiteral("incidence rate ") + measure;
    a.target = out;
    // The shared arguments hold the strata; each of the two sets adds its own weights, pooled
    // value, limits and title. The drawing function has to match the measure.
    DrawFixedAndRandomForestPlots(
        a, r.ratio() ? graphics::DrawStrataForestPlot : graphics::DrawDifferenceForestPlot,
        {r.w, r.fixed, r.fixedLower, r.fixedUpper,
         QStringLiteral("Incidence rate ") + measure +
             QStringLiteral(" meta-analysis plot [fixed effects]")},
        {r.wr, r.random, r.randomLower, r.randomUpper,
         QStringLiteral("Incidence rate ") + measure +
             QStringLiteral(" meta-analysis plot [random effects]")});
}

}  // namespace

void RunIncidenceRateMeta(int32_t helpContext, int32_t mode) {
    IncidenceRun r;
    // A mode other than the difference falls back to the ratio, so ratio() has just two cases to
    // tell apart. This must precede the choice of template below.
    r.mode = mode == kIncidenceRateDifference ? kIncidenceRateDifference : kIncidenceRateRatio;
    AnalysisFrame frame;
    frame.templateFile = r.ratio() ? QStringLiteral("irrmeta.rtf") : QStringLiteral("irdmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectIncidenceData(r); };
    frame.afterSelection = [&] {
        // A failed pooling is dealt with here, before the report is filled, unlike in the effect
        // size command, which goes on with the study rows.
        r.Compute();
        return PooledOrShowInvalid(r.status);
    };
    frame.compute = [&] {
        FillIncidenceReport(r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawIncidencePlots(r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
