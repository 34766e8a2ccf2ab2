// roc_plot.cpp: the ROC command and its report of areas and cut-offs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_plot.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <cmath>
#include <exception>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/graph_to_report.h"
#include "graphics/roc_cutoff_window.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/proportion_intervals.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/input_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

const QString kTitle = QStringLiteral("ROC Curve Analysis");
const QString kRuleItems = QStringLiteral(
    "^Calc optimum cutoff >= x|^Calc optimum cutoff > x|^Calc optimum cutoff <= x|"
    "^Calc optimum cutoff < x|^No cutoff optimum");
constexpr int kRuleButtons = 5;

struct RocRun {
    std::vector<double> present, absent;  // worksheet order, until the series is sorted
    QString presentTitle, absentTitle;
    double presentMean = 0, absentMean = 0;
    RocReportSeries report;
    CutoffRule curveRule = kCutoffAtLeast;  // the chosen rule, or the preselected one
};

// The mean of v less shift (numeric/shifted_sums.h): the two series' means are compared about
// one shift, so that beside a common offset their order is that of the values without it.
double Mean(const std::vector<double>& v, double shift) {
    return numeric::ShiftedMean(
        [&v](auto&& f) {
            for (double x : v) f(x);
        },
        shift);
}

// One column, missing cells dropped; false when the selection was cancelled or unusable.
bool FetchColumn(const QString& prompt, std::vector<double>& values, QString& title) {
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(1, 1, 1, prompt, false)) return false;
    const worksheet::AnalysisData& d = worksheet::analysisData();
    if (d.DataMatrix.empty() || d.ColumnRecords.empty()) return false;
    const std::vector<double>& column = d.DataMatrix[0];
    const int32_t n = std::min<int32_t>(d.ColumnRecords[0].N, int32_t(column.size()) - 1);
    values.assign(column.begin() + 1, column.begin() + 1 + std::max(n, 0));
    title = d.ColumnRecords[0].Title;
    return !values.empty();
}

QPoint UnitSquarePoint(double x, double y) {
    const GraphState& g = Graph();
    return {g.PlotLeft + RoundPosition(g.PlotWidth * x),
            g.PlotBottom + RoundPosition(g.PlotHeight * y)};
}

void PrepareWeightingList(launch::OptForm& form) {
    form.Label(0)->setText(QStringLiteral("sensitivity:specificity weighting"));
    form.Label(1)->setText(QString());
    launch::FillNumberList(form.Sel(0), 0.1, 1.0, 0.1, QStringLiteral("0.0"), -1, true);
    launch::FillNumberList(form.Sel(0), 1.0, 9.0, 0.5, QStringLiteral("0.0"), 9, false);
}

// The curve's points in logical units, each once. The curve is monotone, so a point once left
// never returns: however many values, there are no more points than the plot is wide and high.
std::vector<QPoint> CurveDevicePoints(const std::vector<RocPoint>& points) {
    const GraphState& g = Graph();
    std::vector<QPoint> at;
    at.reserve(size_t(std::max(g.PlotWidth, 0) + std::max(g.PlotHeight, 0)) + 1);
    const double w = g.PlotWidth, h = g.PlotHeight;
    // The points lie in the unit square, so each product lies within the plot's size, far below
    // 2^51: adding and taking off 1.5 x 2^52 rounds it to the nearest whole number, halves to
    // even, as RoundPosition's nearbyint does, without its call and its guards against NaN and
    // overflow.
    constexpr double kRound = 0x1.8p52;
    auto round = [](double v) { return int32_t((v + kRound) - kRound); };
    for (const RocPoint& p : points) {
        const QPoint q(g.PlotLeft + round(w * p.x), g.PlotBottom + round(h * p.y));
        if (at.empty() || q != at.back()) at.push_back(q);
    }
    return at;
}

int64_t Squared(QPoint d) { return int64_t(d.x()) * d.x() + int64_t(d.y()) * d.y(); }

