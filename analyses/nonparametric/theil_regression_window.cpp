// theil_regression_window.cpp: the Theil regression's front end and its plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/theil_regression_window.h"

#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/kendall_window.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "analyses/nonparametric/theil_regression_computation.h"
#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/series_line.h"
#include "launch/confidence_options.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::nonparametric {

namespace {

using platform::runtime::MissingValue;

// Runs the Theil regression from column selection to plot, with one TheilRun carrying the state
// between the steps. SelectColumns fills the paired data and titles, afterSelection adds Kendall's
// tau and the fitted line, compute writes them to the template, and DrawRegressionPlot draws the
// same data and fit. The steps depend on that order, since each reads what the earlier ones
// stored. Values that could not be computed stay MissingValue and are tested for before use.
struct TheilRun {
    double confidence = 0.95;
    std::vector<double> x, y;
    QString xTitle, yTitle;  // report text
    QString xAxis, yAxis;    // as typed, for the plot
    TheilRegression fit;
    double tau = MissingValue, P2 = MissingValue;
    QString tauLabel;
};

// Fetches outcome and predictor in two separate selections and keeps the rows where both are
// present. Returns false when either fetch fails or the two columns differ in length, since rows
// are paired by position.
bool SelectColumns(TheilRun& run) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(2, 1, 1, QStringLiteral("Select data for OUTCOME (Y axis)"),
                                       false))
        return false;
    const int32_t m = d.ColumnRecords[0].N;
    run.yTitle = ColumnTitle(0);
    run.yAxis = d.ColumnRecords[0].Title;
    // The second fetch puts its data in the same column 0, so the outcome has to be copied first.
    // Values sit at 1 to m, hence m + 1 elements with element 0 unused.
    const std::vector<double> outcome(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + m + 1);
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(
            2, 1, 1, QStringLiteral("Select data for PREDICTOR (x axis)"), false) ||
        d.ColumnRecords[0].N != m)
        return false;
    run.xTitle = ColumnTitle(0);
    run.xAxis = d.ColumnRecords[0].Title;
    for (int32_t r = 1; r <= m; ++r) {
        const double a = d.DataMatrix[0][size_t(r)], b = outcome[size_t(r)];
        // A row goes out whole when either value is missing, which keeps x and y equally long:
        // with outcome 4, missing, 6 and predictor 1, 2, 3 the pairs are (1, 4) and (3, 6).
        if (a == MissingValue || b == MissingValue) continue;
        run.x.push_back(a);
        run.y.push_back(b);
    }
    return true;
}

// Draws the scatter and, when there is a fit, the line over it, then inserts the graph in the
// report. If the metafile cannot be opened the report simply goes without a plot.
void DrawRegressionPlot(const TheilRun& run, QWidget* report) {
    if (!graphics::OpenCloseGraphMetafile(true)) return;
    graphics::AxisScale& s = graphics::Scale();
    // The range routine reads work arrays from element 1.
    std::vector<double> x1(1, 0.0), y1(1, 0.0);
    x1.insert(x1.end(), run.x.begin(), run.x.end());
    y1.insert(y1.end(), run.y.begin(), run.y.end());
    worksheet::GetArrayRange(x1, s.XDataMin, s.XDataMax);
    worksheet::GetArrayRange(y1, s.YDataMin, s.YDataMax);
    int32_t axisMode = 3;
    // The data ranges must be set before this call, and the scale ends are read only after it,
    // because the positions below have to match the axes as drawn.
    graphics::DrawAxes(true, QStringLiteral("non-parametric linear regression plot"), axisMode, 0);
    const graphics::GraphState& g = graphics::Graph();
    const double xr = s.XScaleEnd - s.XScaleStart, yr = s.YScaleEnd - s.YScaleStart;
    // The positions of value 0 kept whole in doubles: beside a scale far from 0 they lie beyond
    // int32_t.
    const double x0 = std::nearbyint(g.PlotLeft - g.PlotWidth * s.XScaleStart / xr);
    const double y0 = std::nearbyint(g.PlotBottom - g.PlotHeight * s.YScaleStart / yr);
    auto px = [&](double v) { return graphics::RoundPosition(x0 + g.PlotWidth * v / xr); };
    auto py = [&](double v) { return graphics::RoundPosition(y0 + g.PlotHeight * v / yr); };
    graphics::DrawXAxisTitle(run.xAxis);
    graphics::DrawYAxisTitle(run.yAxis, 1);
    const int32_t n = int32_t(run.x.size());
    // Points are numbered from 1 for DrawSeriesLine, so element 0 is only a filler and n is passed
    // as the count.
    std::vector<graphics::SeriesPoint> points(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i)
        points[size_t(i) + 1] = {px(run.x[size_t(i)]), py(run.y[size_t(i)])};
    graphics::DrawSeriesLine(points, n, 6, 0, false);
    const double b = run.fit.slope, a = run.fit.intercept;
    // Without a slope or intercept only the points are drawn. The tick step must be positive
    // because the loop advances by half of it and would otherwise never end.
    if (b != MissingValue && a != MissingValue && s.XTickStep > 0) {
        graphics::SelectSolidPen(2, graphics::GetGreenColour());
        bool first = true;
        for (double v = s.XDataMin; v <= s.XDataMax; v += s.XTickStep / 2) {
            const double w = b * v + a;
            const int32_t X = px(v), Y = py(w);
            // The first point has nothing to join to, and a point on or beyond the lower or left
            // axis only moves the pen, so no segment ends there.
            if (first || Y <= g.PlotBottom || X <= g.PlotLeft)
                graphics::MoveToPoint(X, Y);
            else
                graphics::LineToPoint(X, Y);
            first = false;
        }
    }
    // The metafile is closed before the graph is inserted, matching the opening call at the top.
    graphics::OpenCloseGraphMetafile(false);
    report::InsertGraphInReport(report, false, g.CanvasWidth, g.CanvasHeight);
}

}  // namespace

