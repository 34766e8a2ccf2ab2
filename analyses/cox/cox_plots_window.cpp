// cox_plots_window.cpp: the Cox survival, hazard, log-log and residual graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_plots_window.h"

#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/series_line.h"
#include "graphics/text_metrics.h"
#include "graphics/xy_scatter_plot.h"
#include "numeric/numlib_routines.h"
#include "platform/sortlib/record_sort.h"
#include "report/report_output.h"

namespace korvane::analyses::cox {

namespace {

namespace sl = platform::sortlib;
namespace gr = graphics;

// Turns data values into drawing positions: a value is divided by the scale's span, multiplied by
// the plot size and moved by the position of value 0. With an X scale from 10 to 20, PlotLeft 100
// and PlotWidth 400, x0 is 100 - 10 / 10 * 400 = -300, and X(15) is 600 - 300 = 300, the middle of
// the plot.
struct Mapping {
    // The spans of the two scales. X and Y divide by them, so they must not be 0.
    double xr = 1, yr = 1;
    // The positions of value 0, whole, in doubles: beside a scale far from 0 they lie beyond
    // int32_t.
    double x0 = 0, y0 = 0;
    // The plot size is read from the graph state at each call while x0 and y0 stay fixed, so a
    // mapping holds only as long as the plot area it was made for.
    int32_t X(double x) const { return gr::RoundPosition(x / xr * gr::Graph().PlotWidth + x0); }
    int32_t Y(double y) const { return gr::RoundPosition(y / yr * gr::Graph().PlotHeight + y0); }
};

// Takes the scale and plot area as they stand at the call, so it belongs after ResetPlotArea and
// DrawAxes and must be taken again for each graph.
Mapping CurrentMapping() {
    const gr::AxisScale& s = gr::Scale();
    const gr::GraphState& gs = gr::Graph();
    Mapping m;
    m.xr = s.XScaleEnd - s.XScaleStart;
    m.yr = s.YScaleEnd - s.YScaleStart;
    // A scale without a span would mean a division by 0. With 1 in its place, the scale's single
    // value lands on PlotLeft or PlotBottom.
    if (m.xr == 0) m.xr = 1;
    if (m.yr == 0) m.yr = 1;
    m.x0 = std::nearbyint(gs.PlotLeft - s.XScaleStart / m.xr * gs.PlotWidth);
    m.y0 = std::nearbyint(gs.PlotBottom - s.YScaleStart / m.yr * gs.PlotHeight);
    return m;
}

// The extra left margin that the widest label needs, 0 without labels. With PlotLeft 100 and text
// widths 60 and 120, the first label needs 150 and sets the margin to 45; the second needs 210,
// more than 145, and raises it to 105. A narrower label later on changes nothing.
int32_t LegendMargin(const QStringList& labels) {
    int32_t margin = 0;
    const int32_t left = gr::Graph().PlotLeft;
    for (const QString& label : labels) {
        const int32_t w = int32_t(gr::MeasuringSurface().textWidth(label) + 90);
        if (margin + left < w) margin = w - left - 5;
    }
    return margin;
}

// Puts label j on row j, each row two font sizes from the last. Styles repeat after nine labels,
// by the same cycle the curves use, so labels must come in the order in which the groups are
// drawn.
void DrawLegend(const QStringList& labels, bool markers) {
    const gr::GraphState& gs = gr::Graph();
    const int32_t top = gs.PlotBottom + gs.PlotHeight;
    const int32_t s = 2 * gs.LabelFont.Size;
    gr::SetTextAlignment(gr::TextAlignment::Left);
    for (int32_t j = 1; j <= labels.size(); ++j) {
        const int32_t style = (j - 1) % 9;
        if (markers) {
            gr::DrawPlotSymbol(12, top - s * j - 22, 6, style);
        } else {
            // The sample of a line is a small step, like the curves it stands for.
            gr::SelectGraphPen(gs.SeriesStyles[size_t(style)], true);
            gr::MoveToPoint(10, top - s * j - 18);
            gr::LineToPoint(20, top - s * j - 18);
            gr::LineToPoint(20, top - s * j - 28);
        }
        gr::DrawTextAt(24, top - s * j - 10, labels[j - 1]);
    }
}

// Ends the graph begun with OpenCloseGraphMetafile(true) and then puts it in the report. The
// ending call is made even without a target, so that every graph begun is also ended.
void Insert(QWidget* target) {
    gr::OpenCloseGraphMetafile(false);
    if (target)
        report::InsertGraphInReport(target, false, gr::Graph().CanvasWidth,
                                    gr::Graph().CanvasHeight);
}

}  // namespace

// Draws the survival plot, the cumulative hazard plot and, for a two-valued predictor, the log-log
// plot. It works on a sorted copy, so the caller's records keep their observation order. The walk
// that draws the survival curves also stores the log-log points, which the last graph takes up by
// position.
void DrawCoxSurvivalPlots(QWidget* target, const CoxModelState& model,
                          std::vector<CoxBaselineRecord>& records, int32_t strataCount,
                          const QString& subGroupText, bool ticks, bool markers) {
    using R = CoxBaselineRecord;
    // Records the fit excluded have no estimates and take no part.
    std::vector<R> recs;
    for (const R& r : records)
        if (r.StratumNumber >= 0 && r.Survival != MissingValue) recs.push_back(r);
    const int32_t n = int32_t(recs.size());
    if (n == 0) return;
    const QString text = subGroupText.trimmed();
    int32_t term = -1;
    bool byStrata = false;
    if (text.compare(QStringLiteral("strata"), Qt::CaseInsensitive) == 0) {
        byStrata = true;
    } else if (!text.isEmpty() && text.compare(QStringLiteral("none"), Qt::CaseInsensitive) != 0) {
        // The first two-valued term with the given title wins. A title that matches no such term
        // leaves term at -1, and the baseline is plotted.
        for (int32_t k = 0; k < model.m && term < 0; ++k)
            if (model.terms[size_t(k)].title.trimmed().compare(text, Qt::CaseInsensitive) == 0 &&
                model.terms[size_t(k)].categoryCount == 2)
                term = k;
    }
    QStringList labels;
    QString modeWord = QStringLiteral("(baseline)");
    double b = 0;
    std::vector<double> values;  // the predictor's value of each category
    if (term >= 0) {
        const CoxTermRecord& t = model.terms[size_t(term)];
        values = t.values;
        b = model.b[size_t(term)];
        modeWord = QStringLiteral("(individual)");
        for (const QString& label : t.labels)
            labels << t.title.left(20) + QStringLiteral("=") + label;
        for (R& r : recs) {
            // Observation numbers start at 1, the covariates at 0. The comparison with the raw
            // value works because the fit centres only terms with more than two values, so a
            // two-valued covariate still holds its own values.
            const double v = model.covariates[size_t(term)][size_t(r.ObservationNumber - 1)];
            r.SubGroupValue = v == values[0] ? 1 : 2;
        }
        // The drawing walk finds a new group by comparing neighbours and joins points in the order
        // they come, so the records must lie group by group and by time within each.
        sl::DxSortArrayMulti(recs, 0, n - 1, sl::Ascending(&R::SubGroupValue),
                             sl::Ascending(&R::Time));
    } else {
        for (R& r : recs) r.SubGroupValue = 1;
        if (byStrata) {
            // Labelled by the strata's own numbers.
            std::vector<int32_t> seen;
            for (const R& r : recs)
                if (std::find(seen.begin(), seen.end(), r.StratumNumber) == seen.end())
                    seen.push_back(r.StratumNumber);
            // Sorted like the records below, so that label j belongs to the j-th stratum drawn:
            // strata met as 3, 1, 3 give "Stratum 1" and "Stratum 3".
            std::sort(seen.begin(), seen.end());
            for (int32_t s : seen) labels << QStringLiteral("Stratum %1").arg(s);
            sl::DxSortArrayMulti(recs, 0, n - 1, sl::Ascending(&R::StratumNumber),
                                 sl::Ascending(&R::Time));
        } else {
            sl::DxSortArrayMulti(recs, 0, n - 1, sl::Ascending(&R::Time));
        }
    }
    (void)strataCount;
    auto groupOf = [&](const R& r) { return term >= 0 ? r.SubGroupValue : r.StratumNumber; };
    // Survival for an individual: the baseline survival raised to exp((value - at) * b). With
    // values 0 and 1, at 0.5, b 0.6931 and a baseline survival of 0.81, value 1 gives 0.81 to the
    // power 1.414, about 0.742, and value 0 gives about 0.862.
    auto survivalOf = [&](const R& r) {
        if (term < 0) return r.Survival;
        // The baseline is that of the model's baseline subject, whose value of this term
        // need not be 0.
        const double at = size_t(term) < model.baseline.size() ? model.baseline[size_t(term)] : 0;
        return std::pow(r.Survival, std::exp((values[size_t(r.SubGroupValue - 1)] - at) * b));
    };
    auto hazardOf = [&](const R& r) {
        if (term < 0) return r.CumulativeHazard;
        const double s = survivalOf(r);
        // A survival of 0 has no finite hazard; the curve then stays at its last level.
        return s > 0 ? -std::log(s) : MissingValue;
    };
    // One place per sorted record, filled in the survival pass; MissingValue marks a record with
    // no log-log point.
    std::vector<double> logTime(size_t(n), MissingValue), logLog(size_t(n), MissingValue);
    std::vector<int32_t> counts(3, 0);
    double tMin = recs[0].Time, tMax = recs[0].Time;
    for (const R& r : recs) {
        tMin = std::min(tMin, r.Time);
        tMax = std::max(tMax, r.Time);
    }
    int32_t margin = 0;
    for (int plot = 0; plot < 2; ++plot) {
        const bool survival = plot == 0;
        if (!gr::OpenCloseGraphMetafile(true)) continue;
        gr::AxisScale& s = gr::Scale();
        s.XDataMin = tMin;
        s.XDataMax = tMax;
        if (survival) {
            s.YDataMin = 0;
            s.YDataMax = 1;
        } else {
            // The search starts from the ends reversed, which relies on MissingValue being larger
            // than any hazard. Only events count, because a censored record never moves the curve.
            s.YDataMin = MissingValue;
            s.YDataMax = -MissingValue;
            for (const R& r : recs) {
                const double h = hazardOf(r);
                if (r.EventFlag == 0 || h == MissingValue) continue;
                s.YDataMin = std::min(s.YDataMin, h);
                s.YDataMax = std::max(s.YDataMax, h);
            }
            if (s.YDataMin == MissingValue) s.YDataMin = s.YDataMax = 0;
        }
        gr::ResetPlotArea();
        // Measured after ResetPlotArea because it reads PlotLeft. The last value also serves the
        // log-log graph, which has the same labels.
        margin = LegendMargin(labels);
        int32_t axisMode = 3;
        gr::DrawAxes(true,
                     survival ? QStringLiteral("Survival Plot (Cox regression)")
                              : QStringLiteral("Hazard Plot (Cox regression)"),
                     axisMode, margin);
        const Mapping map = CurrentMapping();
        gr::DrawYAxisTitle((survival ? QStringLiteral("Survival Probability ")
                                     : QStringLiteral("Cumulative Hazard ")) +
                               modeWord,
                           term >= 0 ? 2 : 0);
        gr::DrawXAxisTitle(QStringLiteral("Time"));
        if (!labels.isEmpty()) DrawLegend(labels, markers);
        const gr::GraphState& gs = gr::Graph();
        // Each curve starts at the left end of the time scale, with survival 1 or hazard 0.
        const int32_t startX = map.X(s.XScaleStart), startY = map.Y(survival ? 1 : 0);
        int32_t lastX = startX, lastY = startY, g = 1;
        gr::SelectGraphPen(gs.SeriesStyles[0], true);
        gr::MoveToPoint(startX, startY);
        for (int32_t i = 0; i < n; ++i) {
            const R& r = recs[size_t(i)];
            // A new group goes back to the starting point in the next style, so no line joins two
            // curves.
            if (i > 0 && groupOf(r) != groupOf(recs[size_t(i - 1)])) {
                ++g;
                lastX = startX;
                lastY = startY;
                gr::MoveToPoint(startX, startY);
                gr::SelectGraphPen(gs.SeriesStyles[size_t((g - 1) % 9)], true);
            }
            const double value = survival ? survivalOf(r) : hazardOf(r);
            const int32_t x = map.X(r.Time);
            int32_t y = value == MissingValue ? lastY : map.Y(value);
            if (survival && term >= 0) {
                const double sv = value;
                // Outside these limits one of the logarithms does not exist or is infinite. A
                // survival of 0.5 gives -log(0.6931), about 0.367.
                if (sv > 0 && sv < 1 && r.Time > 0) {
                    logTime[size_t(i)] = std::log(r.Time);
                    logLog[size_t(i)] = -std::log(-std::log(sv));
                }
                // Counts every record of the group, also those without a log-log point, because
                // the log-log graph uses the counts to find where each group starts and ends.
                if (g <= 2) ++counts[size_t(g)];
            }
            if (r.EventFlag == 0) y = lastY;
            // A censored record at the position of the one before it gets no tick of its own.
            if (r.EventFlag == 0 && ticks && (x != lastX || y != lastY)) {
                gr::MoveToPoint(x, y);
                gr::LineToPoint(x, y + 7);
            }
            if (y != lastY && markers) gr::DrawPlotSymbol(x, y, 6, (g - 1) % 9);
            // Draws the step: along the old level to the new time, then to the new level. From
            // (100, 400) to (150, 380) it turns at (150, 400). The pen is first moved back because
            // a tick or a marker may have left it elsewhere.
            if (x != lastX || y != lastY) {
                gr::SelectGraphPen(gs.SeriesStyles[size_t((g - 1) % 9)], true);
                gr::MoveToPoint(lastX, lastY);
                gr::LineToPoint(x, lastY);
                gr::LineToPoint(x, y);
            }
            lastX = x;
            lastY = y;
        }
        Insert(target);
    }
    if (term < 0) return;
    if (!gr::OpenCloseGraphMetafile(true)) return;
    gr::AxisScale& s = gr::Scale();
    s.XDataMin = s.YDataMin = MissingValue;
    s.XDataMax = s.YDataMax = -MissingValue;
    for (int32_t i = 0; i < n; ++i) {
        if (logLog[size_t(i)] == MissingValue) continue;
        s.XDataMin = std::min(s.XDataMin, logTime[size_t(i)]);
        s.XDataMax = std::max(s.XDataMax, logTime[size_t(i)]);
        s.YDataMin = std::min(s.YDataMin, logLog[size_t(i)]);
        s.YDataMax = std::max(s.YDataMax, logLog[size_t(i)]);
    }
    // No record has a log-log point, so both ranges become 0 instead of staying reversed.
    if (s.XDataMin == MissingValue) s.XDataMin = s.XDataMax = s.YDataMin = s.YDataMax = 0;
    gr::ResetPlotArea();
    int32_t axisMode = 3;
    gr::DrawAxes(true, QStringLiteral("Log-log plot (parallel groups if hazards proportional)"),
                 axisMode, margin);
    const Mapping map = CurrentMapping();
    gr::DrawYAxisTitle(QStringLiteral("-log(-log(Survival))"), 2);
    gr::DrawXAxisTitle(QStringLiteral("log(Time)"));
    DrawLegend(labels, true);
    // Runs on through both groups, in step with the sorted records.
    int32_t at = 0;
    for (int32_t g = 1; g <= 2; ++g) {
        const int32_t count = counts[size_t(g)];
        // Points are numbered from 1; element 0 is unused. A record without a log-log value keeps
        // its place, with the point left as constructed.
        std::vector<gr::SeriesPoint> points(size_t(count) + 1);
        for (int32_t k = 1; k <= count; ++k, ++at) {
            if (logLog[size_t(at)] == MissingValue) continue;
            points[size_t(k)] = {map.X(logTime[size_t(at)]), map.Y(logLog[size_t(at)])};
        }
        if (count > 0) gr::DrawSeriesLine(points, count, 6, g - 1, true);
    }
    Insert(target);
}

// Draws the same residuals twice, first against the times and then against their ranks. deviance
// must have a value for each time, since both are read by the same index.
void DrawCoxResidualPlots(QWidget* target, const std::vector<double>& times,
                          const std::vector<double>& deviance) {
    const int32_t k = int32_t(times.size());
    // Filled from element 1, the layout in which the arrays go to DrawXYScatter; RANK gets the
    // address of element 1 instead.
    std::vector<double> x(size_t(k) + 1, 0.0), y(size_t(k) + 1, 0.0), ranks(size_t(k) + 1, 0.0);
    for (int32_t i = 0; i < k; ++i) {
        x[size_t(i + 1)] = times[size_t(i)];
        y[size_t(i + 1)] = deviance[size_t(i)];
    }
    // With no times there is nothing to rank, but both graphs are still attempted.
    if (k > 0) {
        int32_t n = k, tiekind = 1;
        double tiesum = 0;
        numeric::lib::RANK(x.data() + 1, ranks.data() + 1, &n, &tiekind, &tiesum);
    }
    struct Graph {
        const std::vector<double>* x;
        const char* xTitle;
        const char* title;
    } graphs[] = {{&x, "Time to event", "Deviance residuals vs. times"},
                  {&ranks, "Rank of time to event", "Deviance residuals vs. ranks of times"}};
    for (const Graph& g : graphs) {
        if (!gr::OpenCloseGraphMetafile(true)) continue;
        gr::DrawXYScatter(*g.x, y, k, QString::fromLatin1(g.xTitle),
                          QStringLiteral("Deviance residual"), QString::fromLatin1(g.title), false,
                          gr::kRangeFromData);
        Insert(target);
    }
}

}  // namespace korvane::analyses::cox
