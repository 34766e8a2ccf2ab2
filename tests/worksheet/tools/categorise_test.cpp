// categorise_test.cpp: Categorise from its Data menu item: the cut-offs of the schemes, the
// codes beside their values, the key, a table edited before OK, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/categorise_computation.h"
#include "worksheet/tools/categorise_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

std::vector<double> Sequence(int n) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

TEST(CategoriseCutoffs, SchemesLabelsCountsAndCodes) {
    // R 4.x: quantile(1:10, c(.25, .5, .75), type = 2) = 3, 5.5, 8.
    EXPECT_EQ(QuantileCutoffs(Sequence(10), 4), (std::vector<double>{3, 5.5, 8}));
    EXPECT_EQ(CategoryCounts(Sequence(10), {3, 5.5, 8}), (std::vector<int32_t>{3, 2, 3, 2}));
    // R 4.x: quantile(c(3, 8), c(.25, .5, .75), type = 2) = 3, 5.5, 8.
    EXPECT_EQ(QuantileCutoffs({3, 8}, 4), (std::vector<double>{3, 5.5, 8}));
    // R 4.x: quantile(1:90, (1:9)/10, type = 2): 70% is 63 (0.7 * 90 falls just below 63).
    EXPECT_EQ(QuantileCutoffs(Sequence(90), 10),
              (std::vector<double>{9.5, 18.5, 27.5, 36.5, 45.5, 54.5, 63, 72.5, 81.5}));
    EXPECT_EQ(QuantileCutoffs({}, 4), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(IntervalCutoffs(0, 10, 5), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(IntervalCutoffs(0, 0.1, 4)[2], 0.3);
    const std::vector<double> ages = SchemeCutoffs(6, {}, 0, 0, 0);
    EXPECT_EQ(ages.size(), 6u);
    EXPECT_EQ(CategoryCode(ages, 75), 6);
    EXPECT_EQ(CategoryCode(ages, 76), 7);
    EXPECT_EQ(CategoryCode({10, 20, 30, 40}, -3), 1);
    EXPECT_EQ(CategoryCode({10, 20, 30, 40}, 47), 5);
    EXPECT_EQ(CategoryCode({10, 20}, 10), 1);  // a cut-off closes its category
    EXPECT_EQ(CategoryLabel({15, 20}, 1), "<= 15");
    EXPECT_EQ(CategoryLabel({15, 20}, 2), "> 15; <= 20");
    EXPECT_EQ(CategoryLabel({15, 20}, 3), "> 20");
}

TEST(CategoriseCutoffs, EditedLabelsReadBack) {
    const struct {
        std::vector<QString> rows;
        std::vector<double> cutoffs;
    } cases[] = {
        {{"<= 15", "> 15; <= 20", "> 20"}, {15, 20}},  // the dialog's own labels
        {{"20", "10", "10", "30"}, {10, 20, 30}},      // a repeat of the row before is dropped
        // Sorted with every repeat dropped (R's cut() refuses repeated breaks).
        {{"10", "20", "10"}, {10, 20}},
        {{"50", "10", "30", "10", "100"}, {10, 30, 50, 100}},
        {{">5;<=10", "", "> 10"}, {10}},  // the number after ";" is read whole
    };
    for (const auto& c : cases) {
        const LabelCutoffs read = CutoffsFromLabels(c.rows);
        EXPECT_EQ(read.cutoffs, c.cutoffs);
        EXPECT_EQ(read.textRow, 0);
    }
    // A row whose cut-off is no number gives no list but its row.
    const struct {
        std::vector<QString> rows;
        int32_t row;
        const char* text;
    } texts[] = {
        {{"abc", "4"}, 1, "abc"},
        {{"4", "", "> 4; <= x1"}, 3, "> 4; <= x1"},
    };
    for (const auto& c : texts) {
        const LabelCutoffs read = CutoffsFromLabels(c.rows);
        EXPECT_TRUE(read.cutoffs.empty());
        EXPECT_EQ(read.textRow, c.row);
        EXPECT_EQ(read.text, c.text);
    }
}

class CategoriseTest : public DataToolsTest {
protected:
    // Runs Categorise on A1:A12 with `edit` applied to the dialog before OK; the result goes
    // to the first sheet.
    void Run(const std::function<void(GrouperForm&)>& edit) {
        korvane::testing::WhenModalShown([&](QWidget* w) {
            auto* f = qobject_cast<GrouperForm*>(w);
            if (f == nullptr) return;
            summary_ = f->describe()->toPlainText();
            title_ = f->title()->text();
            edit(*f);
        });
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Select(1, 1, 12, 1);
        Trigger("M_Grp_0");
    }
    // The entries of rows row1..row2 of a column, joined by "|".
    std::string Col(int32_t column, int32_t row1, int32_t row2) const {
        return ColumnEntries(column, row1, row2).join(u'|').toStdString();
    }
    QString summary_, title_;
};

TEST_F(CategoriseTest, QuartileCodesAndTheKeyStandBesideTheValues) {
    Book({{"Weight", "1", "2", "3", "4", "5", "*", "6", "7", "8", "9", "10"}});
    const QStringList before = Snapshot();
    Run([](GrouperForm& f) {
        f.gpopt(0)->setChecked(true);
        f.groupit()->click();
        f.key()->setChecked(true);
        f.okButton()->click();
    });
    EXPECT_EQ(title_, "Categorised: Weight");
    EXPECT_TRUE(summary_.startsWith("Title: Weight\n\n")) << summary_.toStdString();
    // Labels right-aligned, each value two blanks after its label.
    EXPECT_TRUE(summary_.contains("\n         Valid data  10\n            Missing  1\n"))
        << summary_.toStdString();
    EXPECT_TRUE(summary_.contains("\n               Mean  5.5\n")) << summary_.toStdString();
    EXPECT_EQ(Col(2, 1, 13), "Categorised: Weight|1|1|1|2|2||3|3|3|4|4|");
    EXPECT_EQ(Col(3, 1, 6), "category|<= 3|> 3; <= 5.5|> 5.5; <= 8|> 8|");
    EXPECT_EQ(Col(4, 1, 6), "count|3|2|3|2|");
    EXPECT_EQ(form_->book().cellType(3, 4), platform::grid::kTypeNumber);
    Undo();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CategoriseTest, AnEditedTableIsRecalculatedOnOk) {
    Book({{"Weight", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}});
    Run([](GrouperForm& f) {
        f.key()->setChecked(true);
        // Two cut-offs typed over the table, without Re-Calculate.
        f.inp()->item(0, 0)->setText("4");
        f.inp()->item(1, 0)->setText(">4;<=7");
        f.inp()->item(2, 0)->setText("");
        f.inp()->item(3, 0)->setText("");
        f.okButton()->click();
    });
    EXPECT_EQ(Col(2, 2, 11), "1|1|1|1|2|2|2|3|3|3");
    EXPECT_EQ(Col(3, 1, 5), "category|<= 4|> 4; <= 7|> 7|");
    EXPECT_EQ(Col(4, 2, 4), "4|3|3");
}

TEST_F(CategoriseTest, UserIntervalsAndCancel) {
    Book({{"Age", "-3", "47", "10", "", "", "", "", "", "", "", ""}});
    const QStringList before = Snapshot();
    Run([](GrouperForm& f) {
        f.startmin()->setText("0");
        f.interval()->setText("10");
        f.steps()->setText("5");
        f.key()->setChecked(false);
        EXPECT_TRUE(f.gpopt(7)->isChecked());
        f.groupit()->click();
        f.okButton()->click();
    });
    EXPECT_EQ(Col(2, 1, 5), "Categorised: Age|1|5|1|");
    EXPECT_EQ(form_->book().entry(1, 3), "");  // no key
    Undo();
    Run([](GrouperForm& f) {
        EXPECT_TRUE(f.gpopt(7)->isChecked());  // remembered from the last run
        f.cancelButton()->click();
    });
    EXPECT_EQ(Snapshot(), before);
}

// Cut-offs typed out of order and one twice: the categories run in order, none empty by
// construction, and the codes 1 to 5 follow on without a gap.
TEST_F(CategoriseTest, TypedCutoffsAreSortedAndARepeatDropped) {
    Book({{"Score", "5", "10", "20", "30", "40", "50", "60", "99", "100", "150", "7"}});
    Run([](GrouperForm& f) {
        f.key()->setChecked(true);
        const char* typed[] = {"50", "10", "30", "10", "100"};
        f.inp()->clearContents();
        for (int r = 0; r < 5; ++r) f.inp()->setItem(r, 0, new QTableWidgetItem(typed[r]));
        f.recalc()->click();
        EXPECT_EQ(f.inp()->item(1, 0)->text(), "> 10; <= 30");
        f.okButton()->click();
    });
    // Hand count: <= 10: 5, 10, 7; (10, 30]: 20, 30; (30, 50]: 40, 50; (50, 100]: 60, 99,
    // 100; > 100: 150.
    EXPECT_EQ(Col(2, 2, 12), "1|1|2|2|3|3|4|4|4|5|1");
    EXPECT_EQ(Col(3, 1, 7), "category|<= 10|> 10; <= 30|> 30; <= 50|> 50; <= 100|> 100|");
    EXPECT_EQ(Col(4, 2, 6), "3|2|2|3|1");
}

// A cut-off that is no number is refused naming its row, whether Re-Calculate or OK asks;
// the dialog stays open with the table as typed.
TEST_F(CategoriseTest, ATextCutoffIsRefusedNamingItsRow) {
    Book({{"Score", "5", "10", "20", "30", "40", "50", "60", "99", "100", "150", "7", "25"}});
    const QStringList before = Snapshot();
    bool stillOpen = false;
    Run([&](GrouperForm& f) {
        f.inp()->item(0, 0)->setText("10");
        f.inp()->item(1, 0)->setText("abc");
        f.recalc()->click();
        EXPECT_EQ(f.inp()->item(1, 0)->text(), "abc");
        f.okButton()->click();
        stillOpen = f.isVisible();
        f.cancelButton()->click();
    });
    EXPECT_TRUE(stillOpen);
    const QString refusal = QStringLiteral(
        "Error: the category in row 2, \"abc\", holds no number: each row must hold a cut-off.");
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt, refusal);
    EXPECT_EQ(messages->Shown()[1].prompt, refusal);
    EXPECT_EQ(Snapshot(), before);
}

// Results written to a new sheet: Undo takes back the sheet with its cells, and the next
// tool offers the sheet the book shows, not the one taken back.
TEST_F(CategoriseTest, UndoTakesBackTheNewSheet) {
    platform::grid::Workbook& book =
        Book({{"Weight", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}});
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* f = qobject_cast<GrouperForm*>(w)) f->okButton()->click();
    });
    outputChooser->answers = {QStringLiteral("New Sheet in ") + form_->Caption()};
    Select(1, 1, 11, 1);
    Trigger("M_Grp_0");
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.entry(1, 1), "Categorised: Weight");
    Undo();
    EXPECT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.entry(1, 1), "Weight");
    EXPECT_EQ(book.entry(11, 1), "10");
    // The next run: OK, and the output choice as offered.
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* f = qobject_cast<GrouperForm*>(w)) f->okButton()->click();
    });
    outputChooser->answers.clear();
    Select(1, 1, 11, 1);
    Trigger("M_Grp_0");
    ASSERT_FALSE(outputChooser->shown.empty());
    const std::vector<QString>& entries = outputChooser->shown.back();
    const int preselected = outputChooser->preselections.back();
    ASSERT_GE(preselected, 0);
    EXPECT_EQ(entries[size_t(preselected)], form_->Caption() + QStringLiteral(" Sheet1"));
    EXPECT_EQ(std::count(entries.begin(), entries.end(), form_->Caption() + " Sheet2"), 0);
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