// The points to mark. Each marker is drawn over the ones before it; while each lies within its
// outline's pen width of the one before, the last marker over any point of the band they make
// covers it with its outline, so the band is solid and a marker between two such neighbours
// adds nothing. Every point is kept where the curve steps further, and both ends always.
std::vector<QPoint> MarkedPoints(const std::vector<QPoint>& at, int32_t penWidth) {
    if (at.size() < 3) return at;
    const int64_t reach = int64_t(penWidth) * penWidth;
    std::vector<QPoint> marked{at.front()};
    for (size_t i = 1; i + 1 < at.size(); ++i)
        if (Squared(at[i + 1] - marked.back()) > reach) marked.push_back(at[i]);
    marked.push_back(at.back());
    return marked;
}

// The line's vertices: a point within half a logical unit of the segment between the vertices
// either side of it lies within the rounding every point of the curve already has, so it is
// passed over. Each vertex is a point of the curve.
std::vector<QPoint> LineVertices(const std::vector<QPoint>& at) {
    if (at.size() < 3) return at;
    std::vector<QPoint> kept{at.front()};
    size_t from = 0;
    // Extends the segment from at[from] while every point it passes lies within half a unit.
    auto straight = [&](size_t to) {
        const QPoint d = at[to] - at[from];
        const int64_t length = Squared(d);
        for (size_t k = from + 1; k < to; ++k) {
            const QPoint e = at[k] - at[from];
            const int64_t cross = int64_t(d.x()) * e.y() - int64_t(d.y()) * e.x();
            if (4 * cross * cross > length) return false;
        }
        return true;
    };
    for (size_t to = from + 2; to < at.size(); ++to) {
        if (straight(to)) continue;
        from = to - 1;
        kept.push_back(at[from]);
    }
    kept.push_back(at.back());
    return kept;
}

void DrawCurve(int32_t style, const std::vector<RocPoint>& points) {
    const GraphState& g = Graph();
    const std::vector<QPoint> at = CurveDevicePoints(points);
    if (at.empty()) return;
    SelectGraphPen(g.SeriesStyles[style], true);
    // The symbol's outline is drawn with the style's width + 1 (SelectGraphPen).
    const int32_t penWidth = std::max(g.SeriesStyles[style].Width + 1, 1);
    for (const QPoint& q : MarkedPoints(at, penWidth)) DrawPlotSymbol(q.x(), q.y(), 3, style, true);
    // The markers leave the style's solid pen selected; the line goes on in it.
    DrawPolylineThrough(LineVertices(at));
}

// The series' rule, chart and optimum; false when the options dialog was cancelled.
bool RunSeries(RocRun& run, int32_t k, int32_t n, launch::OptForm& form) {
    GraphHost& host = CurrentGraphHost();
    const CutoffRule preselected =
        run.presentMean > run.absentMean ? kCutoffAtLeast : kCutoffAtMost;
    for (int i = 0; i < kRuleButtons; ++i) form.Opt(i)->setChecked(false);
    form.Opt(preselected == kCutoffAtLeast ? 0 : 2)->setChecked(true);
    QString caption = QStringLiteral("ROC Plot");
    if (n > 1) caption += QStringLiteral(" for ") + run.report.label;
    if (!launch::RunOptionsDialog(kRuleItems, caption)) return false;
    int chosen = -1;
    for (int i = 0; i < kRuleButtons && chosen < 0; ++i)
        if (form.Opt(i)->isChecked()) chosen = i;
    const bool hasRule = chosen >= 0 && chosen < 4;
    const CutoffRule rule = hasRule ? CutoffRule(chosen + 1) : preselected;
    double weight = platform::runtime::ParseNumberInput(form.Sel(0)->currentText());
    if (!(weight > 0)) weight = 1;

    const GraphState& g = Graph();
    SelectGraphFont(g.LabelFont);
    SetTextAlignment(TextAlignment::Left);
    DrawPlotSymbol(12, LegendMarkerY(k), 3, k - 1);
    DrawTextAt(24, LegendTextY(k), run.report.label);
    host.SetBusyCursor();

    RocReportSeries& r = run.report;
    r.hasRule = hasRule;
    // The worksheet order is needed no more: the calculator only counts.
    r.data = SortRocSeries(std::move(run.present), std::move(run.absent));
    if (hasRule) {
        const RocOptimum best = FindOptimumCutoff(r.data, rule, weight);
        r.cutoff = best.cutoff;
        r.counts = best.counts;
        RocCounts& c = r.counts;
        RocReport(c.truePositives, c.falsePositives, c.falseNegatives, c.trueNegatives,
                  c.sensitivity, c.specificity, r.cutoff, r.data.absent, r.data.present, weight,
                  rule, n > 1 ? QStringLiteral(" for ") + r.label : QString());
        host.SetBusyCursor();
    }
    const std::vector<RocPoint> points = RocCurvePoints(r.data, rule);
    DrawCurve(k - 1, points);
    if (hasRule) {
        const QPoint at = UnitSquarePoint(1 - r.counts.specificity, r.counts.sensitivity);
        DrawPlotSymbol(at.x(), at.y(), 8, k - 1);
    }
    r.trapezoidArea = RocCurveArea(points, rule);
    return true;
}

