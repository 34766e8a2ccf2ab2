// The selection panel, the selection wait and the reading of the selected columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/selection_step.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::worksheet {

using platform::grid::CellRange;
using platform::grid::Workbook;

namespace {

// Gets a selection of columns from the user and turns it into column numbers, first rows and row
// counts. SelectDataDialog reads the current workbook's selection, checks it and, while it does
// not fit, calls WaitForGridSelection, which shows the panel and blocks in a nested event loop.
// The wait ends when the panel gets a non-empty outcome tag, whether from a button, a grouping
// switch, a script step or the workbook closing. The selection itself lives in the workbook, so
// the helpers change it there and the next pass reads it afresh.
Workbook* CurrentBook() {
    WorksheetForm* form = workbookTable().currentWorkbook();
    return form ? &form->book() : nullptr;
}

// sendEvent delivers at once, so the key's handlers have run when this returns, and the events can
// live on the stack.
void SendKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Ends the running wait as the script's next step says, by the paths a user's action takes.
void PerformScriptStep() {
    SelectionScript& script = selectionScript();
    SelectionPanel& panel = worksheetHost().Panel();
    // A script that has run out cancels, so the wait cannot hang for a user who is not there.
    if (script.steps.empty()) {
        panel.setOutcomeTag(QStringLiteral("Cancel"));
        return;
    }
    // Copied, not referenced: pop_front destroys the element in the queue.
    const ScriptedSelection step = script.steps.front();
    script.steps.pop_front();
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form && !step.ranges.empty()) {
        Workbook& book = form->book();
        const CellRange& first = step.ranges.front();
        // The first range replaces the old selection and the later ones are added to it, as a drag
        // followed by Ctrl-drags would do.
        book.setSelection(first.row1, first.column1, first.row2, first.column2);
        for (size_t k = 1; k < step.ranges.size(); ++k) {
            const CellRange& r = step.ranges[k];
            book.addSelection(r.row1, r.column1, r.row2, r.column2);
        }
    }
    using Action = ScriptedSelection::Action;
    switch (step.action) {
        case Action::Ok:
            panel.okButton()->click();
            break;
        case Action::Cancel:
            panel.cancelButton()->click();
            break;
        case Action::Enter:
        case Action::Escape:
            if (form)
                SendKey(form->inp()->table(),
                        step.action == Action::Enter ? Qt::Key_Return : Qt::Key_Escape);
            break;
        case Action::RightClick:
            // The handler the grid's right-click event runs.
            if (form) form->onRightClick(QPoint(10, 10));
            break;
        // Clicks the option that is not in force, because groupingClicked ignores a click on the
        // current one and the wait would not end through it.
        case Action::SwitchGrouping:
            (worksheetHost().UseGroupID() ? panel.byColumnOption() : panel.byIdentifierOption())
                ->click();
            break;
    }
    // A step that could not end the wait (no workbook for a key) cancels it.
    if (panel.outcomeTag().isEmpty()) panel.setOutcomeTag(QStringLiteral("Cancel"));
}

}  // namespace

SelectionScript& selectionScript() {
    static SelectionScript script;
    return script;
}

// The buttons do no work of their own: they only set an outcome tag, which ends the wait. The
// grouping options stay hidden until setGroupingOptions shows them.
SelectionPanel::SelectionPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Btn_Multi"));
    // An opaque white strip: while it waits it covers the window tabs and the toolbar under
    // it, so the prompt is never drawn over them.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* layout = new QHBoxLayout(this);
    prompt_ = new QLabel(this);
    prompt_->setObjectName(QStringLiteral("Lab_M"));
    hint_ = new QLabel(tr("To select non-adjoined data, hold down Ctrl and use the mouse."), this);
    hint_->setObjectName(QStringLiteral("Label1"));
    ok_ = new QPushButton(tr("&OK"), this);
    ok_->setToolTip(
        tr("Select data in the worksheet then click OK or click the right mouse button"));
    cancel_ = new QPushButton(tr("&Cancel"), this);
    batch_ = new QCheckBox(tr("Batch mode"), this);
    byColumn_ = new QRadioButton(tr("Groups by column"), this);
    byIdentifier_ = new QRadioButton(tr("Groups by identifier"), this);
    auto* texts = new QVBoxLayout;
    texts->addWidget(prompt_);
    texts->addWidget(hint_);
    layout->addLayout(texts, 1);
    layout->addWidget(byColumn_);
    layout->addWidget(byIdentifier_);
    layout->addWidget(batch_);
    layout->addWidget(ok_);
    layout->addWidget(cancel_);
    byColumn_->hide();
    byIdentifier_->hide();
    connect(ok_, &QPushButton::clicked, this, [this] { setOutcomeTag(QStringLiteral("OK")); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { setOutcomeTag(QStringLiteral("Cancel")); });
    // Connected to clicked, which setChecked does not emit. That lets setGroupingOptions tick an
    // option without changing the setting or ending the wait.
    connect(byColumn_, &QRadioButton::clicked, this, [this] { groupingClicked(false); });
    connect(byIdentifier_, &QRadioButton::clicked, this, [this] { groupingClicked(true); });
    // Gives the focus back to the grid, so that keys reach the table again and not the check box.
    connect(batch_, &QCheckBox::clicked, this, [] {
        if (WorksheetForm* form = workbookTable().currentWorkbook())
            form->inp()->table()->setFocus();
    });
}

void SelectionPanel::setPrompt(const QString& prompt) { prompt_->setText(prompt); }
QString SelectionPanel::prompt() const { return prompt_->text(); }

// The tag is stored before the signal, so slots already see the new value. An empty tag only
// resets the panel and sends no signal.
void SelectionPanel::setOutcomeTag(const QString& tag) {
    tag_ = tag;
    if (!tag.isEmpty()) emit outcomeSet();
}

bool SelectionPanel::isBatchMode() const { return batch_->isChecked(); }
void SelectionPanel::setBatchMode(bool on) { batch_->setChecked(on); }
void SelectionPanel::setHintVisible(bool on) { hint_->setVisible(on); }
// Asks for the label's own hidden flag: isVisible would also be false whenever the panel around it
// is hidden.
bool SelectionPanel::isHintVisible() const { return !hint_->isHidden(); }

// Must be called before the wait shows the panel. The two radio buttons share one parent, so Qt
// unticks the other when one is ticked.
void SelectionPanel::setGroupingOptions(bool shown, bool useGroupId) {
    groupingShown_ = shown;
    byColumn_->setVisible(shown);
    byIdentifier_->setVisible(shown);
    (useGroupId ? byIdentifier_ : byColumn_)->setChecked(true);
}

bool SelectionPanel::groupingOptionsShown() const { return groupingShown_; }

void SelectionPanel::groupingClicked(bool identifier) {
    WorksheetHost& host = worksheetHost();
    // Picking the option already in force does nothing.
    if (host.UseGroupID() == identifier) return;
    host.SetUseGroupID(identifier);
    host.SaveSettings();
    // Set before the tag below, because the wait reports the switch as an ordinary Cancel. This
    // flag is what tells the two apart.
    worksheetState().GroupingModeSwitched = true;
    // The old range was picked for the other layout; collapsing it keeps SelectDataDialog from
    // accepting it when it is called again.
    CollapseSelectionToActiveCell();
    setOutcomeTag(QStringLiteral("Cancel"));
}

// Returns true only for an OK outcome. The pointer, the enabled state of the interface and the
// panel are put back on the way out, whatever the outcome was.
bool WaitForGridSelection(const QString& prompt) {
    WorksheetHost& host = worksheetHost();
    SelectionPanel& panel = host.Panel();
    WorksheetState& state = worksheetState();
    const int savedPointer = platform::dialogs::ScreenPointer();
    platform::dialogs::ClearBusyCursor();
    host.SetUiEnabled(false);
    panel.setPrompt(prompt);
    panel.raise();
    panel.show();
    // Clears the outcome of the wait before; a left-over \"OK\" would end this one at once and
    // confirm it.
    panel.setOutcomeTag(QString());
    state.MainWindowTag = QStringLiteral("Sel");
    // A QPointer, since the form may be destroyed while the loop runs; it then turns null and the
    // disconnect below is skipped.
    QPointer<WorksheetForm> form = workbookTable().currentWorkbook();
    if (form) form->inp()->table()->setFocus();

    SelectionScript& script = selectionScript();
    if (script.active) {
        script.prompts.push_back(prompt);
        // A timer of 0 fires only once events are processed, so the step runs inside the wait and
        // finds the panel and its tag set up.
        QTimer::singleShot(0, &panel, PerformScriptStep);
    }
    // The panel's outcome may already be set by now. The loop would then miss the signal and wait
    // for a second one.
    if (panel.outcomeTag().isEmpty()) {
        QEventLoop loop;
        QObject::connect(&panel, &SelectionPanel::outcomeSet, &loop, &QEventLoop::quit);
        // The workbook closing under the wait ends it as Cancel.
        if (form)
            QObject::connect(form.data(), &QObject::destroyed, &panel,
                             [&panel] { panel.setOutcomeTag(QStringLiteral("Cancel")); });
        if (panel.outcomeTag().isEmpty()) loop.exec();
        // Without this, each wait would leave a connection behind, and closing the workbook later
        // would set the panel's tag outside its wait.
        if (form) QObject::disconnect(form.data(), &QObject::destroyed, &panel, nullptr);
    }
    const bool confirmed =
        panel.outcomeTag().compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
    // A cancel also leaves batch mode, unless the prompt itself speaks of cancelling, in which
    // case Cancel is one of the answers asked for and the mode stays.
    if (!confirmed && !prompt.contains(QLatin1String("cancel"), Qt::CaseInsensitive))
        panel.setBatchMode(false);
    panel.hide();
    state.MainWindowTag.clear();
    host.SetUiEnabled(true);
    platform::dialogs::SetScreenPointer(savedPointer);
    return confirmed;
}

// Goes by the colon in the address: \"A1:B5\" is a range and \"A1\" is not. In a mixed selection
// one colon is enough.
bool SelectionIsRange() {
    Workbook* book = CurrentBook();
    return book && book->selectionText().contains(u':');
}

// Only reports; the caller decides what to do about the count. Example: exactly 2 columns wanted
// and 3 selected gives \"you must select 2 columns but you selected 3\".
void CheckColumnCount(int32_t minColumns, int32_t maxColumns, int32_t count, const QString& title) {
    platform::dialogs::ClearBusyCursor();
    auto columnsWord = [](int32_t n) {
        return n >= 2 ? QStringLiteral(" columns") : QStringLiteral(" column");
    };
    QString message;
    // Tested first, so that an exact requirement is worded as one and not as \"or more\" or \"or
    // fewer\".
    if (minColumns == maxColumns && count != minColumns) {
        message = QStringLiteral("Error: you must select %1%2 but you selected %3.")
                      .arg(minColumns)
                      .arg(columnsWord(minColumns))
                      .arg(count);
    } else if (count < minColumns) {
        message = QStringLiteral("Error: you must select %1%2 or more but you selected %3.")
                      .arg(minColumns)
                      .arg(columnsWord(minColumns))
                      .arg(count);
    } else if (count > maxColumns) {
        message = QStringLiteral("Error: you must select %1%2 or fewer but you selected %3.")
                      .arg(maxColumns)
                      .arg(columnsWord(maxColumns))
                      .arg(count);
    }
    // Still empty when the count lies within the limits, and then nothing is shown.
    if (!message.isEmpty())
        platform::dialogs::ShowCenteredMessage(message, platform::dialogs::kExclamation, title);
}

// Example: 2 groups at least and at most, and an identifier with 3 levels: the message says that
// it has 3 levels, that the analysis compares 2 groups, and asks for an identifier with 2 levels.
void CheckGroupCount(int32_t minGroups, int32_t maxGroups, int32_t levels,
                     const QString& identifier, const QString& title) {
    const auto count = [](int32_t n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    QString takes, needed;
    if (minGroups == maxGroups && levels != minGroups) {
        takes = QStringLiteral("compares ") + count(minGroups, "group", "groups");
        needed = count(minGroups, "level", "levels");
    } else if (levels < minGroups) {
        takes = QStringLiteral("needs ") + count(minGroups, "group", "groups") +
                QStringLiteral(" or more");
        needed = count(minGroups, "level", "levels") + QStringLiteral(" or more");
    } else if (levels > maxGroups) {
        takes = QStringLiteral("takes ") + count(maxGroups, "group", "groups") +
                QStringLiteral(" or fewer");
        needed = count(maxGroups, "level", "levels") + QStringLiteral(" or fewer");
    } else {
        // Leaves before the busy cursor is touched, so a fitting count has no visible effect.
        return;
    }
    platform::dialogs::ClearBusyCursor();
    platform::dialogs::ShowCenteredMessage(
        QStringLiteral("Error: the identifier \"%1\" has %2, and the analysis %3: select an "
                       "identifier with %4.")
            .arg(identifier.trimmed(), count(levels, "level", "levels"), takes, needed),
        platform::dialogs::kExclamation, title);
}

// Leaves one cell selected, which SelectionIsRange does not count as a range, so SelectDataDialog
// has to ask for a new selection.
void CollapseSelectionToActiveCell() {
    if (Workbook* book = CurrentBook()) {
        const platform::grid::CellRef a = book->activeCell();
        book->setSelection(a.row, a.column, a.row, a.column);
    }
}

// Keeps a selection only if SelectDataDialog could use it: a range, a fitting number of columns
// and at least two used rows in each part. Otherwise it is collapsed to the active cell.
void KeepFittingSelection(int32_t minColumns, int32_t maxColumns) {
    Workbook* book = CurrentBook();
    if (!book) return;
    bool fits = SelectionIsRange();
    int32_t columns = 0;
    const int32_t lastRow = book->lastUsedRow();
    for (int k = 0; k < book->selectionCount() && fits; ++k) {
        const CellRange r = book->selectionRange(k);
        // Cuts the range at the last used row before comparing. With data down to row 20, a whole
        // column from row 1 passes (20 > 1), but a range starting at row 20 does not.
        fits = std::min(r.row2, lastRow) > r.row1;
        columns += r.column2 - r.column1 + 1;
    }
    if (!fits || columns < minColumns || columns > maxColumns) CollapseSelectionToActiveCell();
}

void SetPrintAreaFromSelection(int32_t& count) {
    count = 0;
    Workbook* book = CurrentBook();
    if (!book) return;
    const int32_t lastRow = book->lastUsedRow(), lastColumn = book->lastUsedColumn();
    QStringList parts;
    for (int k = 0; k < book->selectionCount(); ++k) {
        CellRange r = book->selectionRange(k);
        r.row2 = std::min(r.row2, lastRow);
        r.column2 = std::min(r.column2, lastColumn);
        // A range wholly below or to the right of the used cells is empty after the cut and is
        // left out.
        if (r.row2 < r.row1 || r.column2 < r.column1) continue;
        parts << Workbook::rangeAddress(r);
        // The cells of the last range: two cells of one row are 2, so they print as an area.
        count = (r.row2 - r.row1 + 1) * (r.column2 - r.column1 + 1);
    }
    // With no range left the joined text is empty and count stays 0, so the caller can tell from
    // count that nothing was selected to print.
    book->setPrintArea(parts.join(u','));
}

namespace {
// A count and not a flag, so that the end of an inner scope does not switch off an outer one.
int& confirmationScopes() {
    static int scopes = 0;
    return scopes;
}
}  // namespace

// While an object of this class lives, SelectDataDialog does not accept the selection it finds but
// waits for an OK first.
ScopedSelectionConfirmation::ScopedSelectionConfirmation() { ++confirmationScopes(); }
ScopedSelectionConfirmation::~ScopedSelectionConfirmation() { --confirmationScopes(); }

// Fills three parallel vectors, one entry per selected column. A fitting range that is already
// selected is accepted without showing the panel, unless a confirmation scope is open. The loop
// goes on until a selection fits or the wait ends without OK.
bool SelectDataDialog(std::vector<int32_t>& columns, std::vector<int32_t>& firstRows,
                      std::vector<int32_t>& rowCounts, int32_t& columnCount, int32_t& maxRowCount,
                      int32_t minColumns, int32_t maxColumns, const QString& prompt,
                      bool offerGrouping) {
    WorksheetForm* form = workbookTable().currentWorkbook();
    const int savedHelp = form ? form->inp()->helpContextId() : 0;
    const int32_t context = platform::help::CurrentHelpContext();
    if (form && context > 0) form->inp()->setHelpContextId(context);
    // Looks the workbook up again when called, because the one that was current at the start may
    // be closed by then.
    auto restoreHelp = [&] {
        if (WorksheetForm* f = workbookTable().currentWorkbook())
            f->inp()->setHelpContextId(savedHelp);
    };
    bool confirmed = confirmationScopes() == 0;
    // Kept apart from confirmed, which can start as true without a click: the message about an
    // empty selection should only answer an actual OK.
    bool pressedOk = false;
    for (;;) {
        columns.clear();
        firstRows.clear();
        rowCounts.clear();
        columnCount = 0;
        maxRowCount = 0;
        int64_t cells = 0;
        if (Workbook* book = CurrentBook()) {
            const int32_t lastRow = book->lastUsedRow(), lastColumn = book->lastUsedColumn();
            for (int k = 0; k < book->selectionCount(); ++k) {
                CellRange r = book->selectionRange(k);
                // Whole columns are cut to the used rows: with data down to row 20, a column
                // selected from row 1 counts 20 rows.
                r.row2 = std::min(r.row2, lastRow);
                r.column2 = std::min(r.column2, lastColumn);
                if (r.row2 - r.row1 >= maxRowCount) maxRowCount = r.row2 - r.row1 + 1;
                if (r.column2 < r.column1) break;
                for (int32_t c = r.column1; c <= r.column2; ++c) {
                    columns.push_back(c);
                    firstRows.push_back(r.row1);
                    // Comes out as 0 when the range starts just below the used rows, for example
                    // at row 21 with data down to row 20.
                    rowCounts.push_back(r.row2 - r.row1 + 1);
                    cells += r.row2 - r.row1 + 1;
                }
            }
        }
        columnCount = int32_t(columns.size());
        // Single cells drop out of a selection of columns, unless every entry is one cell.
        if (columnCount > 0 && cells != columnCount) {
            // Closes the gaps in place, moving the three vectors in step. Example: entries of 10,
            // 1 and 10 rows make 21 cells for 3 columns, so the middle one goes and 2 stay. Three
            // single cells make 3 for 3 and never get here.
            size_t kept = 0;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (rowCounts[i] < 2) continue;
                columns[kept] = columns[i];
                firstRows[kept] = firstRows[i];
                rowCounts[kept] = rowCounts[i];
                ++kept;
            }
            columns.resize(kept);
            firstRows.resize(kept);
            rowCounts.resize(kept);
            columnCount = int32_t(kept);
        }
        const bool range = SelectionIsRange();
        if (columnCount >= minColumns && columnCount <= maxColumns && range && confirmed) {
            restoreHelp();
            QApplication::processEvents();
            return true;
        }
        // Shows nothing when the count is in range and only the OK is still outstanding. The next
        // message needs the opposite condition, so one pass never shows both.
        if (columnCount > 0 && range)
            CheckColumnCount(minColumns, maxColumns, columnCount,
                             QStringLiteral("Korvane Data Selection"));
        // OK on a single cell (a column's name cell alone, say) or on empty cells gives no
        // column to read: say so, rather than ask again in silence.
        if (pressedOk && (!range || columnCount == 0)) {
            Workbook* book = CurrentBook();
            platform::dialogs::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("Error: the selection %1 holds no column of data: select the "
                               "cells of the data (with the column's name cell above them if "
                               "you like), then press OK.")
                    .arg(book ? book->selectionText() : QString()),
                platform::dialogs::kExclamation, QStringLiteral("Korvane Data Selection"));
        }
        if (WorksheetForm* f = workbookTable().currentWorkbook()) f->inp()->setMousePointer(0);
        QString text;
        // arg works on the suffix alone before it is joined on, so a percent sign in the prompt
        // stays as it is. The suffix reads \"(2 columns)\" for a fixed number and \"(Min 1: Max
        // 5)\" for a span.
        if (minColumns == maxColumns)
            text = prompt + QStringLiteral(" (%1 column%2)")
                                .arg(minColumns)
                                .arg(minColumns >= 2 ? QStringLiteral("s") : QString());
        else
            text = prompt + QStringLiteral(" (Min %1: Max %2)").arg(minColumns).arg(maxColumns);
        SelectionPanel& panel = worksheetHost().Panel();
        panel.setHintVisible(maxColumns >= 2);
        // Set anew on each pass, so the ticked option matches the host's setting when the panel
        // appears.
        panel.setGroupingOptions(offerGrouping, worksheetHost().UseGroupID());
        // False stands for Cancel, a grouping switch and a closed workbook alike. The vectors then
        // still hold the last reading, so the caller must not use them.
        if (!WaitForGridSelection(text)) {
            restoreHelp();
            return false;
        }
        // OK does not accept anything by itself: the loop goes round and reads the selection as it
        // is now, with the same checks.
        confirmed = true;
        pressedOk = true;
    }
}

}  // namespace korvane::worksheet
