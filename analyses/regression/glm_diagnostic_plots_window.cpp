// glm_diagnostic_plots_window.cpp: the logistic and Poisson diagnostic graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/glm_diagnostic_plots_window.h"

#include <cmath>
#include <optional>

#include "analyses/regression/glm_diagnostics_computation.h"
#include "analyses/regression/regression_window.h"
#include "graphics/bubble_plot.h"
#include "graphics/graph_state.h"
#include "graphics/xy_scatter_plot.h"
#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_output.h"
#include "services/busy_state.h"

namespace korvane::analyses::regression {

namespace {

// The plotted arrays are used from index 1.
std::vector<double> FromOne(const std::vector<double>& v) {
    // Element 0 is a filler, so callers pass the size of the original vector, not of this copy, as
    // the count.
    std::vector<double> out(1, 0.0);
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// Closes the metafile and puts the graph in the window's report. Call it only after a successful
// open and once drawing is finished.
void Insert(RegressionWindow& w) {
    graphics::OpenCloseGraphMetafile(false);
    const graphics::GraphState& g = graphics::Graph();
    report::InsertGraphInReport(w.Out(), false, g.CanvasWidth, g.CanvasHeight);
}

// Draws one complete graph, from opening the metafile to inserting it. The count comes from x, so
// y must hold at least as many values. If the metafile cannot be opened, this graph is left out
// and the caller carries on.
void Scatter(RegressionWindow& w, const std::vector<double>& x, const std::vector<double>& y,
             const QString& xTitle, const QString& yTitle, const QString& title, bool zero) {
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    graphics::DrawXYScatter(FromOne(x), FromOne(y), int32_t(x.size()), xTitle, yTitle, title, zero,
                            graphics::kRangeFromData);
    Insert(w);
}

}  // namespace

// Draws four influence statistics first against event probability and then against leverage, eight
// graphs in all.
void PlotLogisticDiagnostics(RegressionWindow& w, const GlmModelState& model) {
    const LogisticDiagnostics d = ComputeLogisticDiagnostics(model);
    const QString pi = QStringLiteral("Event Probability (pi)");
    const QString hi = QStringLiteral("Leverage (Hi)");
    // Made as long as the probabilities and padded with MissingValue, so that either can serve as
    // x for the same statistics even if the model holds fewer leverages.
    std::vector<double> leverage(d.Probability.size(), MissingValue);
    for (size_t i = 0; i < leverage.size() && i < model.Leverages.size(); ++i)
        leverage[i] = model.Leverages[i];
    struct Series {
        const std::vector<double>* values;
        const char* title;
    };
    // The table points into d rather than copying, so d must stay alive and unchanged while the
    // loop runs.
    const Series statistics[4] = {{&d.DeltaBeta, "Delta Beta"},
                                  {&d.DeltaBetaStd, "Delta Beta Std"},
                                  {&d.DeltaDeviance, "Delta Deviance"},
                                  {&d.DeltaChiSquare, "Delta Chi-square"}};
    for (int graph = 0; graph < 8; ++graph) {
        // The graph number gives both choices: graph 6 is by leverage and 6 % 4 = 2 picks Delta
        // Deviance.
        const bool byLeverage = graph >= 4;
        const Series& s = statistics[graph % 4];
        const QString yTitle = QString::fromLatin1(s.title);
        const QString xTitle = byLeverage ? hi : pi;
        const std::vector<double>& x = byLeverage ? leverage : d.Probability;
        // Delta Chi-square against probability is the one bubble plot, with delta beta as the
        // marker size; its leverage counterpart, graph 7, is a plain scatter. It opens and inserts
        // its own metafile because Scatter cannot draw bubbles.
        if (graph == 3) {
            if (!graphics::OpenCloseGraphMetafile(true)) continue;
            graphics::DrawBubblePlot(
                FromOne(x), FromOne(*s.values), FromOne(d.DeltaBeta), int32_t(x.size()), xTitle,
                yTitle, yTitle + QStringLiteral(" (delta beta as marker size) vs. ") + xTitle,
                false, graphics::kRangeFromData);
            Insert(w);
            continue;
        }
        Scatter(w, x, *s.values, xTitle, yTitle, yTitle + QStringLiteral(" vs. ") + xTitle, false);
    }
}

// Plots absolute deviance residuals against fitted values, then signed residuals against each
// predictor that PoissonPlottedPredictors returns. The busy cursor covers the whole run.
void PlotPoissonResiduals(RegressionWindow& w, const GlmModelState& model) {
    services::SetBusyCursor();
    // A negative count becomes 0 here; cast directly to size_t it would turn into a huge length.
    const size_t n = size_t(std::max(model.ObservationCount, 0));
    std::vector<double> fitted(n, MissingValue), residual(n, MissingValue), absolute(n);
    for (size_t i = 0; i < n; ++i) {
        if (i < model.Fitted.size()) fitted[i] = model.Fitted[i];
        if (i < model.DevianceResiduals.size()) residual[i] = model.DevianceResiduals[i];
        // Missing residuals are passed on as MissingValue instead of going through fabs, so they
        // keep their marker.
        absolute[i] = residual[i] < MissingValue ? std::fabs(residual[i]) : MissingValue;
    }
    Scatter(w, fitted, absolute, QStringLiteral("Fitted Y"),
            QStringLiteral("Abs(Deviance residual)"),
            QStringLiteral("Absolute Residuals vs. Fitted Y [Poisson regression]"), false);
    for (const PoissonPredictorSeries& s : PoissonPlottedPredictors(model)) {
        // A predictor without a label still gets its plot, with an empty name on the axis and its
        // number in the title.
        const QString label = size_t(s.Predictor) < model.Labels.size()
                                  ? model.Labels[size_t(s.Predictor)]
                                  : QString();
        Scatter(w, s.Values, residual, QStringLiteral("Predictor: ") + label,
                QStringLiteral("Deviance residual"),
                QStringLiteral("Residuals vs. Predictor %1 [Poisson regression]").arg(s.Predictor),
                true);
    }
    services::ClearBusyCursor();
}

// Does nothing when the window yields no GlmModelState.
void RunLogisticDiagnosticPlots(RegressionWindow& w) {
    const GlmModelState* model = w.ModelAs<GlmModelState>();
    if (model == nullptr) return;
    // With no residual degrees of freedom the model reproduces the data exactly, so the
    // diagnostics would say nothing and the user gets a message instead.
    if (model->ResidualDf < 1) {
        platform::dialogs::ShowCenteredMessage(
            QStringLiteral("Plots are not relevant for a saturated model."),
            platform::dialogs::kStyleOkExclamation, QStringLiteral("Logistic Regression"),
            std::nullopt, std::nullopt, &w);
        return;
    }
    PlotLogisticDiagnostics(w, *model);
}

void RunPoissonResidualPlots(RegressionWindow& w) {
    if (const GlmModelState* model = w.ModelAs<GlmModelState>()) PlotPoissonResiduals(w, *model);
}

}  // namespace korvane::analyses::regression
