// dummy_variables_test.cpp: Dummy Variables from its Data menu item: the sorted categories,
// the dropped reference, missing rows left empty, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/dummy_variables_window.h"
#include "worksheet/tools/grouping_computation.h"

namespace korvane::worksheet::tools::testing {
namespace {

// Codes index the labels from 1 and element 0 of both vectors is skipped, so codes 1, 2, 3, 1 give
// three categories although 10 occurs twice. Sorted as text they would stand 10, 2, 9; as numbers
// they stand 2, 9, 10.
TEST(DummyCategories, NumbersSortAsNumbersAndTheFirstAmongEqualsPrevails) {
    const std::vector<QString> labels{"", "10", "9", "2"};
    const std::vector<CategoryEntry> sorted = SortedCategories({0, 1, 2, 3, 1}, labels, -1);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].label, "2");
    EXPECT_EQ(sorted[2].label, "10");
    EXPECT_EQ(SortedCategories({0, 1, 2}, {"", "a", "2"}, -1)[0].label, "2");  // as text
    // The first argument holds counts by code, again from 1: A 3, B 5, C 5. B and C tie, and the
    // lower code wins.
    EXPECT_EQ(MostPrevalentLabel({0, 3, 5, 5}, {"", "A", "B", "C"}, -1), "B");
}

TEST_F(DataToolsTest, DummyColumnsDropTheChosenCategory) {
    for (int choice : {0, 2}) {  // F (proposed), or <none>
        SCOPED_TRACE(choice);
        // M and F occur twice each, so the explanation's "which is M." settles a tie and does not
        // follow the list, where F stands first. Row 4 is the missing one.
        Book({{"Sex", "M", "F", "", "M", "F"}});
        const QStringList before = Snapshot();
        Select(1, 1, 6, 1);
        QString explanation;
        QStringList listed;
        // The answer has to be in place before Trigger, which opens the dialog and returns only
        // after it has been dealt with.
        korvane::testing::WhenModalShown([&, choice](QWidget* w) {
            auto* f = qobject_cast<DummyForm*>(w);
            if (f == nullptr) return;
            explanation = f->text()->text();
            for (int i = 0; i < f->list()->count(); ++i) listed << f->list()->item(i)->text();
            f->list()->setCurrentRow(choice);
            f->okButton()->click();
        });
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Datax_3");
        EXPECT_EQ(listed, (QStringList{"F", "M", "<none>"}));
        EXPECT_TRUE(explanation.contains("which is M.")) << explanation.toStdString();
        EXPECT_TRUE(explanation.startsWith("You are about to create 1, or 2 if you select"));
        if (choice == 0) {
            // Row 4 stays empty: a 0 there would count the missing row as an F, the dropped
            // category.
            EXPECT_EQ(ColumnEntries(2, 1, 6), (QStringList{"Sex (M)", "1", "0", "", "1", "0"}));
            EXPECT_EQ(form_->book().entry(1, 3), "");
        } else {
            EXPECT_EQ(ColumnEntries(2, 1, 6), (QStringList{"Sex (F)", "0", "1", "", "0", "1"}));
            EXPECT_EQ(ColumnEntries(3, 1, 6), (QStringList{"Sex (M)", "1", "0", "", "1", "0"}));
        }
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
    // One category only.
    Book({{"Sex", "A", "A"}});
    Select(1, 1, 3, 1);
    Trigger("M_Datax_3");
    // Messages are not cleared in the loop, so a count of 1 also shows that neither pass above
    // raised one.
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "You must have more than one category in your data");
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
