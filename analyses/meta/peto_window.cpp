// peto_window.cpp: the Peto odds ratio meta-analysis command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/peto_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "analyses/meta/peto_computation.h"
#include "graphics/forest_drawing.h"
#include "graphics/funnel_plot.h"
#include "graphics/labbe_plot.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/bias_indicators.h"
#include "numeric/numeric_utilities.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::meta {

namespace {

using platform::runtime::MissingValue;

// Runs the Peto odds ratio meta-analysis from the choice of strata to the report and plots. The
// selection fills s, ComputePetoOddsRatioMeta turns its tables into r, and the report and plots
// then read both without changing them. Vectors in r count strata from 0 while the report numbers
// them from 1, and a figure that is undefined for a stratum is MissingValue and prints as "*".
void FillPetoReport(const StratumSelection& s, const PetoResult& r) {
    double conf = s.conf;
    const int32_t k = s.k;
    // Peto's method applies no continuity correction, so zero flags and a correction of 0 leave
    // the note with just the label or the exclusion mark.
    const std::vector<int16_t> none(size_t(k), 0);
    auto note = [&](int32_t i) { return StratumNote(s, i, none, 0); };
    FillStratumCounts(s, note);
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    // Positive whenever the report is reached, since a run without variance stops before it; the
    // division below relies on that. Variances of 2 and 6 give weights of 25 and 75 percent.
    const double sumV = numeric::SumIgnoringMissing(r.V);
    for (int32_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        const size_t j = size_t(i);
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("oe"), Stat(r.OE[j]));
        const report::IntervalTexts odds =
            report::FormatStatIntervalDefault(r.OR[j], r.lower[j], r.upper[j]);
        Fill(QStringLiteral("or"), odds.estimate);
        Fill(QStringLiteral("lci"), odds.lower);
        Fill(QStringLiteral("uci"), odds.upper);
        // An empty stratum has a missing variance and gets "*". A stratum with a zero margin has
        // variance 0 and shows a weight of 0.
        Fill(QStringLiteral("wt"),
             r.V[j] == MissingValue ? QStringLiteral("*") : Stat(100 * r.V[j] / sumV));
        Fill(QStringLiteral("lb"), note(i));
    }
    report::DropTemplateBlock();
    // A second pass over the strata, for a separate block with the variances and tests; the first
    // block has to be dropped before this one can be repeated.
    for (int32_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        const size_t j = size_t(i);
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("v"), Stat(r.V[j]));
        Fill(QStringLiteral("z"), Stat(r.Z[j]));
        Fill(QStringLiteral("p"), NormalTwoSidedPText(r.Z[j]));
        Fill(QStringLiteral("lb"), note(i));
    }
    report::DropTemplateBlock();
    const report::IntervalTexts pooled =
        report::FormatStatIntervalDefault(r.pooled, r.pooledLower, r.pooledUpper);
    Fill(QStringLiteral("por"), pooled.estimate);
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("from"), pooled.lower);
    Fill(QStringLiteral("to"), pooled.upper);
    Fill(QStringLiteral("z"), Stat(r.pooledZ));
    Fill(QStringLiteral("p"), NormalTwoSidedPText(r.pooledZ));
    // r.m counts only strata with a positive variance. With one such stratum df is 0 and the P
    // value prints as "*".
    FillChiSquareTest(QStringLiteral("qc"), r.Q, r.m - 1);
    FillISquared(r.Q, r.m, conf, s.z);
    numeric::ReportBiasIndicators(r.OR, r.lower, r.upper, r.logSE, k, conf, true, Fill, Formats());
    numeric::ScoreBiasRegression(s.table, k, conf, 1, Fill, Formats());
}

void DrawPetoPlots(const StratumSelection& s, const PetoResult& r, QWidget* out) {
    graphics::FunnelPlotArgs f;
    f.confidenceLevel = s.conf;
    f.z = s.z;
    f.pooledEstimate = r.pooled;
    f.lowerLimits = r.lower;
    f.upperLimits = r.upper;
    // Counts all selected strata, including those without information.
    if (s.k > 3) {
        f.estimates = r.OR;
        f.sizes = r.N;
        f.weights = r.V;
        f.estimateLabel = QStringLiteral("Peto odds ratio");
        f.logScale = true;
        DrawBiasAssessmentPlot(f, out);
    }
    graphics::LabbePlotArgs l;
    l.table = s.table;
    l.ratio = 0;
    l.target = out;
    graphics::DrawLabbePlot(l);
    graphics::StrataForestPlotArgs a;
    a.table = s.table;
    a.weights = r.V;
    for (const QString& label : s.labels) a.labels << label;
    a.estimates = r.OR;
    a.lowerLimits = r.lower;
    a.upperLimits = r.upper;
    // No limit is flagged as open: Peto limits are computed from a positive variance or are
    // missing, never unbounded.
    a.lowerOpen.assign(size_t(s.k), 0);
    a.upperOpen.assign(size_t(s.k), 0);
    a.pooledEstimate = r.pooled;
    a.pooledLower = r.pooledLower;
    a.pooledUpper = r.pooledUpper;
    a.confidenceLevel = s.conf;
    a.title = QStringLiteral("Peto odds ratio plot");
    a.measureName = QStringLiteral("Peto odds ratio");
    a.target = out;
    graphics::DrawStrataForestPlot(a);
    // Reuses f, so each field the first plot may have set differently is set again, while the
    // level, z, pooled value and limits carry over. The axis is linear because a variance can be
    // 0, which has no logarithm. With exactly three strata this is the only bias plot drawn.
    if (s.k > 2) {
        f.estimates = r.V;
        f.sizes = r.OE;
        f.weights = r.OE;
        f.estimateLabel = QStringLiteral("Peto weights");
        f.logScale = false;
        f.peto = true;
        DrawBiasAssessmentPlot(f, out);
    }
}

}  // namespace

// s and r outlive the callbacks that refer to them because RunAnalysisFrame is called before they
// go out of scope.
void RunPetoOddsRatioMeta(int32_t helpContext) {
    StratumSelection s;
    PetoResult r;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("peto.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectMetaStratumData(s); };
    // The fault code serves as the status: 0 goes on to the report, kPetoNoVariance shows the
    // invalid-input message and stops. A single stratum of 5, 3, 0, 0 ends here, as c + d = 0
    // makes its variance 0.
    frame.afterSelection = [&] {
        r = ComputePetoOddsRatioMeta(s.table, s.z);
        return PooledOrShowInvalid(r.fault);
    };
    frame.compute = [&] {
        FillPetoReport(s, r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawPetoPlots(s, r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
