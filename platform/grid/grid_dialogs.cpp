// The grid's dialogs and the edits they make.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/formula.h"
#include "platform/help/help_service.h"

namespace korvane::platform::grid {

namespace {

// The one shared slot for a service set from outside, empty until setGridDialogService fills it.
// It is returned by reference so that the setter can assign through it, and as a local static it
// is built on first use, whatever the order in which other statics are built.
std::shared_ptr<GridDialogService>& installedService() {
    static std::shared_ptr<GridDialogService> service;
    return service;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind without
// a title. The title heads the dialog and also any message that refuses its answer.
QString dialogTitle(GridDialogKind kind) {
    switch (kind) {
        case GridDialogKind::PasteSpecial:
            return QObject::tr("Paste Special");
        case GridDialogKind::InsertCells:
            return QObject::tr("Insert");
        case GridDialogKind::DeleteCells:
            return QObject::tr("Delete");
        case GridDialogKind::Clear:
            return QObject::tr("Clear");
        case GridDialogKind::Find:
            return QObject::tr("Find");
        case GridDialogKind::Replace:
            return QObject::tr("Replace");
        case GridDialogKind::GoToCell:
            return QObject::tr("Go To");
        case GridDialogKind::Sort:
            return QObject::tr("Sort");
        case GridDialogKind::FormatCells:
            return QObject::tr("Format Cells");
        case GridDialogKind::RowHeight:
            return QObject::tr("Row Height");
        case GridDialogKind::DefaultRowHeight:
            return QObject::tr("Default Row Height");
        case GridDialogKind::ColumnWidth:
            return QObject::tr("Column Width");
        case GridDialogKind::DefaultColumnWidth:
            return QObject::tr("Default Column Width");
        case GridDialogKind::SheetSettings:
            return QObject::tr("Sheet Settings");
        case GridDialogKind::WorkbookOptions:
            return QObject::tr("Workbook Options");
    }
    return QString();
}

// Radio buttons for a choice of a few values; the index of the checked one.
struct Choice {
    // Owned by the dialog their form belongs to, so the pointers are good only while that dialog
    // lives.
    std::vector<QRadioButton*> buttons;
    void add(QFormLayout* form, const QStringList& captions, int checked) {
        for (int i = 0; i < captions.size(); ++i) {
            auto* b = new QRadioButton(captions[i]);
            // An index that matches no caption, such as -1, leaves every button unchecked; index()
            // then answers 0, the first choice.
            b->setChecked(i == checked);
            form->addRow(b);
            buttons.push_back(b);
        }
    }
    int index() const {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) return int(i);
        return 0;
    }
};

// Each entry carries its column number as item data, with 0 for "(none)", so the choice is read
// back by data and not by position. At most 256 columns are listed: a range of columns 1 to 300
// offers 1 to 256.
QComboBox* columnBox(const CellRange& range, int32_t selected, bool allowNone) {
    auto* box = new QComboBox;
    if (allowNone) box->addItem(QObject::tr("(none)"), 0);
    for (int32_t c = range.column1; c <= range.column2 && c - range.column1 < 256; ++c)
        box->addItem(QObject::tr("Column %1").arg(columnLetters(c)), c);
    // A column that isn't listed, for example one past the 256th, gives -1, and the first entry is
    // selected in its place.
    const int at = box->findData(selected);
    box->setCurrentIndex(at >= 0 ? at : 0);
    return box;
}

// The entry after replacement. With wholeCell the replacement takes the place of the full entry or
// the entry comes back unchanged; otherwise each occurrence is replaced: "abcab" with "ab" to "x"
// gives "xcx".
QString replaced(const QString& entry, const QString& text, const QString& replacement,
                 bool matchCase, bool wholeCell) {
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (wholeCell) return entry.compare(text, cs) == 0 ? replacement : entry;
    // QString::replace changes the string it is called on, so it works on a copy of the const
    // entry.
    QString out = entry;
    return out.replace(text, replacement, cs);
}

// The test that goes with replaced(): both must compare in the same way, or a cell would be found
// and then left as it is. An empty entry never matches, so blank cells are passed over.
bool matches(const QString& entry, const QString& text, bool matchCase, bool wholeCell) {
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (entry.isEmpty()) return false;
    return wholeCell ? entry.compare(text, cs) == 0 : entry.contains(text, cs);
}

// The starting data for a dialog: only the first selected range is proposed, normalized so that
// its first row and column can serve as the top left. Callers add the fields their own dialog
// shows.
GridDialogData proposal(const Workbook& book, int32_t helpContext = 0) {
    GridDialogData d;
    d.range = book.selectionRange(0).normalized();
    d.helpContext = helpContext;
    return d;
}

// The dialog functions below reach the service through here, so an installed service answers for
// them and no window needs to open.
GridDialogData run(GridDialogKind kind, const GridDialogData& proposed, QWidget* owner) {
    return currentGridDialogService().Run(kind, proposed, owner);
}

}  // namespace

// Works in two halves joined by kind: the first switch creates the controls and fills them from
// the proposal, and the read lambda takes the answers out of those same controls. A kind must use
// the same pointers in both, since those it did not create stay null.
GridDialogData InteractiveGridDialogService::Run(GridDialogKind kind,
                                                 const GridDialogData& proposed, QWidget* owner) {
    GridDialogData d = proposed;
    QDialog dialog(owner);
    dialog.setWindowTitle(dialogTitle(kind));
    // The layout is installed on the dialog, so Qt makes the dialog parent of the widgets added to
    // it and deletes them with it; the raw pointers below need no delete.
    auto* outer = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    Choice choice;
    QLineEdit* text1 = nullptr;
    QLineEdit* text2 = nullptr;
    QCheckBox* check1 = nullptr;
    QCheckBox* check2 = nullptr;
    QCheckBox* check3 = nullptr;
    QCheckBox* check4 = nullptr;
    QSpinBox* number = nullptr;
    std::vector<std::pair<QComboBox*, QComboBox*>> sortKeys;
    QComboBox* combo = nullptr;
    switch (kind) {
        case GridDialogKind::PasteSpecial:
            // The bool serves as the button index: false checks button 0, true checks button 1,
            // "Plain text".
            choice.add(form, {QObject::tr("Entries as typed"), QObject::tr("Plain text")},
                       d.paste == PasteKind::AsText);
            break;
        case GridDialogKind::InsertCells:
        case GridDialogKind::DeleteCells: {
            const bool insert = kind == GridDialogKind::InsertCells;
            // The button index is the enum value less 1, and the read lambda adds the 1 back:
            // value 3 checks "Entire row", and index 2 is read as 3. The captions must therefore
            // stay in the order of the enum's values.
            choice.add(form,
                       {insert ? QObject::tr("Shift cells right") : QObject::tr("Shift cells left"),
                        insert ? QObject::tr("Shift cells down") : QObject::tr("Shift cells up"),
                        QObject::tr("Entire row"), QObject::tr("Entire column")},
                       int(d.shift) - 1);
            break;
        }
        case GridDialogKind::Clear:
            choice.add(form, {QObject::tr("All"), QObject::tr("Formats"), QObject::tr("Values")},
                       int(d.clear) - 1);
            break;
        case GridDialogKind::Find:
        case GridDialogKind::Replace:
            text1 = new QLineEdit(d.findText);
            form->addRow(QObject::tr("Find what:"), text1);
            if (kind == GridDialogKind::Replace) {
                text2 = new QLineEdit(d.replaceText);
                form->addRow(QObject::tr("Replace with:"), text2);
            }
            check1 = new QCheckBox(QObject::tr("Match case"));
            check1->setChecked(d.matchCase);
            check2 = new QCheckBox(QObject::tr("Find entire cells only"));
            check2->setChecked(d.wholeCell);
            form->addRow(check1);
            form->addRow(check2);
            if (kind == GridDialogKind::Replace) {
                check3 = new QCheckBox(QObject::tr("Replace all"));
                check3->setChecked(d.replaceAll);
                form->addRow(check3);
            }
            break;
        case GridDialogKind::GoToCell:
            text1 = new QLineEdit(d.address);
            form->addRow(QObject::tr("Reference:"), text1);
            break;
        case GridDialogKind::Sort: {
            choice.add(form, {QObject::tr("Sort rows"), QObject::tr("Sort columns")},
                       d.byRows ? 0 : 1);
            for (int k = 0; k < 3; ++k) {
                // Keys missing from the proposal are filled in: the first falls back to the first
                // column of the range, the second and third to 0, which columnBox finds as
                // "(none)".
                const SortKey key = size_t(k) < d.keys.size()
                                        ? d.keys[size_t(k)]
                                        : SortKey{k == 0 ? d.range.column1 : 0, true};
                // Only the second and third boxes offer "(none)", so the first one names a column
                // whenever the range has one.
                QComboBox* column = columnBox(d.range, key.index, k > 0);
                auto* order = new QComboBox;
                order->addItems({QObject::tr("Ascending"), QObject::tr("Descending")});
                order->setCurrentIndex(key.ascending ? 0 : 1);
                form->addRow(k == 0 ? QObject::tr("Sort by:") : QObject::tr("Then by:"), column);
                form->addRow(QString(), order);
                sortKeys.emplace_back(column, order);
            }
            check1 = new QCheckBox(QObject::tr("First row holds headings"));
            check1->setChecked(d.hasHeaderRow);
            form->addRow(check1);
            break;
        }
        case GridDialogKind::FormatCells:
            text1 = new QLineEdit(d.style.numberFormat);
            text1->setPlaceholderText(QObject::tr("General"));
            form->addRow(QObject::tr("Number format:"), text1);
            combo = new QComboBox;
            combo->addItems({QObject::tr("General"), QObject::tr("Left"), QObject::tr("Centre"),
                             QObject::tr("Right")});
            // The combo's position is the enum value itself, here and when it is read back, so
            // these captions too must follow the enum's order.
            combo->setCurrentIndex(int(d.style.horizontal));
            form->addRow(QObject::tr("Alignment:"), combo);
            check1 = new QCheckBox(QObject::tr("Bold"));
            check1->setChecked(d.style.bold);
            check2 = new QCheckBox(QObject::tr("Italic"));
            check2->setChecked(d.style.italic);
            check3 = new QCheckBox(QObject::tr("Underline"));
            check3->setChecked(d.style.underline);
            check4 = new QCheckBox(QObject::tr("Wrap text"));
            check4->setChecked(d.style.wrap);
            form->addRow(check1);
            form->addRow(check2);
            form->addRow(check3);
            form->addRow(check4);
            break;
        case GridDialogKind::RowHeight:
        case GridDialogKind::DefaultRowHeight:
        case GridDialogKind::ColumnWidth:
        case GridDialogKind::DefaultColumnWidth: {
            const bool width =
                kind == GridDialogKind::ColumnWidth || kind == GridDialogKind::DefaultColumnWidth;
            number = new QSpinBox;
            // The range has to be set before the value: a new spin box stops at 99, so a width of
            // 150 set first would be cut to 99.
            number->setRange(0, width ? 4000 : 2000);
            number->setValue(d.size);
            number->setSuffix(QObject::tr(" pixels"));
            form->addRow(kind == GridDialogKind::DefaultColumnWidth ? QObject::tr("Standard width:")
                         : width                                    ? QObject::tr("Width:")
                                                                    : QObject::tr("Height:"),
                         number);
            break;
        }
        case GridDialogKind::SheetSettings:
            text1 = new QLineEdit(d.sheetName);
            form->addRow(QObject::tr("Sheet name:"), text1);
            check1 = new QCheckBox(QObject::tr("Protected"));
            check1->setChecked(d.isProtected);
            form->addRow(check1);
            break;
        case GridDialogKind::WorkbookOptions:
            check1 = new QCheckBox(QObject::tr("Show grid lines"));
            check1->setChecked(d.showGridLines);
            check2 = new QCheckBox(QObject::tr("Show row and column headings"));
            check2->setChecked(d.showHeadings);
            check3 = new QCheckBox(QObject::tr("Move down after Enter"));
            check3->setChecked(d.enterMovesDown);
            form->addRow(check1);
            form->addRow(check2);
            form->addRow(check3);
            break;
    }
    // The user's choices, read when OK is pressed: an answer the dialog refuses is told and
    // the dialog stays open for another.
    GridDialogData answer = d;
    // Captures by reference, which is sound because it runs only inside exec() below, while the
    // controls and locals still exist.
    const auto read = [&] {
        // Each press of OK starts again from the proposal, so nothing of a refused answer is
        // carried over and fields the dialog doesn't show keep their proposed values.
        answer = d;
        switch (kind) {
            case GridDialogKind::PasteSpecial:
                answer.paste = choice.index() == 1 ? PasteKind::AsText : PasteKind::AsTyped;
                break;
            case GridDialogKind::InsertCells:
            case GridDialogKind::DeleteCells:
                answer.shift = ShiftKind(choice.index() + 1);
                break;
            case GridDialogKind::Clear:
                answer.clear = ClearKind(choice.index() + 1);
                break;
            case GridDialogKind::Find:
            case GridDialogKind::Replace:
                answer.findText = text1->text();
                // Find shares this case but has neither the replacement box nor the "Replace all"
                // box, hence the null tests on text2 and check3; for Find, replaceAll is false.
                if (text2) answer.replaceText = text2->text();
                answer.matchCase = check1->isChecked();
                answer.wholeCell = check2->isChecked();
                answer.replaceAll = check3 && check3->isChecked();
                break;
            case GridDialogKind::GoToCell:
                answer.address = text1->text();
                break;
            case GridDialogKind::Sort:
                answer.byRows = choice.index() == 0;
                // The proposed keys are cleared and rebuilt from the boxes without the "(none)"
                // ones, keeping their order: column 2, "(none)", column 5 gives the two keys 2 and
                // 5.
                answer.keys.clear();
                for (const auto& [column, order] : sortKeys) {
                    const int32_t index = column->currentData().toInt();
                    if (index > 0)
                        answer.keys.push_back(SortKey{index, order->currentIndex() == 0});
                }
                answer.hasHeaderRow = check1->isChecked();
                break;
            case GridDialogKind::FormatCells:
                answer.style.numberFormat = text1->text().trimmed();
                answer.style.horizontal = HorizontalAlignment(combo->currentIndex());
                answer.style.bold = check1->isChecked();
                answer.style.italic = check2->isChecked();
                answer.style.underline = check3->isChecked();
                answer.style.wrap = check4->isChecked();
                // The mask names all six attributes whether or not the user touched them, so on OK
                // the values shown stand for each of them, not just the changed ones.
                answer.fields = kStyleNumberFormat | kStyleHorizontal | kStyleBold | kStyleItalic |
                                kStyleUnderline | kStyleWrap;
                break;
            case GridDialogKind::RowHeight:
            case GridDialogKind::DefaultRowHeight:
            case GridDialogKind::ColumnWidth:
            case GridDialogKind::DefaultColumnWidth:
                answer.size = number->value();
                break;
            case GridDialogKind::SheetSettings:
                answer.sheetName = text1->text();
                answer.isProtected = check1->isChecked();
                break;
            case GridDialogKind::WorkbookOptions:
                answer.showGridLines = check1->isChecked();
                answer.showHeadings = check2->isChecked();
                answer.enterMovesDown = check3->isChecked();
                break;
        }
    };
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        read();
        // A dialog without a refusal function accepts any answer; an empty string from the
        // function means the answer is accepted.
        const QString refused = d.refusal ? d.refusal(answer) : QString();
        if (refused.isEmpty()) {
            dialog.accept();
            return;
        }
        dialogs::ShowCenteredMessage(refused, dialogs::kExclamation, dialogTitle(kind),
                                     std::nullopt, std::nullopt, &dialog);
        // Puts the user back in the text to be corrected, selected so that typing replaces it.
        // Kinds without a text box have nothing to focus.
        if (text1) {
            text1->setFocus();
            text1->selectAll();
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    help::GiveDialogHelp(&dialog, buttons, d.helpContext);
    outer->addWidget(buttons);
    // Wide enough for its title: "Default Column Width" is not cut to "Default ... n Width".
    // A minimum set by hand replaces the layout's, so it is never below what the controls need.
    dialog.setMinimumWidth(
        std::max(dialog.minimumSizeHint().width(), dialogs::TitleBarWidth(&dialog)));
    // On Cancel the proposal goes back with ok false, not the answer, which may hold values from
    // an attempt that was refused before the user gave up.
    d.ok = dialog.exec() == QDialog::Accepted;
    if (!d.ok) return d;
    answer.ok = true;
    return answer;
}

// Answers from a queue of callbacks in place of a window. Each callback gets a fresh copy of the
// proposal and edits it as a user would edit the controls; the result passes the same refusal test
// as in the interactive service.
GridDialogData ScriptedGridDialogService::Run(GridDialogKind kind, const GridDialogData& proposed,
                                              QWidget* owner) {
    (void)owner;
    // Recorded before any answer is tried, so a dialog that ends up cancelled is recorded too,
    // once per call however many answers it uses.
    shown_.emplace_back(kind, proposed);
    // An answer the dialog refuses is told as the interactive dialog tells it, and the next
    // queued answer is the user's next try; with none left the dialog is cancelled.
    while (!answers_.empty()) {
        GridDialogData d = proposed;
        // Set before the callback runs, so an answer means OK unless the callback clears it. A
        // cleared ok skips the refusal test and returns at once, as Cancel would.
        d.ok = true;
        answers_.front()(d);
        answers_.pop_front();
        const QString refused = d.ok && proposed.refusal ? proposed.refusal(d) : QString();
        if (refused.isEmpty()) return d;
        dialogs::ShowCenteredMessage(refused, dialogs::kExclamation, dialogTitle(kind));
    }
    GridDialogData d = proposed;
    d.ok = false;
    return d;
}

// The installed service if there is one, else an interactive one that lives as long as the
// program. The reference doesn't keep an installed service alive, so call it at once and do not
// store it across setGridDialogService.
GridDialogService& currentGridDialogService() {
    static InteractiveGridDialogService interactive;
    GridDialogService* s = installedService().get();
    return s ? *s : interactive;
}

// Passing null empties the slot and so brings the interactive service back.
void setGridDialogService(std::shared_ptr<GridDialogService> service) {
    installedService() = std::move(service);
}

// The service in place is saved in the initializer list, before the body replaces it. Scopes may
// nest as long as they end in reverse order, as locals do; each then puts back what it found.
ScopedScriptedGridDialogs::ScopedScriptedGridDialogs()
    : service_(std::make_shared<ScriptedGridDialogService>()), previous_(installedService()) {
    setGridDialogService(service_);
}

ScopedScriptedGridDialogs::~ScopedScriptedGridDialogs() { setGridDialogService(previous_); }

// Searches the used area of the current sheet and leaves the reference argument untouched when
// nothing matches, so callers must look at the result before using it.
bool findNextCell(const Workbook& book, const QString& text, bool matchCase, bool wholeCell,
                  CellRef& at) {
    // Needed because every string contains the empty string: without this, an empty search would
    // stop at the first cell with an entry.
    if (text.isEmpty()) return false;
    const int32_t lastRow = book.lastUsedRow(), lastColumn = book.lastUsedColumn();
    const CellRef start = book.activeCell();
    // Row order from the cell after the active one, round to the active cell itself.
    const int64_t width = lastColumn, total = int64_t(lastRow) * width;
    // Cells are numbered from 0 in row order, with the active cell pulled into the used area if it
    // lies outside. With 3 rows and 4 columns in use and the active cell at row 2, column 3,
    // origin is 1 * 4 + 2 = 6.
    int64_t origin = int64_t(std::min(start.row, lastRow) - 1) * width +
                     (std::min(start.column, lastColumn) - 1);
    // Steps run from 1 to total, so each used cell is tested once and the start comes last. In the
    // example, step 1 gives k = 7, row 2, column 4, and step 12 gives 18 % 12 = 6, the start
    // again. An empty used area makes total 0, and the remainder is never taken.
    for (int64_t step = 1; step <= total; ++step) {
        const int64_t k = (origin + step) % total;
        const int32_t row = int32_t(k / width) + 1, column = int32_t(k % width) + 1;
        if (matches(book.entry(row, column), text, matchCase, wholeCell)) {
            at = CellRef{row, column};
            return true;
        }
    }
    return false;
}

// Returns how many cells took a new entry, not how many occurrences were replaced. Each cell is
// visited once, so a replacement that itself contains the search text isn't replaced again.
int32_t replaceInSheet(Workbook& book, const QString& text, const QString& replacement,
                       bool matchCase, bool wholeCell) {
    if (text.isEmpty()) return 0;
    int32_t count = 0;
    // Read once before the loop, so the area searched stays the same while entries change.
    const int32_t lastRow = book.lastUsedRow(), lastColumn = book.lastUsedColumn();
    for (int32_t row = 1; row <= lastRow; ++row)
        for (int32_t column = 1; column <= lastColumn; ++column) {
            const QString entry = book.entry(row, column);
            // Cells that can't be edited are passed over without a message, and they don't count.
            if (!matches(entry, text, matchCase, wholeCell) || !book.isCellEditable(row, column))
                continue;
            if (book.setEntry(row, column,
                              replaced(entry, text, replacement, matchCase, wholeCell)))
                ++count;
        }
    return count;
}

// Returns whether the user pressed OK, not whether anything was pasted; an empty clipboard text
// still gives true.
bool pasteSpecialDialog(Workbook& book, const QString& clipboardText, QWidget* owner,
                        int32_t helpContext, const std::function<bool()>& pasteCopiedCells) {
    const GridDialogData d = run(GridDialogKind::PasteSpecial, proposal(book, helpContext), owner);
    if (!d.ok) return false;
    // For entries as typed, the caller's own copied cells come first; the clipboard text is used
    // only when there is no such callback or it returns false.
    if (d.paste == PasteKind::AsTyped && pasteCopiedCells && pasteCopiedCells()) return true;
    if (clipboardText.isEmpty()) return true;
    const CellRef at = book.activeCell();
    if (d.paste == PasteKind::AsTyped) {
        book.pasteText(at.row, at.column, clipboardText);
        return true;
    }
    QString body = clipboardText;
    body.remove(QChar::ObjectReplacementCharacter);  // where a copied picture stood
    // Only one final line end goes, as it closes the last line and doesn't start another.
    // "1\t2\r\n3\r\n" must give two lines; with the end left on, split would add an empty third
    // and overwrite the cell below.
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    else if (body.endsWith(u'\n'))
        body.chop(1);
    const QStringList lines = body.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        // Tabs move right and lines move down from the active cell: in "1\t2\r\n3" the 3 lands
        // under the 1. Fields that would fall outside the sheet are dropped while the rest are
        // still written.
        for (int j = 0; j < fields.size(); ++j)
            if (isValidCell(at.row + i, at.column + j))
                book.setText(at.row + i, at.column + j, fields[j]);
    }
    return true;
}

bool insertCellsDialog(Workbook& book, QWidget* owner) {
    const GridDialogData d = run(GridDialogKind::InsertCells, proposal(book), owner);
    // Acts on the range in the returned data, the first selected one as proposed, whereas
    // clearDialog and formatCellsDialog go through the whole selection.
    if (d.ok) book.insertRange(d.range, d.shift);
    return d.ok;
}

bool deleteCellsDialog(Workbook& book, QWidget* owner, int32_t helpContext) {
    const GridDialogData d = run(GridDialogKind::DeleteCells, proposal(book, helpContext), owner);
    if (d.ok) book.deleteRange(d.range, d.shift);
    return d.ok;
}

bool clearDialog(Workbook& book, QWidget* owner, int32_t helpContext) {
    const GridDialogData d = run(GridDialogKind::Clear, proposal(book, helpContext), owner);
    if (!d.ok) return false;
    // The range in the dialog data covers just the first selection, so the ranges are taken from
    // the workbook itself.
    for (int k = 0; k < book.selectionCount(); ++k)
        book.clearRange(book.selectionRange(k), d.clear);
    return true;
}

bool findDialog(Workbook& book, QWidget* owner, int32_t helpContext) {
    const GridDialogData d = run(GridDialogKind::Find, proposal(book, helpContext), owner);
    if (!d.ok) return false;
    CellRef at;
    // A search without a match leaves the active cell where it was, and the result is still true
    // because OK was pressed.
    if (findNextCell(book, d.findText, d.matchCase, d.wholeCell, at))
        book.setActiveCell(at.row, at.column);
    return true;
}

bool replaceDialog(Workbook& book, QWidget* owner, int32_t helpContext) {
    const GridDialogData d = run(GridDialogKind::Replace, proposal(book, helpContext), owner);
    if (!d.ok) return false;
    if (d.replaceAll) {
        replaceInSheet(book, d.findText, d.replaceText, d.matchCase, d.wholeCell);
        return true;
    }
    CellRef at;
    // A single replacement starts after the active cell and ends with the changed cell active, so
    // repeating the dialog moves on through the sheet. A match that can't be edited is made active
    // but keeps its entry.
    if (!findNextCell(book, d.findText, d.matchCase, d.wholeCell, at)) return true;
    book.setActiveCell(at.row, at.column);
    if (book.isCellEditable(at.row, at.column))
        book.setEntry(at.row, at.column,
                      replaced(book.entry(at.row, at.column), d.findText, d.replaceText,
                               d.matchCase, d.wholeCell));
    return true;
}

bool goToCellDialog(Workbook& book, QWidget* owner, int32_t helpContext) {
    GridDialogData p = proposal(book, helpContext);
    p.address = Workbook::rangeAddress(CellRange{book.activeCell().row, book.activeCell().column,
                                                 book.activeCell().row, book.activeCell().column});
    const GridDialogData d = run(GridDialogKind::GoToCell, p, owner);
    if (!d.ok) return false;
    std::vector<CellRange> ranges;
    // An address that can't be parsed changes nothing, yet counts as OK. Of a list of ranges only
    // the first is used.
    if (!Workbook::parseAddressList(d.address, ranges) || ranges.empty()) return true;
    const CellRange& r = ranges.front();
    book.setActiveCell(r.row1, r.column1);
    if (r.cellCount() > 1) book.setSelection(r.row1, r.column1, r.row2, r.column2);
    return true;
}

bool sortDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    // Proposes one ascending key on the first column of the selection; the dialog fills its other
    // two boxes with "(none)".
    p.keys = {SortKey{p.range.column1, true}};
    const GridDialogData d = run(GridDialogKind::Sort, p, owner);
    if (!d.ok || d.keys.empty()) return d.ok;
    CellRange block = d.range;
    // Headings stay out of the sort: the first row when rows are sorted, the first column when
    // columns are. Rows 1 to 10 become 2 to 10.
    if (d.hasHeaderRow) {
        if (d.byRows)
            ++block.row1;
        else
            ++block.column1;
    }
    // A block that held only its headings is now empty, for example rows 5 to 5 turned into 6 to
    // 5, and must not be sorted.
    if (block.row1 <= block.row2 && block.column1 <= block.column2)
        book.sortRange(block, d.keys, d.byRows);
    return true;
}

