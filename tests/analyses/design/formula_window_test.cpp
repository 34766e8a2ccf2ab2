// formula_window_test.cpp: the sample-size and randomisation calculator in the started
// program: the thirteen layouts as the launchers open them, every design and scheme run end
// to end through Calculate, and the close question with its report choice.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/formula_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "launch/calculator_launchers.h"
#include "numeric/generator_seed.h"
#include "platform/richtext/rich_text_box.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::design {
namespace {

namespace dlg = platform::dialogs;

// Drives the calculator through its launchers. Open queues the work before it launches, since the
// window is handed to the queued function during the launch; the tests therefore read variables
// captured by reference as soon as Open returns. Run fills in one calculation and leaves its text
// in the result box, so a test that wants no question on closing clears the box first.
class FormulaTest : public korvane::testing::StartedProgramTest {
protected:
    // Opens the calculator as the menu item does and runs work on the shown window.
    void Open(FormulaFamily family, int16_t subItem, std::function<void(FormulaWindow&)> work) {
        // The function is moved into the queued lambda, which then owns it and does not depend on
        // Open's parameter.
        calculators->Queue([work = std::move(work)](QDialog* d) {
            auto* f = qobject_cast<FormulaWindow*>(d);
            // ASSERT returns from this lambda only, so a wrong window skips the work but not the
            // rest of the test. Tests that depend on the work having run check a flag or a
            // captured text.
            ASSERT_NE(f, nullptr);
            // Qt reports a child as visible only when its window is shown, so the isVisible()
            // checks in the tests need this call.
            f->show();
            work(*f);
        });
        // The help number is looked up from the family and the item and passed on as the menu
        // would; LaunchersOpenEveryLayout checks that it reaches the window and the result box.
        const int32_t help = FormulaHelpContext(family, subItem);
        if (family == FormulaFamily::Size)
            launch::LaunchSampleSizeCalculator(help, subItem);
        else
            launch::LaunchRandomizationCalculator(help, subItem);
    }

    // Types the texts (null leaves a box), chooses the option pair's second button when asked,
    // calculates and returns the result box's text.
    static QString Run(FormulaWindow& f, std::vector<const char*> boxes, const char* power,
                       const char* alpha, bool second) {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] != nullptr) f.Value(int(i))->setText(QString::fromUtf8(boxes[i]));
        // Clicking the second option can empty a box, as "Odds Ratio" does with the second box of
        // design 2.
        if (second) f.Opt(1)->click();
        // The texts are typed again to put back what the click removed. Without this pass the case
        // {"0.2", "2", "1"} of design 2 would calculate with an empty second box. When nothing was
        // clicked it writes the same texts once more.
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] != nullptr) f.Value(int(i))->setText(QString::fromUtf8(boxes[i]));
        // Set as edited text, so a test can enter values the list may not offer, such as a power
        // of 100. Null keeps what the layout chose.
        if (power != nullptr) f.Pc(0)->setEditText(QString::fromLatin1(power));
        if (alpha != nullptr) f.Pc(1)->setEditText(QString::fromLatin1(alpha));
        f.CalcButton()->click();
        // An empty text means the calculation was refused or failed; the refusal tests rely on
        // that.
        return f.Out()->text();
    }
};

// Labels in box order, skipping the boxes the layout does not use. Five is the number of boxes on
// the form, not of the current layout.
std::vector<QString> VisibleLabels(const FormulaWindow& f) {
    std::vector<QString> out;
    for (int i = 0; i < 5; ++i)
        if (f.BoxShown(i)) out.push_back(f.Label(i)->text());
    return out;
}

