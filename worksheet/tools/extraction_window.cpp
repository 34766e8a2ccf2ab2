// extraction_window.cpp: the Extract window and its launcher.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/extraction_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "numeric/expression_evaluator.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "platform/runtime/regional_symbols.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/column_transform_computation.h"
#include "worksheet/tools/expression_column_computation.h"
#include "worksheet/tools/expression_columns_window.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace dlg = platform::dialogs;

// Copies the values of a data column whose rows satisfy a rule about up to nine identifier
// columns. LaunchVariableExtraction fetches the columns and runs ExtractionForm modally; the form
// checks the rule, then either counts the matching rows or writes them to a new column. To let the
// user choose a target, the form hides itself, which ends its modal run, and a flag tells the
// launcher to show it again. The rule and the row-position choice outlive the window in static
// variables, of which this is one.
bool& KeepRowPositionsChoice() {
    static bool keep = false;
    return keep;
}

// The data and identifier vectors hold row r at index r with slot 0 unused. The data must
// therefore have at least that slot, since extract() takes its size less one as the row count.
ExtractionForm::ExtractionForm(QString dataTitle, std::vector<double> data,
                               std::vector<QString> idTitles, std::vector<std::vector<double>> ids,
                               int32_t firstRow, int32_t helpContext, QWidget* owner)
    : QDialog(owner),
      dataTitle_(std::move(dataTitle)),
      data_(std::move(data)),
      idTitles_(std::move(idTitles)),
      ids_(std::move(ids)),
      firstRow_(firstRow),
      help_(helpContext) {
    setWindowTitle(QStringLiteral("Extract Data from ") + dataTitle_);
    setObjectName(QStringLiteral("Extraction"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("List of identifiers to use in extraction expression:"), this));
    // The label numbers identifiers as the rule does: idTitles_[i] and ids_[i] belong to V(i + 1).
    QString list;
    for (size_t i = 0; i < idTitles_.size(); ++i)
        list += u'V' + QString::number(i + 1) + QStringLiteral(": ") + idTitles_[i] +
                QStringLiteral("\r\n");
    idList_ = new QLabel(list, this);
    QFont bold = idList_->font();
    bold.setBold(true);
    idList_->setFont(bold);
    layout->addWidget(idList_);
    layout->addWidget(
        new QLabel(tr("Enter an expression/rule for extracting your variable:"), this));
    expression_ = new QLineEdit(LastExpressionText(), this);
    expression_->setFont(bold);
    layout->addWidget(expression_);
    layout->addWidget(new QLabel(tr("Example: v1=1 and v2<>0 and v3>20"), this));
    rowsIntact_ = new QCheckBox(tr("Keep row positions the same as in the original data"), this);
    // Starts from the choice made in the previous window of this program run.
    rowsIntact_->setChecked(KeepRowPositionsChoice());
    layout->addWidget(rowsIntact_);
    msg_ = new QLabel(this);
    msg_->setWordWrap(true);
    layout->addWidget(msg_);
    auto* buttons = new QHBoxLayout;
    extract_ = new QPushButton(tr("&Extract"), this);
    count_ = new QPushButton(tr("Cou&nt"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    auto* close = new QPushButton(tr("&Close"), this);
    for (QPushButton* b : {extract_, count_, help, close}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Both buttons go through the same checks in extract(), so a count and an extraction of the
    // same rule agree.
    connect(extract_, &QPushButton::clicked, this, [this] { extract(false); });
    connect(count_, &QPushButton::clicked, this, [this] { extract(true); });
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, help_); });
    connect(close, &QPushButton::clicked, this, &ExtractionForm::reject);
    // F1 opens the page the Help button does.
    platform::help::GiveDialogHelp(this, nullptr, help_);
}

// Reading the flag also clears it, so each extraction brings the window back once and a later
// Close really ends the launcher's loop.
bool ExtractionForm::takeShowAgain() {
    const bool again = showAgain_;
    showAgain_ = false;
    return again;
}

// The reset text replaces what is in the box; passing the current text leaves the rule for the
// user to correct. It returns void so that extract() can refuse and leave in one statement.
void ExtractionForm::Refuse(const QString& text, const QString& reset) {
    dlg::ShowCenteredMessage(text, dlg::kExclamation, QStringLiteral("Extract variable"),
                             std::nullopt, std::nullopt, this);
    expression_->setText(reset);
    expression_->setFocus();
}

