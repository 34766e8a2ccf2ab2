// The output chooser and the preparation of result columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/result_columns.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::worksheet {

namespace {

// Finds the sheet that takes an analysis's result columns and empties the cells they will fill.
// PrepareResultColumns lists the destinations with OutputChoices, has PreselectedOutput pick the
// highlighted one and passes both to the chooser in force, asking again while the chosen sheet
// lacks room. A chooser answers with an index into that same list, so list and answer belong
// together. The caption stored in the worksheet state after a success is what PreselectedOutput
// looks for on the next call.
std::shared_ptr<OutputChooser>& installedChooser() {
    static std::shared_ptr<OutputChooser> chooser;
    return chooser;
}

}  // namespace

// Searches the current workbook's sheets first, then the whole list. Example: the current book is
// in slot 0 and shows sheet 2, and the list holds its sheets 1 and 2, then the new-sheet and
// new-book entries. With no earlier destination the result is 1; if the last destination was sheet
// 1, it is 0.
int PreselectedOutput(const std::vector<OutputChoice>& entries) {
    const WorkbookTable& table = workbookTable();
    const QString& last = worksheetState().OutputWorksheetCaption;
    // The book the command came from: the last destination when it is one of that book's
    // sheets, else the sheet the book shows.
    if (WorksheetForm* from = table.currentWorkbook()) {
        const int32_t book = table.CurrentWindowIndex;
        int shown = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].workbook != book || entries[i].sheet < 0) continue;
            if (!last.isEmpty() && entries[i].text == last) return int(i);
            // Only remembered, not returned: the last destination may still come later in the
            // list, and it goes before the shown sheet.
            if (entries[i].sheet == from->book().currentSheet()) shown = int(i);
        }
        if (shown >= 0) return shown;
    }
    // Reached without a current workbook or when none of its sheets matched. Here the last
    // destination may lie in another workbook; entry 0 is the fallback.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!last.isEmpty() && entries[i].text == last) return int(i);
    return 0;
}

OutputChooser& outputChooser() {
    static InteractiveOutputChooser interactive;
    // An installed chooser is handed out by reference without a share in its ownership, so a
    // caller must not keep it across SetOutputChooser.
    const auto& chooser = installedChooser();
    return chooser ? *chooser : interactive;
}

void SetOutputChooser(std::shared_ptr<OutputChooser> chooser) {
    installedChooser() = std::move(chooser);
}

