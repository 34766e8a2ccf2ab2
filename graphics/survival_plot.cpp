// survival_plot.cpp: the survival plot command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/survival_plot.h"

#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <cmath>
#include <vector>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/scale_limits_dialog.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;

const QString kCaption = QStringLiteral("Survival Plot");
// Also the height by which draw raises the clip frame, so the two change together.
constexpr int32_t kTicHeight = 7;  // a censoring tic, up from the curve

// Each filled vector has N + 1 elements with slot 0 unused. The limits are filled only while they
// are still being asked for, so lower and upper may be indexed only if SurvivalRun::limits is
// still true after the last group.
struct SurvivalGroup {
    int32_t N = 0;
    QString title;
    std::vector<double> time, S, lower, upper;  // rows 1..N
    std::vector<int32_t> code;                  // -1 for a missing indicator
};

// One column of the current selection through the length check; rows 1..N of column 0. The
// first column asked for may be the one the user selected before the command.
bool SelectColumn(int32_t requiredRows, const QString& prompt, bool first = false) {
    if (first)
        worksheet::KeepFittingSelection(1, 1);
    else
        worksheet::CollapseSelectionToActiveCell();
    return worksheet::CheckEqualColumns(requiredRows, 2, 1, 1, prompt, false);
}

// Copies the column out, because the next selection is read from the same place. The result always
// has n + 1 elements: if n is 3 and the column holds only rows 1 and 2, row 3 stays MissingValue.
std::vector<double> FetchedColumn(int32_t n) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    // Without the floor of 0, a negative n would become a huge unsigned size.
    std::vector<double> out(size_t(std::max(n, 0)) + 1, MissingValue);
    if (d.DataMatrix.empty()) return out;
    const std::vector<double>& col = d.DataMatrix[0];
    for (int32_t j = 1; j <= n && size_t(j) < col.size(); ++j) out[size_t(j)] = col[size_t(j)];
    return out;
}

// Holds what one command gathers between its callbacks. count has to be set before selectGroups,
// which fills groups and widens the shared time range; askTitlesAndOptions then edits the titles
// and sets the switches, and draw reads it all.
struct SurvivalRun {
    int32_t count = 0;
    bool limits = true;  // once off, no later group is asked and no bars are drawn
    bool markers = true, tics = false;
    QString title;
    std::vector<SurvivalGroup> groups;

    // Columns are asked for in a fixed order: times, indicators, survival, then the optional
    // limits. Cancelling one of the first three gives up the whole command.
    bool selectGroups() {
        for (int32_t g = 0; g < count; ++g) {
            CurrentGraphHost().SetBusyCursor();
            const QString n = QString::number(g + 1);
            SurvivalGroup group;
            // The times are asked for with 0 rows because N is not known until this column is
            // read; the later columns of the group are asked for with N.
            if (!SelectColumn(0, QStringLiteral("Select data for times of group ") + n, g == 0))
                return false;
            double mn = 0, mx = 0;
            worksheet::GetColumnRange(0, mn, mx);
            AxisScale& s = Scale();
            // The range covers all groups: times of 2 to 30 and then 1 to 24 give 1 to 30. This
            // relies on the reversed starting values set in beforeSelection.
            if (s.XDataMin > mn) s.XDataMin = mn;
            if (s.XDataMax < mx) s.XDataMax = mx;
            const worksheet::AnalysisData& d = worksheet::analysisData();
            group.N = d.ColumnRecords.empty() ? 0 : d.ColumnRecords[0].N;
            group.time = FetchedColumn(group.N);
            if (!SelectColumn(
                    group.N,
                    QStringLiteral("Select data for censorship/death/event of group ") + n))
                return false;
            const std::vector<double> codes = FetchedColumn(group.N);
            // Starts at -1, so slot 0, missing indicators and values that do not convert all end
            // up as rows that draw leaves out. In draw, 0 is a censored time and a positive code
            // an event.
            group.code.assign(codes.size(), -1);
            for (size_t j = 1; j < codes.size(); ++j)
                if (codes[j] != MissingValue)
                    group.code[j] = platform::runtime::CLng(codes[j]).value_or(-1);
            if (!SelectColumn(
                    group.N,
                    QStringLiteral("Select data for survival proportion (S) of group ") + n))
                return false;
            group.S = FetchedColumn(group.N);
            // Taken while the survival column is the current selection, before the prompts for
            // limits replace it; it becomes the default series title.
            group.title = d.ColumnRecords.empty() ? QString() : d.ColumnRecords[0].Title;
            if (limits) {
                // Cancelling here is an answer, not a failure: it clears limits for this group and
                // the later ones, and the command goes on.
                limits = SelectColumn(group.N,
                                      QStringLiteral("Select data for lower confidence limit of S "
                                                     "of group ") +
                                          n + QStringLiteral(" (cancel if none)"));
                if (limits) group.lower = FetchedColumn(group.N);
            }
            if (limits) {
                // If only this prompt is cancelled, the group keeps its lower limits, but with
                // limits off draw does not use them.
                limits = SelectColumn(group.N,
                                      QStringLiteral("Select data for upper confidence limit of S "
                                                     "of group ") +
                                          n + QStringLiteral(" (cancel if none)"));
                if (limits) group.upper = FetchedColumn(group.N);
            }
            groups.push_back(std::move(group));
        }
        return true;
    }

