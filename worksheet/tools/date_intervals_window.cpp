// date_intervals_window.cpp: Date & Time Intervals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/date_intervals_window.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/date_cells.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/date_intervals_computation.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;

const QString kCaption = QStringLiteral("Date Conversion");
const char* const kCaptions[7] = {"Days",  "Weeks",   "Months", "Years",
                                  "Hours", "Minutes", "Seconds"};
// The index i is shared by kCaptions, kCodes, the radio buttons and the remembered unit, so the
// orders must agree. Each code must also be known to DateUnitOfCode, or choosing that unit would
// end the run as a cancel does.
const char* const kCodes[7] = {"d", "w", "m", "yyyy", "h", "n", "s"};

// The unit chosen when the dialog last closed, for the program run only.
int& RememberedUnit() {
    static int unit = 0;
    return unit;
}

// 1 March 1970 as the program writes dates under the user's regional settings, which is
// also a form the reference box reads.
QString ExampleDateText() {
    return grid::formatDateSerial(grid::dateSerial(QDate(1970, 3, 1)),
                                  grid::dateEntryCode(QLocale(), true, false));
}

// Date and time together, in the user's regional form; RunDateIntervals puts the current moment
// into the reference box with it.
QString GeneralDateText(const QDateTime& when) {
    const QLocale locale;
    return grid::formatDateSerial(grid::dateSerial(when.date(), when.time()),
                                  grid::dateEntryCode(locale, true, true));
}

}  // namespace

DatesForm::DatesForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Time and Date Intervals"));
    setObjectName(QStringLiteral("Dates"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Time or Date from:"), this));
    reference_ = new QLineEdit(this);
    top->addWidget(reference_, 1);
    layout->addLayout(top);
    const QString example = ExampleDateText();
    auto* hint = new QLabel(tr("Enter a date (e.g. %1), a time (e.g. 10:00:00) or both date and "
                               "time (e.g. %1 10:00:00) in the box above.")
                                .arg(example),
                            this);
    hint->setObjectName(QStringLiteral("Label3"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* middle = new QGridLayout;
    auto* explain =
        new QLabel(tr("The reference time/date that you enter is subtracted from the values you "
                      "have selected in the worksheet in order to give an interval in these "
                      "units."),
                   this);
    explain->setWordWrap(true);
    middle->addWidget(new QLabel(tr("Select an Interval:"), this), 0, 0);
    middle->addWidget(explain, 1, 0, 6, 1);
    for (int i = 0; i < 7; ++i) {
        options_.push_back(new QRadioButton(tr(kCaptions[i]), this));
        middle->addWidget(options_.back(), i, 1);
        // The signal also fires for the button being switched off, so only the one switched on may
        // set the tag.
        connect(options_.back(), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) tag_ = QString::fromLatin1(kCodes[i]);
        });
    }
    layout->addLayout(middle);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("&OK"), this);
    cancel_ = new QPushButton(tr("&Cancel"), this);
    ok_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // The clamp keeps the remembered number a valid index into options_ and kCodes. The tag
    // therefore holds a usable code from the start, even if the user touches no button.
    const int unit = std::clamp(RememberedUnit(), 0, 6);
    options_[size_t(unit)]->setChecked(true);
    tag_ = QString::fromLatin1(kCodes[unit]);
    connect(ok_, &QPushButton::clicked, this, &DatesForm::accept);
    connect(cancel_, &QPushButton::clicked, this, &DatesForm::reject);
}

// The dialog closes with OK only once the reference can be read. Otherwise the user is told, the
// text is selected for retyping, and neither the stored reference nor the remembered unit changes.
void DatesForm::accept() {
    grid::DateEntry entry;
    if (!grid::readDateEntry(reference_->text(), QLocale(), entry, true)) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Error: the reference must be a date, a time, or a date and a time"),
            dlg::kExclamation | dlg::kHelpButton, kCaption, std::nullopt, help_, this);
        reference_->setFocus();
        reference_->selectAll();
        return;
    }
    referenceSerial_ = entry.serial;
    // The text is written out again from the serial number with only the parts that were entered,
    // so a reference given as a date alone shows no time in the result heading.
    referenceText_ = grid::formatDateSerial(
        entry.serial, grid::dateEntryCode(QLocale(), entry.hasDate, entry.hasTime));
    // Only an accepted dialog updates the remembered unit; a choice followed by Cancel is
    // forgotten.
    for (int i = 0; i < 7; ++i)
        if (options_[size_t(i)]->isChecked()) RememberedUnit() = i;
    QDialog::accept();
}

void DatesForm::reject() {
    // Overwrites the unit code, which is how RunDateIntervals tells a cancelled dialog from an
    // accepted one: it reads the tag, not the value returned by exec.
    tag_ = QStringLiteral("Cancel");
    QDialog::reject();
}

void DatesForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        platform::help::ShowHelpForWindow(this, help_);
        return;
    }
    // Other keys must go on to QDialog, which handles Enter and Esc.
    QDialog::keyPressEvent(event);
}