int InteractiveOutputChooser::choose(const std::vector<OutputChoice>& entries, int preselected) {
    QDialog dialog(worksheetHost().MainWindow());
    dialog.setWindowTitle(QObject::tr("Select worksheet for output"));
    platform::dialogs::WidenToTitle(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QObject::tr("Output destination:"), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const OutputChoice& e : entries) list->addItem(e.text);
    list->setCurrentRow(std::max(preselected, 0));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QObject::tr("&Select"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QObject::tr("&Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return -1;
    // Rows were added in entry order, so the row number is the entry index. With no current row Qt
    // gives -1, which PrepareResultColumns takes as a cancel.
    return list->currentRow();
}

int ScriptedOutputChooser::choose(const std::vector<OutputChoice>& entries, int preselected) {
    std::vector<QString> texts;
    for (const OutputChoice& e : entries) texts.push_back(e.text);
    // Recorded before the queue is looked at, so a call that cancels for want of an answer is
    // recorded too.
    shown.push_back(texts);
    preselections.push_back(preselected);
    if (answers.empty()) return -1;
    // The answer is used up even when it matches no entry; of two entries with the same text the
    // first wins.
    const QString answer = answers.front();
    answers.pop_front();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == answer) return int(i);
    return -1;
}

// The workbook number is the slot, not a running count, so it stays right when slots between are
// free. Example: slots 0 and 2 in use with 2 and 1 sheets give six entries: three for slot 0, two
// for slot 2 and the new book.
std::vector<OutputChoice> OutputChoices() {
    std::vector<OutputChoice> entries;
    WorkbookTable& table = workbookTable();
    for (size_t i = 0; i < table.WorkbookRecords.size(); ++i) {
        WorksheetForm* form = table.form(int32_t(i));
        if (!table.WorkbookRecords[i].InUse || !form) continue;
        const QString caption = form->Caption();
        for (int s = 1; s <= form->book().sheetCount(); ++s)
            entries.push_back({caption + u' ' + form->book().sheetName(s), int32_t(i), s});
        entries.push_back({QStringLiteral("New Sheet in ") + caption, int32_t(i), -1});
    }
    entries.push_back({QStringLiteral("New Book"), -1, -1});
    return entries;
}

// The offset is written to columns only on success. Example: 3 result columns and a sheet used up
// to column 4 give the offset 4, and columns 5 to 7 are emptied and selected.
bool PrepareResultColumns(int32_t& columns, int32_t rows) {
    const int32_t n = columns;
    WorkbookTable& table = workbookTable();
    WorksheetHost& host = worksheetHost();
    WorksheetState& state = worksheetState();
    int32_t c = 0;
    bool ok = false;
    bool newSheet = false;
    for (;;) {
        if (table.OpenWorkbookCount < 1) {
            ok = host.NewDocumentWindow(0);
            break;
        }
        const std::vector<OutputChoice> entries = OutputChoices();
        const int preselected = PreselectedOutput(entries);
        QApplication::processEvents();
        const int chosen = outputChooser().choose(entries, preselected);
        if (chosen < 0 || size_t(chosen) >= entries.size()) return false;
        const OutputChoice& e = entries[size_t(chosen)];
        if (e.workbook == -1) {
            ok = host.NewDocumentWindow(0);
            break;
        }
        // Set before the room is checked: if the sheet turns out too full, the next round of the
        // chooser starts from this workbook.
        table.CurrentWindowKind = 0;
        table.CurrentWindowIndex = e.workbook;
        WorksheetForm* form = table.form(e.workbook);
        if (!form) return false;
        platform::grid::Workbook& book = form->book();
        if (e.sheet == -1) {
            // Inserted inside the results' undo step below, so that Undo takes it back too.
            newSheet = true;
            ok = book.sheetCount() < 255;
            break;
        }
        book.setCurrentSheet(e.sheet);
        const int32_t last = book.lastUsedColumn();
        // With 3 result columns, a last used column of 252 passes (255), while 253 (256) shows the
        // message and asks again.
        if (n + last < 256) {
            // Results start at column 1 only on a sheet that holds nothing: a workbook whose one
            // value sits in A1 must not lose it to the results.
            c = book.current().lastRow() == 0 ? 0 : last;
            ok = true;
            break;
        }
        platform::dialogs::ClearBusyCursor();
        platform::dialogs::ShowCenteredMessage(
            QStringLiteral(
                "The worksheet does not contain enough free columns, please select another."),
            platform::dialogs::kExclamation, QStringLiteral("Saving Data to Workbook"),
            std::nullopt, platform::help::CurrentHelpContext());
    }
    WorksheetForm* form = table.currentWorkbook();
    if (!ok || !form) return false;
    platform::grid::Workbook& book = form->book();
    if (form->isMinimized()) {
        form->showNormal();
    } else {
        host.ShowTabBar();
        host.SelectWindowTab(form->Caption());
        if (book.currentSheet() < 1) book.setCurrentSheet(1);
        book.beginUndoStep();
        form->inp()->setVisible(true);
    }
    book.commitUndoStep();
    // Opens a fresh step that takes in the inserted sheet, the clearing and the fill; this method
    // does not commit it.
    book.beginUndoStep();
    if (newSheet) {
        if (!book.insertSheets(book.currentSheet(), 1)) return false;
        if (WindowRecord* rec = form->record()) rec->Changed = true;
    }
    const int32_t lastColumn = std::min(c + n, platform::grid::kMaxColumns);
    // Empties row 1 only. The fillDown below copies that row through the block, which is how the
    // lower rows lose their contents.
    for (int32_t j = c + 1; j <= lastColumn; ++j) {
        book.setText(1, j, QStringLiteral("        "));
        book.setText(1, j, QString());
    }
    form->raise();
    const platform::grid::CellRef active = book.activeCell();
    // Drops a selection of several ranges first; when n is 0, this single cell is what stays
    // selected.
    book.setSelection(active.row, active.column, active.row, active.column);
    if (n > 0 && c < platform::grid::kMaxColumns) {
        // One row more than the data: 20 rows give the block rows 1 to 21, cut at the grid's last
        // row.
        const platform::grid::CellRange block{
            1, c + 1, std::min(rows + 1, platform::grid::kMaxRows), lastColumn};
        book.setSelection(block.row1, block.column1, block.row2, block.column2);
        book.fillDown(block);
    }
    form->update();
    // Must be put together exactly as OutputChoices builds its sheet entries, or PreselectedOutput
    // will not find it again.
    state.OutputWorksheetCaption = form->Caption() + u' ' + book.sheetName(book.currentSheet());
    columns = c;
    return true;
}

}  // namespace korvane::worksheet