    bool askTitlesAndOptions() {
        namespace dlg = platform::dialogs;
        title = dlg::AskValue(QStringLiteral("Survival plot title"),
                              QStringLiteral("Survival plot from ") + ActiveWorkbookCaption(),
                              kCaption);
        if (IsCancelAnswer(title)) return false;
        for (size_t g = 0; g < groups.size(); ++g) {
            // An empty answer is accepted and leaves the series out of the legend; only a cancel
            // stops the command.
            const QString answer = dlg::AskValue(QStringLiteral("Series %1 title").arg(g + 1),
                                                 groups[g].title, kCaption);
            if (IsCancelAnswer(answer)) return false;
            groups[g].title = answer;
        }
        launch::OptForm& form = launch::TheOptForm();
        // The form is shared, so its labels and boxes are set here and not taken as they were last
        // left. Box 0 goes with the first option in the text below and box 1 with the second.
        form.Label(0)->setText(QString());
        form.Label(1)->setText(QString());
        form.Chk(0)->setChecked(false);
        form.Chk(1)->setChecked(true);
        if (!launch::RunOptionsDialog(QStringLiteral("Show censorship tics|Show event markers"),
                                      QStringLiteral("Select survival plot options")))
            return false;
        markers = form.Chk(1)->isChecked();
        tics = form.Chk(0)->isChecked();
        return true;
    }

