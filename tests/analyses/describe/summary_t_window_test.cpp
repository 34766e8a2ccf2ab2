// summary_t_window_test.cpp: the summary-data form's modes, its Enter key, and the checks that
// refuse a size below 2 or a standard deviation that is not positive, naming the box.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/summary_t_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "launch/option_form.h"
#include "platform/dialogs/message_box.h"
#include "services/settings.h"
#include "tests/qt_test_app.h"

namespace korvane::analyses::describe {
namespace {

// Drives the summary-data form in two ways. Some tests queue an answer on a scripted form and call
// RunSummaryTForm, then check the values or the refusal message; others build a real SummaryTForm
// and work its boxes, keys and buttons. A queued answer holds six box texts, size, mean and
// deviation of sample 1 and then of sample 2, and a flag that is true for OK and false for a
// cancel. SetUp installs the scripted form and a counting beep before each test, and TearDown
// takes both out again.
class SummaryForm : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        services::Settings().DefaultConfidence = 95;  // no confidence prompt
        // The fixture keeps its own share of the form, so a test can queue answers before a run
        // and read Shown() after it.
        form = std::make_shared<ScriptedSummaryTForm>();
        SetSummaryTFormService(form);
        SetSummaryTBeep([this] { ++beeps; });
    }
    void TearDown() override {
        SetSummaryTFormService(nullptr);
        // The beep handler holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        SetSummaryTBeep(nullptr);
        services::Settings().DefaultConfidence = 0;
    }
    // The answer is queued first because the form is asked for it inside RunSummaryTForm. An empty
    // result means a cancelled or a refused form.
    std::optional<SummaryTValues> Run(SummaryTMode mode, ScriptedSummaryTForm::Answer a) {
        form->Queue(std::move(a));
        return RunSummaryTForm(mode, 140203);
    }
    std::shared_ptr<ScriptedSummaryTForm> form;
    int beeps = 0;
};

TEST_F(SummaryForm, UnpairedReadsBothSamples) {
    // A size of 2 is the smallest accepted, and the mean of -3 shows that only sizes and
    // deviations are bound by a rule on their range.
    const auto v = Run(SummaryTMode::Unpaired, {{"2", "1.5", "0.5", "12", "-3", "2.25"}, true});
    ASSERT_TRUE(v);
    // The setting is a percentage and the result a fraction: 95 becomes 0.95.
    EXPECT_DOUBLE_EQ(v->confidence, 0.95);
    EXPECT_EQ(v->n1, 2);
    EXPECT_DOUBLE_EQ(v->mean1, 1.5);
    EXPECT_DOUBLE_EQ(v->sd1, 0.5);
    EXPECT_EQ(v->n2, 12);
    EXPECT_DOUBLE_EQ(v->mean2, -3);
    EXPECT_DOUBLE_EQ(v->sd2, 2.25);
    ASSERT_EQ(form->Shown().size(), 1u);
    EXPECT_EQ(form->Shown()[0].size(), 6u);
    EXPECT_EQ(form->Shown()[0][0], "Sample 1 size:");
    EXPECT_EQ(beeps, 0);
}

TEST_F(SummaryForm, SingleSampleHidesAndIgnoresTheSecondSample) {
    // A size of "1" and a deviation of "0" for sample 2 would both be refused in unpaired mode.
    // The fifth box stays in use and its 3.5 arrives in mean2.
    const auto v = Run(SummaryTMode::SingleSample, {{"10", "4", "1.2", "1", "3.5", "0"}, true});
    ASSERT_TRUE(v) << "the hidden size and deviation boxes are not read";
    EXPECT_EQ(v->n1, 10);
    EXPECT_DOUBLE_EQ(v->mean2, 3.5);  // the population mean
    EXPECT_EQ(form->Shown()[0],
              (std::vector<QString>{"Sample size:", "Sample mean:", "Sample standard deviation:",
                                    "Population mean:"}));
}

