// counts_calculator_ii_test.cpp: the clinical-epidemiology, proportion and rate tests of the
// counts calculator in the started program: counts typed into the boxes and the grid, the
// questions answered by script, Calculate, and the result box's text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "analyses/counts/counts_window.h"
#include "launch/calculator_launchers.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::counts {
namespace {

using Launcher = void (*)(int32_t, int16_t);

// One scripted run of a calculator window. Members after boxes have defaults, so a row may stop
// early, as the retrospective case further down does. An empty texts marks an input that is
// expected to be refused, and both Run and the table loop choose their checks by it.
struct Case {
    const char* name;
    Launcher launch;
    int16_t subItem;
    // The position is the box number: {nullptr, "20", "80", nullptr, "10", "90"} fills boxes 1, 2,
    // 4 and 5. Null and "" differ: null keeps whatever the layout put there, while "" overwrites
    // it with nothing, which is how a missing entry is tested.
    std::vector<const char*> boxes;  // Value(0) .. as typed; null leaves a box
    std::vector<std::vector<double>> grid = {};
    // Runs once the boxes and the grid are filled and before Calculate is pressed, so it can set
    // the rate unit or the confidence level for the run.
    std::function<void(CountsWindow&)> more = {};
    std::vector<QString> texts = {};  // in the result box; empty: nothing written
    // Left empty, it means that messages are not checked for this case, not that none may appear.
    QString message = {};             // the message shown, if any
};

class CountsCalculatorTest : public korvane::testing::StartedProgramTest {
protected:
    // Fills the window, presses Calculate and returns the result box's text for the caller to
    // judge. ASSERT_NE leaves only the inner script, so after a failed cast Run still returns an
    // empty string, with the failure already recorded.
    QString Run(const Case& c) {
        QString out;
        // The script has to be queued before the launcher is called at the end, since it acts on
        // the dialog which that call opens. It holds out and c by reference, so it must have run
        // before Run returns.
        calculators->Queue([&](QDialog* d) {
            auto* w = qobject_cast<CountsWindow*>(d);
            ASSERT_NE(w, nullptr);
            w->show();
            for (size_t i = 0; i < c.boxes.size(); ++i)
                if (c.boxes[i] != nullptr) w->Value(int(i))->setText(QString::fromUtf8(c.boxes[i]));
            // The case counts rows and columns from 0 and the workbook from 1: grid[0][1] goes to
            // row 1, column 2.
            for (size_t r = 0; r < c.grid.size(); ++r)
                for (size_t k = 0; k < c.grid[r].size(); ++k)
                    w->DatBook()->setNumber(int32_t(r) + 1, int32_t(k) + 1, c.grid[r][k]);
            // Most cases pass nullptr or leave this out, and calling an empty std::function
            // throws.
            if (c.more) c.more(*w);
            // Created before the click and read after it, so that the output written by Calculate
            // falls within its lifetime.
            report::TemplateChecker check;
            w->CalcButton()->click();
            // A refused input closes its template unfilled.
            if (!c.texts.empty()) {
                EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
            }
            // The text is copied here because the box is cleared before the window closes.
            out = w->Out()->text();
            // A refused input stays as it was typed.
            for (size_t i = 0; i < c.boxes.size(); ++i)
                if (c.boxes[i] != nullptr && c.texts.empty()) {
                    EXPECT_EQ(w->Value(int(i))->text(), QString::fromUtf8(c.boxes[i]));
                }
            w->Out()->clear();
            w->close();
        });
        c.launch(1, c.subItem);
        return out;
    }
};

TEST_F(CountsCalculatorTest, EveryTestThroughCalculate) {
    // The expected strings depend on this setting: 10/27 as a percentage has to print as
    // 37.037037%, and 1/0.15 as 6.666667.
    report::SetDecimalPlaces(6);
    // Builds a step that picks a rate unit. The returned function keeps only the pointer, so pass
    // a string literal, which outlives the table of cases.
    auto times = [](const char* item) {
        return [item](CountsWindow& w) { w.Times()->setCurrentText(QString::fromLatin1(item)); };
    };
    // Figures as the computation tests source them (R 4.x).
    const std::vector<Case> cases = {
        {"retrospective risk",
         launch::LaunchClinicalEpiCalculator,
         1,
         {nullptr, "20", "80", nullptr, "10", "90"},
         {},
         nullptr,
         {"Odds ratio = 2.25", "estimate of the odds ratio = 2.241022",
          "interval = 0.935282 to 5.699528", "risk = 37.037037%"}},
        {"diagnostic test",
         launch::LaunchClinicalEpiCalculator,
         2,
         {nullptr, "5", "5", nullptr, "3", "27"},
         {},
         nullptr,
         {"Prevalence = 0.25", "= 62.5% (24.49% to 91.48%), change 37%",
          "odds ratio = 9 (exact 1.199285 to 72.81549)"}},
        {"likelihood ratios",
         launch::LaunchClinicalEpiCalculator,
         3,
         {},
         {{10, 2}, {5, 8}},
         nullptr,
         {"1\t10\t2\t"}},
        {"number needed to treat",
         launch::LaunchClinicalEpiCalculator,
         4,
         {"100", "20", "100", "10", nullptr, nullptr, "0.3"},
         {},
         nullptr,
         {"20/100 = 0.2", "Number needed to treat = 10_benefit", "6.666667_benefit", "12_benefit",
          "8_benefit"}},
        {"kappa",
         launch::LaunchClinicalEpiCalculator,
         5,
         {},
         {{20, 5}, {10, 15}},
         nullptr,
         {"1-abs(i-j)/(1-k)"}},
        {"false results",
         launch::LaunchClinicalEpiCalculator,
         6,
         {"0.9", "0.05", "1000"},
         {},
         nullptr,
         {"population = 10", "false = 0.982301"}},
        {"false results, n below 1",
         launch::LaunchClinicalEpiCalculator,
         6,
         {"0.9", "0.05", "0.5"},
         {},
         nullptr,
         {},
         QStringLiteral("Error: the box \"Enter n where the population case rate for the condition "
                        "is 1/n.\" must hold a number of 1 or more.")},
        {"single proportion",
         launch::LaunchProportionsCalculator,
         0,
         {"20", "7", "0.5"},
         {},
         nullptr,
         {"proportion = 0.35", "interval = 0.153909 to 0.592189", "Binomial two sided P = 0.2632",
          "0.181192 to 0.567146"}},
        {"single proportion, fractional count equal to its total",
         launch::LaunchProportionsCalculator,
         0,
         {"2.5", "2.5", "0.5"},
         {},
         nullptr,
         {},
         QStringLiteral("Error: the box \"Total number of observations\" must hold a count: a "
                        "whole number of 1 or more.")},
        {"paired proportions",
         launch::LaunchProportionsCalculator,
         1,
         {"50", "20", "3", "9"},
         {},
         nullptr,
         {"Exact two sided P = 0.146", "one sided P = 0.073"}},
        {"two proportions",
         launch::LaunchProportionsCalculator,
         2,
         {"40", "15", "45", "8"},
         {},
         nullptr,
         {"z = 2.042875", "Two sided P = 0.0411", "mid-P P = 0.0466"}},
        {"two proportions, no second sample",
         launch::LaunchProportionsCalculator,
         2,
         {"40", "15", "", ""},
         {},
         nullptr,
         {},
         QStringLiteral("Error: the box \"Total observations in SAMPLE 2\" must hold a count: a "
                        "whole number of 1 or more.")},
        {"Poisson rate",
         launch::LaunchRatesCalculator,
         0,
         {"5", "100"},
         {},
         nullptr,
         {"Rate = 0.05", "interval = 0.0162349 to 0.116683"}},
        {"Poisson rate, no time at risk",
         launch::LaunchRatesCalculator,
         0,
         {"5", "-3"},
         {},
         nullptr,
         {},
         QStringLiteral("Error: the box \"Time at risk of event during observation period (e.g. "
                        "person-time)\" must hold a number above 0.")},
        {"Poisson rate, exact section",
         launch::LaunchExactTestsCalculator,
         6,
         {"10", "2"},
         {},
         [](CountsWindow& w) { w.Conf()->setEditText(QStringLiteral("90")); },
         {"Exact 90% confidence interval = 2.712703 to 8.48111"}},
        {"two rates",
         launch::LaunchRatesCalculator,
         1,
         {nullptr, "15", "1000", nullptr, "10", "2000"},
         {},
         nullptr,
         {"Rate difference = 0.01, 95% confidence interval = 0.00307048 to 0.0169295",
          "Chi-square = 8 P = 0.0047",
          "ratio = 3, exact 95% confidence interval = 1.2608 to "
          "7.46724",
          "Conditional maximum likelihood rate ratio"}},
        {"two rates, a negative count",
         launch::LaunchRatesCalculator,
         1,
         {nullptr, "-2", "1000", nullptr, "10", "2000"},
         {},
         nullptr,
         {},
         QStringLiteral("Error: the box in row \"Cases\", column \"Exposed\" must hold a count: "
                        "a whole number of 0 or more.")},
        {"direct standardisation",
         launch::LaunchRatesCalculator,
         2,
         {},
         {{5, 1000, 6000}, {40, 2000, 4000}},
         times("per 1,000"),
         {"per 1,000 units", "Directly standardized rate = 11", "= 7.652948 to 15.181802"}},
        // No events: Dobson's limits 0 and 1.412733 per 1,000 (R 4.2: qchisq(0.975, 2) / 2 x
        // sqrt((0.6^2 / 1000 + 0.4^2 / 2000) / 3000) x 1000); the normal intervals have no
        // spread and stay "*".
        {"direct standardisation without events",
         launch::LaunchRatesCalculator,
         2,
         {},
         {{0, 1000, 6000}, {0, 2000, 4000}},
         times("per 1,000"),
         {"Directly standardized rate = 0", "= 0 to 1.412733", "= * to *"}},
        {"direct standardisation at a typed level of 100",
         launch::LaunchRatesCalculator,
         2,
         {},
         {{5, 1000, 6000}, {40, 2000, 4000}},
         [](CountsWindow& w) {
             // In units of 1 the rate is 0.6 x 5/1000 + 0.4 x 40/2000 = 0.011, the figure the
             // cases above print as 11 per 1,000.
             w.Times()->setCurrentText(QStringLiteral("1 (rate)"));
             // A level of 100 is not used: the expected text is the 95% interval. The variance is
             // 0.36 x 5/1000^2 + 0.16 x 40/2000^2 = 3.4e-6, its root 0.001844, and 0.011 -+ 1.96 x
             // 0.001844 gives 0.007386 to 0.014614.
             w.Conf()->setEditText(QStringLiteral("100"));
         },
         {"95% confidence interval = 0.007386 to 0.014614"}},
        {"indirect standardisation",
         launch::LaunchRatesCalculator,
         3,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "42"},
         {{50, 10000}, {200, 5000}, {1000, 2000}},
         times("per 100,000"),
         {"Total expected events = 35", "SMR (ratio) = 1.2, SMR (%) = 120",
          "0.864854 to 1.622051 (ratio), 86.485445 to 162.205139 (%)"}},
        {"indirect standardisation, no observed count",
         launch::LaunchRatesCalculator,
         3,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ""},
         {{50, 10000}},
         times("per 100,000"),
         {},
         QStringLiteral("Enter a value for observed deaths in study population or sample")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the last message of an earlier case could be taken for this one's.
        messages->ClearShown();
        const QString text = Run(c);
        if (c.texts.empty()) {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
        // Fragments are looked for, not the whole report, so wording outside them can change
        // without failing a case. The full text is printed on failure.
        for (const QString& t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        if (!c.message.isEmpty()) {
            // back() on an empty list is undefined, hence ASSERT here. It ends the whole test, so
            // the later cases are not run, whereas the EXPECT checks let the loop go on.
            ASSERT_FALSE(messages->Shown().empty());
            EXPECT_EQ(messages->Shown().back().prompt, c.message);
        }
    }
}

TEST_F(CountsCalculatorTest, QuestionsInTheMiddleOfATest) {
    report::SetDecimalPlaces(6);
    // With no texts given, Run skips the template check and compares the boxes with what was
    // typed, even when the run below succeeds. The returned text is therefore checked here.
    const Case retrospective = {"retrospective risk",
                                launch::LaunchClinicalEpiCalculator,
                                1,
                                {nullptr, "20", "80", nullptr, "10", "90"}};
    // Cancel in the exposure prompt writes nothing and shows nothing.
    inputs->Queue(QStringLiteral("~~Cancel"));
    EXPECT_TRUE(Run(retrospective).isEmpty());
    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_FALSE(inputs->Shown().empty());
    // The proposal is 80 / (80 + 90) = 0.470588..., from the boxes holding 80 and 90. Only its
    // first eight characters are compared, as more digits may follow.
    EXPECT_EQ(inputs->Shown().back().proposed.left(8), QStringLiteral("0.470588"));
    // An answer outside 0 to 1 takes the offered proportion: PAR 10/27.
    inputs->Queue(QStringLiteral("1.5"));
    // With exposure p = 8/17 and odds ratio 2.25, p x 1.25 = 10/17, and (10/17) / (1 + 10/17) =
    // 10/27, or 37.037037%.
    EXPECT_TRUE(Run(retrospective).contains(QStringLiteral("risk = 37.037037%")));
    // Cancelling the weights question keeps linear weights.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    const QString kappa = Run({"kappa",
                               launch::LaunchClinicalEpiCalculator,
                               5,
                               {},
                               {{20, 5, 1}, {10, 15, 2}, {1, 2, 9}}});
    // The weight formula is printed with the result, so its presence shows both that the test went
    // on after Cancel and which weights it took.
    EXPECT_TRUE(kappa.contains(QStringLiteral("1-abs(i-j)/(1-k)"))) << kappa.toStdString();
}

