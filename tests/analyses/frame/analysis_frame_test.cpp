// analysis_frame_test.cpp: every exit of the analysis frame: a full run, a cancelled
// selection, a missing template, a cancelled report choice, an own check after the report was
// chosen, failed steps reported once, a computation that throws and the grouping switch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/frame/analysis_frame.h"

#include <QFile>
#include <stdexcept>

#include "platform/dialogs/dialog_context.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"

namespace korvane::analyses::testing {
namespace {

namespace dlg = platform::dialogs;

constexpr int32_t kHelp = 140204;

// Builds on the shared fixture by adding a one-template folder and a three-column workbook. Tests
// script the user's answers first, then call RunAnalysisFrame, then compare what the computation
// recorded while running with the state left afterwards.
class AnalysisFrameTest : public AnalysisTest {
protected:
    // The base SetUp comes first because it resets the program state and installs the hosts that
    // NewBook works through. A fatal assertion here keeps the test body from running.
    void SetUp() override {
        AnalysisTest::SetUp();
        ASSERT_TRUE(templates.isValid());
        QFile f(templates.filePath("frame_test.rtf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi /h//\\pard First /*a/, second /*b/.\\par }");
        f.close();
        report::SetTemplateFolder(templates.path() + u'/');
        // With its title, each column takes up rows 1 to 4, hence the 4 passed to Columns in the
        // tests. "Right" has an empty cell in row 3, and "Group" splits the rows into two groups,
        // x and y.
        NewBook({{"Left", {"1", "2", "4"}}, {"Right", {"3", "", "9"}}, {"Group", {"x", "y", "x"}}});
    }

    // The two-column frame: fields "a" and "b" get the two titles, and what the computation
    // saw is kept.
    AnalysisFrame TwoColumns() {
        AnalysisFrame frame;
        frame.templateFile = QStringLiteral("frame_test.rtf");
        frame.helpContext = kHelp;
        frame.selection.fetchMode = 2;
        // Equal limits demand exactly two columns, which the prompt words as "Select DATA (2
        // columns)". A test that wants one column must lower both.
        frame.selection.minColumns = frame.selection.maxColumns = 2;
        frame.selection.groupingChoice = true;
        frame.selection.minGroups = frame.selection.maxGroups = 2;
        // The lambda captures the fixture, so the frame must not outlive the test. It samples the
        // pointer and the calculation flag here because both are back to idle once the frame
        // returns.
        frame.compute = [this] {
            ++computeRuns;
            pointerInCompute = dlg::ScreenPointer();
            calculationInCompute = services::CalculationRunning();
            const auto& records = worksheet::analysisData().ColumnRecords;
            // Starting afresh keeps a second run in the same test from adding its titles to those
            // of the first.
            titles.clear();
            for (const auto& r : records) titles.push_back(r.Title);
            report::FillTemplateField(QStringLiteral("a"),
                                      titles.size() > 0 ? titles[0] : QString());
            // The size check lets the same computation serve a one-column selection: field "b"
            // then gets an empty text instead of an out-of-range read.
            report::FillTemplateField(QStringLiteral("b"),
                                      titles.size() > 1 ? titles[1] : QString());
            return true;
        };
        return frame;
    }

    QTemporaryDir templates;
    int computeRuns = 0;
    // -1 is neither the idle value 0 nor the busy value 11, so a computation that never ran can't
    // pass for either.
    int pointerInCompute = -1;
    bool calculationInCompute = false;
    std::vector<QString> titles;
};

TEST_F(AnalysisFrameTest, FullRunAppendsTheFragmentAndCleansUp) {
    Select(Columns({1, 2}, 4));
    report::TemplateChecker check;
    EXPECT_TRUE(RunAnalysisFrame(TwoColumns()));
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(computeRuns, 1);
    EXPECT_EQ(titles, (std::vector<QString>{"Left", "Right"}));
    EXPECT_EQ(pointerInCompute, 11);
    EXPECT_TRUE(calculationInCompute);
    // No report was open: one is made without asking, and the fragment lands there.
    EXPECT_TRUE(reportChooser->shown.empty());
    // This must be an assertion that stops the test, because Report() is null without an open
    // report and is dereferenced below.
    ASSERT_EQ(OpenReports(), 1);
    EXPECT_TRUE(ReportText().contains("First Left, second Right.")) << ReportText().toStdString();
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), kHelp);
    EXPECT_TRUE(MessagePrompts().empty());
    EXPECT_FALSE(services::CalculationRunning());
    EXPECT_EQ(dlg::ScreenPointer(), 0);
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
    EXPECT_EQ(SelectionPrompts(), (std::vector<QString>{"Select DATA (2 columns)"}));

