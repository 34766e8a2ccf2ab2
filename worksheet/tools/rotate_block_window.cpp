// rotate_block_window.cpp: Rotate Data Block.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/rotate_block_window.h"

#include <QLabel>
#include <QRadioButton>

#include "launch/option_form.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/selection_step.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace dlg = platform::dialogs;

// Copies the selected columns into the current workbook with rows and columns exchanged, so that
// entry i of the selection becomes row i + 1 of the result. The whole block is read into memory
// before the user picks a target, so writing cannot disturb cells still to be read. A cancelled
// dialog, too long a block or no open workbook ends the run before any cell is written, and each
// way out calls ReleaseAnalysisData.
void RunRotateBlock() {
    std::vector<int32_t> columns, firstRows, rowCounts;
    int32_t n = 0, m = 0;
    if (!SelectDataDialog(columns, firstRows, rowCounts, n, m, 1, 256,
                          QStringLiteral("Select data to ROTATE"), false) ||
        n < 1)
        return ReleaseAnalysisData();
    // m is the length of the longest column and becomes the number of columns written: 256 rows
    // pass, 257 are refused.
    if (m > 256) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Error: you must select fewer than 257 rows."),
                                 dlg::kExclamation | dlg::kHelpButton, QStringLiteral("Rotate"));
        return ReleaseAnalysisData();
    }
    launch::OptForm& options = launch::TheOptForm();
    options.Label(0)->setText(QString());
    options.Label(1)->setText(QString());
    if (!launch::RunOptionsDialog(
            QStringLiteral("^Maintain formulae|^Rotate results only"),
            QStringLiteral("Select what happens to formulae in the rotated block"))) {
        services::ClearBusyCursor();
        return ReleaseAnalysisData();
    }
    const bool formulas = options.Opt(0)->isChecked();
    services::SetBusyCursor();
    const platform::grid::Workbook* source = CurrentWorkbookModel();
    if (source == nullptr) return ReleaseAnalysisData();
    // Each column over its own selected rows only; a shorter one leaves its tail empty.
    std::vector<std::vector<QString>> block(static_cast<size_t>(n),
                                            std::vector<QString>(static_cast<size_t>(m)));
    for (size_t i = 0; i < size_t(n); ++i)
        for (int32_t k = 0; k < rowCounts[i]; ++k) {
            // k counts from the column's own first row, so columns that start at different rows
            // still line up from k = 0.
            const int32_t r = firstRows[i] + k;
            block[i][size_t(k)] =
                formulas ? source->entry(r, columns[i]) : source->text(r, columns[i]);
        }
    ResultTarget target;
    if (!ChooseResultTarget(m, n - 1, target)) return ReleaseAnalysisData();
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return ReleaseAnalysisData();
    platform::grid::Workbook& book = form->book();
    {
        const platform::grid::WriteRun run(book);
        // With an offset of 5, the third value of the second column (i = 1, k = 2) lands in row 2,
        // column 8. An empty source cell is skipped, not written as a blank.
        for (size_t i = 0; i < size_t(n); ++i)
            for (size_t k = 0; k < size_t(m); ++k)
                if (!block[i][k].isEmpty())
                    book.setEntry(int32_t(i) + 1, target.offset + int32_t(k) + 1, block[i][k]);
    }
    book.fitColumnWidths(platform::grid::CellRange{1, target.offset + 1, platform::grid::kMaxRows,
                                                   target.offset + m});
    if (WindowRecord* record = form->record()) record->Changed = true;
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
