// close_down_test.cpp: the close-down questions, their order, Cancel and a failed save, and
// the refusal while a computation shows its progress.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/close_down.h"

#include <QFile>

#include "platform/runtime/app_folders.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using testing::Flush;

// Drives QueryCloseDown with scripted answers and checks what was asked, what stays open and what
// is put back. A true result means the program must stay open, false that closing may go on.
// Answers are queued before the call, since the questions come up inside it, and are used in
// order. Message answers and file dialog choices have separate queues. OpenDocuments sets up the
// documents for the tests that save or discard changes.
class CloseDownTest : public testing::ShellTest {
protected:
    // Two changed workbooks, one unchanged, and a report with unsaved content.
    void OpenDocuments() {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(NewDocumentWindow(0));
        ASSERT_TRUE(NewDocumentWindow(1));
        worksheet::WorkbookTable& books = worksheet::workbookTable();
        // Records count from 0 and captions from 1, so records 0 and 2 are asked about as Book 1
        // and Book 3, and Book 2 is passed over.
        books.WorkbookRecords[0].Changed = true;
        books.WorkbookRecords[2].Changed = true;
        QString text = QStringLiteral("Results");
        QString find;
        report::reportTable().form(0)->Out->InsertStringText(text, find);
        // Without unsaved content the report would bring no question, and the answers queued by
        // the tests would no longer match.
        ASSERT_TRUE(report::HasUnsavedResults(report::reportTable().form(0)->Out));
    }
    QStringList Prompts() {
        QStringList out;
        // Keeps the order of showing, so one comparison checks the number, wording and sequence of
        // the questions.
        for (const dlg::MessageRequest& r : messages_->Shown()) out << r.prompt;
        return out;
    }
};

TEST_F(CloseDownTest, AsksPerChangedWorkbookThenPerReportAndNoClosesAll) {
    OpenDocuments();
    // One No each for Book 1, Book 3 and the report.
    for (int i = 0; i < 3; ++i) messages_->Queue(dlg::kResultNo);
    EXPECT_FALSE(QueryCloseDown());
    EXPECT_EQ(Prompts(), QStringList({"Save changes to Book 1?", "Save changes to Book 3?",
                                      "Save changes to Report 1?"}));
    for (const dlg::MessageRequest& r : messages_->Shown()) {
        EXPECT_EQ(r.caption, QStringLiteral("Korvane Close-Down"));
        EXPECT_EQ(r.style, dlg::kStyleYesNoCancelQuestion);
    }
    // Pending events are run before the windows and the open counts are checked.
    Flush();
    EXPECT_TRUE(OpenDocumentWindows().empty());
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 0);
    EXPECT_EQ(report::reportTable().OpenReportCount, 0);
}

TEST_F(CloseDownTest, CancelKeepsEverythingAsItWas) {
    OpenDocuments();
    // No goes to Book 1 and Cancel to Book 3, so the report is never reached.
    messages_->Queue(dlg::kResultNo);
    messages_->Queue(dlg::kResultCancel);
    EXPECT_TRUE(QueryCloseDown());
    // The first workbook, answered No, counts as changed again.
    EXPECT_TRUE(worksheet::workbookTable().WorkbookRecords[0].Changed);
    EXPECT_TRUE(worksheet::workbookTable().WorkbookRecords[2].Changed);
    // Three workbooks and one report.
    EXPECT_EQ(OpenDocumentWindows().size(), 4u);

    // Cancel at the report puts back the workbooks and the report.
    messages_->ClearShown();
    messages_->Queue(dlg::kResultNo);
    messages_->Queue(dlg::kResultNo);
    messages_->Queue(dlg::kResultCancel);
    EXPECT_TRUE(QueryCloseDown());
    // Again three questions, which shows that Book 1 is asked about afresh after its earlier No
    // was undone by Cancel.
    EXPECT_EQ(messages_->Shown().size(), 3u);
    EXPECT_TRUE(worksheet::workbookTable().WorkbookRecords[0].Changed);
    EXPECT_TRUE(report::HasUnsavedResults(report::reportTable().form(0)->Out));
}