    // A second run appends behind the first, into the report the user picks.
    ActivateBook();
    // The reversed column order gives "First Right, second Left.", so the two fragments can be
    // told apart and their order checked.
    Select(Columns({2, 1}, 4));
    ChooseReport("Report 1");
    EXPECT_TRUE(RunAnalysisFrame(TwoColumns()));
    EXPECT_EQ(OpenReports(), 1);
    const QString text = ReportText();
    EXPECT_LT(text.indexOf("First Left, second Right."), text.indexOf("First Right, second Left."));
}

// The flag tells which steps ran: a routine that stops before the report choice neither sets
// nor clears it, so a flag set beforehand survives; one that stops at the choice clears it.
TEST_F(AnalysisFrameTest, EarlyExitsWriteNothing) {
    struct Case {
        const char* name;
        // Scripts the user's answers and alters the frame just before the run.
        std::function<void(AnalysisFrameTest&, AnalysisFrame&)> arrange;
        bool calculationAfter;
        std::vector<QString> messages;
        // Counts the reports open after the case, including those left by earlier cases. The case
        // that opens a report therefore stands last, and the ones before it can expect 0.
        int reports;
    };
    const Case cases[] = {
        {"selection cancelled",
         [](AnalysisFrameTest& t, AnalysisFrame&) { t.CancelSelection(); },
         true,
         {},
         0},
        {"question before the selection declined",
         [](AnalysisFrameTest&, AnalysisFrame& f) { f.beforeSelection = [] { return false; }; },
         true,
         {},
         0},
        {"question after the selection declined",
         [](AnalysisFrameTest& t, AnalysisFrame& f) {
             // The selection has to succeed, or the run would end before it reached the question
             // under test.
             t.Select(Columns({1, 2}, 4));
             f.afterSelection = [] { return false; };
         },
         true,
         {},
         0},
        {"template missing",
         [](AnalysisFrameTest& t, AnalysisFrame& f) {
             t.Select(Columns({1, 2}, 4));
             f.templateFile = QStringLiteral("absent.rtf");
         },
         true,
         {report::MissingTemplatePrompt("absent.rtf")},
         0},
        {"report choice cancelled",
         [](AnalysisFrameTest& t, AnalysisFrame&) {
             // With no report open the frame makes one without asking, so a report must exist for
             // there to be a choice to cancel.
             ASSERT_TRUE(t.reportHost.NewDocumentWindow(1));
             // Opening the report moved the current window away from the workbook, and the
             // selection needs the workbook.
             t.ActivateBook();
             t.Select(Columns({1, 2}, 4));
             t.ChooseReport(QString());
         },
         false,
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the cases, so the counter and the shown messages are reset for
        // each.
        computeRuns = 0;
        messages->ClearShown();
        ActivateBook();
        AnalysisFrame frame = TwoColumns();
        c.arrange(*this, frame);
        // The flag is set before the run so that "left alone" (still true) differs from "cleared"
        // (false). Starting from false, the two would look the same.
        services::BeginCalculation();
        EXPECT_FALSE(RunAnalysisFrame(frame));
        EXPECT_EQ(computeRuns, 0);
        EXPECT_EQ(services::CalculationRunning(), c.calculationAfter);
        EXPECT_EQ(MessagePrompts(), c.messages);
        EXPECT_EQ(OpenReports(), c.reports);
        // ReportText is also empty when no report exists, so this one check covers the cases with
        // 0 reports and the case with a blank one.
        EXPECT_TRUE(ReportText().trimmed().isEmpty());
        EXPECT_EQ(dlg::ScreenPointer(), 0);
        EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
        // Each scripted step must have been used up, since a leftover would answer a prompt of the
        // next case.
        EXPECT_TRUE(worksheet::selectionScript().steps.empty());
        services::EndCalculation();
    }
}

TEST_F(AnalysisFrameTest, MissingTemplateIsNamedOnce) {
    Select(Columns({1, 2}, 4));
    AnalysisFrame frame = TwoColumns();
    frame.templateFile = QStringLiteral("absent.rtf");
    EXPECT_FALSE(RunAnalysisFrame(frame));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Report Generator");
}

TEST_F(AnalysisFrameTest, OwnCheckAfterTheReportWasChosen) {
    Select(Columns({1, 2}, 4));
    AnalysisFrame frame = TwoColumns();
    frame.compute = [] {
        dlg::ShowCenteredMessage(QStringLiteral("Variance is zero."), dlg::kStyleOkExclamation);
        return false;
    };
    bool flushed = false;
    // The hook belongs to the output step, so it must stay silent when the computation returns
    // false.
    frame.afterFlush = [&](QWidget*) { flushed = true; };
    EXPECT_FALSE(RunAnalysisFrame(frame));
    EXPECT_FALSE(flushed);
    // The report was chosen (made) but receives nothing; the check's message is the only one.
    EXPECT_EQ(OpenReports(), 1);
    EXPECT_TRUE(ReportText().trimmed().isEmpty());
    EXPECT_EQ(MessagePrompts(), (std::vector<QString>{"Variance is zero."}));
    EXPECT_FALSE(services::CalculationRunning());
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
}

TEST_F(AnalysisFrameTest, FailedStepsAreReportedOnceAtTheEnd) {
    Select(Columns({1, 2}, 4));
    AnalysisFrame frame = TwoColumns();
    // The original computation is copied before it is replaced. Calling frame.compute from inside
    // the new lambda would call the lambda itself without end.
    const auto fill = frame.compute;
    frame.compute = [&] {
        NoteAnalysisFault(QStringLiteral("Division by zero"));
        EXPECT_TRUE(AnalysisFaultPending());
        // The second fault is noted while the first is pending. Only the first, "Division by
        // zero", is expected in the message.
        NoteAnalysisFault(QStringLiteral("Overflow"));
        return fill();
    };
    bool flushed = false;
    // Report() is looked up when the hook runs, because no report exists yet when the lambda is
    // created.
    frame.afterFlush = [&](QWidget* out) { flushed = out == Report()->Out; };
    // Resume-next: the rest of the routine runs and the fragment still reaches the report.
    EXPECT_TRUE(RunAnalysisFrame(frame));
    EXPECT_TRUE(flushed);
    EXPECT_TRUE(ReportText().contains("First Left, second Right."));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Error: Division by zero");
    EXPECT_EQ(messages->Shown()[0].style, 48);
    EXPECT_FALSE(AnalysisFaultPending());

    // A fault left over from outside a frame is not reported by the next analysis.
    NoteAnalysisFault(QStringLiteral("stale"));
    ActivateBook();
    Select(Columns({1, 2}, 4));
    ChooseReport("Report 1");
    // Drops the message of the first run, so that the empty list below speaks for the second run
    // alone.
    messages->ClearShown();
    EXPECT_TRUE(RunAnalysisFrame(TwoColumns()));
    EXPECT_TRUE(MessagePrompts().empty());
}

TEST_F(AnalysisFrameTest, ComputationThatThrowsWritesNothing) {
    Select(Columns({1, 2}, 4));
    AnalysisFrame frame = TwoColumns();
    frame.compute = [] {
        // One field is filled before the throw, to show that a half-filled template doesn't reach
        // the report.
        report::FillTemplateField(QStringLiteral("a"), QStringLiteral("half"));
        throw std::runtime_error("Subscript out of range");
        // Never reached, but it gives the lambda its bool return type. Without it the type would
        // be void, which doesn't fit a callback that returns bool.
        return true;
    };
    EXPECT_FALSE(RunAnalysisFrame(frame));
    EXPECT_TRUE(ReportText().trimmed().isEmpty());
    EXPECT_EQ(MessagePrompts(), (std::vector<QString>{"Error: Subscript out of range"}));
    EXPECT_FALSE(services::CalculationRunning());
}

TEST_F(AnalysisFrameTest, GroupingSwitchSelectsAgainByTheOtherMethod) {
    // By column -> by identifier: the identifier and data prompts follow, groups become columns.
    worksheetHost.SetUseGroupID(false);
    // Steps are consumed in order: the switch answers the first data prompt, column 3 the
    // identifier prompt and column 1 the new data prompt.
    SwitchGrouping();
    Select(Columns({3}, 4));
    Select(Columns({1}, 4));
    EXPECT_TRUE(RunAnalysisFrame(TwoColumns()));
    EXPECT_TRUE(worksheetHost.UseGroupID());
    EXPECT_EQ(worksheetHost.settingsSaves, 1);
    EXPECT_EQ(SelectionPrompts(), (std::vector<QString>{"Select DATA (2 columns)",
                                                        "Select GROUP IDENTIFIERS (Min 1: Max 20)",
                                                        "Select DATA (1 column)"}));
    // Identifiers x, y, x split the entries 1, 2, 4 into x with 1 and 4 and y with 2, which makes
    // the two columns the frame requires.
    EXPECT_EQ(titles, (std::vector<QString>{"Left_Group_x", "Left_Group_y"}));
    EXPECT_FALSE(worksheet::worksheetState().GroupingModeSwitched);

    // And back, twice over: identifier -> column -> identifier -> column.
    ActivateBook();
    // Prompts accumulate across runs, so the three from the first run are cleared before counting.
    worksheet::selectionScript().prompts.clear();
    SwitchGrouping();
    SwitchGrouping();
    SwitchGrouping();
    Select(Columns({2, 1}, 4));
    ChooseReport("Report 1");
    EXPECT_TRUE(RunAnalysisFrame(TwoColumns()));
    EXPECT_FALSE(worksheetHost.UseGroupID());
    // Each switch saves the settings once: one from the first run plus three here.
    EXPECT_EQ(worksheetHost.settingsSaves, 4);
    EXPECT_EQ(titles, (std::vector<QString>{"Right", "Left"}));
    // Three prompts were answered by a switch and the fourth by the selection.
    EXPECT_EQ(SelectionPrompts().size(), 4u);
}

TEST_F(AnalysisFrameTest, NoGroupingChoiceIgnoresTheGroupSetting) {
    // The identifier setting is on, yet the single prompt below shows that no identifiers are
    // asked for.
    worksheetHost.SetUseGroupID(true);
    Select(Columns({1}, 4));
    AnalysisFrame frame = TwoColumns();
    frame.selection.minColumns = frame.selection.maxColumns = 1;
    frame.selection.groupingChoice = false;
    EXPECT_TRUE(RunAnalysisFrame(frame));
    EXPECT_EQ(titles, (std::vector<QString>{"Left"}));
    EXPECT_EQ(SelectionPrompts(), (std::vector<QString>{"Select DATA (1 column)"}));
}

// The analysis frame's own place for the busy pointer is before the questions and the
// selection; the others leave it to later steps.
TEST_F(AnalysisFrameTest, BusyPointerBeforeTheSelection) {
    for (BusyPointer busy : {BusyPointer::BeforeSelection, BusyPointer::BeforeTemplate,
                             BusyPointer::AfterReportChoice, BusyPointer::Never}) {
        SCOPED_TRACE(int(busy));
        ActivateBook();
        Select(Columns({1, 2}, 4));
        // The first pass finds no report and is not asked. Later passes find the one it made, so
        // only they need an answer queued.
        if (OpenReports() > 0) ChooseReport("Report 1");
        AnalysisFrame frame = TwoColumns();
        frame.busy = busy;
        int before = -1;
        frame.beforeSelection = [&] {
            // The pointer is read inside the hook, as it is back to 0 by the time the frame
            // returns.
            before = dlg::ScreenPointer();
            return true;
        };
        EXPECT_TRUE(RunAnalysisFrame(frame));
        EXPECT_EQ(before, busy == BusyPointer::BeforeSelection ? 11 : 0);
        EXPECT_EQ(dlg::ScreenPointer(), 0);
    }
}

}  // namespace
}  // namespace korvane::analyses::testing
