// output_chooser.cpp: the list dialog in its report and file modes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/output_chooser.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "report/report_form.h"
#include "report/report_table.h"

namespace korvane::report {

namespace {

// Asks the user to pick one row of a list and gives back that row's item number as text.
// ReportChoiceList and FileTypeList build the requests; ChooseFromList hands a request to the
// installed chooser and maps the row it returns to an item. One shared pointer holds the installed
// chooser for the whole program, and while it is empty the modal dialog answers. Choosers deal in
// row positions, which can differ from items because closed report slots get no row.
std::shared_ptr<ListChooser>& installedChooser() {
    static std::shared_ptr<ListChooser> chooser;
    return chooser;
}

}  // namespace

ListChooser& listChooser() {
    static InteractiveListChooser interactive;
    // The caller gets a plain reference that does not keep the chooser alive. A later
    // SetListChooser may destroy it, so it is fetched anew for each question.
    const auto& chooser = installedChooser();
    return chooser ? *chooser : interactive;
}

void SetListChooser(std::shared_ptr<ListChooser> chooser) {
    installedChooser() = std::move(chooser);
}

int InteractiveListChooser::choose(const ListRequest& request, QWidget* owner) {
    QDialog dialog(owner ? owner : platform::dialogs::MainWindow());
    // A fixed border and no close box: the dialog ends through Select or Cancel only.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setWindowTitle(request.caption);
    platform::dialogs::WidenToTitle(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(request.label, &dialog));
    auto* list = new QListWidget(&dialog);
    for (const ListChoice& row : request.rows) list->addItem(row.text);
    // A negative preselection falls back to row 0. An empty list has no current row, so Select
    // then returns -1 just as Cancel does.
    if (!request.rows.empty()) list->setCurrentRow(std::max(request.preselected, 0));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* select = buttons->addButton(QObject::tr("&Select"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QObject::tr("&Cancel"), QDialogButtonBox::RejectRole);
    select->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    platform::help::GiveDialogHelp(
        &dialog, nullptr,
        request.helpContext > 0 ? request.helpContext : platform::help::CurrentHelpContext());
    dialog.adjustSize();
    platform::dialogs::CenterFormOnParent(&dialog, platform::dialogs::MainWindow());
    platform::dialogs::ClearBusyCursor();
    if (dialog.exec() != QDialog::Accepted) return -1;
    return list->currentRow();
}

int ScriptedListChooser::choose(const ListRequest& request, QWidget* owner) {
    (void)owner;
    // Recorded before the queue is looked at, so a list that ends up cancelled is in the record
    // too.
    shown.push_back(request);
    if (answers.empty()) return -1;
    const QString answer = answers.front();
    // The answer is used up even when no row matches it, so the next list gets the next answer.
    answers.pop_front();
    for (size_t i = 0; i < request.rows.size(); ++i)
        if (request.rows[i].text == answer) return int(i);
    return -1;
}

ListRequest ReportChoiceList() {
    ListRequest r;
    r.caption = QStringLiteral("Select report for output");
    r.label = QStringLiteral("Output destination:");
    r.helpContext = 21760;  // the report window's page, which tells of the choice
    const ReportTable& table = reportTable();
    const QString& last = reportOutputState().OutputReportCaption;
    const int32_t current = worksheet::workbookTable().CurrentWindowIndex;
    // Both hold row positions, not slots: with slots 0 and 2 open and slot 1 closed, the report in
    // slot 2 is row 1.
    int byCaption = -1;
    int byCurrent = -1;
    for (size_t i = 0; i < table.ReportRecords.size(); ++i) {
        ReportForm* f = table.form(int32_t(i));
        if (!table.ReportRecords[i].InUse || !f) continue;
        // The test for byCaption < 0 lets the first of several reports with the same caption win.
        if (byCaption < 0 && !last.isEmpty() &&
            f->Caption().compare(last, Qt::CaseInsensitive) == 0)
            byCaption = int(r.rows.size());
        if (int32_t(i) == current) byCurrent = int(r.rows.size());
        r.rows.push_back({f->Caption(), int32_t(i)});
    }
    // This row must stay last, because the fallback below finds it as rows.size() - 1. With two
    // open reports that is row 2.
    r.rows.push_back({QStringLiteral("New Report"), -1});
    // A remembered caption outranks the current report even when no open report bears it. Without
    // one, a current window that is no open report leaves byCurrent at -1 and row 0 is taken,
    // which is "New Report" when no report is open.
    if (!last.isEmpty())
        r.preselected = byCaption >= 0 ? byCaption : int(r.rows.size()) - 1;
    else
        r.preselected = byCurrent >= 0 ? byCurrent : 0;
    return r;
}

ListRequest FileTypeList() {
    ListRequest r;
    r.caption = QStringLiteral("Select file type");
    r.label = QStringLiteral("Valid file formats:");
    const char* const types[] = {"Korvane Workbook",
                                 "Microsoft Excel Workbook",
                                 "Tabbed Text Worksheet",
                                 "Comma Separated Vector Data File",
                                 "Brisel Marlix (DOS) Worksheet",
                                 "Rich Text Report",
                                 "Plain (ASCII) Text Report"};
    // The item is the name's position in the array, so reordering the names changes the numbers
    // callers receive. The bound 7 has to follow the array's length.
    for (int i = 0; i < 7; ++i) r.rows.push_back({QString::fromLatin1(types[i]), i});
    r.preselected = 0;
    return r;
}

QString ChooseFromList(const ListRequest& request, QWidget* owner) {
    const int row = listChooser().choose(request, owner);
    // Cancel answers -2 because -1 is already the item of "New Report". The upper bound guards the
    // index below against a chooser that returns a row the list does not have.
    if (row < 0 || size_t(row) >= request.rows.size()) return QStringLiteral("-2");
    return QString::number(request.rows[size_t(row)].item);
}

}  // namespace korvane::report
