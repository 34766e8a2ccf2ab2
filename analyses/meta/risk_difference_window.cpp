// risk_difference_window.cpp: the risk difference meta-analysis command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/risk_difference_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "analyses/meta/risk_difference_computation.h"
#include "graphics/forest_drawing.h"
#include "graphics/funnel_plot.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/bias_indicators.h"
#include "numeric/numeric_utilities.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::meta {

namespace {

using platform::runtime::MissingValue;

// Carries the risk difference meta-analysis from selected 2 x 2 tables to report and plots.
// RiskDifferenceRun holds the selection, the options and all results; its Compute pools the strata
// through StratumRiskDifferences, and the report and plots only read what it left. Strata with an
// empty arm stay in the series as MissingValue, so they keep their row while the degrees of
// freedom count the others. The steps run as callbacks of an AnalysisFrame, and the status decides
// whether the pooled figures are accepted.
struct RiskDifferenceRun {
    StratumSelection s;
    numeric::MetaPoolingOptions options;
    double rdMH = MissingValue, lower = MissingValue, upper = MissingValue, chi = MissingValue;
    double Q = 0, rdDL = MissingValue, chiDL = MissingValue, lowerDL = MissingValue,
           upperDL = MissingValue, tau2 = 0;
    std::vector<double> RD, W, WR, lci, uci, N, limitSE;
    std::vector<int32_t> lowerMissing, upperMissing;
    std::vector<int16_t> corrected;
    int32_t used = 0;  // strata with both arms
    int32_t status = -1;

    // Needs s filled by the selection. The options are stored, not just passed on, because the
    // report names the limit method and the correction from them.
    void Compute() {
        options = PoolingOptionsFromSettings();
        const size_t k = size_t(s.k);
        // Sizes the series before they are indexed by the computation, and leaves strata it never
        // reaches after an early return as missing. limitSE is not in the list because the
        // computation sizes it itself.
        for (auto* v : {&RD, &W, &WR, &lci, &uci, &N}) v->assign(k, MissingValue);
        lowerMissing.assign(k, 0);
        upperMissing.assign(k, 0);
        corrected.assign(k, 0);
        StratumRiskDifferences(s.k, s.table, rdMH, lower, upper, chi, s.z, s.conf, RD, W, WR, lci,
                               uci, N, lowerMissing, upperMissing, Q, rdDL, chiDL, lowerDL, upperDL,
                               tau2, corrected, status, options, limitSE);
        // A stratum has a difference exactly when both arms have subjects, so counting the
        // differences gives the number pooled. Each comparison adds 1 or 0, and the reset keeps a
        // second call from adding to the first.
        used = 0;
        for (double d : RD) used += d != MissingValue;
    }
};

// MissingValue is tested before the division, which would otherwise turn it into a figure that
// looks like a percentage. A weight of 50 in a sum of 200 gives 25.
QString Share(double x, double sum) {
    return x == MissingValue ? QStringLiteral("*") : Stat(100 * x / sum);
}

void FillRiskDifferenceReport(const RiskDifferenceRun& r) {
    const StratumSelection& s = r.s;
    double conf = s.conf;
    FillStratumCounts(s, [&](int32_t i) {
        QString note = s.labelsSelected ? report::RtfEscape(s.labels[size_t(i)]) : QString();
        // The computation flags a corrected stratum with -1, so the test is against 0 rather than
        // for a positive value.
        if (r.corrected[size_t(i)] != 0) {
            // The note of the correction service, without its exclusion rule (no stratum is
            // excluded for a lack of events here).
            numeric::MetaStratumTable one = {{1, 1, 1, 1}};
            note +=
                numeric::FormatContinuityCorrectionNote(one, 0, false, {-1}, {}, r.options.MetaCC);
        }
        return note;
    });
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("method"),
         r.options.MetaExact ? QStringLiteral("Miettinen") : QStringLiteral("approximate"));
    // Leaving missing weights out of the sums makes the shares of the pooled strata add up to 100
    // apart from rounding.
    const double sumW = numeric::SumIgnoringMissing(r.W), sumWR = numeric::SumIgnoringMissing(r.WR);
    for (int32_t i = 0; i < s.k; ++i) {
        report::RepeatTemplateBlock();
        const size_t j = size_t(i);
        Fill(QStringLiteral("st"), General(i + 1));
        const report::IntervalTexts rd =
            report::FormatStatIntervalDefault(r.RD[j], r.lci[j], r.uci[j]);
        Fill(QStringLiteral("rd"), rd.estimate);
        Fill(QStringLiteral("lci"), rd.lower);
        Fill(QStringLiteral("uci"), rd.upper);
        Fill(QStringLiteral("wt"), Share(r.W[j], sumW));
        Fill(QStringLiteral("dwt"), Share(r.WR[j], sumWR));
        Fill(QStringLiteral("lb"), s.labelsSelected ? report::RtfEscape(s.labels[j]) : QString());
    }
    // The block is dropped once the last stratum row is written and before the pooled figures,
    // which reuse the pc tag filled above.
    report::DropTemplateBlock();
    const report::IntervalTexts pooled =
        report::FormatStatIntervalDefault(r.rdMH, r.lower, r.upper);
    Fill(QStringLiteral("rmh"), pooled.estimate);
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("from"), pooled.lower);
    Fill(QStringLiteral("to"), pooled.upper);
    FillChiSquareTest(QStringLiteral("x2"), r.chi, 1);
    // Q and I-squared go by used, not s.k: of 6 strata, one with an empty arm leaves 5 pooled and
    // 4 degrees of freedom.
    FillChiSquareTest(QStringLiteral("qc"), r.Q, r.used - 1);
    Fill(QStringLiteral("tausq"), Stat(r.tau2));
    FillISquared(r.Q, r.used, conf, s.z);
    FillRandomEffectsEstimate(QStringLiteral("dsrd"), r.rdDL, r.lowerDL, r.upperDL, conf);
    FillChiSquareTest(QStringLiteral("dsx2"), r.chiDL, 1);
    // The whole series is passed with s.k as its length, so limitSE has to stay aligned with RD
    // stratum by stratum, missing values included.
    numeric::ReportBiasIndicators(r.RD, r.lci, r.uci, r.limitSE, s.k, conf, false, Fill, Formats());
}

