// counts_report_text_test.cpp: every typed test of the counts calculator end to end, the whole
// result text and the messages shown compared with the stored texts: a rework of the report
// fillers must leave each of them as it was.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "launch/calculator_launchers.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_numbers.h"
#include "tests/analyses/counts/stored_report_text.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::counts {
namespace {

using Press = launch::ScriptedOptionsDialogService::Press;
using counts::testing::ExpectStoredReportText;

// Runs the counts calculator from typed input to finished report and compares what it wrote with a
// stored text. Run takes one Case, queues a callback that works the dialog, launches the
// calculator, then adds the messages and prompts recorded meanwhile to the result text. Answers to
// scripted questions have to be waiting before Calculate is pressed, since the questions come up
// during the calculation. The cases share one started program, so what an earlier case left in the
// message and input records must be kept out of the next text.
class CountsReportTextTest : public korvane::testing::StartedProgramTest {
public:
    // Filled by position in the table of cases, so the order of the members matters and a new one
    // belongs at the end with a default. A case that uses only the grid still writes {} for the
    // boxes to reach it.
    struct Case {
        const char* name;  // the stored text's file name
        const char* section;
        // Index of the test within its section, from 0; it selects the help context as well as the
        // test the launcher opens.
        int16_t sub;
        // Index given to Value() and the text typed there. In a 2 by 2 layout boxes 1 and 4 are
        // the first row, 2 and 5 the second.
        std::vector<std::pair<int, const char*>> boxes = {};
        // Grid rows from row 1; an empty row is left as the layout wrote it.
        std::vector<std::vector<double>> grid = {};
        // Answers queued before Calculate, and inputs the boxes cannot say.
        std::function<void(CountsReportTextTest&, CountsWindow&)> script = {};
        // The digest of the result box's rich text too, for a test that draws plots.
        bool richText = false;
    };

    // The result box after Calculate, then each message and input prompt shown.
    QString Run(const Case& c) {
        using Launcher = void (*)(int32_t, int16_t);
        const QString section = QString::fromLatin1(c.section);
        // "Misc" has no branch of its own: it is what remains after the four names compared here,
        // so the section must be spelled exactly.
        const Launcher launch = section == "Chi"     ? launch::LaunchChiSquareCalculator
                                : section == "Exact" ? launch::LaunchExactTestsCalculator
                                : section == "Prop"  ? launch::LaunchProportionsCalculator
                                : section == "Rate"  ? launch::LaunchRatesCalculator
                                                     : launch::LaunchClinicalEpiCalculator;
        QString out;
        // Queued before the launch because the callback works on the dialog that the launch opens.
        // It holds Run's locals by reference, so it must finish before Run returns.
        calculators->Queue([&](QDialog* d) {
            auto* w = qobject_cast<CountsWindow*>(d);
            // A failed assertion leaves only this callback; Run itself goes on and returns a text
            // without results.
            ASSERT_NE(w, nullptr);
            w->show();
            for (const auto& [box, text] : c.boxes) w->Value(box)->setText(QString::fromUtf8(text));
            // Index r goes to grid row r + 1. In kTypedStrata, index 1 (10, 20) lands in row 2,
            // while the empty index 3 writes nothing and so keeps the "Table 2" caption in row 4.
            for (size_t r = 0; r < c.grid.size(); ++r)
                for (size_t k = 0; k < c.grid[r].size(); ++k)
                    w->DatBook()->setNumber(int32_t(r) + 1, int32_t(k) + 1, c.grid[r][k]);
            // Runs after the typing, so a script can change what was entered, and before the
            // click, so its answers are ready.
            if (c.script) c.script(*this, *w);
            w->CalcButton()->click();
            out = w->Out()->text();
            // The plain text cannot show a change in a plot; the digest changes with the RTF bytes
            // while the stored text stays short.
            if (c.richText)
                out += QStringLiteral("\n[rich text] ") +
                       QString::fromLatin1(
                           QCryptographicHash::hash(w->Out()->textRtf(), QCryptographicHash::Sha1)
                               .toHex());
            // Closing with results still in the box would ask whether to copy them to a report,
            // and that question would join the messages below.
            w->Out()->clear();
            w->close();
        });
        messages->ClearShown();
        // The input record is not cleared like the messages, so its length is noted: with two
        // prompts already there, the loop below starts at index 2.
        const size_t asked = inputs->Shown().size();
        launch(CountsHelpContext(section, c.sub), c.sub);
        for (const auto& m : messages->Shown()) out += QStringLiteral("\n[message] ") + m.prompt;
        for (size_t i = asked; i < inputs->Shown().size(); ++i)
            out += QStringLiteral("\n[input] ") + inputs->Shown()[i].prompt;
        return out;
    }