bool formatCellsDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    // The active cell's style stands for the whole selection in the dialog, even where the
    // selected cells differ.
    p.style = book.cellStyle(book.activeCell().row, book.activeCell().column);
    const GridDialogData d = run(GridDialogKind::FormatCells, p, owner);
    // An installed service may return OK with no fields set; there is then nothing to apply.
    if (!d.ok || d.fields == 0) return d.ok;
    for (int k = 0; k < book.selectionCount(); ++k)
        book.applyStyle(book.selectionRange(k), d.style, d.fields);
    return true;
}

bool rowHeightDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    // The height shown is that of the first selected row, but the answer goes to every row of the
    // range.
    p.size = book.rowHeight(p.range.row1);
    const GridDialogData d = run(GridDialogKind::RowHeight, p, owner);
    if (d.ok) book.setRowHeight(d.range.row1, d.range.row2, d.size);
    return d.ok;
}

bool defaultRowHeightDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    p.size = kDefaultRowHeight;
    const GridDialogData d = run(GridDialogKind::DefaultRowHeight, p, owner);
    // The standard height goes to every row in use; later rows keep the built-in default.
    if (d.ok) book.setRowHeight(1, std::min(book.lastUsedRow(), 100000), d.size);
    return d.ok;
}

bool columnWidthDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    p.size = book.columnWidth(p.range.column1);
    const GridDialogData d = run(GridDialogKind::ColumnWidth, p, owner);
    if (d.ok) book.setColumnWidth(d.range.column1, d.range.column2, d.size);
    return d.ok;
}