// Switches layouts inside one open window and presses no Calculate, to check what each choice
// sets, clears or shows. The checks sit in the queued scripts, so each script is queued before its
// launcher is called.
TEST_F(CountsCalculatorTest, LayoutsOfTheProportionAndRateSections) {
    calculators->Queue([&](QDialog* d) {
        auto* w = qobject_cast<CountsWindow*>(d);
        ASSERT_NE(w, nullptr);
        w->show();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Two independent proportions"));
        EXPECT_TRUE(w->Value(2)->text().isEmpty());
        w->ApplyLayout(QStringLiteral("Prop"), 0);
        EXPECT_EQ(w->Value(2)->text(), QStringLiteral(".5"));
        w->ApplyLayout(QStringLiteral("Prop"), 1);
        // The .5 set by the previous layout must not carry over: here the third box takes a count,
        // as the 3 in the paired proportions case.
        EXPECT_TRUE(w->Value(2)->text().isEmpty());
        w->close();
    });
    launch::LaunchProportionsCalculator(1203, 2);
    calculators->Queue([&](QDialog* d) {
        auto* w = qobject_cast<CountsWindow*>(d);
        ASSERT_NE(w, nullptr);
        // isVisible() is true only for a widget whose window is shown, so the visibility checks
        // below need this call first.
        w->show();
        EXPECT_TRUE(w->Opt()->isChecked());
        // Unticked on purpose, so that the last check proves that ApplyLayout ticks the box and
        // does not just find it still ticked.
        w->Opt()->setChecked(false);
        w->ApplyLayout(QStringLiteral("Rate"), 3);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Indirect standardization of rates and SMR"));
        EXPECT_TRUE(w->Times()->isVisible());
        // Box 6 takes the observed count in this layout, the 42 of the indirect standardisation
        // case.
        EXPECT_TRUE(w->Value(6)->isVisible());
        EXPECT_EQ(w->Times()->currentText(), QStringLiteral("1 (rate)"));
        w->ApplyLayout(QStringLiteral("Rate"), 1);
        EXPECT_TRUE(w->Opt()->isChecked());  // ticked again at each choice
        w->close();
    });
    launch::LaunchRatesCalculator(20920, 1);
}

}  // namespace
}  // namespace korvane::analyses::counts