// A wrapped message takes the lines it needs above the buttons at every width the window
// takes: the window grows to hold it and is never made shorter than it needs at its narrowest.
void ExtractionForm::ShowMessage(const QString& text) {
    msg_->setText(text);
    // The layout must be recomputed with the new text first, or the sizes below would be those of
    // the old message.
    layout()->invalidate();
    layout()->activate();
    // The wrapped text is tallest at the smallest width, so the minimum height is taken there and
    // holds for wider windows too.
    const int narrowest = std::max(minimumWidth(), minimumSizeHint().width());
    setMinimumHeight(std::max(minimumSizeHint().height(), heightForWidth(narrowest)));
    const int need = std::max(minimumHeight(), heightForWidth(width()));
    // The window only grows here; a shorter message later lowers the minimum but leaves the
    // current height.
    if (height() < need) resize(width(), need);
}

// The checks run from an empty rule to a missing variable, grouping symbols and unknown words, and
// the first failure ends the call with a message. Nothing is hidden or written until the rule has
// passed and a name has been given.
void ExtractionForm::extract(bool count) {
    msg_->clear();
    const QString rule = expression_->text().trimmed().toUpper();
    if (rule.isEmpty()) return Refuse(QStringLiteral("Please enter an expression first"), "v1=");
    // A rule without an identifier would give the same answer for each row, so at least one must
    // be named.
    bool named = false;
    for (size_t i = 0; i < ids_.size(); ++i)
        named = named || UsesToken(rule, u'V' + QString::number(i + 1));
    // "v1=" is the text that Refuse puts in the box as a starting point, not yet a complete rule.
    if (expression_->text().compare(QStringLiteral("v1="), Qt::CaseInsensitive) == 0 || !named)
        return Refuse(QStringLiteral("Invalid expression, you must enter an expression such as "
                                     "v1>0 or v1=1 etc."),
                      QStringLiteral("v1="));
    if (!numeric::IsFreeOfDigitGrouping(rule)) {
        // Taken from the text as typed, so its case is kept. Where the grouping symbol is a comma,
        // "v1>1,000" comes back as "v1>1000".
        QString stripped = expression_->text();
        const QString grouping = platform::runtime::GetDigitGroupingSymbol();
        if (!grouping.isEmpty()) stripped.remove(grouping.at(0));
        return Refuse(
            QStringLiteral("Digit grouping symbol removed from your expression, try again."),
            stripped);
    }
    // A word the rule language does not know would match no row: it is named, like a
    // variable that is not there, and the rule stays in the box to be mended.
    const QString unknown = UnknownRuleWord(expression_->text(), int32_t(ids_.size()));
    // The word comes from the text as typed, so the message shows the user's own spelling.
    if (!unknown.isEmpty()) {
        const QString names = ids_.size() == 1
                                  ? QStringLiteral("V1")
                                  : QStringLiteral("V1 to V") + QString::number(ids_.size());
        return Refuse(QStringLiteral("Invalid expression, you must enter an expression such as "
                                     "v1>0 or v1=1 etc.\r\n\r\n\"%1\" is neither a number, a "
                                     "text in quotes nor a name the rule knows (%2, a function, "
                                     "AND, OR, NOT, MOD).")
                          .arg(unknown, names),
                      expression_->text());
    }
    const std::vector<bool> matches = RuleMatches(rule, data_, ids_);
    int32_t m = 0;
    // Each match adds 1. Slot 0 is false, so m counts rows only.
    for (bool b : matches) m += b;
    if (count) {
        ShowMessage(QString::number(m) + QStringLiteral(" data points match your expression."));
        return;
    }
    // Suggests a name from the rule: for data titled Height and V1 titled Sex, "V1=1" becomes
    // "Height [Sex=1]".
    QString name = rule;
    for (size_t i = ids_.size(); i-- > 0;)
        name = name.replace(u'V' + QString::number(i + 1), idTitles_[i], Qt::CaseInsensitive);
    name = dataTitle_ + QStringLiteral(" [") + name + u']';
    name = dlg::AskValue(QStringLiteral("Name for new variable"), name,
                         QStringLiteral("Extract variables from ") + dataTitle_);
    // The window is still visible here, so cancelling the name simply returns to it.
    if (name == dlg::kCancelAnswer) return;
    // Out of the way of the target choice and the written column; hiding ends the modal run,
    // and the launcher shows the window again.
    showAgain_ = true;
    hide();
    const size_t n = data_.size() - 1;
    ResultTarget target;
    // The flag is already set, so the window also comes back when no target is chosen.
    if (!ChooseResultTarget(1, int32_t(n), target)) return;
    // Looked up only after the target choice, which can itself create a workbook.
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return;
    platform::grid::Workbook& book = form->book();
    services::SetBusyCursor();
    // The target offset counts from 0, grid columns from 1.
    const int32_t column = target.offset + 1;
    // Row of the title. Data starting in row 2 gives offset 1, so the title goes to row 1; data
    // starting in row 1 leaves no cell above it, and the column heading takes the title.
    const int32_t offset = firstRow_ - 1;
    if (offset >= 1)
        book.setText(offset, column, name);
    else
        book.setColumnHeading(column, name);
    // Prefilled so that, with row positions kept, the rows that don't match stay empty.
    std::vector<double> values(n + 1, kEmptyResult);
    int32_t written = 0, last = 0;
    for (size_t r = 1; r <= n; ++r)
        if (matches[r]) {
            ++written;
            // If rows 2 and 5 match, keeping positions stores them at 2 and 5 and last ends at 5;
            // otherwise they are packed into 1 and 2 and last ends at 2.
            last = rowsIntact_->isChecked() ? int32_t(r) : written;
            values[size_t(last)] = data_[r];
        }
    // Cuts off everything behind the last stored value. Without a match only slot 0 is left.
    values.resize(size_t(std::max(last, 0)) + 1);
    WriteColumnValues(book, column, offset + 1, values);
    if (WindowRecord* record = form->record()) record->Changed = true;
    book.fitColumnWidths(platform::grid::CellRange{1, column, platform::grid::kMaxRows, column});
    // Selects the title cell and the values: offset 1 and last 5 select rows 1 to 6. The lower
    // bound of 1 keeps the range valid when the title is in the heading or nothing matched.
    book.setSelection(std::max(offset, 1), column, std::max(offset + last, 1), column);
    services::ClearBusyCursor();
    ShowMessage(QString::number(m) +
                QStringLiteral(" data points were extracted into the new variable: ") + name);
}

