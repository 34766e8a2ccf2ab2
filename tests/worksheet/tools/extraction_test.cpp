// extraction_test.cpp: the Extract window from the Grouping submenu: the rule's matches,
// packed or in their rows, the window hidden while the column is written and shown again,
// the cancelled name and target, the refused rules, a missing identifier, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/support/test_values.h"
#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/expression_column_computation.h"
#include "worksheet/tools/expression_columns_window.h"
#include "worksheet/tools/extraction_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

using korvane::testing::M;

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

// A word the rule language does not know is named; numbers with their exponents, texts in
// quotes, the identifiers there are and the language's own names pass.
TEST(UnknownRuleWord, NamesTheFirstWordTheRuleLanguageDoesNotKnow) {
    const struct {
        const char* rule;
        int32_t variables;
        const char* unknown;
    } cases[] = {
        {"v1=abc", 1, "abc"},
        {"V1=1 AND V2=ABC", 2, "ABC"},
        {"v1=1 and v3=2", 2, "v3"},
        {"v1=1andv2=0", 2, "andv2"},  // no V2 stands free there
        {"v1>1E5 or v1<2.5D-3 or v1=-1e+2", 1, ""},
        {"not v1=2 and v2 mod 2 = 1 or v1>pi*ee-lr", 2, ""},
        {"sqrt(v1)>2 and abs(v2)<log!10 and v1>sin30", 2, ""},
        {"v1=\"abc def\"", 1, ""},
        {"v1=1E", 1, "E"},
        {"v1=x2", 1, "x2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnknownRuleWord(QString::fromLatin1(c.rule), c.variables),
                  QString::fromLatin1(c.unknown))
            << c.rule;
}

// Answers as the scripted chooser does and notes, each time, whether the Extract window is
// shown while the target is chosen.
class WatchingChooser final : public worksheet::OutputChooser {
public:
    explicit WatchingChooser(std::shared_ptr<worksheet::OutputChooser> scripted)
        : scripted_(std::move(scripted)) {}
    int choose(const std::vector<worksheet::OutputChoice>& entries, int preselected) override {
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<ExtractionForm*>(w) != nullptr && w->isVisible());
        windowShown.push_back(shown);
        return scripted_->choose(entries, preselected);
    }
    std::vector<bool> windowShown;

private:
    std::shared_ptr<worksheet::OutputChooser> scripted_;
};

class ExtractionTest : public DataToolsTest {
protected:
    using Act = std::function<void(ExtractionForm&)>;
    // Runs the acts in turn, one in each showing of the window. After an act that leaves the
    // window shown, the Close button ends the launcher; a window hidden by an extraction is
    // shown again by the launcher and gets the next act. showings counts them.
    void InWindow(std::vector<Act> acts) {
        showings = 0;
        AnswerShowing(std::make_shared<std::vector<Act>>(std::move(acts)), 0);
        Trigger("M_Grp_1");
    }
    std::shared_ptr<WatchingChooser> WatchTargetChoice() {
        auto watching = std::make_shared<WatchingChooser>(outputChooser);
        worksheet::SetOutputChooser(watching);
        return watching;
    }
    QString Sheet1() const { return form_->Caption() + QStringLiteral(" Sheet1"); }

