// help_calls_test.cpp: help markers in reports and the owner rule of the help calls.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/help_calls.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "shell/busy_state.h"
#include "tests/qt_test_app.h"

namespace sh = korvane::shell;
namespace help = korvane::platform::help;
namespace dlg = korvane::platform::dialogs;

namespace {

TEST(HelpMarkers, NearestMarkerBeforeTheCursor) {
    const QString report = "/h/100/Summary\rmean 3\r/h/200/Test\rt = 2\r/h/0/Zero\r/h/abc/Bad\r";
    const struct {
        int position;
        int32_t expected;
    } rows[] = {
        {0, 0},                                            // very start: no marker above
        {10, 100},                                         // inside the first section
        {static_cast<int>(report.indexOf("t = 2")), 200},  // inside the second section
        {static_cast<int>(report.indexOf("Zero")), 0},     // a 0 marker counts as none
        {static_cast<int>(report.indexOf("Bad")), 0},      // text that is no number
        {1000, 0},                                         // past the end: the last marker, "abc"
    };
    for (const auto& r : rows)
        EXPECT_EQ(sh::HelpMarkerBefore(report, r.position), r.expected) << r.position;
}

class FakeDocs : public sh::DocumentWindows {
public:
    int kind = -1;
    QWidget* control = nullptr;
    int CurrentWindowKind() const override { return kind; }
    QWidget* CurrentWorkbookWindow() const override { return nullptr; }
    QWidget* CurrentDocumentWindow() const override { return nullptr; }
    QWidget* CurrentDocumentControl() const override { return control; }
    void SetWorkbookMenusEnabled(QWidget*, bool) override {}
    bool DocumentBarVisible() const override { return false; }
    void ClearMainWindowTag() override {}
};

TEST(HelpCalls, OwnerRuleAndReportSections) {
    korvane::testing::AppGuard app;
    // A report window opened by an earlier test in this process would decide the owner.
    sh::ResetHelpCalls();
    auto recorder = std::make_shared<help::RecordingHelpService>();
    help::ScopedHelpService scope(recorder);
    QWidget main, grid;
    QTextEdit report;
    dlg::SetMainWindow(&main);
    auto docs = std::make_shared<FakeDocs>();
    sh::SetDocumentWindows(docs);
    docs->kind = 0;
    docs->control = &grid;

    // Before any report window: the main window owns the index, even with a workbook current.
    sh::ShowHelpContents();
    ASSERT_EQ(recorder->Calls().size(), 1u);
    EXPECT_EQ(recorder->Calls()[0].kind, help::RecordingHelpService::Kind::Index);
    EXPECT_EQ(recorder->Calls()[0].ownerAtCall, &main);

    sh::SetLastReportWindowHandle(&report);
    sh::ShowHelpContents();
    EXPECT_EQ(recorder->Calls()[1].ownerAtCall, &grid);

    // F1 in a report: the marker of the section at the cursor, else the control's context.
    docs->kind = 1;
    docs->control = &report;
    report.setPlainText("/h/100/First\nsome text\n/h/200/Second\nmore");
    report.setProperty("HelpContextID", 42);
    QTextCursor c = report.textCursor();
    c.setPosition(static_cast<int>(report.toPlainText().indexOf("more")));
    report.setTextCursor(c);
    sh::ShowHelpForControl(&report);
    EXPECT_EQ(recorder->Calls()[2].context, 200);
    EXPECT_EQ(recorder->Calls()[2].ownerAtCall, &report);
    c.setPosition(0);
    report.setTextCursor(c);
    sh::ShowHelpForControl(&report);
    EXPECT_EQ(recorder->Calls()[3].context, 42);
    report.setProperty("HelpContextID", 0);
    sh::ShowHelpForControl(&report);
    EXPECT_EQ(recorder->Calls()[4].kind, help::RecordingHelpService::Kind::Index);

    docs->kind = -1;  // no current document: no owner
    sh::ShowHelpTopic(120999);
    EXPECT_EQ(recorder->Calls()[5].ownerAtCall, nullptr);
    sh::CloseAllHelpWindows();
    EXPECT_EQ(recorder->Calls()[6].kind, help::RecordingHelpService::Kind::CloseAll);
    sh::SetDocumentWindows(nullptr);
    dlg::SetMainWindow(nullptr);
    sh::ResetHelpCalls();
}

TEST(HelpCalls, UndoAndPasteReachTheControl) {
    korvane::testing::AppGuard app;
    QTextEdit box;
    box.setPlainText("abc");
    QTextCursor c = box.textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText("d");
    box.setTextCursor(c);
    sh::UndoInControl(&box);
    EXPECT_EQ(box.toPlainText(), "abc");
    sh::PasteIntoControl(nullptr);  // nothing to do, no crash
}

}  // namespace
