// univariate_summary_sheet_window.cpp: the univariate summary's results pasted into a worksheet.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/univariate_summary_sheet_window.h"

#include "analyses/frame/analysis_frame.h"
#include "launch/option_form.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "worksheet/result_columns.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::analyses::describe {

namespace dlg = platform::dialogs;
namespace ws = worksheet;

namespace {

// Offers to copy finished summaries into a worksheet, with its own choice of results and, where
// needed, new centiles. OfferDescriptiveWorksheet shows the dialogs, recomputes the run's
// summaries when a centile differs from the report's, has room prepared, and then passes a running
// column number through WriteDescriptiveColumns for each report row. The choices live in the
// module state shared with the report step, which must have stored its own first. Failed cell
// writes do not stop the output; they are gathered into one fault at the end.
constexpr int32_t kStyleYesNoQuestionHelp = 16420;

QString CellWriteFault() {
    return QStringLiteral("A result could not be written to the worksheet.");
}

// Looks up the current workbook on each call, and gives null when there is none. The form keeps
// ownership of the book.
platform::grid::Workbook* TargetBook() {
    ws::WorksheetForm* form = ws::workbookTable().currentWorkbook();
    return form ? &form->book() : nullptr;
}

}  // namespace

bool WriteDescriptiveColumns(int row, const std::vector<Summary>& summaries, int32_t& column,
                             const DescriptiveTicks& ticks, double level) {
    // An unwanted row counts as success and leaves column as it is, so the next wanted row follows
    // without a gap.
    if (!DescriptiveRowWanted(row, ticks)) return true;
    platform::grid::Workbook* book = TargetBook();
    if (!book) return false;
    ++column;
    bool ok = book->setEntry(1, column, DescriptiveRowTitle(row, summaries, level));
    // The write stands before "&& ok", so the remaining cells are still written after one has
    // failed.
    for (size_t i = 0; i < summaries.size(); ++i)
        ok = book->setEntry(int32_t(i) + 2, column, DescriptiveSheetText(row, summaries[i])) && ok;
    return ok;
}

void OfferDescriptiveWorksheet(UnivariateRun& run) {
    DescribeModuleState& state = describeState();
    dlg::ClearBusyCursor();
    if (dlg::ShowCenteredMessage(QStringLiteral("Save results to a worksheet?"),
                                 kStyleYesNoQuestionHelp, kDescriptiveTitle, std::nullopt,
                                 run.helpContext) != dlg::kResultYes)
        return;

    // The first time, the dialog opens with the report's choices; later it opens with those last
    // used for a worksheet.
    const UnivariateChoices& shown = state.UnivariateSaveChoices.Remembered
                                         ? state.UnivariateSaveChoices
                                         : state.UnivariateReportChoices;
    PrepareResultsDialog(QStringLiteral("User Centile A"), QStringLiteral("User Centile B"),
                         &shown);
    if (!launch::RunOptionsDialog(UnivariateItemList(run.input.level, run.variant == 1),
                                  QStringLiteral("Which results to paste to worksheet")))
        return;

    UnivariateChoices chosen = ReadResultsDialog();
    // Remembered is still false in this copy and is set only after the computation. If Compute
    // throws, the next run starts from the report's choices again.
    state.UnivariateSaveChoices = chosen;
    state.UnivariateCentileType = ReadCentileType(run.variant);
    // A changed centile type alone keeps the report's figures; new centiles need new ones.
    if (CentilesChanged(chosen.CentileA, chosen.CentileB, state.UnivariateReportChoices))
        run.Compute(chosen.CentileA, chosen.CentileB, state.UnivariateCentileType);
    state.UnivariateSaveChoices.Remembered = true;

    // Goes in as the number of columns wanted; afterwards the code treats it as the column just
    // before the first result column.
    int32_t column = DescriptiveSheetColumnCount(chosen.Ticked, chosen.CentileA, chosen.CentileB);
    if (!ws::PrepareResultColumns(column, int32_t(run.summaries.size()))) return;
    // Fetched after the preparation step, so it is the workbook that is current once the target
    // has been settled.
    platform::grid::Workbook* book = TargetBook();
    if (!book) return;

    const int32_t titleColumn = column + 1;
    bool ok = book->setEntry(1, titleColumn, QStringLiteral("Title"));
    for (size_t k = 0; k < run.summaries.size(); ++k)
        ok = book->setEntry(int32_t(k) + 2, titleColumn, run.summaries[k].title) && ok;
    column = titleColumn;
    for (int row = 0; row < kDescriptiveRows; ++row)
        ok = WriteDescriptiveColumns(row, run.summaries, column, chosen.Ticked, run.input.level) &&
             ok;
    // Covers the header row and one row per summary: 3 summaries give rows 1 to 4, from the title
    // column to the last column written.
    book->fitColumnWidths(
        platform::grid::CellRange{1, titleColumn, int32_t(run.summaries.size()) + 1, column});
    if (!ok) NoteAnalysisFault(CellWriteFault());
    // Marked as changed even after a failed write, since other cells may have been filled.
    if (ws::WindowRecord* rec = ws::workbookTable().record(ws::workbookTable().CurrentWindowIndex))
        rec->Changed = true;
}

}  // namespace korvane::analyses::describe
