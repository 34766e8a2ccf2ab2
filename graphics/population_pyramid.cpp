// population_pyramid.cpp: the population pyramid command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/population_pyramid.h"

#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <exception>

#include "graphics/axis_scaling.h"
#include "graphics/graph_command_frame.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_state.h"
#include "graphics/text_metrics.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::graphics {

namespace {

using platform::runtime::MissingValue;
namespace wmf = platform::metafile::wmf;

// Draws a population pyramid from worksheet counts. PlotPopulationPyramid runs the steps of
// PyramidRun in a fixed order: select() reads the columns row by row and has FormPyramidGroups and
// PyramidLabels turn them into groups and labels, askScaleTitleAndFill() settles the scale, title
// and bar filling, and draw() puts the result into the open graph. When one of the first two steps
// returns false, no graph is opened. Plot geometry, canvas size and drawing surface are shared
// through Graph(), so the command resets the canvas values when it ends.
const QString kCaption = QStringLiteral("Population Pyramid");
// Must stay above 100, because FillBrush takes smaller codes for hatch styles.
constexpr int32_t kSolidGrey = 0xE0E0E0;

// Two different values mark a missing number, and either one makes a cell count as absent.
bool Present(double v) { return v != MissingValue && v != worksheet::MissingMarkerValue; }

// The worksheet rows one fetched column covers, read again cell by cell so that a missing cell
// keeps its row.
struct ColumnRows {
    // The starting values, with last below first, stand for an empty span, so loops from first to
    // last then run no times.
    int32_t column = 0, first = 0, last = -1;  // the rows holding numbers, first to last
};

// Narrows the fetched span to the rows from its first to its last number. It relies on the record
// of the latest fetch, so select() calls it straight after each fetch and before the next one.
ColumnRows FetchedRows(const platform::grid::Workbook& book) {
    ColumnRows c;
    const std::vector<worksheet::FetchedSpan>& spans = worksheet::LastFetchSpans();
    if (spans.empty()) return c;
    const worksheet::FetchedSpan& s = spans.front();
    c.column = s.column;
    for (int32_t r = s.firstRow; r < s.firstRow + s.rowCount; ++r) {
        if (!Present(worksheet::ReadCellNumber(book, r, s.column))) continue;
        // True only until the first number is met; from then on just last moves, and gaps between
        // numbers stay inside the span.
        if (c.last < c.first) c.first = r;
        c.last = r;
    }
    return c;
}

// Packs three kinds of filling into one code: 0 is hollow, 1 to 100 is a hatch style, and anything
// larger is a colour.
WmfBrush FillBrush(int32_t code) {
    if (code == 0) return {wmf::kBsNull, 0, 0};
    if (code <= 100) return {wmf::kBsHatched, 0, uint16_t(code)};
    return {wmf::kBsSolid, WmfColor(uint32_t(code)), 0};
}

QString FetchedTitle() {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    return d.ColumnRecords.empty() ? QString() : d.ColumnRecords[0].Title;
}

// A bar cannot stand for a count below 0: it would reach across to the other side. False, after
// a message naming the first such cell, when the column holds one.
bool CountsNotNegative(const platform::grid::Workbook& book, const ColumnRows& c,
                       const QString& title) {
    for (int32_t r = c.first; r <= c.last; ++r) {
        const double v = worksheet::ReadCellNumber(book, r, c.column);
        // Missing cells are passed over before the sign is looked at, so a missing marker is never
        // reported as a negative count.
        if (!Present(v) || v >= 0) continue;
        CurrentGraphHost().ClearBusyCursor();
        CurrentGraphHost().ShowCenteredMessage(
            QStringLiteral("Row %1 of column \"%2\" holds %3: a population pyramid shows counts "
                           "of 0 or more only.")
                .arg(r)
                .arg(title, platform::runtime::CStr(v)),
            48, kCaption);
        return false;
    }
    return true;
}

// Carries the answers of one run from step to step. select() must come first because
// askScaleTitleAndFill() needs largest, and draw() needs the scale maximum as well as at least one
// group, since it divides the plot height by the number of groups.
struct PyramidRun {
    PyramidGroups groups;
    QStringList labels;
    bool totals = false;
    double largest = 0, scaleMaximum = 0;
    QString title;
    int32_t fill = 0;

    // The count columns and labels; false when the first column was cancelled.
    bool select() {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::FetchWorksheetData(
                1, 1, 1, QStringLiteral("Select NUMBERS in AGE GROUPS [MALE or TOTAL]"), false))
            return false;
        const platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
        if (!book) return false;
        double low = 0, high = 0;
        worksheet::GetColumnRange(0, low, high);
        largest = high;
        const ColumnRows left = FetchedRows(*book);
        // The title is copied now, because the analysis data it comes from is filled anew by the
        // fetch of the second column.
        const QString leftTitle = FetchedTitle();

        worksheet::CollapseSelectionToActiveCell();
        ColumnRows right;
        QString rightTitle;
        if (worksheet::FetchWorksheetData(
                1, 1, 1,
                QStringLiteral("Select NUMBERS in FEMALE AGE GROUPS [cancel if using total]"),
                false)) {
            worksheet::GetColumnRange(0, low, high);
            largest = std::max(largest, high);
            right = FetchedRows(*book);
            rightTitle = FetchedTitle();
        } else {
            // Cancelling the second selection is an answer, not a failure: the first column is
            // then taken as totals for both sexes.
            totals = true;
        }
        if (!CountsNotNegative(*book, left, leftTitle) ||
            (!totals && !CountsNotNegative(*book, right, rightTitle)))
            return false;
        PyramidRows rows;
        rows.totals = totals;
        // Takes the rows covered by either column, so both are read over the same rows. With the
        // left numbers in rows 2 to 10 and the right in 3 to 11, rows 2 to 11 are read, and rows 2
        // and 11, each lacking one count, are dropped when the groups are formed.
        const int32_t first = totals ? left.first : std::min(left.first, right.first);
        const int32_t last = totals ? left.last : std::max(left.last, right.last);
        for (int32_t r = first; r <= last; ++r) {
            auto cell = [&](const ColumnRows& c) {
                if (r < c.first || r > c.last) return MissingValue;
                const double v = worksheet::ReadCellNumber(*book, r, c.column);
                return Present(v) ? v : MissingValue;
            };
            rows.left.push_back(cell(left));
            rows.right.push_back(totals ? MissingValue : cell(right));
        }
        groups = FormPyramidGroups(rows);
        // Comes after the groups are formed, because labels are picked by the rows the groups came
        // from. The count passed is that of the rows read, not of the groups kept, since the label
        // cells stand beside all the rows.
        selectLabels(*book, int32_t(rows.left.size()));
        return true;
    }

    // Labels are optional: a cancel here leaves the list empty and the run goes on without them.
    void selectLabels(const platform::grid::Workbook& book, int32_t rowCount) {
        worksheet::CollapseSelectionToActiveCell();
        std::vector<int32_t> columns, firstRows, rowCounts;
        int32_t count = 0, maxRows = 0;
        if (!worksheet::SelectDataDialog(columns, firstRows, rowCounts, count, maxRows, 1, 1,
                                         QStringLiteral("Select group LABELS [cancel for none]"),
                                         false) ||
            columns.empty())
            return;
        const int32_t column = columns[0], top = firstRows[0];
        // PyramidLabels goes by the exact number of cells, so empty cells at the end of the
        // selection are cut off: 12 cells with the last 3 empty count as 9. Empty cells further up
        // stay, because they hold the place of their row.
        int32_t m = rowCounts[0];
        while (m > 0 && book.cellType(top + m - 1, column) == platform::grid::kTypeEmpty) --m;
        QStringList cells;
        for (int32_t r = top; r < top + m; ++r) cells << book.formattedText(r, column);
        labels = PyramidLabels(cells, rowCount, groups);
    }

    // Puts three questions in turn, and a cancel at any of them returns false. Nothing has been
    // drawn by then, so there is nothing to undo.
    bool askScaleTitleAndFill() {
        namespace dialogs = platform::dialogs;
        double minimum = 1.0, maximum = largest, start = 0, step = 0;
        int32_t intervals = 0;
        ChooseAxisScale(minimum, maximum, intervals, start, step);
        // The upper end of the chosen axis: a start of 0 with 5 intervals of 50 proposes 250.
        const double proposed = start + step * intervals;
        // What a smaller or unreadable answer gives is said in the prompt, so it is no surprise.
        const QString answer = dialogs::AskValue(
            QStringLiteral("Scale maximum for group sizes\r\n\r\nA value below the largest "
                           "group size, or text that is not a number, gives ") +
                platform::runtime::CStr(largest) + u'.',
            platform::runtime::CStr(proposed), kCaption);
        if (IsCancelAnswer(answer)) return false;
        scaleMaximum = platform::runtime::ParseDoubleOrMissing(answer);
        // Keeping the scale at or above the largest count holds each count's share of it to 1 or
        // less, so no bar runs past its half of the plot.
        if (scaleMaximum == MissingValue || scaleMaximum < largest) scaleMaximum = largest;
        title = dialogs::AskValue(
            QStringLiteral("Population pyramid title"),
            QStringLiteral("Population pyramid from ") + ActiveWorkbookCaption(), kCaption);
        if (IsCancelAnswer(title)) return false;
        launch::OptForm& form = launch::TheOptForm();
        form.Label(0)->setText(QString());
        form.Label(1)->setText(QString());
        // The form is not made here but borrowed, so marks left from an earlier use are cleared
        // before the first option is set as the default.
        for (int i = 0; i <= 5; ++i) form.Opt(i)->setChecked(false);
        form.Opt(0)->setChecked(true);
        if (!launch::RunOptionsDialog(
                QStringLiteral("^None|^Diagonal hatch|^Forward slope|^Backward slope|^Solid grey"),
                QStringLiteral("Select shading for bars")))
            return false;
        // Must keep the order of the options in the dialog text. The two slopes look swapped but
        // are not: the Windows BDiagonal hatch rises to the right like a forward slash, and
        // FDiagonal falls.
        constexpr int32_t codes[5] = {0, wmf::kHsDiagCross, wmf::kHsBDiagonal, wmf::kHsFDiagonal,
                                      kSolidGrey};
        fill = 0;
        for (int i = 0; i < 5; ++i)
            if (form.Opt(i)->isChecked()) {
                fill = codes[i];
                break;
            }
        return true;
    }

