// missing_data_window.cpp: Clear Missing Data.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/missing_data_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/missing_data_computation.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
using platform::runtime::MissingValue;

// Carries the command through from the selection to the written result: it takes the selected
// columns, asks how gaps are matched and what else counts as missing, turns missing cells into
// empty text, lets ClearMissingCells close the gaps and writes the columns to a chosen target. The
// form's Tag, not the return value of exec, tells Cancel from OK. One form is held through
// Instance across cancelled showings so that its choices survive, and is dropped after an accepted
// one. Each way out of the run calls ReleaseAnalysisData.
const QString kCaption = QStringLiteral("Clear Missing Data");

// The QPointer turns null by itself when the form is destroyed, for instance together with its
// owner, so the null test in RunClearMissingData is enough to decide whether a new form is needed.
QPointer<ClearMissForm>& Instance() {
    static QPointer<ClearMissForm> form;
    return form;
}

QLabel* Wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ClearMissForm::ClearMissForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("ClearMiss"));
    auto* layout = new QVBoxLayout(this);
    matching_ = new QGroupBox(tr("Row Matching"), this);
    auto* frame = new QVBoxLayout(matching_);
    // Both radio buttons have the group box as parent. That makes them exclude each other, and
    // lets RunClearMissingData disable the pair by disabling the box.
    match_ = new QRadioButton(tr("If a row in your selection contains any missing data, treat the "
                                 "entire row as missing (incomplete record)."),
                              matching_);
    noMatch_ = new QRadioButton(tr("Do not match rows, just delete all individual missing values."),
                                matching_);
    noMatch_->setChecked(true);
    frame->addWidget(match_);
    frame->addWidget(noMatch_);
    layout->addWidget(matching_);
    layout->addWidget(Wrapped(tr("The internal missing number value is 3E+300."), this));
    layout->addWidget(Wrapped(tr("You may define an additional missing number for clearing "
                                 "(leave the box blank if none):"),
                              this));
    number_ = new QLineEdit(this);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(tr("User-defined missing number:"), this));
    numberRow->addWidget(number_);
    layout->addLayout(numberRow);
    layout->addWidget(Wrapped(tr("The internal missing text codes are: spaces, asterisk (*), "
                                 "point (.) and the word \"missing\"."),
                              this));
    layout->addWidget(Wrapped(tr("You may define an additional missing text code for clearing "
                                 "(leave the box blank if none):"),
                              this));
    text_ = new QLineEdit(this);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(tr("User-defined missing text:"), this));
    textRow->addWidget(text_);
    layout->addLayout(textRow);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("&OK"), this);
    cancel_ = new QPushButton(tr("&Cancel"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    ok_->setDefault(true);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    // The Tag has to be emptied here: the same form may have been cancelled before, and a leftover
    // "Cancel" would make the caller drop an accepted run.
    connect(ok_, &QPushButton::clicked, this, [this] {
        tag_.clear();
        done(Accepted);
    });
    connect(cancel_, &QPushButton::clicked, this, &ClearMissForm::reject);
    // help_ is read at the click, not when connecting, because setHelpContext is called only after
    // the constructor has finished.
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, help_); });
}

// QDialog sends Escape and the close box here as well as the Cancel button, so all of them leave
// the same Tag. It is set before the base call, which ends exec.
void ClearMissForm::reject() {
    tag_ = QStringLiteral("Cancel");
    QDialog::reject();
}