// Runs in two passes. The first reads the selected column into a table of texts and notes the
// title row, the first and last date and the number of cells not read; the second, reached only if
// a date was found and a target chosen, writes the result column. After the options dialog has
// been shown, every way out calls ReleaseAnalysisData.
void RunDateIntervals(int32_t help) {
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t n = 0, m = 0;
    if (!SelectDataDialog(columns, firstRows, rowCounts, n, m, 1, 1,
                          QStringLiteral("Select a column of dates"), false) ||
        n < 1) {
        services::FocusCurrentDocument();
        services::ClearBusyCursor();
        return;
    }
    DatesForm form(dlg::MainWindow());
    form.setHelpContext(help);
    form.Text1()->setText(GeneralDateText(QDateTime::currentDateTime()));
    dlg::CenterFormOnParent(&form, dlg::MainWindow());
    QApplication::processEvents();
    form.exec();
    DateUnit unit = DateUnit::Days;
    // DateUnitOfCode fills unit as a side effect of the test; a tag that is no unit code ends the
    // run just as Cancel does.
    if (form.Tag() == QStringLiteral("Cancel") || !DateUnitOfCode(form.Tag(), unit))
        return ReleaseAnalysisData();
    const grid::Workbook* source = CurrentWorkbookModel();
    if (source == nullptr) return ReleaseAnalysisData();
    const int32_t c = columns[0];
    const int32_t r0 = firstRows[0];
    // The last row is inclusive: 5 rows from row 3 end at 7. The table is indexed by w - r0, so
    // row 3 is entry 0.
    const int32_t last = r0 + rowCounts[0] - 1;
    std::vector<QString> table(static_cast<size_t>(rowCounts[0]));
    int32_t firstDate = 0, lastDate = 0, converted = 0, titleRow = 0, unread = 0;
    QString title;
    for (int32_t w = r0; w <= last; ++w) {
        const int16_t type = source->cellType(w, c);
        if (type == grid::kTypeEmpty) continue;
        QString& cell = table[size_t(w - r0)];
        // The cell starts as a copy of the source entry. A date then replaces it with its interval
        // and any other number with "*", while text is carried over as it stands. Empty cells are
        // skipped above and stay blank.
        cell = source->entry(w, c);
        // A date is a number under a date format, never a number that happens to parse.
        const bool number = type == grid::kTypeNumber || type == grid::kTypeFormulaNumber;
        const bool date = number && source->isDateStyle(source->content(w, c).style);
        // Row numbers start at 1, so 0 serves as "not found yet" for firstDate and titleRow alike.
        if (firstDate == 0 && date) firstDate = w;
        // The first text cell is taken as the column's title wherever it stands, even below some
        // dates. Later text cells count as unread.
        if (titleRow == 0 && type == grid::kTypeText) {
            titleRow = w;
            title = GetColumnTitle(*source, w, c);
        }
        if (date) {
            cell = QString::number(DateInterval(form.reference(), source->number(w, c), unit));
            lastDate = w;
            ++converted;
        } else {
            if (number) cell = QStringLiteral("*");
            if (w != titleRow) ++unread;
        }
    }
    if (titleRow == 0) title = GetColumnTitle(*source, 0, c);
    // Tested before the user is asked for a target, so a column without dates changes no
    // worksheet. Past this point firstDate and lastDate are both real rows.
    if (converted == 0) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("No date data was found."),
                                 dlg::kExclamation | dlg::kHelpButton, kCaption);
        services::FocusCurrentDocument();
        return ReleaseAnalysisData();
    }
    ResultTarget target;
    if (!ChooseResultTarget(1, last, target)) return ReleaseAnalysisData();
    // Fetched after the target has been chosen, so it is the workbook current at that moment,
    // which need not be the source.
    WorksheetForm* out = workbookTable().currentWorkbook();
    if (out == nullptr) return ReleaseAnalysisData();
    grid::Workbook& book = out->book();
    const int32_t f = target.offset + 1;
    // Repainting is off while the column is filled. No return may come between here and the
    // matching call below, or the sheet would stay frozen.
    book.setRepaint(false);
    // For a column Visit measured in days the heading reads "Visit~Days from " followed by the
    // reference text.
    const QString heading =
        title + u'~' + DateUnitName(unit) + QStringLiteral(" from ") + form.referenceText();
    // The heading goes into the same row as the source title, or into the column heading when the
    // source has no text cell.
    if (titleRow > 0)
        book.setText(titleRow, f, heading);
    else
        book.setColumnHeading(f, heading);
    // Entry 0 is a blank placeholder, so the cell of row firstDate sits at index 1. With a title
    // in row 1 and dates in rows 2 to 5, table entries 1 to 4 become entries 1 to 4. Rows before
    // the first date or after the last are left out.
    std::vector<QString> entries{QString()};
    for (int32_t w = firstDate; w <= lastDate; ++w) entries.push_back(table[size_t(w - r0)]);
    // A title cell inside the rows writes its own text over the heading.
    WriteColumnEntries(book, f, firstDate, entries);
    book.setRepaint(true);
    if (WindowRecord* record = out->record()) record->Changed = true;
    book.fitColumnWidths(grid::CellRange{1, f, grid::kMaxRows, f});
    // The selection runs from the title row, or row 1 without one, down to the last interval.
    book.setSelection(std::max(titleRow, 1), f, lastDate, f);
    out->inp()->setFocus();
    // The count covers numbers without a date format as well as text other than the title. The
    // message comes after the column is complete, so it reports and undoes nothing.
    if (unread > 0) {
        // Cells that are not dates get no interval; the user hears of them.
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            (unread == 1 ? QStringLiteral("1 cell")
                         : QString::number(unread) + QStringLiteral(" cells")) +
                QStringLiteral(" of the selection could not be read as a date or time and got "
                               "no interval. Dates are read as %1 (e.g. %2).")
                    .arg(grid::dateEntryCode(QLocale(), true, false), ExampleDateText()),
            dlg::kExclamation, kCaption);
    }
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