// Walks the layout table itself, so a layout added to it is tested here without a change, provided
// its launcher can open it.
TEST_F(FormulaTest, LaunchersOpenEveryLayout) {
    for (const FormulaLayout& l : FormulaLayouts()) {
        SCOPED_TRACE(l.caption);
        // Set inside the queued function: if the launcher never handed over a window, the checks
        // in there would not run and the test would pass unnoticed.
        bool seen = false;
        Open(l.family, int16_t(l.index), [&](FormulaWindow& f) {
            seen = true;
            EXPECT_EQ(f.windowTitle().toStdString(), l.caption);
            EXPECT_EQ(f.MethodIndex(), l.index);
            EXPECT_EQ(f.LastInputIndex(), int(l.labels.size()) - 1);
            std::vector<QString> labels;
            // Decoded as UTF-8 because a label can hold a character such as ± that is not ASCII.
            for (const char* c : l.labels) labels.push_back(QString::fromUtf8(c));
            EXPECT_EQ(VisibleLabels(f), labels);
            // Boxes fill from the first without gaps: with three labels, boxes 0 to 2 are visible
            // and 3 and 4 hidden.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Value(i)->isVisible(), i < int(labels.size()));
            // A layout without option texts hides the pair, yet the first option must still be
            // checked, so that a design without options does not inherit the second one.
            EXPECT_EQ(f.Opt(0)->isVisible(), l.opt0 != nullptr);
            EXPECT_TRUE(f.Opt(0)->isChecked());
            const bool size = l.family == FormulaFamily::Size;
            EXPECT_EQ(f.TestSize()->isVisible(), size);
            EXPECT_EQ(f.TestRandom()->isVisible(), !size);
            EXPECT_EQ(f.Pc(0)->isVisible(), size);
            // The second list needs both conditions: a size layout, and one that uses two lists.
            EXPECT_EQ(f.Pc(1)->isVisible(), size && l.bothLists);
            if (size) {
                // The first list serves two purposes. Where it holds a confidence level it starts
                // at 95, otherwise it is the power and starts at 80.
                EXPECT_EQ(f.Pc(0)->currentText(), l.confidenceList ? "95" : "80");
                EXPECT_EQ(f.Pc(1)->currentText(), "5.0");
                EXPECT_EQ(f.Pc(1)->count(), 50);
                EXPECT_EQ(f.Pc(1)->itemText(0), ".1");
            } else {
                // The seed is the last box in the randomization layouts, whatever their number of
                // boxes.
                EXPECT_TRUE(f.Label(f.LastInputIndex())->text().contains("Seed"));
            }
            EXPECT_EQ(f.HelpContextID(), l.helpContext);
            EXPECT_EQ(f.Out()->property("HelpContextID").toInt(), l.helpContext);
        });
        EXPECT_TRUE(seen);
        ASSERT_FALSE(calculators->Shown().empty());
        EXPECT_EQ(calculators->Shown().back().formName, "formula");
        EXPECT_EQ(calculators->Shown().back().tag,
                  l.family == FormulaFamily::Size ? "Size" : "Random");
    }
}

// Design 0 has two boxes, so box 1 is the last. Return in box 0 must leave the result empty
// although both values are already typed.
TEST_F(FormulaTest, EnterCalculatesOnlyInTheLastBox) {
    Open(FormulaFamily::Size, 0, [](FormulaWindow& f) {
        f.Value(0)->setText("1");
        f.Value(1)->setText("2");
        // One event on the stack serves both sends: sendEvent delivers at once and does not take
        // ownership.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f.Value(0), &enter);
        EXPECT_EQ(f.Out()->text(), "");
        QApplication::sendEvent(f.Value(1), &enter);
        EXPECT_TRUE(f.Out()->text().contains("size = 34"));
        // Emptied so that closing the window raises no question about unsaved results.
        f.Out()->clear();
    });
}

// Follows one window through a chain of designs. Each step starts from the texts and the option
// the previous step left, so the order of the clicks matters.
TEST_F(FormulaTest, LayoutRulesCarryTextsBetweenDesigns) {
    Open(FormulaFamily::Size, 8, [](FormulaWindow& f) {
        EXPECT_EQ(f.Value(0)->text(), "0");
        f.SelSize(0)->click();  // the correlation's "0" goes
        EXPECT_EQ(f.Value(0)->text(), "");
        f.Value(0)->setText("1.5");
        f.SelSize(1)->click();  // typed text stays
        EXPECT_EQ(f.Value(0)->text(), "1.5");
        // The third box was not typed: this design fills it with 1.
        EXPECT_EQ(f.Value(2)->text(), "1");
        f.SelSize(2)->click();
        f.Value(1)->setText("0.4");
        f.Opt(1)->click();  // "Odds Ratio" empties the second box
        EXPECT_EQ(f.Value(1)->text(), "");
        EXPECT_EQ(f.Label(1)->text(), "Ratio of exposures between cases and controls");
        f.SelSize(3)->click();  // back to the first option, with its rule's caption
        EXPECT_TRUE(f.Opt(0)->isChecked());
        // The caption is checked as well as the button, since a reset of the button alone would
        // leave the odds-ratio caption of the design before.
        EXPECT_EQ(f.Label(1)->text(), "Probability of event in experimental subjects");
        f.SelSize(4)->click();
        // Here the first box gets this design's own start value; the 1.5 typed earlier does not
        // last this far.
        EXPECT_EQ(f.Value(0)->text(), "0.2");
        f.SelSize(6)->click();
        // The first list changes from power to confidence level and so restarts at 95, and the
        // second list disappears.
        EXPECT_EQ(f.Pc(0)->currentText(), "95");
        EXPECT_FALSE(f.Pc(1)->isVisible());
    });
}

