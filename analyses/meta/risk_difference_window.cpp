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
#include "graphics/graph_state.h"
#include "graphics/strata_forest_plot.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/numeric_utilities.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "shell/services/settings.h"

namespace korvane::analyses::meta {

namespace {

using platform::runtime::MissingValue;

struct RiskDifferenceRun {
    StratumSelection s;
    numeric::MetaPoolingOptions options;
    double rdMH = MissingValue, lower = MissingValue, upper = MissingValue, chi = MissingValue;
    double Q = 0, rdDL = MissingValue, chiDL = MissingValue, lowerDL = MissingValue,
           upperDL = MissingValue, tau2 = 0;
    std::vector<double> RD, W, WR, lci, uci, N;
    std::vector<int32_t> lowerMissing, upperMissing;
    std::vector<int16_t> corrected;
    int32_t used = 0;  // strata with both arms
    int32_t status = -1;

    void Compute() {
        const shell::MetaOptions& m = shell::Settings().Meta;
        options = {m.ContinuityCorrection, m.ExactMethods, m.DelayedCorrection};
        const size_t k = size_t(s.k);
        for (auto* v : {&RD, &W, &WR, &lci, &uci, &N}) v->assign(k, MissingValue);
        lowerMissing.assign(k, 0);
        upperMissing.assign(k, 0);
        corrected.assign(k, 0);
        StratumRiskDifferences(s.k, s.table, rdMH, lower, upper, chi, s.z, s.conf, RD, W, WR, lci,
                               uci, N, lowerMissing, upperMissing, Q, rdDL, chiDL, lowerDL, upperDL,
                               tau2, corrected, status, options);
        used = 0;
        for (double d : RD) used += d != MissingValue;
    }
};

QString Share(double x, double sum) {
    return x == MissingValue ? QStringLiteral("*") : Stat(100 * x / sum);
}

void FillRiskDifferenceReport(const RiskDifferenceRun& r) {
    const StratumSelection& s = r.s;
    double conf = s.conf;
    for (int32_t i = 0; i < s.k; ++i) {
        report::RepeatTemplateBlock();
        const numeric::StratumCells& t = s.table[size_t(i)];
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("a"), General(t.a));
        Fill(QStringLiteral("b"), General(t.b));
        Fill(QStringLiteral("c"), General(t.c));
        Fill(QStringLiteral("d"), General(t.d));
        QString note = s.labelsSelected ? report::RtfEscape(s.labels[size_t(i)]) : QString();
        if (r.corrected[size_t(i)] != 0) {
            // The note of the correction service, without its exclusion rule (no stratum is
            // excluded for a lack of events here).
            numeric::MetaStratumTable one = {{1, 1, 1, 1}};
            note +=
                numeric::FormatContinuityCorrectionNote(one, 0, false, {-1}, {}, r.options.MetaCC);
        }
        Fill(QStringLiteral("lb"), note);
    }
    report::DropTemplateBlock();
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("method"),
         r.options.MetaExact ? QStringLiteral("Miettinen") : QStringLiteral("approximate"));
    const double sumW = numeric::SumIgnoringMissing(r.W), sumWR = numeric::SumIgnoringMissing(r.WR);
    for (int32_t i = 0; i < s.k; ++i) {
        report::RepeatTemplateBlock();
        const size_t j = size_t(i);
        Fill(QStringLiteral("st"), General(i + 1));
        Fill(QStringLiteral("rd"), Stat(r.RD[j]));
        Fill(QStringLiteral("lci"), Stat(r.lci[j]));
        Fill(QStringLiteral("uci"), Stat(r.uci[j]));
        Fill(QStringLiteral("wt"), Share(r.W[j], sumW));
        Fill(QStringLiteral("dwt"), Share(r.WR[j], sumWR));
        Fill(QStringLiteral("lb"), s.labelsSelected ? report::RtfEscape(s.labels[j]) : QString());
    }
    report::DropTemplateBlock();
    Fill(QStringLiteral("rmh"), Stat(r.rdMH));
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("from"), Stat(r.lower));
    Fill(QStringLiteral("to"), Stat(r.upper));
    Fill(QStringLiteral("x2"), Stat(r.chi));
    Fill(QStringLiteral("df"), QStringLiteral("1"));
    Fill(QStringLiteral("xp"), numeric::FormatPValue(numeric::ChiSquareTailP(r.chi, 1)));
    Fill(QStringLiteral("qc"), Stat(r.Q));
    Fill(QStringLiteral("df"), General(r.used - 1));
    Fill(QStringLiteral("xp"), r.used > 1
                                   ? numeric::FormatPValue(numeric::ChiSquareTailP(r.Q, r.used - 1))
                                   : QStringLiteral("*"));
    Fill(QStringLiteral("tausq"), Stat(r.tau2));
    FillISquared(r.Q, r.used, conf, s.z);
    Fill(QStringLiteral("dsrd"), Stat(r.rdDL));
    Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    Fill(QStringLiteral("dsll"), Stat(r.lowerDL));
    Fill(QStringLiteral("dsul"), Stat(r.upperDL));
    Fill(QStringLiteral("dsx2"), Stat(r.chiDL));
    Fill(QStringLiteral("df"), QStringLiteral("1"));
    Fill(QStringLiteral("xp"), numeric::FormatPValue(numeric::ChiSquareTailP(r.chiDL, 1)));
    numeric::ReportBiasIndicators(r.RD, r.lci, r.uci, s.k, conf, false, Fill, Formats());
}

void DrawRiskDifferencePlots(const RiskDifferenceRun& r, QWidget* out) {
    const StratumSelection& s = r.s;
    if (s.k > 3 && graphics::OpenCloseGraphMetafile(true)) {
        const shell::MetaOptions& m = shell::Settings().Meta;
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
        f.plotMode = m.BiasPlotAxis;
        f.showLimits = m.BiasPlotCI;
        const bool drawn = graphics::DrawFunnelPlot(f);
        graphics::OpenCloseGraphMetafile(false);
        if (drawn) graphics::InsertAnalysisPlot(out);
    }
    graphics::StrataForestPlotArgs a;
    a.table = s.table;
    for (const QString& label : s.labels) a.labels << label;
    a.estimates = r.RD;
    a.lowerLimits = r.lci;
    a.upperLimits = r.uci;
    a.lowerOpen = r.lowerMissing;
    a.upperOpen = r.upperMissing;
    a.confidenceLevel = s.conf;
    a.measureName = QStringLiteral("risk difference");
    a.target = out;
    DrawFixedAndRandomForestPlots(
        a, graphics::DrawDifferenceForestPlot,
        {r.W, r.rdMH, r.lower, r.upper,
         QStringLiteral("Risk difference meta-analysis plot [fixed effects]")},
        {r.WR, r.rdDL, r.lowerDL, r.upperDL,
         QStringLiteral("Risk difference meta-analysis plot [random effects]")});
}

}  // namespace

void RunRiskDifferenceMeta(int32_t helpContext) {
    RiskDifferenceRun r;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("rdmeta.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectMetaStratumData(r.s); };
    frame.afterSelection = [&] {
        r.Compute();
        if (r.status == 0) return true;
        launch::ShowInvalidInputError();
        return false;
    };
    frame.compute = [&] {
        FillRiskDifferenceReport(r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawRiskDifferencePlots(r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