// Wires the steps to the frame. The callbacks hold run by reference, so it must outlive the
// RunAnalysisFrame call, as it does here as a local.
void RunNonparametricRegression(int32_t helpContext) {
    TheilRun run;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("nplinreg.rtf");
    frame.helpContext = helpContext;
    frame.beforeSelection = [&] {
        run.confidence = launch::AskConfidenceLevel().value_or(0);
        // No answer to the prompt means 95% and the analysis goes on; beforeSelection never stops
        // it.
        if (!(run.confidence > 0)) run.confidence = 0.95;
        return true;
    };
    frame.selection.select = [&](bool) { return SelectColumns(run); };
    frame.afterSelection = [&] {
        // At least five complete pairs are needed. The busy cursor is cleared before the message
        // so that it does not stay up while the user reads it.
        if (run.x.size() <= 4) {
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("Too few observations."),
                platform::dialogs::kStyleOkExclamation | platform::dialogs::kHelpButton,
                QStringLiteral("Nonparametric Regression"));
            return false;
        }
        // The two-sided level becomes an upper normal quantile: confidence 0.95 gives p = 0.975
        // and z of about 1.96.
        const double p = 1 - (1 - run.confidence) / 2;
        int32_t fault = 0;
        const double z = numeric::lib::GAUINV(&p, &fault);
        const KendallStatistics k = ComputeKendallWithProgress(z, run.x, run.y);
        // On a fault tau and P2 keep MissingValue and the label stays empty, while the Theil line
        // is still computed below.
        if (k.fault == 0) {
            run.tau = k.tau;
            run.P2 = k.P2_2;
            run.tauLabel = k.ties() ? QStringLiteral("tau b") : QStringLiteral("tau");
        }
        run.fit = ComputeTheilRegression(run.x, run.y, run.confidence);
        return true;
    };
    frame.compute = [&] {
        using report::FillTemplateField;
        using report::FormatStatDefault;
        FillTemplateField(QStringLiteral("ytitle"), run.yTitle);
        FillTemplateField(QStringLiteral("xtitle"), run.xTitle);
        FillTemplateField(QStringLiteral("obs"), QString::number(run.x.size()));
        // The template has one block for a missing slope and one for a computed line; exactly one
        // is kept. The limits can still be missing in the second, as they are computed separately
        // from the slope.
        if (run.fit.slope == MissingValue) {
            report::EmitTemplateBlock();
            report::DropTemplateBlock();
        } else {
            report::DropTemplateBlock();
            report::EmitTemplateBlock();
            FillTemplateField(QStringLiteral("pc"), QString::number(run.confidence * 100));
            const report::IntervalTexts slope =
                report::FormatStatIntervalDefault(run.fit.slope, run.fit.lower, run.fit.upper);
            FillTemplateField(QStringLiteral("mdn"), slope.estimate);
            FillTemplateField(QStringLiteral("from"), slope.lower);
            FillTemplateField(QStringLiteral("to"), slope.upper);
            FillTemplateField(QStringLiteral("intercept"), FormatStatDefault(run.fit.intercept));
        }
        FillTemplateField(QStringLiteral("taulab"), run.tauLabel);
        FillTemplateField(QStringLiteral("tau"), FormatStatDefault(run.tau));
        FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(run.P2));
        return true;
    };
    frame.afterFlush = [&](QWidget* report) { DrawRegressionPlot(run, report); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric
