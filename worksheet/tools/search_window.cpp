// search_window.cpp: Search & Replace.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/search_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "platform/runtime/missing_value.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/search_computation.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;
using platform::runtime::MissingValue;

// Runs the search window over the selected cells of the current workbook. Count and Replace each
// read the selection afresh, turn the window's fields into one SearchCriterion and put every
// selected cell through ReadSearchCell and CellPasses, so both find the same hits for the same
// input. Count only reports; Replace first gathers all hits, then overwrites them or deletes them
// with the cells below moving up. The fields outlive the window in searchSettings, loaded by the
// constructor and stored by done.
struct Selection {
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t count = 0;
};

// The longest row count is dropped, because the loops here go by each entry's own rowCounts.
bool ReadSelection(Selection& s) {
    int32_t longest = 0;
    return SelectDataDialog(s.columns, s.firstRows, s.rowCounts, s.count, longest, 1, 256,
                            QStringLiteral("Select data to search"), false);
}

// In Text mode only the text is filled and kind stays Unreadable, which does no harm: CellPasses
// settles Text mode before it looks at kind.
SearchCell ReadSearchCell(const grid::Workbook& book, int32_t row, int32_t column,
                          SearchMode mode) {
    SearchCell cell;
    if (mode == SearchMode::Text) {
        cell.text = book.text(row, column);
        return cell;
    }
    // The entry is tested, not the displayed text, so a formula that shows nothing is not taken
    // for an empty cell here.
    if (book.entry(row, column).trimmed().isEmpty()) {
        cell.kind = SearchCell::Kind::Missing;
        return cell;
    }
    const double v = ReadCellNumber(book, row, column);
    // Two sentinels are told apart: the missing marker makes the cell Missing, while MissingValue
    // means no number could be read. An Unreadable cell is no hit in any numerical search, not
    // even for "not equal to" a missing value.
    cell.kind = v == MissingMarkerValue ? SearchCell::Kind::Missing
                : v == MissingValue     ? SearchCell::Kind::Unreadable
                                        : SearchCell::Kind::Number;
    // For a Missing or Unreadable cell this is a sentinel, not data; CellPasses returns before
    // using number for those kinds.
    cell.number = v;
    return cell;
}

QString RefusalText(int32_t fault) {
    return fault == kSearchDigitGrouping
               ? QStringLiteral("Do not use digit grouping symbol")
               : QStringLiteral("The search value must be a number or a missing value word");
}

// Callers compare the answer with kResultYes, so any other result counts as a refusal.
int32_t Ask(const QString& question, QWidget* owner) {
    return dlg::ShowCenteredMessage(question, dlg::kYesNo | dlg::kQuestion | dlg::kHelpButton,
                                    QStringLiteral("Search"), std::nullopt, std::nullopt, owner);
}

}  // namespace

// One instance for the whole program, created on the first call; it keeps the fields between
// openings but is not saved to disk here.
SearchSettings& searchSettings() {
    static SearchSettings settings;
    return settings;
}

