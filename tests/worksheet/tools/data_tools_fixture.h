// data_tools_fixture.h: the started program with one workbook, its columns typed in, the Data
// menu's items triggered as a user would, and the sheet's entries compared before and after.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>

#include "platform/grid/workbook.h"
#include "tests/support/started_program.h"

namespace korvane::worksheet::tools::testing {

using platform::grid::CellRange;
using Press = launch::ScriptedOptionsDialogService::Press;

class DataToolsTest : public korvane::testing::StartedProgramTest {
protected:
    // Column c of the table is worksheet column c + 1; an empty text leaves the cell empty.
    platform::grid::Workbook& Book(const std::vector<std::vector<const char*>>& columns) {
        form_ = NewWorkbook();
        EXPECT_NE(form_, nullptr);
        platform::grid::Workbook& b = form_->book();
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r)
                if (*columns[c][r]) b.setEntry(int32_t(r + 1), int32_t(c + 1), columns[c][r]);
        b.commitUndoStep();
        b.beginUndoStep();
        return b;
    }
    static void Select(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
        worksheet::selectionScript().steps.push_back(
            worksheet::ScriptedSelection{{CellRange{row1, column1, row2, column2}}});
    }
    static void CancelSelection() {
        worksheet::selectionScript().steps.push_back(
            worksheet::ScriptedSelection{{}, worksheet::ScriptedSelection::Action::Cancel});
    }
    // Presses OK with option button `button` chosen.
    void ChooseOption(int button) {
        options->Queue(Press::Ok,
                       [button](launch::OptForm& f) { f.Opt(button)->setChecked(true); });
    }
    void Trigger(const char* item) {
        QAction* a = form_->menuAction(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        korvane::testing::FlushEvents();
    }
    // Every entry and heading of the first rows and columns of the current sheet.
    QStringList Snapshot(int32_t rows = 12, int32_t columns = 8) const {
        const platform::grid::Workbook& b = form_->book();
        QStringList out;
        for (int32_t c = 1; c <= columns; ++c) {
            out << b.columnHeading(c);
            for (int32_t r = 1; r <= rows; ++r) out << b.entry(r, c);
        }
        return out;
    }
    QStringList ColumnEntries(int32_t column, int32_t row1, int32_t row2) const {
        QStringList out;
        for (int32_t r = row1; r <= row2; ++r) out << form_->book().entry(r, column);
        return out;
    }
    void Undo() { Trigger("M_Edit_7"); }

    worksheet::WorksheetForm* form_ = nullptr;
};

}  // namespace korvane::worksheet::tools::testing
