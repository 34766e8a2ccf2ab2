// opening_dialog_test.cpp: the "Open or Create File" dialog: the recent list, Enter and Esc,
// options against the list, a file that is gone, new documents and browsing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/opening_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using testing::Flush;

// Drives the opening dialog with key and mouse events over three saved workbooks, then checks what
// was opened through the workbook and report tables. Each test hands Run a callback, which works
// on the dialog while ShowOpeningDialog is still waiting in it; results are read inside the
// callback or after Run returns. The recent list in services::Settings() is shared state: SetUp
// fills it, the dialog shows it, and opening a file changes it. Messages and file choices go
// through the fixture's messages_ and files_, which record what was shown.
class OpeningDialogTest : public testing::ShellTest {
protected:
    // The order of the names matters: the tests rely on first.kvw in row 0, second.kvw in row 1
    // and third.kvw in row 2.
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* name : {"first.kvw", "second.kvw", "third.kvw"}) {
            platform::grid::Workbook book;
            book.setText(1, 1, QString::fromUtf8(name));
            ASSERT_TRUE(platform::grid::saveWorkbookFile(book, Path(QString::fromUtf8(name))).ok);
            AddRecentFile(Path(QString::fromUtf8(name)));
        }
    }
    // Runs the dialog; action works on it once it is up.
    void Run(std::function<void(OpeningDialog*)> action) {
        // The callback has to be in place before ShowOpeningDialog, because that call does not
        // return until the dialog closes. The action is captured by value, as it runs later from
        // inside that call.
        korvane::testing::WhenModalShown([action](QWidget* w) {
            auto* d = qobject_cast<OpeningDialog*>(w);
            ASSERT_NE(d, nullptr);
            action(d);
            // Whatever the action left open is closed, so the test never hangs.
            if (d->isVisible()) d->done(0);
        });
        ShowOpeningDialog(nullptr);
        Flush();
    }
    // Gives an empty string when no workbook is current, so a caption check fails plainly instead
    // of reading through a null pointer.
    static QString OpenCaption() {
        worksheet::WorksheetForm* f = worksheet::workbookTable().currentWorkbook();
        return f ? f->Caption() : QString();
    }
};

// F1 shows the dialog's topic, wherever the focus is in it.
TEST_F(OpeningDialogTest, F1ShowsTheDialogsTopic) {
    auto recorder = std::make_shared<platform::help::RecordingHelpService>();
    platform::help::ScopedHelpService scope(recorder);
    Run([&](OpeningDialog* d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d->List1(), Qt::Key_F1);
        QTest::keyClick(d->NewWorkbookOption(), Qt::Key_F1);
        EXPECT_TRUE(d->isVisible());  // the dialog stays
    });
    // The count is asserted before the loop, since an empty record would let the loop pass without
    // checking a single context.
    ASSERT_EQ(recorder->Calls().size(), 2u);
    for (const auto& call : recorder->Calls()) EXPECT_EQ(call.context, 50100);
}

