// effect_size_window.cpp: the effect size meta-analysis command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/effect_size_window.h"

#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/effect_size_computation.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "graphics/effect_size_forest_plot.h"
#include "graphics/forest_drawing.h"
#include "graphics/funnel_plot.h"
#include "launch/option_form.h"
#include "numeric/bias_indicators.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::meta {

namespace {

// Asks for the studies, computes their effect sizes, fills the report and draws the plots. One
// EffectSizeRun is shared by reference among the frame callbacks: the selection writes its inputs
// and labels, ComputeEffectSizeMeta turns the inputs into the result, and the report and plots
// only read both. The input type chosen at the start decides which columns are filled, which
// template is loaded and which tables exist, so those three must stay in step. Studies that cannot
// be pooled still get their rows in the report, but no plots.
struct EffectSizeRun {
    EffectSizeInput in;
    EffectSizeResult r;
    std::vector<QString> labels;
    bool labelsSelected = false;
    // True for both routes to d, from means and from g; only the raw mean difference has its own
    // template and wording.
    bool standardized() const { return in.type != WeightedMeanDifference; }
};

// The input type, or false on Cancel; every run starts from the first type.
bool AskInputType(EffectSizeInputType& type, int32_t helpContext) {
    launch::OptForm& opt = launch::TheOptForm();
    // The form is fetched by reference, not built here, so its labels and buttons are set before
    // it is shown.
    opt.Label(0)->setText(QString());
    opt.Label(1)->setText(QString());
    opt.Opt(0)->setChecked(true);
    if (!launch::RunOptionsDialog(
            QStringLiteral("^Standardized effect size (d) from mean, n and sd.|"
                           "^Standardized effect size (d) from g and n.|"
                           "^Weighted mean difference from mean, n and sd."),
            QStringLiteral("Which type of effect size meta-analysis?"), helpContext))
        return false;
    // Button indexes follow the order of the captions above: 0 means, 1 g, 2 mean difference.
    // Reordering the captions means reordering this test too. The first type is also the fallback
    // when neither button 1 nor button 2 is checked.
    type = opt.Opt(1)->isChecked()   ? StandardizedFromG
           : opt.Opt(2)->isChecked() ? WeightedMeanDifference
                                     : StandardizedFromMeans;
    return true;
}

// Returning false from the type question or the column selection ends the selection; declining the
// labels does not.
bool SelectEffectSizeData(EffectSizeRun& run, int32_t helpContext) {
    AskMetaConfidence(run.in.conf, run.in.z);
    if (!AskInputType(run.in.type, helpContext)) return false;
    const QString ne = QStringLiteral("Select SIZES of EXPERIMENTAL/TREATED groups");
    const QString nc = QStringLiteral("Select SIZES of CONTROL groups");
    std::vector<std::vector<double>> c;
    if (run.in.type == StandardizedFromG) {
        // The order of the prompts fixes the indexes in c. Here the control sizes come second,
        // while in the branch for means they come fourth.
        if (!SelectRowPairedColumns({ne, nc, QStringLiteral("Select EFFECT SIZE ESTIMATES (g)")},
                                    c))
            return false;
        // The means and standard deviations stay empty for this type, so code that reads them must
        // look at the type first.
        run.in.ne = c[0];
        run.in.nc = c[1];
        run.in.g = c[2];
    } else {
        // Control columns as long as the experimental ones: studies pair by row.
        if (!SelectRowPairedColumns(
                {ne, QStringLiteral("Select MEANS of EXPERIMENTAL/TREATED groups"),
                 QStringLiteral("Select STANDARD DEVIATIONS of EXPERIMENTAL/TREATED groups"), nc,
                 QStringLiteral("Select MEANS of CONTROL groups"),
                 QStringLiteral("Select STANDARD DEVIATIONS of CONTROL groups")},
                c))
            return false;
        // Columns 0 to 2 are the experimental size, mean and deviation, and 3 to 5 the same for
        // the controls; g stays empty.
        run.in.ne = c[0];
        run.in.me = c[1];
        run.in.se = c[2];
        run.in.nc = c[3];
        run.in.mc = c[4];
        run.in.sc = c[5];
    }
    // The number of studies is taken from nc because both branches fill it.
    run.labels =
        SelectStratumLabels(int32_t(run.in.nc.size()), run.labelsSelected,
                            QStringLiteral("Select group/trial NAMES [cancel for default]"));
    // One empty label per study keeps the list as long as the data, which the forest plots rely on
    // when they copy it.
    if (!run.labelsSelected) run.labels.assign(run.in.nc.size(), QString());
    return true;
}

// Field names such as pc, lci, uci, st and lb recur in several tables, so the fills and block
// calls have to follow the order of the template.
void FillEffectSizeReport(const EffectSizeRun& run) {
    const EffectSizeResult& r = run.r;
    const size_t k = run.in.nc.size();
    double conf = run.in.conf;
    // The level is kept as a fraction and shown as a percentage: 0.95 goes out as 95.
    const QString pc2 = report::FormatStat(100 * conf, 2);
    // Names are escaped because braces and backslashes are control characters in RTF.
    auto label = [&](size_t i) {
        return run.labelsSelected ? report::RtfEscape(run.labels[i]) : QString();
    };
    // This extra table belongs to the standardized template alone; RunEffectSizeMeta picks the
    // template by the same test.
    if (run.standardized()) {
        Fill(QStringLiteral("pc"), pc2);
        for (size_t i = 0; i < k; ++i) {
            report::RepeatTemplateBlock();
            Fill(QStringLiteral("st"), General(double(i + 1)));
            Fill(QStringLiteral("gj"), Stat(r.J[i]));
            // These are the non-central t limits of g; the next table gives the normal limits of
            // the estimate.
            const report::IntervalTexts g =
                report::FormatStatIntervalDefault(r.G[i], r.exactLower[i], r.exactUpper[i]);
            Fill(QStringLiteral("g"), g.estimate);
            Fill(QStringLiteral("lci"), g.lower);
            Fill(QStringLiteral("uci"), g.upper);
            Fill(QStringLiteral("lb"), label(i));
        }
        report::DropTemplateBlock();
    }
    Fill(QStringLiteral("pc"), pc2);
    for (size_t i = 0; i < k; ++i) {
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(double(i + 1)));
        Fill(QStringLiteral("ne"), General(run.in.ne[i]));
        Fill(QStringLiteral("nc"), General(run.in.nc[i]));
        const report::IntervalTexts d =
            report::FormatStatIntervalDefault(r.estimate[i], r.lower[i], r.upper[i]);
        Fill(QStringLiteral("d"), d.estimate);
        Fill(QStringLiteral("lci"), d.lower);
        Fill(QStringLiteral("uci"), d.upper);
        Fill(QStringLiteral("lb"), label(i));
    }
    report::DropTemplateBlock();
    // The pooled block is either emitted and filled or dropped whole, so no pooled field is left
    // unfilled.
    if (r.poolingPossible) {
        report::EmitTemplateBlock();
        const report::IntervalTexts fixed =
            report::FormatStatIntervalDefault(r.fixedEstimate, r.fixedLower, r.fixedUpper);
        Fill(QStringLiteral("dplus"), fixed.estimate);
        Fill(QStringLiteral("pc"), pc2);
        Fill(QStringLiteral("from"), fixed.lower);
        Fill(QStringLiteral("to"), fixed.upper);
        Fill(QStringLiteral("z"), Stat(r.fixedZ));
        Fill(QStringLiteral("p"), NormalTwoSidedPText(r.fixedZ));
        // Q has k - 1 degrees of freedom, 4 for five studies. Using the full k is right here
        // because poolingPossible requires an estimate from every study.
        FillChiSquareTest(QStringLiteral("qc"), r.Q, int32_t(k) - 1);
        Fill(QStringLiteral("tausq"), Stat(r.tauSquared));
        FillISquared(r.Q, int32_t(k), conf, run.in.z);
        FillRandomEffectsEstimate(QStringLiteral("dsrd"), r.randomEstimate, r.randomLower,
                                  r.randomUpper, conf);
        Fill(QStringLiteral("dz"), Stat(r.randomZ));
        Fill(run.standardized() ? QStringLiteral("dp") : QStringLiteral("zp"),
             NormalTwoSidedPText(r.randomZ));
    } else {
        report::DropTemplateBlock();
    }
    // This runs even when nothing was pooled, so the series may hold MissingValue. The false
    // stands where the incidence rate command passes its ratio flag: these effects are not on a
    // ratio scale.
    numeric::ReportBiasIndicators(r.estimate, r.lower, r.upper, r.limitSE, int32_t(k), conf, false,
                                  Fill, Formats());
}