// Every design through Calculate; sizes as the computation tests source them (R 4.2).
TEST_F(FormulaTest, EveryDesignReportsItsSize) {
    // Null for power or alpha keeps the list's default. Every text in holds must occur and the one
    // in lacks must not, which is how a case shows that a note was left out.
    struct Case {
        int16_t design;
        std::vector<const char*> boxes;
        const char* power;
        const char* alpha;
        bool second;
        std::vector<const char*> holds;
        const char* lacks;
    };
    // Part of the note on the power range. Cases at the default lists expect it to be missing,
    // cases with a low power or a large alpha expect the range itself.
    const char* note = "the power attained";
    // The note's range runs from the power to power + alpha / 2: power 30 % and alpha 20 % give
    // 0.3 and 0.3 + 0.1 = 0.4, power 10 % with the default 5 % gives 0.1 and 0.125. Degrees of
    // freedom are 34 - 1 = 33 for pairs and 48 + 96 - 2 = 142 for two groups. In the survival
    // cases medians of 10 and 20 give a time ratio of 2 and a hazard ratio of 10 / 20 = 0.5, the
    // same as typing 0.5 directly.
    const Case cases[] = {
        {0,
         {"1", "2"},
         nullptr,
         nullptr,
         false,
         {"paired or single sample", "size = 34", "freedom = 33", "(the number of pairs"},
         note},
        // D = 2.98: the power-range note.
        {0,
         {"0.2", "2"},
         "30",
         "20",
         false,
         {"size = 60", "with 60 subjects", "0.3 and 0.4"},
         "Controls per"},
        {1,
         {"1", "2", "2"},
         nullptr,
         nullptr,
         false,
         {"size = 48", "with 96 controls", "freedom = 142",
          "Controls per experimental subject = 2"},
         note},
        {2,
         {"0.2", "2", "1"},
         nullptr,
         nullptr,
         true,
         {"172 cases and 172 controls", "187 cases"},
         note},
        {3,
         {"0.2", "0.3", "1"},
         nullptr,
         nullptr,
         false,
         {"Uncorrected: 294 experimental subjects"},
         note},
        {3,
         {"0.3", "0.4", "1"},
         "10",
         nullptr,
         false,
         {"with 22 subjects", "between 0.1 and 0.125"},
         "(err"},
        {4,
         {"0", "0.3", "2", "3"},
         nullptr,
         nullptr,
         false,
         {"sets = 92", "With 3 controls per case"},
         "20% or less"},
        {4,
         {"0", "0.3", "2", "1"},
         "20",
         nullptr,
         false,
         {"sets = ", "20% or less"},
         "controls per case the"},
        {5, {"0.2", "0.3", "0.2"}, nullptr, nullptr, false, {"number of pairs = 233"}, note},
        {6,
         {"10000", "30", "5"},
         nullptr,
         nullptr,
         false,
         {"sample size = 313", "level = 95%"},
         "(err"},
        {7,
         {"10", "0.5", "5", "10", "1"},
         nullptr,
         nullptr,
         true,
         {"Median survival time ratio (experimental/control) = 2",
          "Hazard ratio (experimental/control) = 0.5", "experimental subjects = 75",
          "controls = 75"},
         note},
        // The same design typed as two medians reads alike.
        {7,
         {"10", "20", "5", "10", "1"},
         nullptr,
         nullptr,
         false,
         {"Median survival time ratio (experimental/control) = 2",
          "Hazard ratio (experimental/control) = 0.5", "experimental subjects = 75",
          "controls = 75"},
         note},
        {7,
         {"10", "15", "5", "10", "1"},
         "20",
         nullptr,
         false,
         {"experimental subjects = 31", "with 31 subjects", "0.2 and 0.225"},
         "(err"},
        {8, {"0", "0.3"}, nullptr, nullptr, false, {"number of pairs = 86"}, "(err"},
        // Alpha 50 %: the note's upper bound, power + alpha / 2, is held at 1. R 4.2:
        // power.t.test(n = 11, delta = 5, sd = 10, sig.level = 0.5, type = "one.sample")
        // gives 0.833, inside 0.8 to 1.
        {0, {"5", "10"}, "80", "50", false, {"with 11 subjects", "between 0.8 and 1."}, "1.05"},
        {4, {"0", "0.3", "2", "1"}, "80", "50", false, {"between 0.8 and 1."}, "1.05"},
        {7, {"10", "15", "5", "10", "1"}, "80", "50", false, {"between 0.8 and 1."}, "1.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        // Kept outside the window's function because it is checked after the launch has returned.
        QString text;
        // A new checker for each case, so problems found in one report are not counted against the
        // next design.
        report::TemplateChecker check;
        Open(FormulaFamily::Size, c.design, [&](FormulaWindow& f) {
            text = Run(f, c.boxes, c.power, c.alpha, c.second);
            // A result left in the box would bring up the question on closing, and the check for
            // no messages below would fail.
            f.Out()->clear();
        });
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        for (const char* h : c.holds)
            EXPECT_TRUE(text.contains(h)) << h << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(c.lacks)) << c.lacks << "\n" << text.toStdString();
        // The streamed part is evaluated only when the check fails, that is when there is at least
        // one message, so reading element 0 is in range.
        EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
        messages->ClearShown();
    }
}

// A refused input must give three things: an empty result box, exactly one message, and a text
// that names the box at fault. The cases go from single boxes out of range to combinations that
// are only wrong together.
TEST_F(FormulaTest, RefusedAndFailedInputsLeaveTheBox) {
    struct Case {
        int16_t design;
        std::vector<const char*> boxes;
        // Selects the second option, which changes the label of a box and with it the text the
        // message must quote.
        bool second;
        const char* message;
    };
    // Each refusal names the box and what it must hold.
    const Case cases[] = {
        {0,
         {"0", "2"},
         false,
         "Error: the box \"Difference of population mean from zero\" must hold a number other "
         "than 0."},
        {0,
         {"1", "0"},
         false,
         "Error: the box \"SD of paired response differences\" must hold a number above 0."},
        {1,
         {"1", "0", "1"},
         false,
         "Error: the box \"Estimate of population SD\" must hold a number above 0."},
        {2,
         {"0.2", "1", "1"},
         true,
         "Error: the box \"Ratio of exposures between cases and controls\" must hold a ratio "
         "other than 1."},
        {2,
         {"0.2", "0.3", "0"},
         false,
         "Error: the box \"Number of controls per case\" must hold a number above 0."},
        // A probability outside (0, 1), an empty box or a text is refused, not clamped.
        {2,
         {"0.2", "1.5", "1"},
         false,
         "Error: the box \"Probability of exposure in cases\" must hold a number above 0 and "
         "below 1."},
        {2,
         {"1.5", "0.3", "1"},
         false,
         "Error: the box \"Probability of exposure in controls\" must hold a number above 0 and "
         "below 1."},
        {2,
         {"", "0.3", "1"},
         false,
         "Error: the box \"Probability of exposure in controls\" must hold a number above 0 and "
         "below 1."},
        {2,
         {"abc", "0.3", "1"},
         false,
         "Error: the box \"Probability of exposure in controls\" must hold a number above 0 and "
         "below 1."},
        {2,
         {"-0.2", "0.3", "1"},
         false,
         "Error: the box \"Probability of exposure in controls\" must hold a number above 0 and "
         "below 1."},
        {3,
         {"1.2", "1.5", "1"},
         false,
         "Error: the box \"Probability of event in control group\" must hold a number above 0 "
         "and below 1."},
        {3,
         {"0.4", "3", "1"},
         true,
         "Error: the box \"Relative risk of events between subjects and controls\" must hold a "
         "relative risk that keeps the experimental rate below 1."},
        {5,
         {"1.2", "1.5", "0"},
         false,
         "Error: the box \"Event rate in control group\" must hold a number above 0 and below "
         "1."},
        {4,
         {"0", "0.3", "2", "1001"},
         false,
         "Error: the box \"Number of controls per case\" must hold a number from 1 to 1000."},
        {4,
         {"0", "0.3", "1", "1"},
         false,
         "Error: the box \"Odds Ratio\" must hold a ratio other than 1."},
        {4,
         {"0", "0", "2", "1"},
         false,
         "Error: the box \"Probability of exposure in control group\" must hold a number above 0 "
         "and below 1."},
        {4,
         {"0", "1", "2", "1"},
         false,
         "Error: the box \"Probability of exposure in control group\" must hold a number above 0 "
         "and below 1."},
        {4,
         {"0", "0.3", "0", "1"},
         false,
         "Error: the box \"Odds Ratio\" must hold a number above 0."},
        {5,
         {"0.2", "0.3", "0.9"},
         false,
         "Calculation not possible, try a smaller value for correlation."},
        // A rate of 1 is the cause here, whatever the correlation.
        {5,
         {"0.2", "1", "0"},
         false,
         "Error: the box \"Event rate in experimental group\" must hold a number above 0 and "
         "below 1."},
        {5,
         {"0.2", "0.3", "1"},
         false,
         "Error: the box \"Correlation coefficient for outcome between paired subjects\" must "
         "hold a number above -1 and below 1."},
        {6,
         {"1000", "120", "5"},
         false,
         "Error: the box \"Estimate of rate at which characteristic occurs (%)\" must hold a "
         "percentage from 0 to 100."},
        {6,
         {"1000", "30", "0"},
         false,
         "Error: the box \"Acceptable absolute deviation of sample rate from population rate "
         "(\u00b1%)\" must hold a number above 0."},
        {7,
         {"10", "15", "0", "0", "1"},
         false,
         "Error: the boxes \"Accrual time during which subjects are recruited\" and "
         "\"Additional follow-up time after recruitment\" are both 0: one of them must be "
         "above 0."},
        {7,
         {"10", "1", "5", "10", "1"},
         true,
         "Error: the box \"Hazard ratio (relative risk) for experimental subjects vs. "
         "controls\" must hold a ratio other than 1."},
        {7,
         {"10", "10", "5", "10", "1"},
         false,
         "Error: the boxes \"Median survival time in control group\" and \"Median survival "
         "time in experimental group\" both give 10: they must differ."},
        {8,
         {"0.3", "0.3"},
         false,
         "Error: the boxes \"Correlation coefficient under null hypothesis\" and "
         "\"Correlation coefficient under alternative hypothesis\" both give 0.3: they must "
         "differ."},
        {8,
         {"0.3", "1"},
         false,
         "Error: the box \"Correlation coefficient under alternative hypothesis\" must hold a "
         "number above 0 and below 1."},
        // A search that does not settle gives no size.
        {8, {"0", "0.999999"}, false, "Error in calculation, report invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        // A start value that is not empty, so the check for "" also proves that Run was reached
        // and returned.
        QString text = "unset";
        Open(FormulaFamily::Size, c.design,
             [&](FormulaWindow& f) { text = Run(f, c.boxes, nullptr, nullptr, c.second); });
        EXPECT_EQ(text, "");
        // ASSERT protects the reads of element 0 and shows that one bad input does not set off a
        // second message.
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt.toStdString(), c.message);
        // The prefix also matches messages that begin "Error: the boxes", so refusals of one box
        // and of two are both held to a Help button. The two calculation failures are not checked
        // for it.
        if (QString::fromUtf8(c.message).startsWith("Error: the box")) {
            EXPECT_EQ(messages->Shown()[0].style & dlg::kHelpButton, dlg::kHelpButton);
        }
        messages->ClearShown();
    }
    // The survival design takes its power as typed: 100 % is refused naming the list.
    Open(FormulaFamily::Size, 7, [](FormulaWindow& f) {
        // The box values are acceptable, so only the power of 100 can cause the refusal.
        EXPECT_EQ(Run(f, {"10", "15", "5", "10", "1"}, "100", nullptr, false), "");
    });
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: the box \"% POWER (% probability of correctly detecting a real effect)\" "
              "must hold a percentage above 0 and below 100.");
    // The messages so far are dropped before the last part, which looks at the lists and the
    // result instead.
    messages->ClearShown();
    // Power typed as 100 and alpha as 0 are replaced, and the lists say so.
    Open(FormulaFamily::Size, 2, [](FormulaWindow& f) {
        // Design 2 replaces the values that design 7 refuses. The result must be the size for 80 %
        // and 5 %: 294, the number design 3 also reports for 0.2 and 0.3 at the default lists.
        const QString text = Run(f, {"0.2", "0.3", "1"}, "100", "0", false);
        EXPECT_EQ(f.Pc(0)->currentText(), "80");
        // "5", not the "5.0" the list starts with, so this shows that the list was rewritten and
        // not merely left alone.
        EXPECT_EQ(f.Pc(1)->currentText(), "5");
        EXPECT_TRUE(text.contains("294 cases")) << text.toStdString();
        f.Out()->clear();
    });
}