    // Needs an open graph and a freshly reset plot area. Heights are worked out upwards from the
    // plot's bottom, and the bars are turned to the canvas's downward direction only when their
    // corners are made.
    void draw() {
        GraphState& g = Graph();
        const int32_t n = int32_t(groups.left.size());
        SelectGraphFont(g.LabelFont);
        int32_t shift = 0;
        for (const QString& label : labels) {
            const int32_t w = RoundPosition(MeasuringSurface().textWidth(label) + 30);
            if (w > g.PlotLeft + shift) shift = w - g.PlotLeft - 5;
        }
        // What the labels take on the left is taken off the width, so the right edge stays put:
        // left 100 and width 600 with a shift of 25 become 125 and 575, still ending at 700.
        g.PlotLeft += shift;
        g.PlotWidth -= shift;
        const int32_t left = g.PlotLeft, bottom = g.PlotBottom, width = g.PlotWidth,
                      height = g.PlotHeight;
        SelectGraphFont(g.TitleFont);
        SetTextAlignment(TextAlignment::Centre);
        DrawTextAt(RoundPosition(left + width / 2.0), height + 180, title);
        // One whole-number height for all bars keeps them equal, though together they may miss the
        // plot height slightly: 500 over 7 groups gives 71 each, 497 in all.
        const int32_t b = RoundPosition(double(height) / n);
        SelectGraphFont(g.LabelFont);
        if (!labels.isEmpty() && !labels.front().isEmpty()) {
            SetTextAlignment(TextAlignment::Right);
            const int32_t lift = RoundPosition(MeasuringSurface().textHeight(labels.front()) / 2);
            // Sets each label at the middle of its bar: with 3 groups, b = 100 and bottom = 50,
            // label 1 goes to 3 * 100 + 50 - 50 = 300, halfway up the bar from 250 to 350. The
            // lift then allows for half the text height.
            for (int32_t i = 1; i <= n && i <= labels.size(); ++i)
                DrawTextAt(left - 15, RoundPosition((n - i + 1) * b + bottom - b / 2.0) + lift,
                           labels[i - 1]);
        }
        // Both sides share this one half width, so equal counts give bars of equal length left and
        // right.
        const int32_t half = RoundPosition(width / 2.0), centre = left + half;
        if (GraphCanvas* dc = g.MetafileDC.get()) {
            dc->setBrush(FillBrush(fill));
            // Counting down from n puts the first group at the top, and the foot of one bar is the
            // top of the next, so the bars touch.
            for (int32_t i = 1; i <= n; ++i) {
                const int32_t top = (n - i + 1) * b + bottom, foot = (n - i) * b + bottom;
                // With the centre at 400, half = 300 and a scale maximum of 200, a left count of
                // 50 reaches to 400 - 75 = 325; the right side mirrors this.
                const int32_t xl =
                    RoundPosition(centre - groups.left[size_t(i - 1)] / scaleMaximum * half);
                const int32_t xr =
                    RoundPosition(groups.right[size_t(i - 1)] / scaleMaximum * half + centre);
                // The subtraction is done in 64 bits, so it cannot overflow before the result is
                // clipped to the metafile's range.
                auto at = [&](int32_t x, int32_t y) {
                    return QPoint(ClipToMetafile(x), ClipToMetafile(int64_t(g.CanvasHeight) - y));
                };
                dc->polygon({at(xl, foot), at(xl, top), at(xr, top), at(xr, foot), at(xl, foot)});
            }
            // Goes back to a hollow brush, so that the bar filling does not carry over to later
            // shapes.
            dc->setBrush(FillBrush(0));
        }
        // Split totals give two identical halves, so a dividing line and the names of the sexes
        // would claim a distinction the data lacks.
        if (!totals) {
            MoveToPoint(centre, bottom);
            // Ends at n * b rather than at the plot height, so that the line stops exactly at the
            // top of the highest bar.
            LineToPoint(centre, n * b + bottom);
            SetTextAlignment(TextAlignment::Centre);
            DrawTextAt(RoundPosition(left + width / 4.0), bottom - 12, QStringLiteral("male"));
            DrawTextAt(RoundPosition(left + width / 4.0 + width / 2.0), bottom - 12,
                       QStringLiteral("female"));
        }
        SetTextAlignment(TextAlignment::Left);
        DrawTextAt(40, bottom - 40,
                   QStringLiteral("Scale maximum = ") + platform::runtime::CStr(scaleMaximum));
    }
};

}  // namespace