bool defaultColumnWidthDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    // The width of the last column is taken as the standard, and a column counts as sized by hand
    // only if its width differs from it.
    const int32_t standard = book.columnWidth(kMaxColumns);
    p.size = standard;
    const GridDialogData d = run(GridDialogKind::DefaultColumnWidth, p, owner);
    if (!d.ok || d.size == standard) return d.ok;
    // Columns sized by hand keep their widths; the others follow the standard, run by run.
    for (int32_t c = 1; c <= kMaxColumns;) {
        if (book.columnWidth(c) != standard) {
            ++c;
            continue;
        }
        int32_t last = c;
        while (last < kMaxColumns && book.columnWidth(last + 1) == standard) ++last;
        book.setColumnWidth(c, last, d.size);
        c = last + 1;
    }
    return true;
}

bool sheetSettingsDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    p.sheetName = book.sheetName(book.currentSheet());
    p.isProtected = book.isProtected();
    // Tested while the dialog is open, so a bad name can be corrected without losing the other
    // choices. The name is trimmed only for the test of emptiness; one of nothing but spaces is
    // refused.
    p.refusal = [&book](const GridDialogData& d) {
        if (d.sheetName.trimmed().isEmpty())
            return QObject::tr("The sheet needs a name. Type a name for the sheet.");
        if (book.sheetNameInUse(book.currentSheet(), d.sheetName))
            return QObject::tr("The name \"%1\" is in use by another sheet. Choose another name.")
                .arg(d.sheetName);
        return QString();
    };
    const GridDialogData d = run(GridDialogKind::SheetSettings, p, owner);
    if (!d.ok) return false;
    // Compared with what was proposed, so pressing OK without a change makes no call on the
    // workbook.
    if (d.sheetName != p.sheetName) book.setSheetName(book.currentSheet(), d.sheetName);
    if (d.isProtected != p.isProtected) book.setProtected(d.isProtected);
    return true;
}

bool workbookOptionsDialog(Workbook& book, QWidget* owner) {
    GridDialogData p = proposal(book);
    const GridOptions& o = book.options();
    p.showGridLines = o.showGridLines;
    p.showHeadings = o.showHeadings;
    p.enterMovesDown = o.enterMovesDown;
    const GridDialogData d = run(GridDialogKind::WorkbookOptions, p, owner);
    if (!d.ok) return false;
    // The options are written straight into the workbook's own structure, and all three must be in
    // place before the signal below is sent.
    book.options().showGridLines = d.showGridLines;
    book.options().showHeadings = d.showHeadings;
    book.options().enterMovesDown = d.enterMovesDown;
    // The view reads the options when the layout changes.
    emit book.layoutChanged(book.currentSheet());
    return true;
}

}  // namespace korvane::platform::grid