    int showings = 0;

private:
    void AnswerShowing(std::shared_ptr<std::vector<Act>> acts, size_t k) {
        korvane::testing::WhenModalShown([this, acts, k](QWidget* w) {
            auto* f = qobject_cast<ExtractionForm*>(w);
            if (f == nullptr) return;
            ++showings;
            if (k < acts->size()) (*acts)[k](*f);
            if (!f->isVisible()) return AnswerShowing(acts, k + 1);
            for (QPushButton* b : f->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Close")) b->click();
        });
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
        outputChooser->answers = {Sheet1()};
        const std::shared_ptr<WatchingChooser> watching = WatchTargetChoice();
        QString counted, extracted, idList, recounted;
        bool shownAfterExtract = true;
        InWindow({[&](ExtractionForm& f) {
                      idList = f.idList()->text();
                      f.expression()->setText(QStringLiteral("v1=1"));
                      f.rowsIntact()->setChecked(intact);
                      f.countButton()->click();
                      counted = f.msg()->text();
                      f.extractButton()->click();
                      shownAfterExtract = f.isVisible();
                  },
                  // Shown again over the written column: count once more, then Close.
                  [&](ExtractionForm& f) {
                      extracted = f.msg()->text();
                      f.expression()->setText(QStringLiteral("v1=2"));
                      f.countButton()->click();
                      recounted = f.msg()->text();
                  }});
        EXPECT_EQ(idList, "V1: sex\r\n");
        EXPECT_EQ(counted, "2 data points match your expression.");
        ASSERT_FALSE(inputs->Shown().empty());
        EXPECT_EQ(inputs->Shown().back().proposed, "weight [sex=1]");
        EXPECT_FALSE(shownAfterExtract);
        EXPECT_EQ(watching->windowShown, std::vector<bool>{false});
        EXPECT_EQ(showings, 2);
        EXPECT_EQ(extracted, "2 data points were extracted into the new variable: ~~Default");
        EXPECT_EQ(recounted, "1 data points match your expression.");
        EXPECT_EQ(ColumnEntries(3, 1, 5), intact ? (QStringList{"~~Default", "5", "", "", "9"})
                                                 : (QStringList{"~~Default", "5", "9", "", ""}));
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
    // Stored once the window is closed: the last rule and the box's last state.
    EXPECT_EQ(KeepRowPositionsChoice(), true);
    EXPECT_EQ(LastExpressionText(), "v1=2");
}

// Cancel at the name prompt leaves the window shown; a cancelled target choice brings it back
// without a message. Nothing is written either way.
TEST_F(ExtractionTest, CancelledNameOrTarget) {
    for (bool atName : {true, false}) {
        SCOPED_TRACE(atName);
        Book({{"weight", "5", "7"}, {"sex", "1", "2"}});
        const QStringList before = Snapshot();
        Select(1, 1, 3, 1);
        Select(1, 2, 3, 2);
        inputs->Queue(atName ? platform::dialogs::kCancelAnswer : QStringLiteral("w1"));
        outputChooser->answers.clear();
        const std::shared_ptr<WatchingChooser> watching = WatchTargetChoice();
        bool shownAfterExtract = false;
        QString message = QStringLiteral("not shown again");
        std::vector<Act> acts{[&](ExtractionForm& f) {
            f.expression()->setText(QStringLiteral("v1=1"));
            f.extractButton()->click();
            shownAfterExtract = f.isVisible();
        }};
        if (!atName) acts.push_back([&](ExtractionForm& f) { message = f.msg()->text(); });
        InWindow(acts);
        EXPECT_EQ(shownAfterExtract, atName);
        EXPECT_EQ(showings, atName ? 1 : 2);
        EXPECT_EQ(watching->windowShown, atName ? std::vector<bool>{} : std::vector<bool>{false});
        if (!atName) {
            EXPECT_EQ(message, "");
        }
        EXPECT_EQ(Snapshot(), before);
    }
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
        // An unknown word is refused like an unknown variable, not read as "no rows", and the
        // rule stays to be mended.
        {"v1=abc",
         "Invalid expression, you must enter an expression such as v1>0 or v1=1 etc.\r\n\r\n"
         "\"abc\" is neither a number, a text in quotes nor a name the rule knows (V1 to V2, a "
         "function, AND, OR, NOT, MOD).",
         "v1=abc"},
    };
    for (const Case& c : cases) {
        Book({{"d", "1", "2"}, {"a", "1", "2"}, {"b", "3", "4"}});
        Select(1, 1, 3, 1);
        Select(1, 2, 3, 3);
        QString reset;
        InWindow({[&](ExtractionForm& f) {
            f.expression()->setText(QString::fromLatin1(c.rule));
            f.countButton()->click();
            reset = f.expression()->text();
        }});
        ASSERT_EQ(messages->Shown().size(), 1u) << c.rule;
        EXPECT_EQ(messages->Shown()[0].prompt, c.message);
        EXPECT_EQ(messages->Shown()[0].caption, "Extract variable");
        EXPECT_EQ(reset, c.reset);
        messages->ClearShown();
    }
}

// Identifiers that are text name the column and the cell in the refusal, not a length the
// column already has; a column that is really shorter keeps the length message. The
// identifiers are asked for again after the message.
TEST_F(ExtractionTest, TextIdentifiersAreNamedAsTheCause) {
    const QString hint = QStringLiteral("\r\n\r\nThe rows must contain numeric data not text.");
    const struct {
        const char* name;
        std::vector<const char*> ids;
        QString message;
    } cases[] = {
        {"all text",
         {"group", "a", "b", "a", "c", "b", "a", "c", "b"},
         "Error: group holds text, not numbers (cell B2 holds \"a\")." + hint},
        {"text after the numbers",
         {"group", "1", "2", "1", "2", "1", "2", "x", "y"},
         "Error: group holds text, not numbers (cell B8 holds \"x\")." + hint},
        // No text cut it short: the hint about text does not apply.
        {"a shorter column",
         {"group", "1", "2", "1", "2", "1", "2"},
         "Error: all columns selected must be 8 rows long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book({{"weight", "5", "6", "7", "8", "9", "10", "11", "12"}, c.ids});
        const QStringList before = Snapshot();
        messages->ClearShown();
        Select(1, 1, 9, 1);
        Select(1, 2, int32_t(c.ids.size()), 2);
        CancelSelection();
        Trigger("M_Grp_1");
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, c.message);
        EXPECT_EQ(messages->Shown()[0].caption, "Worksheet Data Selection");
        EXPECT_TRUE(worksheet::selectionScript().steps.empty());
        EXPECT_EQ(Snapshot(), before);
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