// Seed 1: the published worked examples.
TEST_F(FormulaTest, SchemesReproduceTheirSchedulesFromTheSeed) {
    // The rows are fragments of the printed schedule, a subject or pair and its allocation
    // separated by a tab.
    struct Case {
        int16_t scheme;
        std::vector<const char*> boxes;
        // Six pairs can be split evenly and bring up the question about balance; five cannot, so
        // that case queues no answer.
        int32_t answer;  // to the balance question, 0 when none is asked
        std::vector<const char*> rows;
    };
    // Limits 10 and 3 give the series 3 to 10. The "\r" on both sides of "0\t2" ties the match to
    // a whole line, since "0\t2" could also be the end of another row such as subject 10. A blank
    // block size means random blocks of 2 to 4 times the number of treatments: with 2 treatments,
    // between 4 and 8.
    const Case cases[] = {
        {0, {"1", "5", "1"}, 0, {"1\t3", "2\t5", "3\t2", "4\t4", "5\t1"}},
        // y below x is exchanged; subject 0 has its number (goldens of the computation test).
        {0, {"10", "3", "12345"}, 0, {"3\t7", "4\t10", "10\t4"}},
        {0, {"0", "4", "-7"}, 0, {"Seed = -7", "\r0\t2\r", "4\t0"}},
        {1,
         {"6", "1"},
         dlg::kResultYes,
         {"Seed = 1,  balanced allocation", "Pair 3  \tControl - Intervention",
          "Pair 6  \tIntervention - Control"}},
        {1,
         {"5", "1"},
         0,
         {"Pair 1  \tIntervention - Control", "Pair 2  \tControl - Intervention"}},
        {2, {"6", "1"}, 0, {"4\t1", "5\t2", "6\t3"}},
        {3, {"8", "4", "2", "1"}, 0, {"1\tB", "2\tB", "3\tA", "8\tA", "Block size = 4"}},
        {3, {"12", "", "2", "1"}, 0, {"random between 4 and 8", "12\tB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        // The answer must be waiting before the calculation asks for it. A case without a question
        // queues nothing, as a leftover answer could be taken by a later question.
        if (c.answer != 0) messages->Queue(c.answer);
        QString first, second;
        report::TemplateChecker check;
        Open(FormulaFamily::Random, c.scheme, [&](FormulaWindow& f) {
            first = Run(f, c.boxes, nullptr, nullptr, false);
            // The second run starts from an empty box like the first, so the two texts can be
            // compared whole.
            f.Out()->clear();
            // The question comes up again on the second run and needs an answer of its own.
            if (c.answer != 0) messages->Queue(c.answer);
            second = Run(f, c.boxes, nullptr, nullptr, false);
            f.Out()->clear();
        });
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        // The generator has already been used once, so equal texts show that each run starts again
        // from the typed seed and not from where the last one stopped.
        EXPECT_EQ(first, second);
        for (const char* r : c.rows)
            EXPECT_TRUE(first.contains(r)) << r << "\n" << first.toStdString();
        // Removes the balance questions, which would otherwise be counted in later checks.
        messages->ClearShown();
    }
    // A blank seed prints the default seed, and typing it back gives the same schedule.
    numeric::SetSeedProvider([] { return 4242; });
    // The provider set above returns a fixed number, which makes the automatic seed predictable
    // enough to look for in the text.
    Open(FormulaFamily::Random, 2, [](FormulaWindow& f) {
        const QString automatic = Run(f, {"10", ""}, nullptr, nullptr, false);
        f.Out()->clear();
        EXPECT_TRUE(automatic.contains("Seed = 4242"));
        // The whole schedule is compared, not only the seed line: a printed seed is of use only if
        // typing it brings back the same allocation.
        EXPECT_EQ(Run(f, {"10", "4242"}, nullptr, nullptr, false), automatic);
        f.Out()->clear();
    });
    // The provider is shared by the whole program, so the fixed one is removed; otherwise blank
    // seeds in later tests would also get 4242.
    numeric::SetSeedProvider({});
}

// Separates the inputs that are corrected with a notice from those that are refused: these still
// produce a schedule. The refusals are in SchemeRefusalsNameTheBox.
TEST_F(FormulaTest, BlockMessagesAndRefusals) {
    // A total below one block is raised to one block, the box shows it and the user is told.
    struct Raise {
        std::vector<const char*> boxes;
        const char* message;  // empty: nothing raised
        const char* total;    // the first box afterwards
        std::vector<const char*> rows;
    };
    // The boxes are total, block size, treatments and seed. Blank texts count as a total of 0,
    // random blocks and 2 treatments. The smallest random block is twice the number of treatments,
    // so 0 is raised to 2 * 2 = 4, and 5 with 3 treatments to 2 * 3 = 6.
    const Raise raises[] = {
        {{"3", "6", "3", "3"},
         "The number of subjects in total was raised from 3 to 6, one block of 6 subjects.",
         "6",
         {"Subjects = 6", "Block size = 6", "6\t"}},
        {{"1", "2", "2", "3"},
         "The number of subjects in total was raised from 1 to 2, one block of 2 subjects.",
         "2",
         {"Subjects = 2", "2\t"}},
        // One block of 2 holds a total of 2 as it stands.
        {{"2", "2", "2", "3"}, "", "2", {"Subjects = 2", "2\t"}},
        {{"", "", "", "3"},
         "The number of subjects in total was raised from 0 to 4, the smallest block of random "
         "size for 2 treatments.",
         "4",
         {"Subjects = 4", "random between 4 and 8", "4\t"}},
        {{"5", "0", "3", "3"},
         "The number of subjects in total was raised from 5 to 6, the smallest block of random "
         "size for 3 treatments.",
         "6",
         {"Subjects = 6", "random between 6 and 12", "6\t"}},
    };
    for (const Raise& c : raises) {
        SCOPED_TRACE(c.boxes[0]);
        QString text, box;
        Open(FormulaFamily::Random, 3, [&](FormulaWindow& f) {
            text = Run(f, c.boxes, nullptr, nullptr, false);
            // Read while the window is still there: the raised total has to replace what the user
            // typed, or the box and the schedule would disagree.
            box = f.Value(0)->text();
            f.Out()->clear();
        });
        for (const char* r : c.rows)
            EXPECT_TRUE(text.contains(r)) << r << "\n" << text.toStdString();
        EXPECT_EQ(box, c.total);
        // An empty message marks the case that needs no raise; it is tested for silence, which
        // guards the boundary where the total equals one block.
        if (*c.message == '\0') {
            EXPECT_TRUE(messages->Shown().empty());
        } else {
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt.toStdString(), c.message);
            // Masked, so the check holds whatever other flags the style carries.
            EXPECT_EQ(messages->Shown()[0].style & dlg::kInformation, dlg::kInformation);
        }
        messages->ClearShown();
    }
    // A final block of 2: the note, then the schedule.
    Open(FormulaFamily::Random, 3, [](FormulaWindow& f) {
        // 10 subjects in blocks of 4 leave 10 - 4 - 4 = 2. That is a multiple of the 2 treatments,
        // so the short block is allowed; 9 subjects would be refused.
        const QString text = Run(f, {"10", "4", "2", "3"}, nullptr, nullptr, false);
        EXPECT_TRUE(text.contains("10\t")) << text.toStdString();
        f.Out()->clear();
    });
    // One message only: the total is above one block, so no notice about raising it may appear
    // beside the note.
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The final block size will be 2 not 4 because\nthe number of subjects is not "
              "divisible by the block size.");
    messages->ClearShown();
}

