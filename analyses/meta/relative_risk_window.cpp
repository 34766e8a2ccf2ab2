// relative_risk_window.cpp: the relative risk meta-analysis command's front end; the pooling is
// the numeric services' Mantel-Haenszel relative risk.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/relative_risk_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "graphics/forest_drawing.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/bias_indicators.h"
#include "numeric/mantel_haenszel.h"
#include "numeric/numeric_utilities.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::meta {

namespace {

// Carries the relative risk meta-analysis from selected 2 x 2 tables to report and plots. A
// RelativeRiskRun is shared by the steps: the selection fills s, the numeric services fill st with
// the strata and pooled with the combined figures, and the report and plots are built from these.
// The report step also leaves approximate limits in the run that the plots use, so it has to come
// before them. An AnalysisFrame receives the steps as callbacks.
struct RelativeRiskRun {
    StratumSelection s;
    numeric::MetaPoolingOptions options;
    numeric::StratumLimitArrays st;
    numeric::MantelHaenszelRelativeRiskResult pooled;
    std::vector<double> aLower, aUpper;  // approximate limits for the bias statistics
};

// Takes the run by non-const reference because the bias indicators at the end are handed aLower
// and aUpper to fill. The order of the Fill calls matters as well: rr and pc are used both for the
// strata and for the pooled result.
void FillRelativeRiskReport(RelativeRiskRun& r) {
    const StratumSelection& s = r.s;
    double conf = s.conf;
    const QString pc2 = report::FormatStat(100 * conf, 2);
    FillStratumCounts(s, [&](int32_t i) {
        return s.labelsSelected ? report::RtfEscape(s.labels[size_t(i)]) : QString();
    });
    Fill(QStringLiteral("pc"), pc2);
    // Names the method behind the stratum limits, so it has to follow the same MetaExact option
    // that the pooling was given.
    Fill(QStringLiteral("method"),
         r.options.MetaExact ? QStringLiteral("Koopman") : QStringLiteral("approximate"));
    // Missing weights are left out of the totals, so the percentages are shares among the strata
    // that have a weight: 20 in a total of 80 gives 25.
    const double W = numeric::SumIgnoringMissing(r.st.FixedWeights);
    const double WR = numeric::SumIgnoringMissing(r.st.RandomWeights);
    for (int32_t i = 0; i < s.k; ++i) {
        const size_t j = size_t(i);
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(i + 1));
        const report::IntervalTexts rr = report::FormatStatIntervalDefault(
            r.st.StratumEstimates[j], r.st.StratumLower[j], r.st.StratumUpper[j]);
        Fill(QStringLiteral("rr"), rr.estimate);
        Fill(QStringLiteral("lci"), rr.lower);
        Fill(QStringLiteral("uci"), rr.upper);
        Fill(QStringLiteral("wt"), Stat(100 * r.st.FixedWeights[j] / W));
        Fill(QStringLiteral("dwt"), Stat(100 * r.st.RandomWeights[j] / WR));
        // The note is given the correction flags and the MetaCC used for pooling, so that it
        // describes the correction in force for these figures.
        Fill(QStringLiteral("lb"), StratumNote(s, i, r.st.CorrectedFlags, r.options.MetaCC));
    }
    report::DropTemplateBlock();
    const numeric::MantelHaenszelRelativeRiskResult& p = r.pooled;
    const report::IntervalTexts pooled =
        report::FormatStatIntervalDefault(p.PooledRelativeRisk, p.PooledLower, p.PooledUpper);
    Fill(QStringLiteral("rr"), pooled.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), pooled.lower);
    Fill(QStringLiteral("to"), pooled.upper);
    FillChiSquareTest(QStringLiteral("x2"), p.PooledChiSquare, 1);
    // Q and I-squared rest on the strata that entered the pooling, not on all those selected: with
    // 10 selected and 8 included, Q has 7 degrees of freedom.
    const int32_t m = p.IncludedCount;
    FillChiSquareTest(QStringLiteral("qc"), p.CochranQ, m - 1);
    Fill(QStringLiteral("tausq"), Stat(p.TauSquared));
    FillISquared(p.CochranQ, m, conf, s.z);
    FillRandomEffectsEstimate(QStringLiteral("dsrr"), p.RandomRelativeRisk, p.RandomLower,
                              p.RandomUpper, conf);
    FillChiSquareTest(QStringLiteral("dsx2"), p.RandomChiSquare, 1);
    // Approximate limits are kept apart from those in r.st, which may be the Koopman ones. They
    // stay in the run for DrawRelativeRiskPlots.
    FillStratumRatioBiasIndicators(s, r.st.StratumEstimates, numeric::StratumRelativeRiskLimits, 2,
                                   r.options.MetaCC, r.aLower, r.aUpper);
}

// Reads aLower and aUpper, which nothing but the report step sets here; drawn before the report,
// the plots would get them empty.
void DrawRelativeRiskPlots(const RelativeRiskRun& r, QWidget* out) {
    const numeric::MantelHaenszelRelativeRiskResult& p = r.pooled;
    DrawStratumRatioPlots(r.s, r.st, r.aLower, r.aUpper, QStringLiteral("Relative risk"),
                          QStringLiteral("relative risk"), true,
                          {r.st.FixedWeights, p.PooledRelativeRisk, p.PooledLower, p.PooledUpper,
                           QStringLiteral("Relative risk meta-analysis plot (fixed effects)")},
                          {r.st.RandomWeights, p.RandomRelativeRisk, p.RandomLower, p.RandomUpper,
                           QStringLiteral("Relative risk meta-analysis plot (random effects)")},
                          out);
}

}  // namespace

// r lives on this stack frame and the callbacks refer to it, so none of them may outlast the call
// to RunAnalysisFrame.
void RunRelativeRiskMeta(int32_t helpContext) {
    RelativeRiskRun r;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("rrmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectMetaStratumData(r.s); };
    frame.afterSelection = [&] {
        // The options are read once per run and kept in r, so the pooling, the method name and the
        // notes in the report agree even if the settings change afterwards.
        r.options = PoolingOptionsFromSettings();
        // The stratum arrays are sized to k before the pooling is given them to fill.
        r.st.Resize(size_t(r.s.k));
        numeric::PoolMantelHaenszelRelativeRisk(r.s.k, r.s.table, r.s.z, r.options, r.st, r.pooled);
        // The status is checked before the report step, which divides by the weight totals and
        // assumes there is a pooled result.
        return PooledOrShowInvalid(r.pooled.Status);
    };
    frame.compute = [&] {
        FillRelativeRiskReport(r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawRelativeRiskPlots(r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