void DrawRiskDifferencePlots(const RiskDifferenceRun& r, QWidget* out) {
    const StratumSelection& s = r.s;
    // The threshold counts the selected strata, those with an empty arm included, so 4 selected
    // strata are enough even if fewer were pooled.
    if (s.k > 3) {
        graphics::FunnelPlotArgs f;
        f.estimates = r.RD;
        f.sizes = r.N;
        f.weights = r.W;
        f.estimateLabel = QStringLiteral("Risk difference");
        f.lowerLimits = r.lci;
        f.upperLimits = r.uci;
        f.confidenceLevel = s.conf;
        f.z = s.z;
        f.pooledEstimate = r.rdMH;
        DrawBiasAssessmentPlot(f, out);
    }
    // Both forest plots share the strata, their limits and the missing flags; the weights, pooled
    // estimate and title are what differ.
    DrawFixedAndRandomForestPlots(
        StratumForestArgs(s, r.RD, r.lci, r.uci, r.lowerMissing, r.upperMissing,
                          QStringLiteral("risk difference"), out),
        graphics::DrawDifferenceForestPlot,
        {r.W, r.rdMH, r.lower, r.upper,
         QStringLiteral("Risk difference meta-analysis plot [fixed effects]")},
        {r.WR, r.rdDL, r.lowerDL, r.upperDL,
         QStringLiteral("Risk difference meta-analysis plot [random effects]")});
}

}  // namespace

// The callbacks refer to the local r, so they are valid only until this function returns.
void RunRiskDifferenceMeta(int32_t helpContext) {
    RiskDifferenceRun r;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("rdmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectMetaStratumData(r.s); };
    // Pooling comes before the report so that a status of -1 is dealt with while nothing has been
    // filled from incomplete results.
    frame.afterSelection = [&] {
        r.Compute();
        return PooledOrShowInvalid(r.status);
    };
    frame.compute = [&] {
        FillRiskDifferenceReport(r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawRiskDifferencePlots(r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