// Every refusal of the schemes names the box and what it must hold: a typo is no number.
TEST_F(FormulaTest, SchemeRefusalsNameTheBox) {
    // No option field here, unlike the size cases: the schemes are run with the first option
    // throughout.
    struct Case {
        int16_t scheme;
        std::vector<const char*> boxes;
        const char* message;
    };
    // Shared by two cases, a text and a fraction. The limits are those of a signed 32-bit integer;
    // a blank box is not refused but means an automatic seed.
    const char* const seedRule =
        "Error: the box \"Seed (leave blank for automatic seed)\" must hold a whole number from "
        "-2147483648 to 2147483647.";
    // Each case is wrong in one respect only. 1 to 100001 is one number more than the 100000
    // allowed. 54 subjects are exactly two per treatment for 27 treatments, so the treatment limit
    // alone is broken. 6 is not a multiple of 4, and 9 not of 2; the 9 is above the block size of
    // 4, so it is not raised first.
    const Case cases[] = {
        {0,
         {"abc", "3", "1"},
         "Error: the box \"Integer Lower limit (x)\" must hold a whole number of 0 or more."},
        {0,
         {"-1", "5", "1"},
         "Error: the box \"Integer Lower limit (x)\" must hold a whole number of 0 or more."},
        // Exchanged, the -1 is still the upper box's.
        {0,
         {"5", "-1", "1"},
         "Error: the box \"Integer Upper limit (y)\" must hold a whole number of 1 or more."},
        {0,
         {"0", "0", "1"},
         "Error: the box \"Integer Upper limit (y)\" must hold a whole number of 1 or more."},
        {0,
         {"1", "100001", "1"},
         "Error: the boxes \"Integer Lower limit (x)\" and \"Integer Upper limit (y)\" must hold "
         "a series of at most 100000 numbers."},
        {0, {"1", "3", "xyz"}, seedRule},
        {0, {"1", "3", "1.5"}, seedRule},
        {1,
         {"2.5", "1"},
         "Error: the box \"Intervention-control pairs to allocate\" must hold a whole number from "
         "1 to 100000."},
        {1,
         {"4 pairs", "1"},
         "Error: the box \"Intervention-control pairs to allocate\" must hold a whole number from "
         "1 to 100000."},
        {1,
         {"", "1"},
         "Error: the box \"Intervention-control pairs to allocate\" must hold a whole number from "
         "1 to 100000."},
        {2,
         {"7", "1"},
         "Error: the box \"Number of subjects to allocate as case or control (must be EVEN)\" "
         "must hold an even whole number from 2 to 100000."},
        {3,
         {"54", "0", "27", "1"},
         "Error: the box \"Number of treatments\" must hold a whole number of at most 26."},
        {3,
         {"12", "four", "2", "1"},
         "Error: the box \"Number of subjects per block (0 for random)\" must hold a whole "
         "number of at most 100000."},
        {3, {"24", "6", "4", "1"}, "Block size must be divisible by the number of treatments."},
        {3,
         {"9", "4", "2", "1"},
         "Number of subjects must be divisible by the numer of treatments."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // As in the size refusals, "unset" tells a window that never ran from one that returned an
        // empty result.
        QString text = "unset";
        Open(FormulaFamily::Random, c.scheme,
             [&](FormulaWindow& f) { text = Run(f, c.boxes, nullptr, nullptr, false); });
        EXPECT_EQ(text, "");
        // Refused before any question: the refusal is the only message.
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt.toStdString(), c.message);
        messages->ClearShown();
    }
}