void Run(int32_t helpContext) {
    namespace dialogs = platform::dialogs;
    GraphHost& host = CurrentGraphHost();
    const std::optional<int32_t> count = dialogs::AskWholeNumber(
        QStringLiteral("How many series to plot? (Max 9)"), QStringLiteral("1"), kTitle, 1, 9);
    if (!count) return;
    const int32_t n = *count;
    const std::optional<double> level = launch::AskConfidenceLevel();
    if (!level || !(*level > 0)) return;
    double z = 0, alpha = 0;
    numeric::QuantileForConfidence(0, z, *level, alpha);

    std::vector<RocRun> runs(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        RocRun& r = runs[size_t(i - 1)];
        const QString number = QString::number(i);
        if (!FetchColumn(QStringLiteral("Select data for feature PRESENT for series ") + number,
                         r.present, r.presentTitle) ||
            !FetchColumn(QStringLiteral("Select data for feature ABSENT for series ") + number,
                         r.absent, r.absentTitle))
            return;
        const double shift = r.present.empty() ? 0 : r.present.front();
        r.presentMean = Mean(r.present, shift);
        r.absentMean = Mean(r.absent, shift);
    }
    AxisScale& s = Scale();
    s.XDataMin = s.YDataMin = 0;
    s.XDataMax = s.YDataMax = 1;
    ResetPlotArea();
    QStringList labels;
    for (int32_t i = 1; i <= n; ++i) {
        RocRun& r = runs[size_t(i - 1)];
        const QString label = dialogs::AskValue(
            QStringLiteral("Legend label for series ") + QString::number(i),
            r.presentTitle + QStringLiteral("(+ve), ") + r.absentTitle + QStringLiteral("(-ve)"),
            kTitle);
        // A cancelled label ends the command rather than naming the series after the answer.
        if (IsCancelAnswer(label)) return;
        r.report.label = label;
        labels << label;
    }
    SelectGraphFont(Graph().LabelFont);
    const int32_t margin = LegendLeftMargin(labels, 110);
    const QString title =
        dialogs::AskValue(QStringLiteral("ROC plot title"),
                          QStringLiteral("ROC plot from ") + ActiveWorkbookCaption(), kTitle);
    if (IsCancelAnswer(title)) return;

    host.SetBusyCursor();
    if (!OpenCloseGraphMetafile(true)) return;
    int32_t mode = 7;
    DrawAxes(true, title, mode, margin);
    DrawYAxisTitle(QStringLiteral("Sensitivity"), n);
    DrawXAxisTitle(QStringLiteral("1-Specificity"));
    const GraphState& g = Graph();
    SelectGraphPen(g.SeriesStyles[10], true);
    MoveToPoint(g.PlotLeft, g.PlotBottom);
    LineToPoint(g.PlotLeft + g.PlotWidth, g.PlotBottom + g.PlotHeight);

    launch::OptForm& form = launch::TheOptForm();
    PrepareWeightingList(form);
    for (int32_t k = 1; k <= n; ++k) {
        if (!RunSeries(runs[size_t(k - 1)], k, n, form)) {
            OpenCloseGraphMetafile(false);
            return;
        }
    }
    OpenCloseGraphMetafile(false);
    const bool reached = SendGraphToReport(helpContext);
    QCoreApplication::processEvents();

    // The report goes with the graph: it needs the graph's report and at least one optimum.
    bool anyRule = false;
    std::vector<RocReportSeries> series;
    for (RocRun& r : runs) {
        anyRule = anyRule || r.report.hasRule;
        series.push_back(std::move(r.report));
    }
    if (!reached || !anyRule) return;
    if (!FillRocReport(series, *level, z)) return;
    host.BeginCalculation();
    CurrentGraphReportSink().SetReportHelpContext(helpContext);
    if (reporteditor::RichTextEditor* editor = report::OutputReportEditor())
        report::FlushReportText(editor);
    host.EndCalculation();
}