// The data column comes first because its row count is what the identifier columns are then
// required to have. If either fetch fails, the analysis data is released and no window opens.
void LaunchVariableExtraction(int32_t helpContext) {
    CollapseSelectionToActiveCell();
    FetchedColumn data;
    if (!FetchColumn(QStringLiteral("Select DATA from which to extract variables"), data))
        return ReleaseAnalysisData();
    CollapseSelectionToActiveCell();
    std::vector<FetchedColumn> ids;
    if (!FetchEqualColumns(QStringLiteral("Select IDENTIFIERS for extraction rules"), data.rows(),
                           1, 9, ids))
        return ReleaseAnalysisData();
    services::ClearBusyCursor();
    std::vector<QString> titles;
    std::vector<std::vector<double>> values;
    for (const FetchedColumn& c : ids) {
        titles.push_back(c.title);
        std::vector<double> v = c.values;
        // Brings each identifier to the length of the data. Rows added this way are missing, so a
        // rule that names the identifier can't pick them.
        v.resize(data.values.size(), MissingValue);
        values.push_back(std::move(v));
    }
    ExtractionForm form(data.title, data.values, titles, values, ids[0].firstRow, helpContext,
                        dlg::MainWindow());
    // The form lives on the stack and the callback refers to it, so the call has to finish before
    // this function returns.
    ShowToolWindowModally(form, [&form] { return form.takeShowAgain(); });
    // Read after the window has closed for good, so both choices are kept even if nothing was
    // extracted.
    KeepRowPositionsChoice() = form.rowsIntact()->isChecked();
    // Stored as typed; Apply Function offers the same text as its default expression.
    LastExpressionText() = form.expression()->text();
    EndToolWindow();
}

}  // namespace korvane::worksheet::tools
