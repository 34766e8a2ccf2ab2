// random_fill.cpp: the random-number fills written into worksheet columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/random_fill.h"

#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "services/busy_state.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet {

namespace {

namespace dlg = platform::dialogs;
using numeric::FillDistribution;
using platform::grid::Workbook;

// Serves both the test before the fill and a draw that fails midway.
void Reject(FillDistribution d) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(QStringLiteral("The parameters are not acceptable."),
                             dlg::kExclamation | dlg::kHelpButton, numeric::FillCaption(d));
}

// A given book wins; the result is null when no workbook is current either.
Workbook* Target(Workbook* book) {
    if (book != nullptr) return book;
    WorksheetForm* form = workbookTable().currentWorkbook();
    return form != nullptr ? &form->book() : nullptr;
}

}  // namespace

void FillDeviates(FillDistribution distribution, int32_t& column, int32_t firstColumn, int32_t rows,
                  int32_t columns, const numeric::FillParameters& parameters, int32_t seed,
                  Workbook* book) {
    // Tested before anything is touched, so a refusal here leaves the sheet and column unchanged.
    if (numeric::CheckFillParameters(distribution, rows, parameters) != 0)
        return Reject(distribution);
    Workbook* target = Target(book);
    if (target == nullptr) return;
    const QString header = numeric::FillHeader(distribution, parameters, seed);
    // Repainting waits for the whole block: up to 50 x 65 000 cells.
    const bool repaint = target->repaint();
    // The earlier state is put back afterwards, so a caller that had already turned repainting off
    // keeps it off.
    target->setRepaint(false);
    column = 0;
    const int32_t fault = numeric::DrawFillDeviates(
        distribution, rows, columns, parameters, seed, [&](int32_t c, int32_t r, double v) {
            // Kept up to date during the draw, so after a fault column still names the last column
            // reached, counted from 0.
            column = c;
            // A negative r stands for the header; r = 0 goes to row 2 and r = 9 to row 11.
            if (r < 0)
                target->setText(1, firstColumn + c, header);
            else
                target->setNumber(r + 2, firstColumn + c, v);
        });
    // A complete fill ends with the number of columns, one past the last index.
    column = fault == 0 ? columns : column;
    target->setRepaint(repaint);
    // Other faults end without a message. Cells written before the fault are not cleared.
    if (fault == numeric::kFillDeviateFailed) Reject(distribution);
}

}  // namespace korvane::worksheet
