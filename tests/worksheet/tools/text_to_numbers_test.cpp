// text_to_numbers_test.cpp: Text to Numbers from its Data menu item: automatic codes, typed
// codes, the title row, each column over its own rows, Cancel and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/missing_data_computation.h"
#include "worksheet/tools/text_to_numbers_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

namespace dlg = platform::dialogs;

// Checks how text entries become codes, from the clipboard keys of the code table, through the
// functions that list the distinct entries and code the cells, to the whole command run from its
// menu item. Entries and codes belong together by position: the first code goes to the first
// distinct entry. In the command test the selection, the answers and the dialog handlers are set
// up before Trigger, because they are used while it runs. The coded columns land in C and D, and
// one Undo must remove them.
TEST_F(DataToolsTest, TextCodeTableTakesTheClipboardKeys) {
    TextNumForm form;
    QTableWidget* t = form.inp();
    t->setRowCount(3);
    for (int r = 0; r < 3; ++r) {
        t->setItem(r, 0, new QTableWidgetItem(QString(QChar(u'a' + r))));
        t->setItem(r, 1, new QTableWidgetItem(QString::number(r + 1)));
    }
    t->setCurrentCell(0, 1);
    // Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts. The "1" of the first row thus
    // replaces the "3" of the last, and the cut empties the middle row and leaves its "2" on the
    // clipboard.
    QTest::keyClick(t, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1");
    t->setCurrentCell(2, 1);
    QTest::keyClick(t, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(t->item(2, 1)->text(), "1");
    QTest::keyClick(t, Qt::Key_Delete);  // never reaches the table
    EXPECT_EQ(t->item(2, 1)->text(), "1");
    t->setCurrentCell(1, 1);
    QTest::keyClick(t, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(t->item(1, 1)->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "2");
}

TEST(TextCodes, FirstAppearanceWithoutRegardToCase) {
    const std::vector<QString> cells{"Male", "female", "*", "MALE", "", "Female", " "};
    const std::vector<QString> distinct = DistinctEntries(cells, 0);
    // "*" and the empty cell count as missing and get no entry, but a single space does. The
    // spelling met first is the one kept.
    EXPECT_EQ(distinct, (std::vector<QString>{"Male", "female", " "}));
    // Missing cells pass through unchanged, and "MALE" takes the code of "Male".
    EXPECT_EQ(CodeEntries(cells, 0, distinct, {"1", "2", "3"}),
              (std::vector<QString>{"1", "2", "*", "1", "", "2", "3"}));
}

TEST_F(DataToolsTest, TextToNumbersWritesCodedColumns) {
    struct Case {
        int32_t titles, own;  // the answers to the two questions
        QStringList typed;    // codes typed in the dialog, one per distinct entry
        QStringList a, b;     // the new columns C and D from row 1
    };
    // Without titles 5, 3, 5 becomes 1, 2, 1. With titles the first row is copied as it is and
    // coding starts below it, so "female" is now the first entry and gets 1. Typed codes need not
    // be numbers. Column D ends in an empty cell because its range has only three rows.
    const Case cases[] = {
        {dlg::kResultNo, dlg::kResultNo, {}, {"1", "2", "1", "2"}, {"1", "2", "1", ""}},
        {dlg::kResultYes, dlg::kResultNo, {}, {"Male", "1", "2", "1"}, {"5", "1", "2", ""}},
        {dlg::kResultYes,
         dlg::kResultYes,
         {"2.5", "word"},
         {"Male", "2.5", "word", "2.5"},
         {"5", "2.5", "word", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.join(u',').toStdString());
        Book({{"Male", "female", "MALE", "Female"}, {"5", "3", "5"}});
        const QStringList before = Snapshot();
        worksheet::selectionScript().steps.push_back(
            worksheet::ScriptedSelection{{CellRange{1, 1, 4, 1}, CellRange{1, 2, 3, 2}}});
        messages->Queue(c.titles);
        messages->Queue(c.own);
        // Only own codes bring up the dialog, so a handler is registered just for that case.
        if (!c.typed.isEmpty())
            korvane::testing::WhenModalShown([typed = c.typed](QWidget* w) {
                auto* f = qobject_cast<TextNumForm*>(w);
                if (f == nullptr) return;
                for (int v = 0; v < typed.size() && v < f->inp()->rowCount(); ++v)
                    f->inp()->item(v, 1)->setText(typed[v]);
                // The second column's dialog comes next and keeps its codes.
                korvane::testing::WhenModalShown([typed](QWidget* again) {
                    if (auto* g = qobject_cast<TextNumForm*>(again)) {
                        for (int v = 0; v < typed.size() && v < g->inp()->rowCount(); ++v)
                            g->inp()->item(v, 1)->setText(typed[v]);
                        g->okButton()->click();
                    }
                });
                // This click lets the command go on to the second column, so the handler for that
                // dialog must already be registered.
                f->okButton()->click();
            });
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Datax_10");
        EXPECT_EQ(ColumnEntries(3, 1, 4), c.a);
        EXPECT_EQ(ColumnEntries(4, 1, 4), c.b);
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
    // Cancel in the dialog writes nothing.
    Book({{"a", "b"}});
    const QStringList before = Snapshot();
    Select(1, 1, 2, 1);
    messages->Queue(dlg::kResultNo);
    // Yes to own codes brings up the dialog that the handler below cancels.
    messages->Queue(dlg::kResultYes);
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* f = qobject_cast<TextNumForm*>(w)) f->cancelButton()->click();
    });
    Trigger("M_Datax_10");
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