// Each scheme keeps its own box texts, as the user left them, while another is shown.
TEST_F(FormulaTest, EachSchemeKeepsItsOwnBoxes) {
    Open(FormulaFamily::Random, 0, [](FormulaWindow& f) {
        // Reads as many boxes as the current scheme uses, so a comparison also fails when the
        // number of boxes is wrong. It looks at the window anew on each call.
        const auto boxes = [&f] {
            std::vector<QString> texts;
            for (int i = 0; i <= f.LastInputIndex(); ++i) texts.push_back(f.Value(i)->text());
            return texts;
        };
        EXPECT_TRUE(Run(f, {"1", "3", "3"}, nullptr, nullptr, false).contains("Seed = 3"));
        f.Out()->clear();
        f.SelRandom(1)->click();
        // Blank, not "1" and "3" from the scheme before: a new scheme starts with nothing typed.
        EXPECT_EQ(boxes(), (std::vector<QString>{"", ""}));
        // Typed but never calculated. The last check finds it again, so the texts are kept on
        // switching and not only by Calculate.
        f.Value(0)->setText("5");
        f.SelRandom(3)->click();
        EXPECT_EQ(boxes(), (std::vector<QString>{"", "", "", ""}));
        f.SelRandom(0)->click();
        EXPECT_EQ(boxes(), (std::vector<QString>{"1", "3", "3"}));
        f.SelRandom(1)->click();
        EXPECT_EQ(boxes(), (std::vector<QString>{"5", ""}));
    });
}

