// quick_summary_window.cpp: the quick summary of one worksheet column in the "Summary Statistics"
// window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/quick_summary_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>

#include "analyses/describe/univariate_summary_computation.h"
#include "graphics/text_metrics.h"
#include "launch/confidence_options.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::analyses::describe {

namespace dlg = platform::dialogs;
namespace ws = worksheet;

namespace {

// The style brings a Help button, which is why NotEnoughData also passes the current help context
// to the message.
constexpr int32_t kStyleOkExclamationHelp = 16432;

// Sizes in this window are given in twips, while Qt geometry wants pixels, so each of the four
// values is converted on its own.
QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(dlg::TwipsToPixels(left), dlg::TwipsToPixels(top), dlg::TwipsToPixels(width),
                 dlg::TwipsToPixels(height));
}

// The first row (1..last) whose cell holds a number, typed or computed; 0 when none does.
int32_t FirstNumericRow(const platform::grid::Workbook& book, int32_t column, int32_t last) {
    // The sign of the cell type is dropped before the comparison, so both kinds of number match.
    // Rows count from 1, which leaves 0 free to mean that no row was found.
    for (int32_t r = 1; r <= last; ++r)
        if (std::abs(book.cellType(r, column)) == platform::grid::kTypeNumber) return r;
    return 0;
}

// Also reached after ShowQuickSummary has set the busy cursor, so the cursor is cleared before the
// message waits for the user.
void NotEnoughData() {
    dlg::ClearBusyCursor();
    ws::CollapseSelectionToActiveCell();
    QApplication::beep();
    dlg::ShowCenteredMessage(QStringLiteral("Not enough numeric data in this column to analyse."),
                             kStyleOkExclamationHelp, kQuickSummaryCaption, std::nullopt,
                             platform::help::CurrentHelpContext());
    // The keyboard focus goes back to the sheet's input only if a workbook is open and its form
    // and input exist.
    ws::WorkbookTable& table = ws::workbookTable();
    if (table.CurrentWindowKind == 0 && table.OpenWorkbookCount > 0)
        if (ws::WorksheetForm* form = table.currentWorkbook())
            if (form->inp()) form->inp()->setFocus();
}

}  // namespace

SumStats::SumStats()
    : QDialog(dlg::MainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QPlainTextEdit(this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this)) {
    setObjectName(QStringLiteral("SumStats"));
    setWindowTitle(kQuickSummaryCaption);
    // ShowQuickSummary creates the window on the stack, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(dlg::TwipsToPixels(5265), dlg::TwipsToPixels(6435));
    text_->setObjectName(QStringLiteral("Text1"));
    // The text starts below the button row: the button ends at 75 + 375 = 450 twips and the text
    // begins at 480. It ends at 6375, inside the window height of 6435.
    text_->setGeometry(TwipsRect(30, 480, 5190, 5895));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wrapped lines would break the column alignment of the table.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(graphics::MapFontFace(QStringLiteral("Courier New")));
    // The hint steers Qt to another fixed-width font if the named face is not available.
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(9.75);
    text_->setFont(font);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setGeometry(TwipsRect(4230, 75, 975, 375));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// QDialog would reject on Esc. Accepting here gives Esc and OK the same result.
void SumStats::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Painting means the window is on screen, so a busy cursor still set is cleared here.
void SumStats::paintEvent(QPaintEvent* e) {
    dlg::ClearBusyCursor();
    QDialog::paintEvent(e);
}

void ShowQuickSummary(int32_t column) {
    // Only -1 goes straight to the fetch. Zero and other negative columns leave this false and end
    // in NotEnoughData.
    bool fetch = column == -1;
    if (column > 0) {
        platform::grid::Workbook* book = nullptr;
        if (ws::WorksheetForm* form = ws::workbookTable().currentWorkbook()) book = &form->book();
        // A missing workbook counts as 0 rows, so the return below also keeps the null book from
        // being used.
        const int32_t last = book ? book->current().lastRow() : 0;
        if (last < 1) {
            ws::CollapseSelectionToActiveCell();
            return;
        }
        book->setSelection(1, column, last, column);
        // With last = 10, a first number in row 9 allows the fetch, while row 10 or no number at
        // all (0) does not.
        const int32_t first = FirstNumericRow(*book, column, last);
        // A lone number in the last row is not enough to describe.
        fetch = first > 0 && first < last;
    }
    ws::AnalysisData& d = ws::analysisData();
    if (fetch) {
        if (!ws::FetchWorksheetData(2, 1, 1, QStringLiteral("Select data for quick summary"),
                                    false)) {
            ws::CollapseSelectionToActiveCell();
            return;
        }
    } else {
        // The analysis data is shared and may still hold an earlier selection. Zero rows make the
        // next test report too little data instead of describing old values.
        d.Bounds.DataMaxRows = 0;
    }
    if (d.Bounds.DataMaxRows <= 0 || d.ColumnRecords.empty() || d.DataMatrix.empty())
        return NotEnoughData();

    dlg::SetBusyCursor();
    const ws::ColumnRecord& rec = d.ColumnRecords[0];
    std::vector<double> values;
    // Data rows start at index 1, so slot 0 is skipped. The loop stops at the shorter of the
    // record's count and the stored column.
    for (int32_t r = 1; r <= rec.N && size_t(r) < d.DataMatrix[0].size(); ++r)
        values.push_back(d.DataMatrix[0][size_t(r)]);
    // Without an answer the level becomes 0 and the summary still goes ahead.
    const double level = launch::AskConfidenceLevel().value_or(0.0);
    Summary s;
    s.FullSummaryFromX(values, rec.Title, level, 5, 95, 1);
    // A column can have rows but no valid value, which is known only after the summary has been
    // computed.
    if (s.ValidData < 1) return NotEnoughData();

    SumStats window;
    dlg::CenterFormOnParent(&window, nullptr);
    window.Text1()->clear();
    window.Text1()->setPlainText(QuickSummaryText(s, rec.Title, level)
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    dlg::ClearBusyCursor();
    QApplication::processEvents();
    window.exec();
    services::FocusCurrentDocument();
}

}  // namespace korvane::analyses::describe