    // Draws the axes and legend first, then each group's step curve and, if limits were given for
    // all groups, its confidence bars.
    void draw() {
        GraphState& g = Graph();
        AxisScale& s = Scale();
        ResetPlotArea();
        QStringList titles;
        for (const SurvivalGroup& group : groups) titles << group.title;
        const int32_t extra = LegendLeftMargin(titles, 25);
        // Set again here, so the axis covers proportions from 0 to 1 whatever the scale request
        // left behind.
        s.YDataMin = 0;
        s.YDataMax = 1;
        int32_t mode = 3;
        DrawAxes(true, title, mode, extra);

        SetTextAlignment(TextAlignment::Left);
        for (int32_t i = 1; i <= int32_t(groups.size()); ++i) {
            const SurvivalGroup& group = groups[size_t(i - 1)];
            // The index still advances past an untitled series, so later entries keep their legend
            // line and the style that matches their curve.
            if (group.title.isEmpty()) continue;
            if (markers)
                DrawLegendMarker(i, StyleThroughAxisStyle(i - 1));
            else
                DrawLegendStep(i, StyleThroughAxisStyle(i - 1));
            DrawLegendText(i, group.title);
        }
        DrawXAxisTitle(QStringLiteral("Times"));

        const double xRange = s.XScaleEnd - s.XScaleStart;
        // The position of time 0 kept whole in a double: beside a scale far from 0 it lies
        // beyond int32_t.
        const double X0 = std::nearbyint(g.PlotLeft - s.XScaleStart / xRange * g.PlotWidth);
        // X0 may lie far outside the plot. With a left edge of 150, a width of 800 and a scale
        // from 20 to 40, X0 is -650; time 30 adds 1200 and lands at 550, the middle.
        auto X = [&](double t) {
            return RoundPosition(X0 + std::nearbyint(t / xRange * g.PlotWidth));
        };
        auto Y = [&](double p) { return g.PlotBottom + RoundPosition(p * g.PlotHeight); };
        // Held to the frame, with room above it for the censoring tics of a survival of 1.
        FrameRect frame = PlotFrame();
        frame.top += kTicHeight;
        const FrameClipScope clip(frame);
        for (int32_t gi = 0; gi < int32_t(groups.size()); ++gi) {
            const SurvivalGroup& group = groups[size_t(gi)];
            SelectSeriesPen(StyleThroughAxisStyle(gi), true);
            // Each curve starts at the left end of the axis at a survival of 1, so the worksheet
            // needs no row for the start.
            QPoint P(X(s.XScaleStart), g.PlotBottom + g.PlotHeight);
            for (int32_t j = 1; j <= group.N; ++j) {
                const double t = group.time[size_t(j)], p = group.S[size_t(j)];
                const int32_t code = group.code[size_t(j)];
                // An incomplete row leaves P alone, so the next complete one joins the last point
                // drawn. Rows are taken in worksheet order, so times must ascend for the curve to
                // step to the right.
                if (t == MissingValue || p == MissingValue || code == -1) continue;
                const QPoint C(X(t), Y(p));
                if (code > 0 && markers) DrawPlotSymbol(C.x(), C.y(), 6, StyleThroughAxisStyle(gi));
                if (code == 0 && tics) {
                    MoveToPoint(C.x(), C.y());
                    LineToPoint(C.x(), C.y() + kTicHeight);
                }
                // The move is needed each time because a tic or marker may have shifted the
                // drawing position.
                MoveToPoint(P.x(), P.y());
                // Across first, then down: from 0.9 at time 5 to 0.7 at time 8, the curve stays at
                // 0.9 until 8 and drops there.
                LineToPoint(C.x(), P.y());
                LineToPoint(C.x(), C.y());
                P = C;
            }
            if (!limits) continue;
            SelectSeriesPen(10, false);
            // A second pass, so the pen changes once per group. Bars stand only at events; the
            // code test leaves out censored rows and those without an indicator.
            for (int32_t j = 1; j <= group.N; ++j) {
                const double t = group.time[size_t(j)], p = group.S[size_t(j)];
                const double lo = group.lower[size_t(j)], hi = group.upper[size_t(j)];
                if (t == MissingValue || p == MissingValue || lo == MissingValue ||
                    hi == MissingValue || group.code[size_t(j)] <= 0)
                    continue;
                MoveToPoint(X(t), Y(lo));
                LineToPoint(X(t), Y(hi));
            }
        }
    }
};

}  // namespace

// The callbacks capture run by reference, so they may be called only while this function is still
// running.
bool PlotSurvivalCurves() {
    SurvivalRun run;
    GraphCommand c;
    c.messageTitle = kCaption;
    c.beforeSelection = [&] {
        const std::optional<int32_t> count = platform::dialogs::AskWholeNumber(
            QStringLiteral("How many groups? (Max 10)"), QStringLiteral("1"), kCaption, 1, 10);
        if (!count) return false;
        run.count = *count;
        AxisScale& s = Scale();
        // A reversed range, so the first group's times replace both ends.
        s.XDataMin = MissingValue;
        s.XDataMax = -MissingValue;
        s.YDataMin = 0;
        s.YDataMax = 1;
        return true;
    };
    c.select = [&](bool) { return run.selectGroups(); };
    c.options = [&] { return run.askTitlesAndOptions(); };
    c.requestScales = [] {
        AxisScale& s = Scale();
        RequestScaleLimits(s.XDataMin, s.XDataMax, s.YDataMin, s.YDataMax, true, false);
    };
    c.draw = [&] { run.draw(); };
    return RunGraphCommand(c);
}

}  // namespace korvane::graphics
