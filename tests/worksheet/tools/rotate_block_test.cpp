// rotate_block_test.cpp: Rotate Data Block from its Data menu item: rows and columns
// exchanged, formulas kept or their results, each column read over its own rows, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/worksheet/tools/data_tools_fixture.h"

namespace korvane::worksheet::tools::testing {
namespace {

TEST_F(DataToolsTest, RotatedBlockKeepsFormulasOrTheirResults) {
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        Book({{"a", "1", "2"}, {"b", "3", "=A2+1"}, {"c", "5", "6"}});
        const QStringList before = Snapshot();
        Select(1, 1, 3, 3);
        ChooseOption(option);
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Datax_7");
        EXPECT_EQ(ColumnEntries(4, 1, 3), (QStringList{"a", "b", "c"}));
        EXPECT_EQ(ColumnEntries(5, 1, 3), (QStringList{"1", "3", "5"}));
        EXPECT_EQ(ColumnEntries(6, 1, 3), (QStringList{"2", option == 0 ? "=A2+1" : "2", "6"}));
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
    // A shorter column of a two-range selection reads its own rows only.
    Book({{"1", "2", "3"}, {}, {"7", "8", "9"}});
    worksheet::selectionScript().steps.push_back(
        worksheet::ScriptedSelection{{CellRange{1, 1, 3, 1}, CellRange{1, 3, 2, 3}}});
    ChooseOption(0);
    outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
    Trigger("M_Datax_7");
    EXPECT_EQ(ColumnEntries(4, 1, 2), (QStringList{"1", "7"}));
    EXPECT_EQ(ColumnEntries(6, 1, 2), (QStringList{"3", ""}));
    // More than 256 rows are refused.
    Book({std::vector<const char*>(257, "1")});
    Select(1, 1, 257, 1);
    Trigger("M_Datax_7");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Error: you must select fewer than 257 rows.");
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