QString Figure(bool shown, double value) {
    return shown ? report::FormatStatDefault(value) : QStringLiteral("*");
}

QString Count(bool shown, int32_t value) {
    return shown ? QString::number(value) : QStringLiteral("*");
}

}  // namespace

bool FillRocReport(const std::vector<RocReportSeries>& series, double confidence, double z) {
    if (!report::LoadReportTemplate(QStringLiteral("roc.rtf"))) return false;
    using report::FillTemplateField;
    const QString pc = report::FormatStat(confidence * 100, 2);
    for (const RocReportSeries& r : series) {
        const RocAreaEstimate e = EstimateRocArea(r.data);
        const bool bounded = e.se != MissingValue && e.theta != MissingValue;
        const double lower = bounded ? std::max(e.theta - z * e.se, 0.0) : MissingValue;
        const double upper = bounded ? std::min(e.theta + z * e.se, 1.0) : MissingValue;
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("ti"), report::RtfEscape(r.label));
        FillTemplateField(QStringLiteral("auc"), report::FormatStatDefault(r.trapezoidArea));
        const report::IntervalTexts theta =
            report::FormatStatIntervalDefault(e.theta, lower, upper);
        FillTemplateField(QStringLiteral("theta"), theta.estimate);
        FillTemplateField(QStringLiteral("se"), report::FormatStatDefault(e.se));
        FillTemplateField(QStringLiteral("pc"), pc);
        FillTemplateField(QStringLiteral("ll"), theta.lower);
        FillTemplateField(QStringLiteral("ul"), theta.upper);
        const bool k = r.hasRule;
        const RocCounts& c = r.counts;
        FillTemplateField(QStringLiteral("cut"), Figure(k, r.cutoff));
        FillTemplateField(QStringLiteral("a"), Count(k, c.truePositives));
        FillTemplateField(QStringLiteral("b"), Count(k, c.falsePositives));
        FillTemplateField(QStringLiteral("c"), Count(k, c.falseNegatives));
        FillTemplateField(QStringLiteral("d"), Count(k, c.trueNegatives));
        FillTemplateField(QStringLiteral("pc"), pc);
        // A proportion of the rule's counts with its exact interval, or stars with no rule.
        const auto proportion = [&](const QString& field, double estimate, double hits,
                                    double total) {
            double ll = MissingValue, ul = MissingValue;
            QString note;
            if (k) numeric::ExactBinomialCI(hits, total, ll, ul, confidence, note);
            const report::IntervalTexts t =
                k ? report::FormatStatIntervalDefault(estimate, ll, ul)
                  : report::IntervalTexts{QStringLiteral("*"), QStringLiteral("*"),
                                          QStringLiteral("*")};
            FillTemplateField(field, t.estimate);
            FillTemplateField(QStringLiteral("ll"), t.lower);
            FillTemplateField(QStringLiteral("ul"), t.upper + note);
        };
        proportion(QStringLiteral("sens"), c.sensitivity, c.truePositives,
                   c.truePositives + c.falseNegatives);
        FillTemplateField(QStringLiteral("pc"), pc);
        proportion(QStringLiteral("spec"), c.specificity, c.trueNegatives,
                   c.trueNegatives + c.falsePositives);
    }
    report::DropTemplateBlock();
    report::CloseReportText();
    return true;
}

void PlotRocCurves(int32_t helpContext) {
    GraphHost& host = CurrentGraphHost();
    platform::runtime::PendingFault& fault = worksheet::pendingAnalysisFault();
    fault.Clear();
    host.SetBusyCursor();
    try {
        Run(helpContext);
    } catch (const std::exception& e) {
        fault.Record(1004, QString::fromLocal8Bit(e.what()));
    }
    if (Graph().Open) OpenCloseGraphMetafile(false);
    if (fault.HasFault())
        host.ShowCenteredMessage(QStringLiteral("Error: ") + fault.Description(), 48, kTitle);
    fault.Clear();
    host.ClearBusyCursor();
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::graphics
