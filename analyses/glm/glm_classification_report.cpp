// glm_classification_report.cpp: the logistic classification table with its likelihood ratios
// and ROC curve, and the predicted response proportion at typed covariate values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "analyses/glm/glm_report.h"
#include "analyses/glm/glm_report_support.h"
#include "graphics/axis_scaling.h"
#include "graphics/graph_state.h"
#include "graphics/xy_scatter_plot.h"
#include "launch/numeric_services.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/input_parsing.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"

namespace korvane::analyses::glm {

using namespace support;
using report::FillTemplateField;

// Reports how well the fitted model sorts subjects into responders and non-responders, and
// predicts the response proportion at chosen covariate values. The classification side tallies the
// table at one cut-off, derives rates and likelihood ratios from its four counts, then repeats the
// tally over a grid of cut-offs for the ROC plot. The prediction side builds a covariate vector
// from the panel's lines and works on the logit scale, changing to proportions at the end. Both
// read the kept model without altering it, and skip their work if the report template cannot be
// begun.
void ReportLogisticClassification(const GlmModelState& s, const GlmPanel& panel) {
    if (!Begin("lr_class.rtf")) return;
    double c = platform::runtime::ParseNumberInput(panel.cutoffText);
    // A cut-off has to lie strictly between 0 and 1; a text giving 0, 1 or anything outside falls
    // back to 0.5.
    if (c <= 0 || c >= 1) c = 0.5;
    const ConfidenceLevel cl = ReadConfidence(panel);
    const ClassificationCounts k = TallyClassification(s, c);
    const int32_t tp = k.tp, fp = k.fp, fn = k.fn, tn = k.tn;
    auto whole = [](int32_t v) { return QString::number(v); };
    FillTemplateField(QStringLiteral("tp"), whole(tp));
    FillTemplateField(QStringLiteral("fp"), whole(fp));
    FillTemplateField(QStringLiteral("totc"), whole(tp + fp));
    FillTemplateField(QStringLiteral("fn"), whole(fn));
    FillTemplateField(QStringLiteral("tn"), whole(tn));
    FillTemplateField(QStringLiteral("totnoc"), whole(tn + fn));
    FillTemplateField(QStringLiteral("tote"), whole(tp + fn));
    FillTemplateField(QStringLiteral("totnoe"), whole(fp + tn));
    FillTemplateField(QStringLiteral("co"), report::FormatStat(c, 2));
    auto pct = [](double v) { return report::FormatStat(v, 2); };
    auto ratio = [](int32_t a, int32_t b) {
        // An empty group gives MissingValue instead of a division by zero.
        return b < 1 ? MissingValue : 100.0 * double(a) / double(b);
    };
    FillTemplateField(QStringLiteral("sens"), pct(ratio(tp, tp + fn)));
    FillTemplateField(QStringLiteral("spec"), pct(ratio(tn, tn + fp)));
    FillTemplateField(QStringLiteral("+ve"), pct(ratio(tp, tp + fp)));
    // q is the percentage of responders among those classified as non-responders, and the
    // predictive value is its complement. With tn = 40 and fn = 10, q is 20 and npv is 80; an
    // empty group leaves both missing.
    const double q = tn + fn < 1 ? MissingValue : 100 * (1 - double(tn) / double(tn + fn));
    FillTemplateField(QStringLiteral("npv"), pct(q == MissingValue ? MissingValue : 100 - q));
    FillTemplateField(QStringLiteral("-ve"), pct(q));
    FillTemplateField(QStringLiteral("cc"), pct(ratio(tp + tn, tp + tn + fp + fn)));
    FillTemplateField(QStringLiteral("pc"), pct((1 - cl.alpha) * 100));
    // As the diagnostic 2 by 2 window: a ratio of 0 or infinity is a result with its limits
    // (Koopman's, on the counts as they stand), only 0/0 or an empty group is none.
    double lo = MissingValue, hi = MissingValue;
    // The non-responders' count and total stand before the responders' in both ratio calls. With
    // tp = 30, fn = 10, fp = 5 and tn = 55 the positive ratio is 0.75 / (5 / 60) = 9.
    double lr = numeric::RatioOfProportions(fp, tp, fp + tn, tp + fn);
    LikelihoodRatioLimits(fp, tp, fp + tn, tp + fn, cl.z, lo, hi);
    const report::IntervalTexts lrPlus = report::FormatStatIntervalDefault(lr, lo, hi);
    FillTemplateField(QStringLiteral("lr+"), lrPlus.estimate);
    FillTemplateField(QStringLiteral("from"), lrPlus.lower);
    FillTemplateField(QStringLiteral("to"), lrPlus.upper);
    lr = numeric::RatioOfProportions(tn, fn, tn + fp, fn + tp);
    // lo and hi are used again, and so are the field names from and to, so the first pair has to
    // be written out before this call.
    LikelihoodRatioLimits(tn, fn, tn + fp, fn + tp, cl.z, lo, hi);
    const report::IntervalTexts lrMinus = report::FormatStatIntervalDefault(lr, lo, hi);
    FillTemplateField(QStringLiteral("lr-"), lrMinus.estimate);
    FillTemplateField(QStringLiteral("from"), lrMinus.lower);
    FillTemplateField(QStringLiteral("to"), lrMinus.upper);
    // The table and plot of the ROC curve over 100 cut-offs; a cut-off with an empty margin
    // stays at (0, 0).
    std::vector<double> x(101, 0.0), y(101, 0.0);
    double best = 0, cmax = 0, cut = 0;
    for (int32_t i = 1; i <= 100; ++i) {
        cut += 0.01;
        const ClassificationCounts t = TallyClassification(s, cut);
        if (t.tp + t.fn < 1 || t.tn + t.fp < 1) continue;
        const double se = double(t.tp) / (t.tp + t.fn), sp = double(t.tn) / (t.tn + t.fp);
        y[size_t(i)] = se;
        x[size_t(i)] = 1 - sp;
        // Looks for the largest sum of sensitivity and specificity. The strict comparison keeps
        // the lower cut-off in a tie: a sum of 1.5 at 0.40 is not replaced by an equal one at
        // 0.45. If no cut-off could be tallied, cmax stays 0.
        if (se + sp > best) {
            best = se + sp;
            cmax = cut;
        }
    }
    // The area is that of the curve through every fitted proportion, as the ROC window takes
    // it: the grid's steps of 0.01 would merge proportions that lie closer than a step.
    const double area = ClassificationRocArea(s);
    FillTemplateField(QStringLiteral("cmax"), report::FormatStat(cmax, 3));
    FillTemplateField(QStringLiteral("area"), Stat(area));
    // The text is closed and flushed before the graph goes to the same output, so that the plot
    // follows the table.
    report::CloseReportText();
    report::FlushReportText(panel.out);
    namespace gr = graphics;
    if (gr::OpenCloseGraphMetafile(true)) {
        // The axis range is set here because the draw call is told to take it from its caller;
        // both axes then span 0 to 1 whatever the points cover.
        gr::AxisScale& a = gr::Scale();
        a.XDataMin = 0;
        a.XDataMax = 1;
        a.YDataMin = 0;
        a.YDataMax = 1;
        // The box option belongs to the shared graph state, so it is saved here and put back after
        // the plot, or later graphs would inherit it.
        const bool box = gr::Graph().Options.BoxAxes;
        gr::Graph().Options.BoxAxes = true;
        gr::DrawXYScatter(x, y, 100, QStringLiteral("1-specificity"), QStringLiteral("sensitivity"),
                          QString(), false, gr::kRangeFromCaller);
        gr::OpenCloseGraphMetafile(false);
        report::InsertGraphInReport(panel.out, false, gr::Graph().CanvasWidth,
                                    gr::Graph().CanvasHeight);
        gr::Graph().Options.BoxAxes = box;
    }
    services::ClearBusyCursor();
}

namespace {

// The inverse logit, 1 / (1 + exp(-eta)): eta = 0 gives 0.5. A MissingValue from the exponential
// is passed on and not used in the division.
void LogitToProportion(double eta, double& p) {
    const double t = launch::ExpOrMissing(-eta);
    p = t == MissingValue ? MissingValue : 1 / (1 + t);
}

}  // namespace

// x counts from 1 to match the parameters, with element 0 unused. When the model has a constant it
// takes x[1] = 1 and the predictors move up by offset, so predictor 1 lies in x[2].
void PredictLogisticResponse(const GlmModelState& s, const GlmPanel& panel) {
    if (!Begin("lpredict.rtf")) return;
    const int32_t p = s.ParameterCount;
    const int32_t m = s.HasIntercept ? p - 1 : p;
    const int32_t offset = s.HasIntercept ? 1 : 0;
    std::vector<double> x(size_t(p) + 1, 0.0);
    if (s.HasIntercept) x[1] = 1;
    // Stays true only while each predictor's line holds an equals sign and its value matches the
    // panel's default exactly; it decides the "regression mean" note.
    bool atMeans = true;
    for (int32_t k = 1; k <= m; ++k) {
        double v = 0;
        if (size_t(k - 1) < panel.predictionLines.size()) {
            const QString& line = panel.predictionLines[size_t(k - 1)];
            // The last equals sign is used, so a title that contains one still works: "a=b = 3"
            // gives 3. A line without one is read as a number from its start.
            const qsizetype eq = line.lastIndexOf(u'=');
            v = platform::runtime::ParseNumberInput(eq < 0 ? line : line.mid(eq + 1));
            if (eq < 0) atMeans = false;
        } else {
            atMeans = false;
        }
        x[size_t(k + offset)] = v;
        if (size_t(k - 1) >= panel.predictionDefaults.size() ||
            v != panel.predictionDefaults[size_t(k - 1)])
            atMeans = false;
    }
    double eta = 0;
    for (int32_t i = 1; i <= p; ++i) eta += x[size_t(i)] * s.Coefficients[size_t(i - 1)];
    const ConfidenceLevel cl = ReadConfidence(panel);
    for (int32_t k = 1; k <= m; ++k) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("x"),
                          Title(s, k) + QStringLiteral(" = ") + Stat(x[size_t(k + offset)]));
    }
    report::DropTemplateBlock();
    // The variance over the centred predictors, which keeps its digits at values far from 0;
    // over a singular design, the generalised inverse the fit kept.
    double v = LogisticLinearPredictorVariance(s, std::vector<double>(x.begin() + 1, x.end()));
    // The fallback is the full quadratic form of x with the kept covariance. Visiting both (i, j)
    // and (j, i) counts the off-diagonal terms twice, as the form requires.
    if (v == MissingValue) {
        v = 0;
        for (int32_t i = 1; i <= p; ++i)
            for (int32_t j = 1; j <= p; ++j) {
                const int32_t a = std::max(i, j), b = std::min(i, j);
                // Position in a lower triangle packed by rows: i = 2, j = 3 gives a = 3, b = 2 and
                // 3 + 2 - 1 = 4.
                const size_t at = size_t(a) * size_t(a - 1) / 2 + size_t(b) - 1;
                v +=
                    (at < s.Covariance.size() ? s.Covariance[at] : 0) * x[size_t(i)] * x[size_t(j)];
            }
    }
    double P = 0, lower = MissingValue, upper = MissingValue;
    LogitToProportion(eta, P);
    // A negative variance or a NaN has no usable root, so the limits stay MissingValue while the
    // estimate is still shown.
    if (v >= 0) {
        const double se = std::sqrt(v);
        // The limits are taken on the logit scale and then converted, which keeps them within 0 to
        // 1. With eta = 0, se = 0.5 and cl.z = 1.96 they are about 0.273 and 0.727.
        LogitToProportion(eta - cl.z * se, lower);
        LogitToProportion(eta + cl.z * se, upper);
    }
    const report::IntervalTexts proportion = report::FormatStatIntervalDefault(P, lower, upper);
    FillTemplateField(QStringLiteral("y"),
                      QStringLiteral("Response proportion = ") + proportion.estimate +
                          (atMeans ? QStringLiteral("  (regression mean)") : QString()));
    FillTemplateField(QStringLiteral("pc"), report::FormatStat((1 - cl.alpha) * 100, 1));
    FillTemplateField(QStringLiteral("from"), proportion.lower);
    FillTemplateField(QStringLiteral("to"), proportion.upper);
    Finish(panel);
}

}  // namespace korvane::analyses::glm
