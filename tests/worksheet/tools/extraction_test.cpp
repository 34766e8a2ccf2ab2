// extraction_test.cpp: the Extract window from the Grouping submenu: the rule's matches,
// packed or in their rows, the refused rules, a missing identifier, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/expression_column_computation.h"
#include "worksheet/tools/expression_columns_window.h"
#include "worksheet/tools/extraction_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

constexpr double M = platform::runtime::MissingValue;

TEST(RuleMatches, PresentDataAndTheNamedIdentifiers) {
    const std::vector<double> data{0, 5, M, 7, 9, 4};
    const std::vector<std::vector<double>> ids{{0, 1, 1, 2, 1, M}, {0, M, 0, 0, 0, 0}};
    EXPECT_EQ(RuleMatches(QStringLiteral("V1=1"), data, ids),
              (std::vector<bool>{false, true, false, false, true, false}));
    // V2 is missing in row 1: no match there; a missing V1 never passes V1>0.
    EXPECT_EQ(RuleMatches(QStringLiteral("V1>0 AND V2=0"), data, ids),
              (std::vector<bool>{false, false, false, true, true, false}));
    // True is -1: V1 alone matches only -1.
    EXPECT_EQ(RuleMatches(QStringLiteral("V1"), {0, 1, 2}, {{0, -1, 1}}),
              (std::vector<bool>{false, true, false}));
}

class ExtractionTest : public DataToolsTest {
protected:
    void InWindow(std::function<void(ExtractionForm&)> act) {
        korvane::testing::WhenModalShown([act](QWidget* w) {
            auto* f = qobject_cast<ExtractionForm*>(w);
            if (f == nullptr) return;
            act(*f);
            f->reject();
        });
        Trigger("M_Grp_1");
    }
};

TEST_F(ExtractionTest, CountsAndExtractsPackedOrInPlace) {
    for (bool intact : {false, true}) {
        SCOPED_TRACE(intact);
        Book({{"weight", "5", "*", "7", "9"}, {"sex", "1", "1", "2", "1"}});
        const QStringList before = Snapshot();
        Select(1, 1, 5, 1);
        Select(1, 2, 5, 2);
        inputs->Queue(QStringLiteral("~~Default"));
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        QString counted, extracted, idList;
        InWindow([&](ExtractionForm& f) {
            idList = f.idList()->text();
            f.expression()->setText(QStringLiteral("v1=1"));
            f.rowsIntact()->setChecked(intact);
            f.countButton()->click();
            counted = f.msg()->text();
            f.extractButton()->click();
            extracted = f.msg()->text();
        });
        EXPECT_EQ(idList, "V1: sex\r\n");
        EXPECT_EQ(counted, "2 data points match your expression.");
        ASSERT_FALSE(inputs->Shown().empty());
        EXPECT_EQ(inputs->Shown().back().proposed, "weight [sex=1]");
        EXPECT_EQ(extracted, "2 data points were extracted into the new variable: ~~Default");
        EXPECT_EQ(ColumnEntries(3, 1, 5), intact ? (QStringList{"~~Default", "5", "", "", "9"})
                                                 : (QStringList{"~~Default", "5", "9", "", ""}));
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_EQ(KeepRowPositionsChoice(), true);
    EXPECT_EQ(LastExpressionText(), "v1=1");
}

TEST_F(ExtractionTest, RefusedRules) {
    struct Case {
        const char* rule;
        const char* message;
        const char* reset;
    };
    const Case cases[] = {
        {"", "Please enter an expression first", "v1="},
        {"v1=", "Invalid expression, you must enter an expression such as v1>0 or v1=1 etc.",
         "v1="},
        {"V3>0", "Invalid expression, you must enter an expression such as v1>0 or v1=1 etc.",
         "v1="},
    };
    for (const Case& c : cases) {
        Book({{"d", "1", "2"}, {"a", "1", "2"}, {"b", "3", "4"}});
        Select(1, 1, 3, 1);
        Select(1, 2, 3, 3);
        QString reset;
        InWindow([&](ExtractionForm& f) {
            f.expression()->setText(QString::fromLatin1(c.rule));
            f.countButton()->click();
            reset = f.expression()->text();
        });
        ASSERT_EQ(messages->Shown().size(), 1u) << c.rule;
        EXPECT_EQ(messages->Shown()[0].prompt, c.message);
        EXPECT_EQ(messages->Shown()[0].caption, "Extract variable");
        EXPECT_EQ(reset, c.reset);
        messages->ClearShown();
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
