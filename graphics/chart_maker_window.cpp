// chart_maker_window.cpp: the chart maker window and its command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/chart_maker_window.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>

#include "graphics/chart_maker.h"
#include "platform/chart/chart_view.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/app_folders.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::graphics {

namespace dlg = platform::dialogs;
namespace chart = platform::chart;

namespace {

// The hook lives in a function-local static, built on first use. Returning a reference lets
// SetChartMakerShowHook and LaunchChartMaker share that one object.
std::function<void(ChartMakerWindow&)>& ShowHook() {
    static std::function<void(ChartMakerWindow&)> hook;
    return hook;
}

int Px(double twips) { return dlg::TwipsToPixels(twips); }
// The cast drops any fraction of a twip.
int Tw(int pixels) { return static_cast<int>(dlg::PixelsToTwips(pixels)); }

constexpr int kButtonWidth = 1095, kButtonHeight = 375, kButtonTop = 120;

// One selection of numeric series with the switch between grouping modes: a switch cancels
// the selection and it runs again in the other mode.
bool SelectSeries(const QString& prompt) {
    // UseGroupID() is asked again on each pass, so a switch made during the selection decides
    // which call runs next. The loop ends with the result of the first selection that was not
    // interrupted by a switch.
    for (;;) {
        const bool ok = worksheet::worksheetHost().UseGroupID()
                            ? worksheet::SelectGroupedData(2, 2, 200, 0, QString())
                            : worksheet::FetchWorksheetData(2, 1, 200, prompt, true);
        if (worksheet::worksheetState().GroupingModeSwitched) {
            // The flag is shared worksheet state and must be cleared before the retry; left set,
            // it would make the next pass look like another switch and the loop would not end.
            worksheet::worksheetState().GroupingModeSwitched = false;
            continue;
        }
        return ok;
    }
}

// The fetched columns, rows 1..N of each.
std::vector<ChartColumn> FetchedColumns() {
    // Reads the shared analysis data left by the last selection, so it has to run before another
    // selection replaces it. DataLastColumn is an inclusive zero-based index: 2 means three
    // columns.
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<ChartColumn> out;
    for (int32_t s = 0; s <= d.Bounds.DataLastColumn; ++s) {
        ChartColumn c;
        if (size_t(s) < d.ColumnRecords.size()) c.title = d.ColumnRecords[size_t(s)].Title;
        // A column without a record counts as having no rows. It is still appended, untitled and
        // empty, so positions in the result keep matching the fetched column numbers.
        const int32_t n = size_t(s) < d.ColumnRecords.size() ? d.ColumnRecords[size_t(s)].N : 0;
        if (size_t(s) < d.DataMatrix.size()) {
            const std::vector<double>& column = d.DataMatrix[size_t(s)];
            // Element 0 is skipped, because values start at row 1. With N = 3, elements 1, 2 and 3
            // become values 0, 1 and 2; a column shorter than N + 1 stops the copy early.
            for (int32_t r = 1; r <= n && size_t(r) < column.size(); ++r)
                c.values.push_back(column[size_t(r)]);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// The texts of the one selected label column, first row to last.
bool SelectCategoryLabels(QStringList& texts) {
    // A false result covers a cancelled choice, no current workbook and an empty selection alike,
    // and texts is then left untouched.
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t count = 0, maxRows = 0;
    if (!worksheet::SelectDataDialog(
            columns, firstRows, rowCounts, count, maxRows, 1, 1,
            QStringLiteral("Select X SERIES CATEGORY LABELS (cancel if none)"), false))
        return false;
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (form == nullptr || columns.empty() || firstRows.empty() || rowCounts.empty()) return false;
    const platform::grid::Workbook& book = form->book();
    for (int32_t r = 0; r < rowCounts[0]; ++r)
        texts << book.formattedText(firstRows[0] + r, columns[0]);
    return true;
}

}  // namespace

// An empty function may be passed too: LaunchChartMaker tests the hook before calling it and then
// falls back to the modal show.
void SetChartMakerShowHook(std::function<void(ChartMakerWindow&)> hook) {
    ShowHook() = std::move(hook);
}

ChartMakerWindow::ChartMakerWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Chart"));
    setWindowTitle(QStringLiteral("Chart Maker"));
    setWindowFlags((windowFlags() | Qt::Tool) & ~Qt::WindowMinimizeButtonHint);
    // The chart and the three buttons must exist before a resize event is delivered, since
    // resizeEvent uses all four pointers without a check.
    ch = new chart::ChartView(this);
    ch->setObjectName(QStringLiteral("ch"));
    ch->move(Px(135), Px(615));
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->resize(Px(kButtonWidth), Px(kButtonHeight));
        // The left edge of 0 is provisional; resizeEvent moves the buttons to their places along
        // the right edge.
        b->move(0, Px(kButtonTop));
        return b;
    };
    Copy = button("Copy", "&Insert");
    Copy->setToolTip(QStringLiteral("Copy chart to report"));
    btHelp = button("btHelp", "&Help");
    btcancelitb = button("btcancelitb", "&Close");
    connect(Copy, &QPushButton::clicked, this, [this] { Insert(); });
    connect(btHelp, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, property("HelpContextID").toInt()); });
    // Hiding ends a modal exec() and also goes through hideEvent, which closes a calculation left
    // open by Insert.
    connect(btcancelitb, &QPushButton::clicked, this, [this] { hide(); });
    resize(Px(8895), Px(7125));
}