void DrawEffectSizePlots(const EffectSizeRun& run, QWidget* out) {
    const EffectSizeResult& r = run.r;
    if (!r.poolingPossible) return;
    // Four studies are the fewest that get the bias plot; two or three go straight to the forest
    // plots.
    if (run.in.nc.size() > 3) {
        graphics::FunnelPlotArgs f;
        f.estimates = r.estimate;
        f.sizes = r.N;
        f.weights = r.weight;
        f.estimateLabel = QStringLiteral("Effect size");
        f.lowerLimits = r.lower;
        f.upperLimits = r.upper;
        f.confidenceLevel = run.in.conf;
        f.z = run.in.z;
        f.pooledEstimate = r.fixedEstimate;
        DrawBiasAssessmentPlot(f, out);
    }
    graphics::EffectSizeForestPlotArgs a;
    // Control sizes go in first and experimental sizes second, the reverse of the order in the
    // report.
    a.firstSizes = run.in.nc;
    a.secondSizes = run.in.ne;
    for (const QString& label : run.labels) a.labels << label;
    a.estimates = r.estimate;
    a.lowerLimits = r.lower;
    a.upperLimits = r.upper;
    a.confidenceLevel = run.in.conf;
    a.effectName = run.standardized() ? QStringLiteral("effect size")
                                      : QStringLiteral("weighted mean difference");
    a.target = out;
    a.pooledEstimate = r.fixedEstimate;
    a.pooledLower = r.fixedLower;
    a.pooledUpper = r.fixedUpper;
    a.title = QStringLiteral("Effect size meta-analysis plot [fixed effects]");
    graphics::DrawEffectSizeForestPlot(a);
    // The same arguments serve both plots. Only the pooled figures and the title are replaced, so
    // the study rows are identical in the two.
    a.pooledEstimate = r.randomEstimate;
    a.pooledLower = r.randomLower;
    a.pooledUpper = r.randomUpper;
    a.title = QStringLiteral("Effect size meta-analysis plot [random effects]");
    graphics::DrawEffectSizeForestPlot(a);
}

}  // namespace

// The callbacks hold run and frame by reference, so they must not be called after this function
// returns.
void RunEffectSizeMeta(int32_t helpContext) {
    EffectSizeRun run;
    AnalysisFrame frame;
    frame.helpContext = helpContext;
    frame.afterSelection = [&] {
        // The result is needed by both the report and the plots, so it is formed once, before
        // either. It returns true even without pooling, because the study rows are still worth
        // reporting.
        run.r = ComputeEffectSizeMeta(run.in);
        return true;
    };
    frame.compute = [&] {
        FillEffectSizeReport(run);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawEffectSizePlots(run, out); };
    // The template follows the input type chosen during the selection; the frame loads it
    // after the selection.
    frame.templateFile = QStringLiteral("effect.rtf");
    frame.selection.select = [&](bool) {
        if (!SelectEffectSizeData(run, helpContext)) return false;
        if (!run.standardized()) frame.templateFile = QStringLiteral("effectwm.rtf");
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta
