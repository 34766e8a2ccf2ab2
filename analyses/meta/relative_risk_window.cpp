// relative_risk_window.cpp: the relative risk meta-analysis command's front end; the pooling is
// the numeric services' Mantel-Haenszel relative risk.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/relative_risk_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "graphics/forest_drawing.h"
#include "graphics/funnel_plot.h"
#include "graphics/graph_state.h"
#include "graphics/labbe_plot.h"
#include "graphics/strata_forest_plot.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/mantel_haenszel.h"
#include "numeric/numeric_utilities.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "shell/services/settings.h"

namespace korvane::analyses::meta {

namespace {

using platform::runtime::MissingValue;

struct RelativeRiskRun {
    StratumSelection s;
    numeric::MetaPoolingOptions options;
    numeric::StratumLimitArrays st;
    numeric::MantelHaenszelRelativeRiskResult pooled;
    std::vector<double> aLower, aUpper;  // approximate limits for the bias statistics
};

void FillRelativeRiskReport(RelativeRiskRun& r) {
    const StratumSelection& s = r.s;
    double conf = s.conf;
    const QString pc2 = report::FormatStat(100 * conf, 2);
    for (int32_t i = 0; i < s.k; ++i) {
        report::RepeatTemplateBlock();
        const numeric::StratumCells& t = s.table[size_t(i)];
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("a"), General(t.a));
        Fill(QStringLiteral("b"), General(t.b));
        Fill(QStringLiteral("c"), General(t.c));
        Fill(QStringLiteral("d"), General(t.d));
        Fill(QStringLiteral("lb"),
             s.labelsSelected ? report::RtfEscape(s.labels[size_t(i)]) : QString());
    }
    report::DropTemplateBlock();
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("method"),
         r.options.MetaExact ? QStringLiteral("Koopman") : QStringLiteral("approximate"));
    const double W = numeric::SumIgnoringMissing(r.st.FixedWeights);
    const double WR = numeric::SumIgnoringMissing(r.st.RandomWeights);
    for (int32_t i = 0; i < s.k; ++i) {
        const size_t j = size_t(i);
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("rr"), Stat(r.st.StratumEstimates[j]));
        Fill(QStringLiteral("lci"), Stat(r.st.StratumLower[j]));
        Fill(QStringLiteral("uci"), Stat(r.st.StratumUpper[j]));
        Fill(QStringLiteral("wt"), Stat(100 * r.st.FixedWeights[j] / W));
        Fill(QStringLiteral("dwt"), Stat(100 * r.st.RandomWeights[j] / WR));
        Fill(QStringLiteral("lb"), StratumNote(s, i, r.st.CorrectedFlags, r.options.MetaCC));
    }
    report::DropTemplateBlock();
    const numeric::MantelHaenszelRelativeRiskResult& p = r.pooled;
    Fill(QStringLiteral("rr"), Stat(p.PooledRelativeRisk));
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), Stat(p.PooledLower));
    Fill(QStringLiteral("to"), Stat(p.PooledUpper));
    Fill(QStringLiteral("x2"), Stat(p.PooledChiSquare));
    Fill(QStringLiteral("df"), QStringLiteral("1"));
    Fill(QStringLiteral("xp"),
         numeric::FormatPValue(numeric::ChiSquareTailP(p.PooledChiSquare, 1)));
    const int32_t m = p.IncludedCount;
    Fill(QStringLiteral("qc"), Stat(p.CochranQ));
    Fill(QStringLiteral("df"), General(m - 1));
    Fill(QStringLiteral("xp"),
         m > 1 ? numeric::FormatPValue(numeric::ChiSquareTailP(p.CochranQ, m - 1))
               : QStringLiteral("*"));
    Fill(QStringLiteral("tausq"), Stat(p.TauSquared));
    FillISquared(p.CochranQ, m, conf, s.z);
    Fill(QStringLiteral("dsrr"), Stat(p.RandomRelativeRisk));
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("dsll"), Stat(p.RandomLower));
    Fill(QStringLiteral("dsul"), Stat(p.RandomUpper));
    Fill(QStringLiteral("dsx2"), Stat(p.RandomChiSquare));
    Fill(QStringLiteral("df"), QStringLiteral("1"));
    Fill(QStringLiteral("xp"),
         numeric::FormatPValue(numeric::ChiSquareTailP(p.RandomChiSquare, 1)));
    r.aLower.assign(size_t(s.k), 0);
    r.aUpper.assign(size_t(s.k), 0);
    numeric::StratumRelativeRiskLimits(s.table, s.k, s.z, r.aLower, r.aUpper, r.options.MetaCC);
    numeric::ReportBiasIndicators(r.st.StratumEstimates, r.aLower, r.aUpper, s.k, conf, true, Fill,
                                  Formats());
    numeric::ScoreBiasRegression(s.table, s.k, conf, 2, Fill, Formats());
}

void DrawRelativeRiskPlots(const RelativeRiskRun& r, QWidget* out) {
    const StratumSelection& s = r.s;
    const numeric::MantelHaenszelRelativeRiskResult& p = r.pooled;
    if (s.k > 3 && graphics::OpenCloseGraphMetafile(true)) {
        const shell::MetaOptions& m = shell::Settings().Meta;
        graphics::FunnelPlotArgs f;
        f.estimates = r.st.StratumEstimates;
        f.sizes = r.st.StratumTotals;
        f.weights = r.st.FixedWeights;
        f.estimateLabel = QStringLiteral("Relative risk");
        f.lowerLimits = r.aLower;
        f.upperLimits = r.aUpper;
        f.confidenceLevel = s.conf;
        f.z = s.z;
        f.pooledEstimate = p.PooledRelativeRisk;
        f.logScale = true;
        f.plotMode = m.BiasPlotAxis;
        f.showLimits = m.BiasPlotCI;
        const bool drawn = graphics::DrawFunnelPlot(f);
        graphics::OpenCloseGraphMetafile(false);
        if (drawn) graphics::InsertAnalysisPlot(out);
    }
    graphics::LabbePlotArgs l;
    l.table = s.table;
    l.ratio = p.PooledRelativeRisk;
    l.target = out;
    graphics::DrawLabbePlot(l);
    graphics::StrataForestPlotArgs a;
    a.table = s.table;
    for (const QString& label : s.labels) a.labels << label;
    a.estimates = r.st.StratumEstimates;
    a.lowerLimits = r.st.StratumLower;
    a.upperLimits = r.st.StratumUpper;
    a.lowerOpen = r.st.LowerMissingFlags;
    a.upperOpen = r.st.UpperMissingFlags;
    a.confidenceLevel = s.conf;
    a.measureName = QStringLiteral("relative risk");
    a.target = out;
    DrawFixedAndRandomForestPlots(
        a, graphics::DrawStrataForestPlot,
        {r.st.FixedWeights, p.PooledRelativeRisk, p.PooledLower, p.PooledUpper,
         QStringLiteral("Relative risk meta-analysis plot (fixed effects)")},
        {r.st.RandomWeights, p.RandomRelativeRisk, p.RandomLower, p.RandomUpper,
         QStringLiteral("Relative risk meta-analysis plot (random effects)")});
}

}  // namespace

void RunRelativeRiskMeta(int32_t helpContext) {
    RelativeRiskRun r;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("rrmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectMetaStratumData(r.s); };
    frame.afterSelection = [&] {
        const shell::MetaOptions& m = shell::Settings().Meta;
        r.options = {m.ContinuityCorrection, m.ExactMethods, m.DelayedCorrection};
        r.st.Resize(size_t(r.s.k));
        numeric::PoolMantelHaenszelRelativeRisk(r.s.k, r.s.table, r.s.z, r.options, r.st, r.pooled);
        if (r.pooled.Status == 0) return true;
        launch::ShowInvalidInputError();
        return false;
    };
    frame.compute = [&] {
        FillRelativeRiskReport(r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawRelativeRiskPlots(r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