// The three lists grow together, so one index serves them all. Left counts 5, missing, 7 beside
// right counts 6, 4, missing leave just the group 5 and 6 from row 0, while with totals a count of
// 9 becomes 4.5 on each side.
PyramidGroups FormPyramidGroups(const PyramidRows& rows) {
    PyramidGroups g;
    for (size_t i = 0; i < rows.left.size(); ++i) {
        const double l = rows.left[i];
        // A right list shorter than the left counts as missing from its end on, instead of being
        // read out of bounds.
        const double r = i < rows.right.size() ? rows.right[i] : MissingValue;
        if (l == MissingValue || (!rows.totals && r == MissingValue)) continue;
        g.left.push_back(rows.totals ? l / 2 : l);
        g.right.push_back(rows.totals ? l / 2 : r);
        g.rows.push_back(int32_t(i));
    }
    return g;
}

QStringList PyramidLabels(const QStringList& cells, int32_t rowCount, const PyramidGroups& groups) {
    // Stays at -1 when the number of cells fits neither case, since there is then no telling which
    // cell belongs to which row.
    qsizetype offset = -1;
    if (cells.size() == qsizetype(rowCount) + 1)
        offset = 1;
    else if (cells.size() == qsizetype(rowCount))
        offset = 0;
    QStringList labels;
    if (offset < 0) return labels;
    for (size_t k = 0; k < groups.rows.size(); ++k) {
        // Goes through the group's own row, so dropped rows take their labels with them: groups
        // from rows 0 and 2 under a heading use cells 1 and 3.
        QString text = cells.value(groups.rows[k] + offset).trimmed().left(50);
        // The number is the group's place among those kept, counted from 1, not its worksheet row.
        if (text.isEmpty()) text = QStringLiteral("group ") + QString::number(k + 1);
        labels << text;
    }
    return labels;
}

// Joins the steps and cleans up after them. The return value tells whether a graph was opened and
// closed again, which can also be so after a failure part of the way through.
bool PlotPopulationPyramid() {
    GraphHost& host = CurrentGraphHost();
    GraphState& g = Graph();
    bool drawn = false;
    try {
        PyramidRun run;
        // With no complete row there is nothing to draw.
        if (run.select() && !run.groups.left.empty() && run.askScaleTitleAndFill()) {
            host.SetBusyCursor();
            // Comes before the graph is opened, so that the metafile starts with the canvas size
            // this many groups need.
            GrowCanvasForRows(int32_t(run.groups.left.size()));
            if (OpenCloseGraphMetafile(true)) {
                ResetPlotArea();
                run.draw();
                OpenCloseGraphMetafile(false);
                drawn = true;
            }
            host.ClearBusyCursor();
            // The canvas values are shared by all graphs, so they are set back here and again
            // after an exception; otherwise the next graph would start with this one's size.
            g.AspectFactor = 1.0;
            g.CanvasHeight = 800;
        }
    } catch (const std::exception&) {
        // A failing step is skipped; what was drawn stands.
        if (g.Open) {
            // A graph left open by the failure is closed here, so that the shared state is not
            // left in the middle of a drawing.
            OpenCloseGraphMetafile(false);
            drawn = true;
        }
        g.AspectFactor = 1.0;
        g.CanvasHeight = 800;
    }
    // Reached on every path, a cancel or a caught failure included, so the fetched columns are not
    // kept after the command.
    worksheet::ReleaseAnalysisData();
    return drawn;
}

}  // namespace korvane::graphics
