// goodness_of_fit_test.cpp: the chi-square goodness-of-fit test against R, its warnings, and
// the command end to end through the ChiGF window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/tables/goodness_of_fit_computation.h"
#include "analyses/tables/goodness_of_fit_window.h"
#include "analyses/tables/tables_routines.h"
#include "launch/option_form.h"
#include "report/template_checker.h"
#include "tests/analyses/tables/tables_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::tables {
namespace {

using korvane::testing::M;

// Two ways to build the categories, counting individual values and taking ready-made counts, go
// through the same kernel, and then the special inputs are checked one by one.
TEST(GoodnessOfFit, AgainstRAndWarnings) {
    struct Case {
        const char* name;
        GoodnessCategories c;
        double X2, P;
        QString warning;
    };
    // R 4.2: chisq.test(c(1, 2, 3)): X-squared 1, p 0.606530659712633; chisq.test(c(30, 30,
    // 40)): 2, p 0.367879441171442.
    const Case cases[] = {
        {"individual 1 2 2 3 3 3", IndividualCategories({1, 2, 2, 3, 3, 3}), 1, 0.606530659712633,
         "Warning: 100% of the expected frequencies < 5 and total number < 20: TEST MAY NOT BE "
         "RELIABLE"},
        {"grouped 30 30 40", GroupedCategories({30, 30, 40}), 2, 0.367879441171442, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no parameter estimated, the degrees of freedom are the categories less one. Values
        // 1 2 2 3 3 3 give counts 1, 2, 3 against an expected 2 each, so X2 = (1 + 0 + 1) / 2 = 1
        // on 2 df; all three expected counts are below 5 and the total is 6, hence the warning.
        const GoodnessOfFit g = ComputeGoodnessOfFit(c.c, int32_t(c.c.value.size()) - 1);
        EXPECT_NEAR(g.X2, c.X2, 1e-13);
        EXPECT_NEAR(g.P, c.P, 1e-12);
        EXPECT_EQ(g.warning, c.warning);
    }
    // Empty and text cells form one category, listed last.
    const GoodnessCategories mixed = IndividualCategories({2, M, 1, 2, M});
    // An assertion rather than an expectation, because the lines after it index element 2. The
    // three categories are 1, 2 and the shared missing one.
    ASSERT_EQ(mixed.value.size(), 3u);
    EXPECT_EQ(mixed.value[2], M);
    EXPECT_EQ(mixed.observed[2], 2);
    // A grouped frequency that is no count is refused.
    EXPECT_TRUE(GroupedCategories({30, M, 40}).invalid);
    // The index counts from 0 and stops at the first bad entry: -2 at position 2 is reported, not
    // the missing value after it.
    EXPECT_EQ(GroupedCategories({30, 5, -2, M}).firstInvalid, 2u);
    // Totals that differ as whole numbers.
    GoodnessCategories edited = GroupedCategories({30, 30, 40});
    // The expected counts now add up to 90 against 100 observed.
    edited.expected = {30, 30, 30};
    EXPECT_EQ(ComputeGoodnessOfFit(edited, 2).warning,
              "  *(Warning: total expected not equal to total observed)*");
}

using GoodnessOfFitTest = analyses::testing::AnalysisTest;

TEST_F(GoodnessOfFitTest, GroupedFrequenciesThroughTheWindow) {
    RegisterTablesRoutines();
    launch::ScopedScriptedOptions options;
    NewBook({{"Counts", {"30", "30", "40"}}});
    // The heading takes row 1, so the three counts stand in rows 2 to 4.
    Select(Columns({1}, 4));
    // The answer is queued before the command is called, because the options dialog comes up
    // inside that call. This choice makes the cells count as frequencies, not as individual
    // values.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    ChooseReport("New Report");
    // Expected proportions 0.25, 0.25, 0.5 typed in proportion mode.
    testing::PressInNextModal("Command1", [](QWidget* w) {
        auto* gf = qobject_cast<ChiGF*>(w);
        if (!gf) return;
        gf->Option2()->setChecked(true);
        for (const char* p : {"0.25", "0.25", "0.5"}) {
            // One box serves all the categories in turn: Return commits the entry and moves on to
            // the next category, so the three proportions land on 30, 30 and 40.
            gf->Text1()->setText(QString::fromLatin1(p));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so an event on the stack is enough and
            // the entry is handled before the next text is set.
            QCoreApplication::sendEvent(gf->Text1(), &enter);
        }
    });
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunChiSquareGoodnessOfFit", worksheet::MenuCall{140308, 0});
    // The proportions are scaled to the total of 100, giving 25, 25 and 50, so X2 = 25/25 + 25/25
    // + 100/50 = 4.
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.2: chisq.test(c(30, 30, 40), p = c(0.25, 0.25, 0.5)): X-squared 4, p 0.135335283236613.
    ExpectTextHolds(ReportText(), {"1\t30\t25", "3\t40\t50", "Chi-square = 4 (DF = 2) P = 0.1353"});
}

// Degrees of freedom and expected values the test cannot take are refused with their reason
// in the window, which keeps what it had: no df of 0 taken as 1, no entry emptied in silence.
TEST_F(GoodnessOfFitTest, RefusedEntriesInTheWindowKeepTheirValues) {
    RegisterTablesRoutines();
    launch::ScopedScriptedOptions options;
    NewBook({{"Counts", {"30", "30", "40"}}});
    Select(Columns({1}, 4));
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    ChooseReport("New Report");
    const QString dfFault =
        QStringLiteral(": the degrees of freedom must be a whole number of 1 or more.");
    // In the order the entries are made: three expected values, then five degrees of freedom. The
    // whole list is compared, so an extra or missing prompt fails as well.
    std::vector<QString> expectedPrompts = {
        "Can not have expected value < = 0.",
        "Can not have expected value < = 0.",
        "Error: invalid data input: the expected value box holds \"abc\": an expected value must "
        "be a number above 0.",
        "Error: invalid data input: the degrees of freedom box holds \"0\"" + dfFault,
        "Error: invalid data input: the degrees of freedom box holds \"-1\"" + dfFault,
        "Error: invalid data input: the degrees of freedom box holds \"1.5\"" + dfFault,
        "Error: invalid data input: the degrees of freedom box holds \"abc\"" + dfFault,
        "Error: invalid data input: the degrees of freedom box is empty" + dfFault,
    };
    std::vector<QString> kept;
    testing::PressInNextModal("Command1", [&](QWidget* w) {
        auto* gf = qobject_cast<ChiGF*>(w);
        if (!gf) return;
        for (const char* e : {"0", "-3", "abc"}) {
            gf->Text1()->setText(QString::fromLatin1(e));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(gf->Text1(), &enter);
            // Read after the refusal, to show that the box went back to its earlier value.
            kept.push_back(gf->Text1()->text());
        }
        for (const char* df : {"0", "-1", "1.5", "abc", ""}) {
            gf->Text2()->setText(QString::fromLatin1(df));
            // Each click tries to finish with a bad entry; the window has to stay open for the
            // next one.
            gf->findChild<QPushButton*>("Command1")->click();
            EXPECT_TRUE(gf->isVisible()) << df;
        }
        // A valid entry at the end lets the window close. It differs from the 2 that three
        // categories would give, so the report shows that the typed value was used.
        gf->Text2()->setText(QStringLiteral("1"));
    });
    worksheet::CallMenuRoutine("RunChiSquareGoodnessOfFit", worksheet::MenuCall{140308, 0});
    EXPECT_EQ(MessagePrompts(), expectedPrompts);
    // The even share 100 / 3, shown to 15 significant digits, after each of the three refusals.
    EXPECT_EQ(kept, std::vector<QString>(3, QStringLiteral("33.3333333333333")));
    // R 4.2: pchisq(2, 1, lower.tail = FALSE) = 0.157299207050285, the df typed; the expected
    // values unchanged (chisq.test(c(30, 30, 40)): X-squared 2).
    ExpectTextHolds(ReportText(), {"1\t30\t33.333333", "Chi-square = 2 (DF = 1) P = 0.1573"});
}

TEST(GoodnessOfFit, DegreesOfFreedomAreAWholeNumberOfOneOrMore) {
    for (const char* taken : {"1", "2", "17"}) EXPECT_TRUE(DegreesOfFreedomFault(taken).isEmpty());
    // 3e9 is a whole number above 1, but it is larger than a 32-bit signed integer can hold
    // (2147483647).
    for (const char* refused : {"0", "-2", "2.5", "x", "", "3e9"})
        EXPECT_FALSE(DegreesOfFreedomFault(refused).isEmpty()) << refused;
}

// A frequency that is no count is named by its cell and what it holds: R's write.csv writes
// "NA" for a missing count.
TEST_F(GoodnessOfFitTest, AFrequencyThatIsNoCountIsNamed) {
    RegisterTablesRoutines();
    // The first value of each column is in A2, below the heading, so the second is named A3 and
    // the third A4.
    const struct {
        std::vector<QString> cells;
        const char* named;
    } cases[] = {
        {{"30", "many", "40"}, "the cell A3 holds \"many\""},
        {{"NA", "12", "40"}, "the cell A2 holds \"NA\""},
        {{"30", "", "40"}, "the cell A3 is empty"},
        {{"30", "40", "-2"}, "the cell A4 holds \"-2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Made anew for each case, so that no queued answer carries over to the next one.
        launch::ScopedScriptedOptions options;
        NewBook({{"Counts", c.cells}});
        Select(Columns({1}, 4));
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
        // No press is arranged for the ChiGF window: the bad cell is refused before that window is
        // needed.
        worksheet::CallMenuRoutine("RunChiSquareGoodnessOfFit", worksheet::MenuCall{140308, 0});
        // back() on an empty list would be undefined, so the test ends here if nothing was
        // prompted.
        ASSERT_FALSE(MessagePrompts().empty());
        EXPECT_EQ(MessagePrompts().back(),
                  QStringLiteral("Error: invalid data input: ") + QString::fromLatin1(c.named) +
                      QStringLiteral(": each frequency must be a number of 0 or more."));
        // The refusal must not leave an empty report behind.
        EXPECT_EQ(OpenReports(), 0);
    }
}

}  // namespace
}  // namespace korvane::analyses::tables