// Closes one window three times with different answers. The order matters: only the last answer
// lets it go, and each earlier one must leave results for the next question to ask about.
TEST_F(FormulaTest, CloseQuestionKeepsResultsUntilAReportTakesThem) {
    NewReport();
    bool keptOpen = false;
    QString kept;
    Open(FormulaFamily::Size, 6, [&](FormulaWindow& f) {
        // The result is deliberately not cleared here, since a filled box is what brings up the
        // question.
        Run(f, {"10000", "30", "5"}, nullptr, nullptr, false);
        // Yes, then a cancelled report choice: the form stays with its results.
        messages->Queue(dlg::kResultYes);
        // No answer is queued in the list chooser yet, and that counts as cancelling the report
        // choice. Saying Yes must not lose the results when nothing was copied.
        f.close();
        // Stored and checked after the launch, together with the text that was kept.
        keptOpen = f.isVisible();
        kept = f.Out()->text();
        // Cancel keeps them too; Yes with a report copies them and closes.
        messages->Queue(dlg::kResultCancel);
        f.close();
        EXPECT_TRUE(f.isVisible());
        messages->Queue(dlg::kResultYes);
        // From here on the chooser picks the report made by NewReport, so the copy has a target
        // and the window may close.
        listChooser->answers = {"Report 1"};
        f.close();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(kept.contains("sample size = 313"));
    // One question for each close(): Yes without a report, Cancel, and Yes with a report.
    ASSERT_EQ(messages->Shown().size(), 3u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Results not saved, copy results to report?");
    EXPECT_EQ(messages->Shown()[0].caption, "Population survey");
    report::ReportForm* r = report::reportTable().currentReport();
    ASSERT_NE(r, nullptr);
    // Looked up in the report after the window has closed, which shows that the text was copied
    // and not just left in the result box.
    EXPECT_TRUE(r->Out->TextString().contains("sample size = 313"));
    // An empty box closes without a question.
    messages->ClearShown();
    Open(FormulaFamily::Size, 6, [](FormulaWindow& f) { f.close(); });
    EXPECT_TRUE(messages->Shown().empty());
}

// The same in the window's own modal loop: a cancelled report choice must not end it.
TEST_F(FormulaTest, CancelledReportChoiceKeepsTheModalWindowOpen) {
    NewReport();
    launch::SetCalculatorShowService(std::make_shared<launch::InteractiveCalculatorShowService>());
    bool stillOpen = false;
    QString kept;
    // Drives the window once its modal loop runs.
    QTimer driver;
    // Says which action is due. Each action ends with a close, and what that close did is looked
    // at on a later tick, when control is back in the modal loop.
    int step = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Null until the window is up, and also when the active modal widget is of another type;
        // such ticks do nothing.
        auto* f = qobject_cast<FormulaWindow*>(QApplication::activeModalWidget());
        if (f == nullptr) return;
        if (step == 0) {
            Run(*f, {"10000", "30", "5"}, nullptr, nullptr, false);
            messages->Queue(dlg::kResultYes);  // and no report chosen
            // Moved on before close(), so a tick that arrives while the close is being handled
            // cannot start the calculation again.
            step = 1;
            f->close();
        } else if (step == 1) {
            // Reached only if the loop survived the first close. Had the window ended, no further
            // tick would find it, the launcher would return, and stillOpen would stay false.
            stillOpen = f->isVisible();
            kept = f->Out()->text();
            // No gives up the results and lets the window close, which ends the modal loop and
            // allows the launcher to return.
            messages->Queue(dlg::kResultNo);
            step = 2;
            f->close();
        }
    });
    // Started before the launch, because the next line blocks; the ticks are then delivered by the
    // window's own loop.
    driver.start(10);
    launch::LaunchSampleSizeCalculator(2207, 6);
    // The show service is shared, so the interactive one is taken out before the checks; left in
    // place, it would make a later launch wait for a user.
    launch::SetCalculatorShowService(nullptr);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(kept.contains("sample size = 313"));
    // Two closes, two questions: the Yes with no report chosen and the final No.
    EXPECT_EQ(messages->Shown().size(), 2u);
}

}  // namespace
}  // namespace korvane::analyses::design
