// missing_data_test.cpp: Clear Missing Data from its Data menu item: single cells, complete
// rows, the user's own missing codes, Cancel and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/missing_data_computation.h"
#include "worksheet/tools/missing_data_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

TEST(ClearMissingCells, ByCellAndByCompleteRow) {
    const std::vector<std::vector<QString>> cells{{"1", "2", "", "4"}, {"5", "", "7", "8", "9"}};
    EXPECT_EQ(ClearMissingCells(cells, false),
              (std::vector<std::vector<QString>>{{"1", "2", "4"}, {"5", "7", "8", "9"}}));
    // Row 5 lies past the first column's end: missing there, so incomplete.
    EXPECT_EQ(ClearMissingCells(cells, true),
              (std::vector<std::vector<QString>>{{"1", "4"}, {"5", "8"}}));
}

class ClearMissingTest : public DataToolsTest {
protected:
    // Answers the dialog: wholeRows, the two codes, and OK (or Cancel).
    void Answer(bool wholeRows, const QString& number, const QString& text, bool ok = true) {
        korvane::testing::WhenModalShown([=, this](QWidget* w) {
            auto* f = qobject_cast<ClearMissForm*>(w);
            if (f == nullptr) return;
            matchingEnabled = f->matching()->isEnabled();
            (wholeRows ? f->matchOpt() : f->noMatchOpt())->setChecked(true);
            f->userNumber()->setText(number);
            f->userText()->setText(text);
            (ok ? f->okButton() : f->cancelButton())->click();
        });
    }
    bool matchingEnabled = false;
};

TEST_F(ClearMissingTest, CopiesWithoutTheGaps) {
    struct Case {
        std::vector<std::vector<const char*>> columns;
        int32_t lastRow;
        bool wholeRows;
        const char *number, *text;
        std::vector<QStringList> written;  // the new columns from row 1
    };
    const Case cases[] = {
        {{{"", "1", "", "*", "4", "MISSING", ".", "7"}}, 8, false, "", "", {{"1", "4", "7", ""}}},
        {{{"1", "2", "*", "4"}, {"5", "", "7", "8"}},
         4,
         true,
         "",
         "",
         {{"1", "4", ""}, {"5", "8", ""}}},
        {{{"1", "2", "*", "4"}, {"5", "", "7", "8"}},
         4,
         false,
         "",
         "",
         {{"1", "2", "4", ""}, {"5", "7", "8", ""}}},
        // The user's codes: 99 clears numbers only, NA clears texts in any case but not "NA.".
        {{{"99", "na", "Na", "NA.", "3"}}, 5, false, "99", "NA", {{"NA.", "3", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written[0].join(u',').toStdString());
        platform::grid::Workbook& b = Book(c.columns);
        b.setColumnHeading(1, QStringLiteral("Dose"));
        b.commitUndoStep();
        b.beginUndoStep();
        const QStringList before = Snapshot();
        Select(1, 1, c.lastRow, int32_t(c.columns.size()));
        Answer(c.wholeRows, c.number, c.text);
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Datax_1");
        EXPECT_EQ(matchingEnabled, c.columns.size() >= 2);
        const int32_t f = int32_t(c.columns.size()) + 1;
        for (size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(ColumnEntries(f + int32_t(i), 1, int32_t(c.written[i].size())), c.written[i]);
        EXPECT_EQ(b.columnHeading(f), "Dose [no gaps]");
        EXPECT_EQ(b.columnHeading(f + 1), "");
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ClearMissingTest, RefusesAWordAsMissingNumberAndCancelWritesNothing) {
    Book({{"0", "1"}});
    const QStringList before = Snapshot();
    Select(1, 1, 2, 1);
    // The dialog comes back after the message; this time it is cancelled.
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* f = qobject_cast<ClearMissForm*>(w)) {
            korvane::testing::WhenModalShown([](QWidget* again) {
                if (auto* g = qobject_cast<ClearMissForm*>(again)) g->reject();
            });
            f->userNumber()->setText(QStringLiteral("none"));
            f->okButton()->click();
        }
    });
    Trigger("M_Datax_1");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].caption, "Clear Missing Data");
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