// A value the test cannot take is named with its box and rule when OK is pressed, and the form
// stays open for it to be mended: no silent close, no report.
TEST_F(SummaryForm, RefusedInputNamesItsBoxAndKeepsTheFormOpen) {
    platform::dialogs::ScopedScriptedMessages messages;
    struct Case {
        ScriptedSummaryTForm::Answer answer;
        const char* named;
    };
    // The endings of the two rules; the loop below joins one of them to the named box to build the
    // whole message.
    const QString size = QStringLiteral(": a sample size must be a whole number of 2 or more.");
    const QString sd = QStringLiteral(": a standard deviation must be a number above 0.");
    const Case refused[] = {
        {{{"1", "4", "1.2", "5", "3", "1"}, true}, "The \"Sample 1 size\" box holds \"1\""},
        {{{"5", "4", "1.2", "1", "3", "1"}, true}, "The \"Sample 2 size\" box holds \"1\""},
        {{{"5", "4", "0", "5", "3", "1"}, true},
         "The \"Sample 1 standard deviation\" box holds \"0\""},
        {{{"5", "4", "-0.3", "5", "3", "1"}, true},
         "The \"Sample 1 standard deviation\" box holds \"-0.3\""},
        {{{"5", "4", "1.2", "5", "3", "abc"}, true},
         "The \"Sample 2 standard deviation\" box holds \"abc\""},
        {{{"five", "4", "1.2", "5", "3", "1"}, true}, "The \"Sample 1 size\" box holds \"five\""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.named);
        // Messages gather across runs, so they are cleared for the count of one to belong to this
        // case. Each case has a single bad box.
        messages->ClearShown();
        EXPECT_FALSE(Run(SummaryTMode::Unpaired, c.answer));
        ASSERT_EQ(messages->Shown().size(), 1u);
        const QString named = QString::fromUtf8(c.named);
        // The box name picks the rule: "Sample 2 size" takes the size ending, "Sample 2 standard
        // deviation" the other.
        EXPECT_EQ(messages->Shown()[0].prompt, QStringLiteral("Error: invalid data input.\n") +
                                                   named + (named.contains("size") ? size : sd));
    }
    EXPECT_EQ(beeps, 0);
    // Single sample: only its own boxes are checked.
    messages->ClearShown();
    // The second sample's size and deviation are empty here, so reading either would name a
    // different box. The label also loses its number: "Sample size", not "Sample 1 size".
    EXPECT_FALSE(Run(SummaryTMode::SingleSample, {{"1", "4", "1.2", "", "3", ""}, true}));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(
        messages->Shown()[0].prompt,
        QStringLiteral("Error: invalid data input.\nThe \"Sample size\" box holds \"1\"") + size);
    messages->ClearShown();
    // These values would pass every check, so the empty result comes from the cancel alone.
    EXPECT_FALSE(Run(SummaryTMode::Unpaired, {{"5", "4", "1.2", "5", "3", "1"}, false}));
    EXPECT_TRUE(messages->Shown().empty()) << "a cancelled form says nothing";
}

// The refused box stays open with its text for mending; once mended, OK closes the form.
TEST_F(SummaryForm, ARefusedBoxIsMendedInTheOpenForm) {
    platform::dialogs::ScopedScriptedMessages messages;
    SummaryTForm f;
    f.SetMode(SummaryTMode::Unpaired);
    f.show();
    const char* texts[] = {"10", "4", "-0.3", "12", "3", "1"};
    // Text() counts the boxes from 1 and the array from 0. Box 3, the first deviation, gets the
    // -0.3 that is refused.
    for (int i = 1; i <= 6; ++i) f.Text(i)->setText(QString::fromLatin1(texts[i - 1]));
    f.Command1()->click();
    EXPECT_TRUE(f.isVisible());
    // Tag records how the form was closed, so it must stay empty after a refusal.
    EXPECT_TRUE(f.Tag().isEmpty());
    ASSERT_EQ(messages->Shown().size(), 1u);
    // InputFault gives the message without its heading: section from field 1 drops the first line
    // and keeps the rest.
    EXPECT_EQ(f.InputFault(), messages->Shown()[0].prompt.section(u'\n', 1));
    f.Text(3)->setText(QStringLiteral("0.3"));
    // The fault follows the present text of the boxes, so it clears before OK is pressed again.
    EXPECT_TRUE(f.InputFault().isEmpty());
    f.Command1()->click();
    EXPECT_EQ(f.Tag(), "OK");
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SummaryForm, CancelledConfidencePromptEndsBeforeTheForm) {
    // Replaces the 95 from SetUp, so that the confidence prompt appears.
    services::Settings().DefaultConfidence = 0;
    launch::ScopedScriptedOptions options;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    EXPECT_FALSE(RunSummaryTForm(SummaryTMode::SingleSample, 140202));
    EXPECT_EQ(options->Shown().size(), 1u);
    // The form was never reached, which is why no answer is queued for it.
    EXPECT_TRUE(form->Shown().empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(SummaryForm, EnterMovesToTheNextBoxAndNeverCloses) {
    SummaryTForm f;
    f.SetMode(SummaryTMode::SingleSample);
    f.show();
    // Qt reports a focus widget only in the active window, so the form is made active before the
    // focus is set and checked.
    QApplication::setActiveWindow(&f);
    f.Text(1)->setFocus();
    QTest::keyClick(f.Text(1), Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Tag().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.Text(2));
    f.Command2()->click();
    EXPECT_EQ(f.Tag(), "Cancel");
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace korvane::analyses::describe
