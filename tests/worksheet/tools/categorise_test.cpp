// categorise_test.cpp: Categorise from its Data menu item: the cut-offs of the schemes, the
// codes beside their values, the key, a table edited before OK, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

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
        {{"10", "20", "10"}, {10, 10, 20}},
        {{">5;<=10", "", "> 10"}, {10}},  // the number after ";" is read whole
        {{"abc", "4"}, {0, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(CutoffsFromLabels(c.rows), c.cutoffs);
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

}  // namespace
}  // namespace korvane::worksheet::tools::testing