SearchForm::SearchForm(int32_t helpContext, QWidget* owner) : QDialog(owner), help_(helpContext) {
    setWindowTitle(tr("Search"));
    setObjectName(QStringLiteral("Search"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    auto* entries = new QGroupBox(tr("Search for entries"), this);
    auto* entryLayout = new QVBoxLayout(entries);
    auto* comparisons = new QButtonGroup(this);
    // The index i is at once the array slot, the button's id and the comparison code that
    // BuildSearchCriterion takes, so the order must stay that of SearchComparisonCaption.
    for (int i = 0; i < 7; ++i) {
        comparison_[size_t(i)] = new QRadioButton(SearchComparisonCaption(i), entries);
        comparisons->addButton(comparison_[size_t(i)], i);
        entryLayout->addWidget(comparison_[size_t(i)]);
    }
    auto* modes = new QGroupBox(tr("Search mode"), this);
    auto* modeLayout = new QVBoxLayout(modes);
    auto* modeGroup = new QButtonGroup(this);
    // Slots follow the values of SearchMode (0 text, 1 numerical); the loop below runs 1 then 0
    // only to show Numerical first.
    mode_[1] = new QRadioButton(tr("Numerical"), modes);
    mode_[0] = new QRadioButton(tr("Text"), modes);
    for (int i : {1, 0}) {
        modeGroup->addButton(mode_[size_t(i)], i);
        modeLayout->addWidget(mode_[size_t(i)]);
    }
    modeLayout->addStretch();
    frames->addWidget(entries);
    frames->addWidget(modes);
    layout->addLayout(frames);
    auto* texts = new QGridLayout;
    value_ = new QLineEdit(this);
    replace_ = new QLineEdit(this);
    texts->addWidget(new QLabel(tr("Search for:"), this), 0, 0);
    texts->addWidget(value_, 0, 1);
    texts->addWidget(new QLabel(tr("Replace with:"), this), 1, 0);
    texts->addWidget(replace_, 1, 1);
    layout->addLayout(texts);
    count_ = new QLabel(this);
    count_->setAlignment(Qt::AlignCenter);
    count_->setWordWrap(true);
    layout->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    countButton_ = new QPushButton(tr("&Count"), this);
    replaceButton_ = new QPushButton(tr("&Replace"), this);
    deleteButton_ = new QPushButton(tr("&Delete"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    auto* exit = new QPushButton(tr("E&xit"), this);
    for (QPushButton* b : {countButton_, replaceButton_, deleteButton_, help, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(countButton_, &QPushButton::clicked, this, &SearchForm::Count);
    // The argument tells the two buttons apart: 0 is Replace, 1 is Delete.
    connect(replaceButton_, &QPushButton::clicked, this, [this] { Replace(0); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { Replace(1); });
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, help_); });
    connect(exit, &QPushButton::clicked, this, &SearchForm::reject);

    const SearchSettings& s = searchSettings();
    value_->setText(s.SearchText);
    replace_->setText(s.ReplaceText);
    // The clamps keep a stored index inside the arrays, and they make sure that one button of each
    // group starts checked.
    comparison_[size_t(std::clamp(s.ComparisonIndex, 0, 6))]->setChecked(true);
    mode_[size_t(std::clamp(s.ModeIndex, 0, 1))]->setChecked(true);
}

// The Exit button and the title bar's close button both reach this through QDialog::reject, so the
// fields are stored however the user leaves the window.
void SearchForm::done(int result) {
    SearchSettings& s = searchSettings();
    s.SearchText = value_->text();
    s.ReplaceText = replace_->text();
    for (int i = 0; i < 7; ++i)
        if (comparison_[size_t(i)]->isChecked()) {
            s.ComparisonIndex = i;
            break;
        }
    for (int i = 0; i < 2; ++i)
        if (mode_[size_t(i)]->isChecked()) {
            s.ModeIndex = i;
            break;
        }
    QDialog::done(result);
}

int32_t SearchForm::ComparisonIndex() const {
    for (int i = 0; i < 7; ++i)
        if (comparison_[size_t(i)]->isChecked()) return i;
    return 0;
}

bool SearchForm::Numerical() const { return mode_[1]->isChecked(); }

// On a fault it shows the reason, beeps and clears the busy cursor itself, so a caller has only to
// return.
bool SearchForm::BuildCriterion(SearchMode mode, SearchCriterion& criterion) {
    if (const int32_t fault =
            BuildSearchCriterion(mode, ComparisonIndex(), value_->text(), criterion)) {
        count_->setText(RefusalText(fault));
        QApplication::beep();
        services::ClearBusyCursor();
        return false;
    }
    return true;
}

void SearchForm::Count() {
    services::SetBusyCursor();
    Selection selection;
    ReadSelection(selection);
    const SearchMode mode = Numerical() ? SearchMode::Numerical : SearchMode::Text;
    SearchCriterion criterion;
    if (!BuildCriterion(mode, criterion)) return;
    const grid::Workbook* book = CurrentWorkbookModel();
    int64_t k = 0;
    // Without a workbook the loop does not run and the count is 0. A cell covered by two selection
    // entries would count once for each.
    for (int32_t e = 0; book != nullptr && e < selection.count; ++e)
        for (int32_t r = selection.firstRows[size_t(e)];
             r < selection.firstRows[size_t(e)] + selection.rowCounts[size_t(e)]; ++r)
            k +=
                CellPasses(criterion, ReadSearchCell(*book, r, selection.columns[size_t(e)], mode));
    // The caption comes from the criterion, not from the checked button, because a missing search
    // value remaps the comparison: "greater than or equal to" is reported as "equal to", and "less
    // than" as "not equal to".
    QString text = QString::number(k) + QStringLiteral(" entries ") +
                   SearchComparisonCaption(criterion.comparison) + u' ';
    if (mode == SearchMode::Numerical)
        text += criterion.missing ? QStringLiteral("{missing data}") : value_->text();
    else
        text += u'"' + value_->text() + u'"';
    count_->setText(text);
    services::ClearBusyCursor();
}

// Works in three stages: settle with the user what is to happen, collect the hits, then change the
// book. An empty replacement turns Replace into a deletion once the user agrees.
void SearchForm::Replace(int index) {
    QString replacement = index == 0 ? replace_->text().trimmed() : QString();
    if (index == 0 && replacement.isEmpty() && value_->text().trimmed().isEmpty()) {
        QApplication::beep();
        return;
    }
    // 0 writes the replacement, 1 deletes the hit cells, 2 deletes every selected cell in a row
    // that has a hit.
    int deletion = 0;
    if (replacement.isEmpty()) {
        services::ClearBusyCursor();
        if (index == 0 &&
            Ask(QStringLiteral("You have not specified anything to replace with,\r\nif you "
                               "continue the search hits will be removed\r\n- do you wish to "
                               "continue?"),
                this) != dlg::kResultYes)
            return;
        QString q = value_->text().trimmed();
        if (q.isEmpty()) q = QStringLiteral("missing data or are empty");
        if (Ask(QStringLiteral("Do you wish to delete cells that contain ") + q + u'?', this) !=
            dlg::kResultYes)
            return;
        // A No here does not cancel the command: it chooses 1, and the hits alone are deleted.
        deletion = Ask(QStringLiteral("Do you wish to delete entire rows from your selection\r\n"
                                      "where any of the cells contain ") +
                           q + u'?',
                       this) == dlg::kResultYes
                       ? 2
                       : 1;
    }
    services::SetBusyCursor();
    Selection selection;
    ReadSelection(selection);
    const SearchMode mode = Numerical() ? SearchMode::Numerical : SearchMode::Text;
    SearchCriterion criterion;
    // Must come before the undo step below, so that a refused search value leaves the book and its
    // undo history alone.
    if (!BuildCriterion(mode, criterion)) return;
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return services::ClearBusyCursor();
    grid::Workbook& book = form->book();
    // One Undo takes back the whole command.
    book.commitUndoStep();
    book.beginUndoStep();
    // The hits of each selection entry, top to bottom; nothing is written before all are known.
    std::vector<std::vector<int32_t>> hits(size_t(selection.count));
    int64_t h = 0;
    for (int32_t e = 0; e < selection.count; ++e)
        for (int32_t r = selection.firstRows[size_t(e)];
             r < selection.firstRows[size_t(e)] + selection.rowCounts[size_t(e)]; ++r)
            if (CellPasses(criterion,
                           ReadSearchCell(book, r, selection.columns[size_t(e)], mode))) {
                // r only rises, so each list is ascending and free of duplicates.
                hits[size_t(e)].push_back(r);
                ++h;
            }
    // h counts matching cells, also when whole rows are deleted: two hits in one row make 2
    // entries.
    QString label = QString::number(h) + QStringLiteral(" entries ") +
                    SearchComparisonCaption(criterion.comparison) + u' ';
    label += mode == SearchMode::Numerical ? value_->text().trimmed().toLower()
                                           : u'"' + value_->text() + u'"';
    label += deletion > 0 ? QStringLiteral(" deleted") : QStringLiteral(" replaced");
    count_->setText(label);
    if (deletion == 0) {
        // The former repaint state is put back afterwards, not simply switched on, so a caller
        // that had it off keeps it off.
        const bool repaint = book.repaint();
        book.setRepaint(false);
        for (int32_t e = 0; e < selection.count; ++e)
            for (int32_t r : hits[size_t(e)])
                book.setEntry(r, selection.columns[size_t(e)], replacement);
        book.setRepaint(repaint);
    } else {
        // The rows of each entry as they stand before any deletion.
        std::vector<std::vector<int32_t>> targets = hits;
        // A hit in one column takes out that row in every entry whose range covers it. With entry
        // A on rows 1 to 5 hit at 3 and entry B on rows 1 to 2 hit at 2, the set is {2, 3}: A
        // loses rows 2 and 3, B only row 2. Columns outside the selection are not moved.
        if (deletion == 2) {
            std::set<int32_t> rows;
            for (const auto& column : hits) rows.insert(column.begin(), column.end());
            for (int32_t e = 0; e < selection.count; ++e) {
                targets[size_t(e)].clear();
                const int32_t first = selection.firstRows[size_t(e)];
                const int32_t last = first + selection.rowCounts[size_t(e)] - 1;
                for (int32_t r : rows)
                    if (r >= first && r <= last) targets[size_t(e)].push_back(r);
            }
        }
        int64_t total = 0, done = 0;
        for (const auto& t : targets) total += int64_t(t.size());
        // Hiding would end the window's modal run; it only waits, disabled, meanwhile.
        setEnabled(false);
        WorksheetHost& host = worksheetHost();
        const bool repaint = book.repaint();
        book.setRepaint(false);
        // Input and repainting are restored after the loop, so a cancel ends the loop through its
        // condition and must not return early.
        form->inp()->setEnabled(false);
        host.ShowProgress(deletion == 2 ? QStringLiteral("Deleting rows")
                                        : QStringLiteral("Deleting cells"));
        bool cancelled = false;
        // Each entry's cells go in one structural change, as one by one from the bottom up
        // they would; a cancel leaves the entries not yet reached as they were.
        for (int32_t e = 0; e < selection.count && !cancelled; ++e) {
            const auto& t = targets[size_t(e)];
            if (t.empty()) continue;
            book.deleteCellsUp(selection.columns[size_t(e)], t);
            done += int64_t(t.size());
            // The cancel is looked at only after an entry is finished, so no entry is left half
            // deleted. With 30 and 10 cells the progress goes to 0.75, then 1.
            cancelled = host.UpdateProgress(total > 0 ? double(done) / double(total) : 1.0);
        }
        host.ShowProgress(QString());
        form->inp()->setEnabled(true);
        book.setRepaint(repaint);
        // Clicks that piled up during the deletion are delivered while this window is still
        // disabled, and so are ignored rather than starting another command.
        QApplication::processEvents();
        setEnabled(true);
    }
    services::ClearBusyCursor();
    // A search without hits leaves the worksheet's Changed flag as it was.
    if (h > 0) {
        form->inp()->update();
        if (WindowRecord* record = form->record()) record->Changed = true;
    }
}

// The selection is read here only to learn whether there is one; its contents are not passed on.
// The form lives on the stack, so ShowToolWindow has to return only once the window is closed.
void LaunchWorksheetSearch(int32_t helpContext) {
    Selection selection;
    if (!ReadSelection(selection)) return ReleaseAnalysisData();
    SearchForm form(helpContext, dlg::MainWindow());
    ShowToolWindow(form);
}

}  // namespace korvane::worksheet::tools
