// summary_t_window_test.cpp: the summary-data form's modes, its Enter key, and the checks that
// refuse a size below 2 or a standard deviation that is not positive.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/summary_t_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "launch/option_form.h"
#include "services/settings.h"
#include "tests/qt_test_app.h"

namespace korvane::analyses::describe {
namespace {

class SummaryForm : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        services::Settings().DefaultConfidence = 95;  // no confidence prompt
        form = std::make_shared<ScriptedSummaryTForm>();
        SetSummaryTFormService(form);
        SetSummaryTBeep([this] { ++beeps; });
    }
    void TearDown() override {
        SetSummaryTFormService(nullptr);
        SetSummaryTBeep(nullptr);
        services::Settings().DefaultConfidence = 0;
    }
    std::optional<SummaryTValues> Run(SummaryTMode mode, ScriptedSummaryTForm::Answer a) {
        form->Queue(std::move(a));
        return RunSummaryTForm(mode, 140203);
    }
    std::shared_ptr<ScriptedSummaryTForm> form;
    int beeps = 0;
};

TEST_F(SummaryForm, UnpairedReadsBothSamples) {
    const auto v = Run(SummaryTMode::Unpaired, {{"2", "1.5", "0.5", "12", "-3", "2.25"}, true});
    ASSERT_TRUE(v);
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
    const auto v = Run(SummaryTMode::SingleSample, {{"10", "4", "1.2", "1", "3.5", "0"}, true});
    ASSERT_TRUE(v) << "the hidden size and deviation boxes are not read";
    EXPECT_EQ(v->n1, 10);
    EXPECT_DOUBLE_EQ(v->mean2, 3.5);  // the population mean
    EXPECT_EQ(form->Shown()[0],
              (std::vector<QString>{"Sample size:", "Sample mean:", "Sample standard deviation:",
                                    "Population mean:"}));
}

TEST_F(SummaryForm, RefusedInputBeepsAndCancelIsSilent) {
    struct Case {
        ScriptedSummaryTForm::Answer answer;
        const char* why;
    };
    const Case refused[] = {
        {{{"1", "4", "1.2", "5", "3", "1"}, true}, "a size of 1"},
        {{{"5", "4", "1.2", "1", "3", "1"}, true}, "a second size of 1"},
        {{{"5", "4", "0", "5", "3", "1"}, true}, "a deviation of 0"},
        {{{"5", "4", "-1.2", "5", "3", "1"}, true}, "a negative deviation"},
        {{{"5", "4", "1.2", "5", "3", "abc"}, true}, "text for a deviation reads 0"},
        {{{"five", "4", "1.2", "5", "3", "1"}, true}, "text for a size reads 0"},
    };
    int expected = 0;
    for (const Case& c : refused) {
        EXPECT_FALSE(Run(SummaryTMode::Unpaired, c.answer)) << c.why;
        EXPECT_EQ(beeps, ++expected) << c.why;
    }
    EXPECT_FALSE(Run(SummaryTMode::Unpaired, {{"5", "4", "1.2", "5", "3", "1"}, false}));
    EXPECT_EQ(beeps, expected) << "a cancelled form does not beep";
}

TEST_F(SummaryForm, CancelledConfidencePromptEndsBeforeTheForm) {
    services::Settings().DefaultConfidence = 0;
    launch::ScopedScriptedOptions options;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel);
    EXPECT_FALSE(RunSummaryTForm(SummaryTMode::SingleSample, 140202));
    EXPECT_EQ(options->Shown().size(), 1u);
    EXPECT_TRUE(form->Shown().empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(SummaryForm, EnterMovesToTheNextBoxAndNeverCloses) {
    SummaryTForm f;
    f.SetMode(SummaryTMode::SingleSample);
    f.show();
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
