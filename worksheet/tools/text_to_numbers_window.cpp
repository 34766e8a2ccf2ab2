// text_to_numbers_window.cpp: Text to Numbers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/text_to_numbers_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/missing_data_computation.h"
#include "worksheet/tools/table_clipboard_keys.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
const QString kCaption = QStringLiteral("Text to Numbers");
constexpr int32_t kTextNumHelp = 140767;

// The answer is Yes, No or Cancel; the callers treat Cancel as the end of the whole run and
// compare the others with Yes.
int32_t Ask(const QString& question) {
    return dlg::ShowCenteredMessage(question, dlg::kYesNoCancel | dlg::kQuestion | dlg::kHelpButton,
                                    kCaption);
}

}  // namespace

// The grid starts without rows. The caller fills it through inp() before showing the window and
// reads the codes from it afterwards.
TextNumForm::TextNumForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Convert Text to Numbers"));
    setObjectName(QStringLiteral("TextNum"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("&OK"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    cancel_ = new QPushButton(tr("&Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(help);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setHorizontalHeaderLabels({tr("Text"), tr("Code")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    InstallClipboardKeys(grid_);
    layout->addWidget(grid_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // A code still being typed counts: taking the focus ends its editor.
        ok_->setFocus();
        // The tag is set before done() ends the modal run, because the caller tells the outcomes
        // apart by Tag() and not by the dialog result.
        tag_ = QStringLiteral("OK");
        done(Accepted);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        tag_ = QStringLiteral("Cancel");
        done(Rejected);
    });
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, kTextNumHelp); });
}

// Works in three stages: the selected entries are read into memory, coded there column by column,
// and written only after a target has been chosen. A cancel at any question therefore leaves the
// worksheet as it was. Each way out after the selection passes through ReleaseAnalysisData, and a
// new early return must do the same.
void RunTextToNumbers() {
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t n = 0, m = 0;
    if (!SelectDataDialog(columns, firstRows, rowCounts, n, m, 1, 256,
                          QStringLiteral("Select text data to CODE as numbers"), false) ||
        n < 1)
        return ReleaseAnalysisData();
    services::SetBusyCursor();
    const platform::grid::Workbook* source = CurrentWorkbookModel();
    if (source == nullptr) return ReleaseAnalysisData();
    // Each column over its own selected rows only.
    std::vector<std::vector<QString>> table(static_cast<size_t>(n));
    // Entry 0 of a column is its first selected row: with a first row of 3 and a count of 4,
    // entries 0 to 3 come from rows 3 to 6.
    for (size_t i = 0; i < size_t(n); ++i)
        for (int32_t k = 0; k < rowCounts[i]; ++k)
            table[i].push_back(source->entry(firstRows[i] + k, columns[i]));
    services::ClearBusyCursor();
    const int32_t titles =
        Ask(QStringLiteral("Does the top row of your selection contain titles?"));
    if (titles == dlg::kResultCancel) return ReleaseAnalysisData();
    const int32_t own = Ask(
        QStringLiteral("Do you want to specify a numeric code for each different text string?"));
    if (own == dlg::kResultCancel) return ReleaseAnalysisData();
    // This is the index of the first entry to be coded: 1 steps over a title in entry 0, 0 starts
    // with the top entry.
    const size_t from = titles == dlg::kResultYes ? 1 : 0;
    services::SetBusyCursor();
    for (auto& cells : table) {
        // The distinct list is built for one column at a time, so numbering starts again at 1 in
        // the next column and the same text can have different codes in two columns. The entries
        // red, blue, red give the list red, blue with the proposed codes 1 and 2.
        const std::vector<QString> distinct = DistinctEntries(cells, from);
        std::vector<QString> codes;
        // codes runs parallel to distinct: codes[v] belongs to distinct[v], and both the dialog
        // rows and CodeEntries depend on that pairing.
        for (size_t v = 0; v < distinct.size(); ++v) codes.push_back(QString::number(v + 1));
        // The dialog is built afresh inside the loop, so the user is asked once for each selected
        // column, with that column's own strings.
        if (own == dlg::kResultYes) {
            TextNumForm form(dlg::MainWindow());
            form.inp()->setRowCount(int(distinct.size()));
            for (size_t v = 0; v < distinct.size(); ++v) {
                form.inp()->setItem(int(v), 0, new QTableWidgetItem(distinct[v]));
                form.inp()->setItem(int(v), 1, new QTableWidgetItem(codes[v]));
            }
            dlg::WidenToTitle(&form);
            form.resize(std::max(form.width(), form.minimumWidth()), form.height());
            dlg::CenterFormOnParent(&form, dlg::MainWindow());
            services::ClearBusyCursor();
            QApplication::processEvents();
            form.exec();
            if (form.Tag() == QStringLiteral("Cancel")) return ReleaseAnalysisData();
            if (form.Tag() == QStringLiteral("OK"))
                for (size_t v = 0; v < codes.size(); ++v) {
                    // Codes are taken back by row number from the Code column alone. Edits in the
                    // Text column and rows added by a paste have no effect, and a code may be any
                    // text, an empty one included.
                    const QTableWidgetItem* item = form.inp()->item(int(v), 1);
                    codes[v] = item != nullptr ? item->text() : QString();
                }
        }
        cells = CodeEntries(cells, from, distinct, codes);
    }
    ResultTarget target;
    if (!ChooseResultTarget(n, m - 1, target)) return ReleaseAnalysisData();
    // The workbook is looked up only now, since choosing the target can make another workbook the
    // current one.
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return ReleaseAnalysisData();
    platform::grid::Workbook& book = form->book();
    services::SetBusyCursor();
    const int32_t f = target.offset + 1;
    {
        // The inner braces limit the life of the write run to the cell writes, so it has ended
        // before the widths are fitted and the selection is set.
        const platform::grid::WriteRun run(book);
        // Each column is written from its own first row, so that a code stands in the same row as
        // its source text. An empty entry is skipped and leaves the target cell untouched.
        for (size_t i = 0; i < table.size(); ++i)
            for (size_t k = 0; k < table[i].size(); ++k)
                if (!table[i][k].isEmpty())
                    book.setEntry(firstRows[i] + int32_t(k), f + int32_t(i), table[i][k]);
    }
    // With an offset of 4 and two columns, f is 5 and the fitted columns are 5 and 6.
    book.fitColumnWidths(platform::grid::CellRange{1, f, platform::grid::kMaxRows, f + n - 1});
    // Columns may start in different rows; the selection begins at the topmost of them and covers
    // m rows of the first result column.
    const int32_t top = *std::min_element(firstRows.begin(), firstRows.end());
    book.setSelection(top, f, top + m - 1, f);
    if (WindowRecord* record = form->record()) record->Changed = true;
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