void RunClearMissingData(int32_t helpContext) {
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t k = 0, longest = 0;
    if (!SelectDataDialog(columns, firstRows, rowCounts, k, longest, 1, 256,
                          QStringLiteral("Select data to copy and clear MISSING VALUES"), false) ||
        k < 1) {
        ReleaseAnalysisData();
        return;
    }
    QPointer<ClearMissForm>& instance = Instance();
    if (!instance) instance = new ClearMissForm(dlg::MainWindow());
    ClearMissForm* form = instance;
    // Matching rows has a meaning only between columns, so with a single column the choice is
    // greyed out. This is set on each run since a kept form may last have served another number of
    // columns.
    form->matching()->setEnabled(k >= 2);
    form->setHelpContext(helpContext);
    double userNumber = MissingValue;
    // The loop shows the same form again after a refused number, with everything typed still in
    // place. It ends by Cancel, by a blank number box or by a number that can be read.
    for (;;) {
        dlg::CenterFormOnParent(form, dlg::MainWindow());
        services::ClearBusyCursor();
        QApplication::processEvents();
        form->exec();
        if (form->Tag().compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0)
            return ReleaseAnalysisData();
        const QString typed = form->userNumber()->text();
        // MissingValue stands for "no extra number", which is what a blank box leaves in force.
        userNumber = MissingValue;
        if (typed.trimmed().isEmpty()) break;
        // The test parse reports unreadable text as MissingValue; only text that passes it goes on
        // to ParseNumberInput for the value used.
        if (platform::runtime::ParseDoubleOrMissing(typed) != MissingValue) {
            userNumber = platform::runtime::ParseNumberInput(typed);
            break;
        }
        // A word would clear every 0: refused, and the dialog comes back with it.
        dlg::ShowCenteredMessage(
            QStringLiteral("The user-defined missing number must be a number (or blank)."),
            dlg::kExclamation | dlg::kHelpButton, kCaption);
    }
    // k is tested again because a disabled radio button can still be checked, left so by an
    // earlier cancelled showing with more columns. With one column both ways of clearing give the
    // same result anyway.
    const bool wholeRows = form->matchOpt()->isChecked() && k >= 2;
    const QString userText = form->userText()->text();
    form->deleteLater();
    // deleteLater only queues the deletion for the event loop. Emptying the pointer at once keeps
    // a later run from picking up a form about to disappear; the choices were copied out above.
    instance = nullptr;
    services::SetBusyCursor();

    platform::grid::Workbook* source = CurrentWorkbookModel();
    if (source == nullptr) return ReleaseAnalysisData();
    // Each column over its own selected rows only.
    std::vector<std::vector<QString>> cells(static_cast<size_t>(k));
    std::vector<QString> headings(static_cast<size_t>(k));
    for (size_t i = 0; i < size_t(k); ++i) {
        const int32_t c = columns[i];
        // Rows are sheet rows and the end is exclusive: a first row of 3 with 4 rows reads rows 3
        // to 6. Columns starting at different rows are therefore matched by position within their
        // selection, not by sheet row.
        for (int32_t r = firstRows[i]; r < firstRows[i] + rowCounts[i]; ++r)
            cells[i].push_back(IsMissingCell(*source, r, c, userNumber, userText)
                                   ? QString()
                                   : source->entry(r, c));
        headings[i] = source->columnHeading(c);
    }
    // cells and headings hold their own texts, so nothing from here on reads the source workbook,
    // and the choice of a target cannot disturb the input.
    const std::vector<std::vector<QString>> kept = ClearMissingCells(cells, wholeRows);
    ResultTarget target;
    if (!ChooseResultTarget(k, longest, target)) return ReleaseAnalysisData();
    WorksheetForm* out = workbookTable().currentWorkbook();
    if (out == nullptr) return ReleaseAnalysisData();
    platform::grid::Workbook& book = out->book();
    // The offset counts from 0 and sheet columns from 1, so an offset of 4 puts the first result
    // in column 5, with the others following to its right.
    const int32_t f = target.offset + 1;
    int32_t written = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const int32_t column = f + int32_t(i);
        // A column without a heading leaves the target's heading as it is, rather than labelling
        // it with the bare suffix.
        if (!headings[i].isEmpty())
            book.setColumnHeading(column, headings[i] + QStringLiteral(" [no gaps]"));
        // The run object lives for one pass of the loop, so it spans the writing of one column.
        const platform::grid::WriteRun run(book);
        for (size_t j = 0; j < kept[i].size(); ++j)
            book.setEntry(int32_t(j) + 1, column, kept[i][j]);
        written = std::max(written, int32_t(kept[i].size()));
    }
    if (WindowRecord* record = out->record()) record->Changed = true;
    book.fitColumnWidths(platform::grid::CellRange{1, f, platform::grid::kMaxRows, f + k - 1});
    // If every cell was missing, written is 0; the selection then still covers row 1, keeping the
    // range valid.
    book.setSelection(1, f, std::max(written, 1), f + k - 1);
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