TEST_F(CloseDownTest, FailedOrCancelledSaveKeepsTheProgramOpen) {
    OpenDocuments();
    // Yes for a workbook that was never saved: the Save As dialog comes, and is cancelled.
    messages_->Queue(dlg::kResultYes);
    files_->QueueCancel();
    EXPECT_TRUE(QueryCloseDown());
    EXPECT_EQ(files_->Shown().size(), 1u);
    EXPECT_TRUE(worksheet::workbookTable().WorkbookRecords[0].Changed);
    EXPECT_EQ(OpenDocumentWindows().size(), 4u);

    // A save that cannot write keeps the program open too.
    messages_->ClearShown();
    messages_->Queue(dlg::kResultYes);
    // The folder does not exist, so the dialog succeeds but the write fails. The workbook must
    // stay marked as changed, or its data could be lost without a question later.
    files_->QueueChoice(Path(QStringLiteral("no such folder/book.kvw")));
    EXPECT_TRUE(QueryCloseDown());
    EXPECT_EQ(OpenDocumentWindows().size(), 4u);
    EXPECT_TRUE(worksheet::workbookTable().WorkbookRecords[0].Changed);

    // Saved for real: the file is written, the questions go on.
    messages_->ClearShown();
    messages_->Queue(dlg::kResultYes);
    files_->QueueChoice(Path(QStringLiteral("book.kvw")));
    // With Book 1 saved, these two answers are for Book 3 and the report.
    messages_->Queue(dlg::kResultNo);
    messages_->Queue(dlg::kResultNo);
    EXPECT_FALSE(QueryCloseDown());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("book.kvw"))));
}

TEST_F(CloseDownTest, RunningCalculationRefusesAndYesCancelsIt) {
    ASSERT_TRUE(NewDocumentWindow(0));
    services::ShowProgress(QStringLiteral("Testing"));
    messages_->Queue(dlg::kResultNo);
    // Both answers refuse the close. No leaves the computation alone, while Yes only marks it
    // cancelled, and the computation has to notice that at its next update.
    EXPECT_TRUE(QueryCloseDown());
    EXPECT_FALSE(services::ProgressCancelled());
    messages_->Queue(dlg::kResultYes);
    EXPECT_TRUE(QueryCloseDown());
    EXPECT_TRUE(services::ProgressCancelled());
    ASSERT_EQ(messages_->Shown().size(), 2u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              QStringLiteral("A calculation is running, are you sure you want to quit?"));
    EXPECT_EQ(messages_->Shown()[0].style, dlg::kStyleYesNoQuestionNoDefault);
    // Plays the computation's next step: the update reports the cancel and takes the progress
    // window down. The document is still open, as neither close attempt got as far as closing it.
    double done = 0.5;
    EXPECT_TRUE(services::UpdateProgress(done));
    EXPECT_FALSE(services::ProgressShown());
    EXPECT_EQ(OpenDocumentWindows().size(), 1u);
}

TEST_F(CloseDownTest, WithNothingOpenItClosesAndRemovesTemporaryFiles) {
    const QString temp = platform::runtime::PrivateTempDir();
    ASSERT_FALSE(temp.isEmpty());
    // A leftover file in the private folder, there to show that the close-down clears it.
    QFile tmp(temp + QStringLiteral("~tmp.wmf"));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.close();
    EXPECT_FALSE(QueryCloseDown());
    // Called only once QueryCloseDown has returned false. The temporary file and the settings are
    // checked after this step.
    FinishCloseDown();
    EXPECT_TRUE(messages_->Shown().empty());
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("~tmp.wmf")));
    // The settings were saved into the settings folder.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Korvane.ini"))));
}

}  // namespace
}  // namespace korvane::shell