ChartMakerWindow::~ChartMakerWindow() {
    // Balances BeginCalculation when the window dies with the calculation still open. The base
    // class destructor can no longer reach this class's hideEvent, so the release cannot be left
    // to it.
    if (calculating_) services::EndCalculation();
}

void ChartMakerWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ChartMakerGeometry g;
    // The layout works in twips, so pixel sizes are converted on the way in and back on the way
    // out. The buttons' left edges in g stay 0 here, as the layout derives them from the window's
    // width.
    g.chart = QRect(Tw(ch->x()), Tw(ch->y()), Tw(ch->width()), Tw(ch->height()));
    g = ChartMakerLayout(g, Tw(width()), Tw(height()), Tw(Copy->width()), Tw(btHelp->width()),
                         Tw(btcancelitb->width()), isMinimized());
    // For a minimised window g still holds those zero left edges; applying them would pile the
    // buttons up at the left.
    if (isMinimized()) return;
    ch->resize(Px(g.chart.width()), Px(g.chart.height()));
    btcancelitb->move(Px(g.closeLeft), btcancelitb->y());
    btHelp->move(Px(g.helpLeft), btHelp->y());
    Copy->move(Px(g.insertLeft), Copy->y());
}

void ChartMakerWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FinishInsert();
}

void ChartMakerWindow::FinishInsert() {
    if (!calculating_) return;
    // Cleared first, so a second call does nothing. Insert relies on this: its hide() normally
    // gets here through hideEvent before its own call does.
    calculating_ = false;
    services::EndCalculation();
    services::ClearBusyCursor();
}

void ChartMakerWindow::Insert() {
    QString path = platform::runtime::PrivateTempDir() + QStringLiteral("~place.wmf");
    ch->chart().ExportChart(chart::kExportMetafile, path);
    // After a cancelled report choice the calculation stays open and the window stays up. Pressing
    // Insert again must not begin a second one, because FinishInsert ends just one.
    if (!calculating_) {
        services::BeginCalculation();
        calculating_ = true;
    }
    // The window stays up while the report is chosen; a cancelled choice leaves it as it was.
    if (!report::ChooseReportWindow(true, false, this)) {
        QApplication::processEvents();
        return;
    }
    if (reporteditor::RichTextEditor* editor = report::OutputReportEditor()) {
        // Redraw is off while the cursor moves to the end and the picture goes in, and must be
        // turned on again below or the editor would stay unpainted.
        editor->setRedraw(false);
        editor->CursorEnd();
        QApplication::processEvents();
        QString none;
        editor->InsertPictureFile(path, none);
        QApplication::processEvents();
        editor->setRedraw(true);
        editor->setFocus();
    }
    services::ClearBusyCursor();
    hide();  // ends the modal show; the report keeps the focus
    FinishInsert();
}

void LaunchChartMaker(int32_t helpContext) {
    struct Release {
        // Declared first so that its destructor runs on each return path, including the early
        // ones, and after the window has been destroyed.
        ~Release() { worksheet::ReleaseAnalysisData(); }
    } release;
    worksheet::CollapseSelectionToActiveCell();
    if (!SelectSeries(QStringLiteral("Select Y SERIES data"))) return;
    const int32_t S = worksheet::analysisData().Bounds.DataLastColumn + 1;
    const int32_t P = worksheet::analysisData().Bounds.DataMaxRows;
    if (S < 1 || P < 2) return;
    // The Y table is copied out now because the X selection reuses the same shared analysis data.
    const ChartValueTable y = BuildChartValueTable(FetchedColumns(), P);

    worksheet::CollapseSelectionToActiveCell();
    // Stays without series if the X selection is cancelled, which LoadChartControl takes as no X
    // values.
    ChartValueTable x;
    if (SelectSeries(QStringLiteral("Select X SERIES numerical data (cancel if none)")))
        x = BuildChartValueTable(FetchedColumns(), worksheet::analysisData().Bounds.DataMaxRows);

    worksheet::CollapseSelectionToActiveCell();
    QStringList labels;
    QStringList cellTexts;
    // The label count is measured against the Y points: with P = 5, six texts lose their first as
    // a title, while five are all kept.
    if (SelectCategoryLabels(cellTexts)) labels = ChartCategoryLabels(cellTexts, P);

    ChartMakerWindow window;
    LoadChartControl(window.ch->chart(), y, x, labels);
    dlg::CenterFormOnParent(&window, dlg::MainWindow());
    window.setProperty("HelpContextID", helpContext);
    services::ClearBusyCursor();
    QApplication::processEvents();
    if (ShowHook()) {
        ShowHook()(window);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        window.setWindowModality(Qt::ApplicationModal);
        window.exec();
    }
    services::FocusCurrentDocument();
}

}  // namespace korvane::graphics