    void AnswerOption(int option) {
        // The option is captured by value because the lambda runs after this method has returned.
        options->Queue(Press::Ok,
                       [option](launch::OptForm& f) { f.Opt(option)->setChecked(true); });
    }
};

// Two strata under their "Table n" rows.
const std::vector<std::vector<double>> kTypedStrata = {{}, {10, 20}, {5, 25}, {}, {8, 12}, {4, 16}};

TEST_F(CountsReportTextTest, TypedTestsWriteTheirStoredTexts) {
    // The stored texts depend on the number of decimals, so it is fixed before the first case
    // runs.
    report::SetDecimalPlaces(6);
    using T = CountsReportTextTest;
    const std::vector<std::pair<int, const char*>> table = {
        {1, "10"}, {4, "20"}, {2, "30"}, {5, "40"}};
    // With counts this small Fisher's test runs without a question, so chi_2x2_small queues no
    // message answer.
    const std::vector<std::pair<int, const char*>> small = {{1, "3"}, {4, "4"}, {2, "5"}, {5, "6"}};
    // The columns are the groups: 20 of 100 against 10 of 100, a relative risk of 2.
    const std::vector<std::pair<int, const char*>> risk = {
        {1, "20"}, {4, "10"}, {2, "80"}, {5, "90"}};
    const Case cases[] = {
        {"chi_2x2_case_control",
         "Chi",
         0,
         table,
         {},
         [](T& t, CountsWindow&) { t.AnswerOption(0); }},
        {"chi_2x2_cohort_fisher",
         "Chi",
         0,
         risk,
         {},
         [](T& t, CountsWindow&) {
             // Option 1 is the cohort study, which leads to two more questions: the population
             // exposed, then Fisher's test. The case-control run above is asked neither.
             t.AnswerOption(1);
             t.inputs->Queue(QString());
             t.messages->Queue(platform::dialogs::kResultYes);
         }},
        {"chi_2x2_small", "Chi", 0, small, {}, [](T& t, CountsWindow&) { t.AnswerOption(2); }},
        {"chi_2xk", "Chi", 1, {}, {{10, 5}, {8, 9}, {3, 12}}},
        {"chi_2xk_trend", "Chi", 2, {}, {{10, 5}, {8, 9}, {3, 12}}},
        {"chi_2xk_scores", "Chi", 3, {}, {{10, 5, 1}, {8, 9, 2.5}, {3, 12, 6}}},
        {"chi_rxc",
         "Chi",
         4,
         {},
         {{4, 5, 6}, {7, 8, 9}},
         [](T& t, CountsWindow&) { t.options->Queue(Press::Ok); }},
        {"chi_matched_pairs", "Chi", 5, {{1, "12"}, {4, "9"}, {2, "3"}, {5, "20"}}},
        {"chi_mantel_haenszel_exact",
         "Chi",
         6,
         {},
         kTypedStrata,
         [](T& t, CountsWindow&) { t.messages->Queue(platform::dialogs::kResultYes); }},
        {"chi_mantel_haenszel",
         "Chi",
         6,
         {},
         kTypedStrata,
         [](T& t, CountsWindow&) { t.messages->Queue(platform::dialogs::kResultNo); }},
        {"chi_mantel_haenszel_forest",
         "Chi",
         6,
         {},
         kTypedStrata,
         [](T& t, CountsWindow& w) {
             w.Opt()->setChecked(true);
             // Declines the exact methods; chi_mantel_haenszel_exact answers Yes to the same
             // question.
             t.messages->Queue(platform::dialogs::kResultNo);
         },
         true},
        {"chi_woolf",
         "Chi",
         7,
         {},
         kTypedStrata,
         [](T&, CountsWindow& w) { w.Opt()->setChecked(true); }},
        {"exact_sign", "Exact", 0, {{0, "10"}, {1, "8"}}},
        {"exact_fisher", "Exact", 1, small},
        {"exact_expanded_fisher", "Exact", 2, small},
        {"exact_matched_pairs", "Exact", 4, {{1, "12"}, {4, "9"}, {2, "3"}, {5, "20"}}},
        {"exact_odds_ratio", "Exact", 5, table},
        {"exact_poisson_rate", "Exact", 6, {{0, "10"}, {1, "2"}}},
        {"misc_prospective_risk",
         "Misc",
         0,
         risk,
         {},
         [](T& t, CountsWindow&) { t.inputs->Queue(QString()); }},
        {"misc_retrospective_risk",
         "Misc",
         1,
         risk,
         {},
         [](T& t, CountsWindow&) { t.inputs->Queue(QString()); }},
        {"misc_diagnostic", "Misc", 2, {{1, "5"}, {4, "5"}, {2, "3"}, {5, "27"}}},
        {"misc_likelihood_ratios", "Misc", 3, {}, {{10, 2}, {5, 8}, {1, 9}}},
        {"misc_number_needed_to_treat",
         "Misc",
         4,
         {{0, "100"}, {1, "20"}, {2, "100"}, {3, "10"}, {6, "0.3"}}},
        {"misc_kappa",
         "Misc",
         5,
         {},
         {{20, 5, 1}, {10, 15, 2}, {1, 2, 9}},
         [](T& t, CountsWindow&) { t.AnswerOption(1); }},
        {"misc_false_results", "Misc", 6, {{0, "0.9"}, {1, "0.05"}, {2, "1000"}}},
        {"prop_single", "Prop", 0, {{0, "20"}, {1, "7"}, {2, "0.5"}}},
        {"prop_paired", "Prop", 1, {{0, "50"}, {1, "20"}, {2, "3"}, {3, "9"}}},
        {"prop_two", "Prop", 2, {{0, "40"}, {1, "15"}, {2, "45"}, {3, "8"}}},
        {"rate_poisson", "Rate", 0, {{0, "5"}, {1, "100"}}},
        {"rate_two_rates", "Rate", 1, {{1, "15"}, {4, "1000"}, {2, "10"}, {5, "2000"}}},
        {"rate_direct",
         "Rate",
         2,
         {},
         {{5, 1000, 6000}, {40, 2000, 4000}},
         [](T&, CountsWindow& w) { w.Times()->setCurrentText(QStringLiteral("per 1,000")); }},
        {"rate_indirect",
         "Rate",
         3,
         {{6, "42"}},
         {{50, 10000}, {200, 5000}, {1000, 2000}},
         [](T&, CountsWindow& w) { w.Times()->setCurrentText(QStringLiteral("per 100,000")); }},
    };
    for (const Case& c : cases) {
        // All cases run in one test body, so this name tells which of them failed.
        SCOPED_TRACE(c.name);
        ExpectStoredReportText(c.name, Run(c));
    }
}

}  // namespace
}  // namespace korvane::analyses::counts