// The texts and the focus are copied out of the callback while the dialog is up, since the pointer
// to it is handed to the callback alone.
TEST_F(OpeningDialogTest, ListsRecentFilesFirstSelectedAndEnterOpensIt) {
    QStringList listed;
    bool focused = false;
    Run([&](OpeningDialog* d) {
        for (int i = 0; i < d->List1()->count(); ++i) listed << d->List1()->item(i)->text();
        EXPECT_EQ(d->List1()->currentRow(), 0);
        // focusWidget() is the dialog's own record of its focus child, so the check holds even if
        // the window is not the active one.
        focused = d->focusWidget() == d->List1();
        d->List1()->setCurrentRow(2);
        QTest::keyClick(d->List1(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].endsWith(QStringLiteral("first.kvw")));
    EXPECT_TRUE(focused);
    EXPECT_EQ(OpenCaption(), QStringLiteral("third.kvw"));
    // Opening the third entry made it the first of the recent-files list.
    EXPECT_EQ(services::Settings().RecentFiles[0].Path, Path(QStringLiteral("third.kvw")));
}

TEST_F(OpeningDialogTest, EscapeClosesWithoutOpening) {
    Run([](OpeningDialog* d) { QTest::keyClick(d->List1(), Qt::Key_Escape); });
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 0);
}

// The option is checked first and the focus moved to the list second. With the option cleared, OK
// falls back to the selected row, so row 1 gives second.kvw and no new workbook.
TEST_F(OpeningDialogTest, ClickingTheListClearsTheOptionSoOkOpensTheFile) {
    Run([](OpeningDialog* d) {
        d->activateWindow();
        QTest::mouseClick(d->NewWorkbookOption(), Qt::LeftButton);
        ASSERT_TRUE(d->NewWorkbookOption()->isChecked());
        d->List1()->setFocus(Qt::MouseFocusReason);
        // Activation can still be pending here, and a widget gets its focus event only in an
        // active window, so events are run before the option is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(d->NewWorkbookOption()->isChecked());
        d->List1()->setCurrentRow(1);
        d->OkButton()->click();
    });
    EXPECT_EQ(OpenCaption(), QStringLiteral("second.kvw"));
}

TEST_F(OpeningDialogTest, AFileThatIsGoneKeepsTheDialogOpen) {
    // Removed after SetUp has listed it, so row 1 still names the file although it no longer
    // exists.
    QFile::remove(Path(QStringLiteral("second.kvw")));
    bool stayed = false;
    Run([&](OpeningDialog* d) {
        d->List1()->setCurrentRow(1);
        d->OkButton()->click();
        // Read before Run's own clean-up closes the dialog; after Run returns, the dialog is
        // closed whatever OK did.
        stayed = d->isVisible();
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, NotAvailableText(Path(QStringLiteral("second.kvw"))));
    EXPECT_EQ(messages_->Shown()[0].caption, QStringLiteral("Looking for File"));
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 0);
}

TEST_F(OpeningDialogTest, NewReportAndNewWorkbook) {
    // The double click alone accepts the dialog; the workbook half below selects the option and
    // presses OK instead.
    Run([](OpeningDialog* d) { QTest::mouseDClick(d->NewReportOption(), Qt::LeftButton); });
    ASSERT_EQ(report::reportTable().OpenReportCount, 1);
    EXPECT_EQ(report::reportTable().form(0)->Caption(), QStringLiteral("Report 1"));
    Run([](OpeningDialog* d) {
        d->NewWorkbookOption()->setChecked(true);
        d->OkButton()->click();
    });
    EXPECT_EQ(OpenCaption(), QStringLiteral("Book 1"));
}

TEST_F(OpeningDialogTest, BrowsedFileOpensAndJoinsTheRecentList) {
    platform::grid::Workbook book;
    ASSERT_TRUE(platform::grid::saveWorkbookFile(book, Path(QStringLiteral("browsed.kvw"))).ok);
    // Queued before Run, because the click on Browse asks for a file while the opening dialog is
    // still up.
    files_->QueueChoice(Path(QStringLiteral("browsed.kvw")));
    Run([](OpeningDialog* d) { d->BrowseButton()->click(); });
    ASSERT_EQ(files_->Shown().size(), 1u);
    EXPECT_EQ(files_->Shown()[0].title, QStringLiteral("Open File"));
    EXPECT_EQ(OpenCaption(), QStringLiteral("browsed.kvw"));
    // Three files from SetUp and the browsed one make four. A file new to the list lands at its
    // end, index 3, whereas reopening a listed file moves it to index 0.
    EXPECT_EQ(RecentFileCount(services::Settings().RecentFiles), 4);
    EXPECT_EQ(services::Settings().RecentFiles[3].Path, Path(QStringLiteral("browsed.kvw")));
}

}  // namespace
}  // namespace korvane::shell
