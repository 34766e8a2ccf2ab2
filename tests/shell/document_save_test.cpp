// document_save_test.cpp: the Save As type table, forced extensions, name proposals, and the
// Save and Save As paths of workbooks and reports with their failures.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/document_save.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "shell/window_naming.h"
#include "tests/shell/document_test_support.h"

namespace dlg = korvane::platform::dialogs;
namespace grid = korvane::platform::grid;

namespace korvane::shell::testing {
namespace {

using namespace korvane::shell::files;

TEST(SaveTypeTableTest, FilterIndexGivesExtensionAndGridType) {
    const struct {
        int32_t index;
        const char* extension;
        int16_t type;
    } rows[] = {{1, "kvw", 12}, {2, "xls", 11}, {3, "xls", 4},  {4, "tab", 3}, {5, "tab", 6},
                {6, "htm", 9},  {7, "htm", 10}, {0, "kvw", 12}, {8, "kvw", 12}};
    for (const auto& row : rows) {
        EXPECT_EQ(WorkbookSaveTypeOf(row.index).extension, row.extension) << row.index;
        EXPECT_EQ(WorkbookSaveTypeOf(row.index).fileType, row.type) << row.index;
    }
}

TEST(SaveTypeTableTest, ForcedExtensionReplacesThreeCharactersOrAppends) {
    EXPECT_EQ(ForceExtension("survey.dat", "xls"), "survey.xls");
    EXPECT_EQ(ForceExtension("Book 1", "kvw"), "Book 1.kvw");
    EXPECT_EQ(ForceExtension("page.html", "htm"), "page.html.htm");
    EXPECT_EQ(ForceExtension("notes", "rtf"), "notes.rtf");
    EXPECT_EQ(ForceExtension("notes.txt", "rtf"), "notes.rtf");
    EXPECT_EQ(ForceExtension("a.b", "kvw"), "a.b.kvw");
}

TEST(SaveTypeTableTest, ProposalFollowsTheCaptionsExtension) {
    const struct {
        const char* caption;
        int32_t index;
        const char* extension;
        const char* name;
    } rows[] = {{"Book 3", 1, "kvw", "Book 3"},         {"survey.XLS", 2, "xls", "survey.XLS"},
                {"data.tab", 4, "tab", "data.tab"},     {"data.txt", 4, "txt", "data.txt"},
                {"survey.dat", 1, "kvw", "survey.kvw"}, {"page.html", 1, "kvw", "page.kvw"}};
    for (const auto& row : rows) {
        const SaveProposal p = ProposeWorkbookSaveName(row.caption);
        EXPECT_EQ(p.filterIndex, row.index) << row.caption;
        EXPECT_EQ(p.defaultExtension, row.extension) << row.caption;
        EXPECT_EQ(p.fileName, row.name) << row.caption;
    }
}

class DocumentSaveTest : public DocumentTest {};

TEST_F(DocumentSaveTest, NewWorkbookGoesThroughSaveAsAndIsWrittenNatively) {
    worksheet::WorksheetForm* form = newWorkbook();
    form->book().setNumber(1, 1, 2.5);
    ASSERT_TRUE(currentRecord()->Changed);
    dialogs_->QueueChoice(folder() + "Book 1", 1);
    ASSERT_TRUE(SaveDocument());
    ASSERT_EQ(dialogs_->Shown().size(), 1u);
    const dlg::FileDialogShown& shown = dialogs_->Shown()[0];
    EXPECT_EQ(shown.title, "Save Workbook As");
    EXPECT_EQ(shown.fileName, "Book 1");
    EXPECT_EQ(shown.filterIndex, 1);
    EXPECT_EQ(shown.folder + "/", folder());  // the data folder
    EXPECT_EQ(shown.helpContext, 11600);
    EXPECT_TRUE(QFileInfo::exists(folder() + "Book 1.kvw"));
    EXPECT_EQ(currentRecord()->Caption, "Book 1.kvw");
    EXPECT_EQ(currentRecord()->FileType, grid::kFileWorkbook);
    EXPECT_FALSE(currentRecord()->Changed);
    ASSERT_EQ(shell_.recent.size(), 1u);
    EXPECT_EQ(shell_.recent[0], folder() + "Book 1.kvw");

    // The next Save writes to that path without asking.
    form->book().setNumber(1, 1, 3.5);
    ASSERT_TRUE(SaveDocument());
    EXPECT_EQ(dialogs_->Shown().size(), 1u);
    grid::Workbook back;
    int16_t type = 0;
    ASSERT_TRUE(grid::readGridFile(back, folder() + "Book 1.kvw", type).ok);
    EXPECT_EQ(back.number(1, 1), 3.5);
}

// A Save As that writes nothing (a folder that is not there, data the type refuses) says why
// and leaves the window's name, file, type and modified flag as they were: the window is never
// named after a file that does not hold it, and the next Save asks again.
TEST_F(DocumentSaveTest, FailedSaveAsReportsAndLeavesTheWindowAsItWas) {
    const struct {
        const char* what;
        const char* chosen;
        int32_t filterIndex;
        int32_t row;  // of a number the workbook holds
        const char* reason;
    } cases[] = {
        {"a missing folder", "missing/survey.kvw", 1, 1, nullptr},
        {"rows the type cannot hold", "r70k.xls", 2, 70000,
         "The sheet Sheet1 has data below row 65536, which this file type cannot hold."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(saved);
            worksheet::WorksheetForm* form = newWorkbook();
            form->book().setNumber(c.row, 1, 2.5);
            const QString caption = currentRecord()->Caption;
            if (saved) {
                // A workbook that has its own file keeps it.
                dialogs_->QueueChoice(folder() + "kept.kvw", 1);
                ASSERT_TRUE(SaveDocumentAs());
            }
            const worksheet::WindowRecord before = *currentRecord();
            const size_t renames = shell_.renames.size();
            const size_t recent = shell_.recent.size();
            messages_->ClearShown();
            dialogs_->QueueChoice(folder() + c.chosen, c.filterIndex);
            EXPECT_FALSE(SaveDocumentAs());
            ASSERT_EQ(messages_->Shown().size(), 1u);
            const QString prompt = messages_->Shown()[0].prompt;
            EXPECT_TRUE(prompt.startsWith("Error saving " + folder() + c.chosen + "\r\n"))
                << prompt.toStdString();
            if (c.reason) {
                EXPECT_TRUE(prompt.endsWith(c.reason)) << prompt.toStdString();
            }
            EXPECT_EQ(messages_->Shown()[0].caption, "Saving Workbook");
            EXPECT_EQ(messages_->Shown()[0].style, 48);
            EXPECT_FALSE(QFileInfo::exists(folder() + c.chosen));
            EXPECT_EQ(currentRecord()->Caption, saved ? QStringLiteral("kept.kvw") : caption);
            EXPECT_EQ(form->Caption(), currentRecord()->Caption);
            EXPECT_EQ(currentRecord()->FilePath, before.FilePath);
            EXPECT_EQ(currentRecord()->FileFolder, before.FileFolder);
            EXPECT_EQ(currentRecord()->FileType, before.FileType);
            EXPECT_EQ(currentRecord()->Changed, before.Changed);
            // The tab went to the new name and back to the old one, with its old target.
            ASSERT_EQ(shell_.renames.size(), renames + 2);
            EXPECT_EQ(shell_.renames.back().newCaption, currentRecord()->Caption);
            EXPECT_EQ(shell_.renames.back().target,
                      saved ? folder() + "kept.kvw" : caption + " (not saved)");
            EXPECT_EQ(shell_.recent.size(), recent);
            form->Unload();
        }
    }
}

// Sheet names an .xls cannot hold are named before the Save with what they become, as the
// formulas it cannot hold are: No writes nothing and leaves the window as it was, Yes writes
// the names changed.
TEST_F(DocumentSaveTest, SheetNamesTheXlsTypesCannotHoldAreNamedBeforeTheSave) {
    worksheet::WorksheetForm* form = newWorkbook();
    grid::Workbook& book = form->book();
    const QString longName =
        QStringLiteral("A very long sheet name over thirty-one characters / * ? [ ]");
    ASSERT_TRUE(book.setSheetName(1, longName));
    book.setNumber(1, 1, 3);
    const QString caption = currentRecord()->Caption;
    for (const int32_t filterIndex : {2, 3}) {
        SCOPED_TRACE(filterIndex);
        messages_->ClearShown();
        messages_->Queue(dlg::kResultNo);
        dialogs_->QueueChoice(folder() + "named.xls", filterIndex);
        EXPECT_FALSE(SaveDocumentAs());
        ASSERT_EQ(messages_->Shown().size(), 1u);
        EXPECT_EQ(messages_->Shown()[0].prompt,
                  QStringLiteral("These sheet names cannot be stored in the ") +
                      (filterIndex == 2 ? "Excel 8/97" : "Excel 5 and 7/95") +
                      QStringLiteral(" type (at most 31 characters, none of / \\ * ? [ ] :): \"") +
                      longName +
                      QStringLiteral("\" becomes \"A very long sheet name over thi\".\r\n\r\n"
                                     "Save in this type anyway?"));
        EXPECT_EQ(messages_->Shown()[0].caption, "Saving Workbook");
        EXPECT_EQ(messages_->Shown()[0].style, 4 + 48 + 256);
        EXPECT_FALSE(QFileInfo::exists(folder() + "named.xls"));
        EXPECT_EQ(currentRecord()->Caption, caption);
    }
    messages_->Queue(dlg::kResultYes);
    dialogs_->QueueChoice(folder() + "named.xls", 2);
    ASSERT_TRUE(SaveDocumentAs());
    grid::Workbook back;
    int16_t type = 0;
    ASSERT_TRUE(grid::readGridFile(back, folder() + "named.xls", type).ok);
    EXPECT_EQ(back.sheetName(1), "A very long sheet name over thi");
    EXPECT_EQ(back.number(1, 1), 3);
    // The next Save asks again, and writes nothing on No.
    messages_->ClearShown();
    messages_->Queue(dlg::kResultNo);
    book.setNumber(1, 1, 4);
    EXPECT_FALSE(SaveDocument());
    EXPECT_EQ(messages_->Shown().size(), 1u);
    ASSERT_TRUE(grid::readGridFile(back, folder() + "named.xls", type).ok);
    EXPECT_EQ(back.number(1, 1), 3);
}

// The delimited types write formulas as their values and (but for values only) numbers as they
// are shown: the cells are named first, No writes nothing, and Yes writes the file but leaves
// the window unsaved, so closing it still asks; with nothing lost nothing is asked.
TEST_F(DocumentSaveTest, TabbedTextAsksBeforeItWritesFormulasAsValuesOrRoundedNumbers) {
    worksheet::WorksheetForm* form = newWorkbook();
    grid::Workbook& book = form->book();
    book.setNumber(2, 6, 10);
    book.setNumber(2, 7, 50);
    book.setEntry(2, 10, "=F2+G2");
    book.setEntry(3, 10, "=SUM(F2:F6)/COUNT(F2:F6)");
    book.setNumber(3, 6, 0.1234567890123);
    book.setNumberFormat(grid::CellRange{3, 6, 3, 6}, "0.00");
    book.setNumber(4, 6, 2.5);
    book.setNumberFormat(grid::CellRange{4, 6, 4, 6}, "0.00");  // 2.50 reads back as 2.5
    const QString caption = currentRecord()->Caption;
    const QString formulas = "The formulas of these cells are written as their values in the ";
    const QString rest =
        " type: J2, J3.\r\nNumbers are written as they are shown, so these cells keep only the "
        "digits shown: F3.\r\nThe workbook stays unsaved until it is saved in a type that keeps "
        "them.\r\n\r\nSave in this type anyway?";
    messages_->Queue(dlg::kResultNo);
    dialogs_->QueueChoice(folder() + "t_full.tab", 4);
    EXPECT_FALSE(SaveDocumentAs());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, formulas + "Tabbed Text" + rest);
    EXPECT_EQ(messages_->Shown()[0].caption, "Saving Workbook");
    EXPECT_EQ(messages_->Shown()[0].style, 4 + 48 + 256);
    EXPECT_FALSE(QFileInfo::exists(folder() + "t_full.tab"));
    EXPECT_EQ(currentRecord()->Caption, caption);

    messages_->ClearShown();
    messages_->Queue(dlg::kResultYes);
    dialogs_->QueueChoice(folder() + "t_full.tab", 4);
    ASSERT_TRUE(SaveDocumentAs());
    EXPECT_EQ(messages_->Shown().size(), 1u);
    QFile f(folder() + "t_full.tab");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\t\t10\t50\t\t\t60\r\n\t\t\t\t\t0.12\t"));
    f.close();
    EXPECT_EQ(currentRecord()->FileType, grid::kFileTabText);
    EXPECT_TRUE(currentRecord()->Changed);
    // The next Save asks again; No writes nothing.
    messages_->ClearShown();
    messages_->Queue(dlg::kResultNo);
    EXPECT_FALSE(SaveDocument());
    EXPECT_EQ(messages_->Shown().size(), 1u);
    EXPECT_TRUE(currentRecord()->Changed);

    // Values only: the numbers are written in full, so only the formulas are named.
    messages_->ClearShown();
    messages_->Queue(dlg::kResultYes);
    dialogs_->QueueChoice(folder() + "values.tab", 5);
    ASSERT_TRUE(SaveDocumentAs());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              formulas +
                  "Tabbed Text values only type: J2, J3.\r\nThe workbook stays unsaved until it is "
                  "saved in a type that keeps them.\r\n\r\nSave in this type anyway?");

    // Nothing lost: nothing asked, and the window is saved.
    messages_->ClearShown();
    book.clearRange(grid::CellRange{1, 1, 10, 10}, grid::ClearKind::All);
    book.setNumber(1, 1, 0.1234567890123);
    dialogs_->QueueChoice(folder() + "plain.tab", 4);
    ASSERT_TRUE(SaveDocumentAs());
    EXPECT_TRUE(messages_->Shown().empty());
    EXPECT_FALSE(currentRecord()->Changed);
}

// A full disk (the full device, which fails every write with ENOSPC even for root) is reported
// with the system's reason, and the device stays a device.
TEST_F(DocumentSaveTest, FailedSaveGivesTheSystemsReason) {
    if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    worksheet::WorksheetForm* form = newWorkbook();
    form->book().setNumber(1, 1, 2.5);
    currentRecord()->FileFolder = "/dev/";
    currentRecord()->FilePath = "/dev/full";
    currentRecord()->FileType = grid::kFileWorkbook;
    currentRecord()->Changed = true;
    EXPECT_FALSE(SaveDocument());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              "Error saving /dev/full\r\nCannot write /dev/full: No space left on device");
    EXPECT_TRUE(currentRecord()->Changed);
    EXPECT_FALSE(QFileInfo("/dev/full").isFile());
    if (geteuid() == 0) return;  // root writes into a read-only folder
    QDir().mkpath(folder() + "locked");
    QFile::setPermissions(folder() + "locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    currentRecord()->FileFolder = folder() + "locked/";
    currentRecord()->FilePath = folder() + "locked/survey.kvw";
    messages_->ClearShown();
    EXPECT_FALSE(SaveDocument());
    QFile::setPermissions(folder() + "locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_TRUE(messages_->Shown()[0].prompt.endsWith(": Permission denied"))
        << messages_->Shown()[0].prompt.toStdString();
}

TEST_F(DocumentSaveTest, ForcedExtensionOntoAnExistingFileAsksFirst) {
    worksheet::WorksheetForm* form = newWorkbook();
    form->book().setNumber(1, 1, 7);
    const QString existing = write("survey.tab", "keep\r\n");
    // No: the dialog comes again; then cancel.
    dialogs_->QueueChoice(folder() + "survey.dat", 4);
    messages_->Queue(dlg::kResultNo);
    dialogs_->QueueCancel();
    EXPECT_FALSE(SaveDocumentAs());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              existing + " already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(messages_->Shown()[0].style, 292);
    EXPECT_EQ(dialogs_->Shown().size(), 2u);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep\r\n");
    f.close();
    EXPECT_EQ(currentRecord()->Caption, "Book 1");

    // Yes: written in the tab type.
    dialogs_->QueueChoice(folder() + "survey.dat", 4);
    messages_->Queue(dlg::kResultYes);
    EXPECT_TRUE(SaveDocumentAs());
    EXPECT_EQ(currentRecord()->FileType, grid::kFileTabText);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), "7");
}

TEST_F(DocumentSaveTest, ExcelCopyAlwaysGoesToSaveAsAndItsNameIsRefused) {
    class ExcelCopyShell : public RecordingShell {
    public:
        // The tab's target follows the window's path, as the tab bar's does after a rename.
        QString SelectedTabTarget() const override { return CurrentDocumentRecord()->FilePath; }
    } shell;
    SetDocumentShell(&shell);
    newWorkbook();
    currentRecord()->FileFolder = folder();
    currentRecord()->FilePath = folder() + "~excel.xls";
    dialogs_->QueueChoice(folder() + "~excel.xls", 1);
    dialogs_->QueueChoice(folder() + "copy", 1);
    EXPECT_TRUE(SaveDocument());
    ASSERT_EQ(dialogs_->Shown().size(), 2u);
    EXPECT_EQ(dialogs_->Shown()[0].fileName, "copy of excel workbook.xls");
    EXPECT_TRUE(QFileInfo::exists(folder() + "copy.kvw"));
    SetDocumentShell(&shell_);
}

// The HTML types are exports: the window keeps its name, type and changed state, so the next
// Save asks where to keep the workbook; they never enter the recent list.
TEST_F(DocumentSaveTest, HtmlTypesAreExportsThatLeaveTheWindowAsItWas) {
    for (const int32_t filterIndex : {6, 7}) {
        SCOPED_TRACE(filterIndex);
        worksheet::WorksheetForm* form = newWorkbook();
        form->book().setNumber(1, 1, 4);
        const QString caption = currentRecord()->Caption;
        const QString page = QStringLiteral("page%1.htm").arg(filterIndex);
        dialogs_->QueueChoice(folder() + page, filterIndex);
        EXPECT_TRUE(SaveDocumentAs());
        EXPECT_TRUE(QFileInfo::exists(folder() + page));
        EXPECT_EQ(currentRecord()->Caption, caption);
        EXPECT_EQ(form->Caption(), caption);
        EXPECT_EQ(currentRecord()->FileType, grid::kFileWorkbook);
        EXPECT_TRUE(currentRecord()->FileFolder.isEmpty());
        EXPECT_TRUE(currentRecord()->Changed);
        EXPECT_TRUE(shell_.recent.empty());
        dialogs_->QueueCancel();
        EXPECT_FALSE(SaveDocument());
        EXPECT_EQ(dialogs_->Shown().back().title, "Save Workbook As");
        form->Unload();
    }
}

TEST_F(DocumentSaveTest, ReportIsSavedAsRichTextAndAReadOnlyFileIsReported) {
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    QString text = QStringLiteral("Findings");
    QString find;
    currentReport()->InsertStringText(text, find);
    dialogs_->QueueChoice(folder() + "notes.txt");
    ASSERT_TRUE(SaveDocument());
    EXPECT_EQ(dialogs_->Shown()[0].title, "Save Report As");
    EXPECT_EQ(dialogs_->Shown()[0].helpContext, 21600);
    EXPECT_TRUE(QFileInfo::exists(folder() + "notes.rtf"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "notes.txt"));
    EXPECT_EQ(currentRecord()->FilePath, folder() + "notes.rtf");
    EXPECT_FALSE(currentReport()->Changed());
    EXPECT_EQ(shell_.recent.back(), folder() + "notes.rtf");
}

TEST_F(DocumentSaveTest, FailedReportSaveGivesTheSystemsReasonAndKeepsTheDevice) {
    if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    QString text = QStringLiteral("Findings");
    QString find;
    currentReport()->InsertStringText(text, find);
    dlg::CurrentFilePath() = QStringLiteral("/dev/full");
    dlg::SplitChosenPath();
    SetWindowFileName();
    bool changed = true;
    currentReport()->setChanged(changed);
    EXPECT_FALSE(SaveDocument());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, "Error saving /dev/full\r\nNo space left on device");
    EXPECT_TRUE(currentReport()->Changed());
    EXPECT_FALSE(QFileInfo("/dev/full").isFile());

    // A folder that is not there is named, not reported as a bare access error.
    const QString missing = folder() + "gone/notes.rtf";
    dlg::CurrentFilePath() = missing;
    dlg::SplitChosenPath();
    SetWindowFileName();
    messages_->ClearShown();
    EXPECT_FALSE(SaveDocument());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_TRUE(messages_->Shown()[0].prompt.endsWith("gone does not exist"))
        << messages_->Shown()[0].prompt.toStdString();
}

// A report's Save As that writes nothing leaves the report under its old name too.
TEST_F(DocumentSaveTest, FailedReportSaveAsLeavesTheReportUnderItsOldName) {
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    QString text = QStringLiteral("Findings");
    QString find;
    currentReport()->InsertStringText(text, find);
    const worksheet::WindowRecord before = *currentRecord();
    const int32_t index = worksheet::workbookTable().CurrentWindowIndex;
    const QString caption = shell_.ReportCaption(index);
    dialogs_->QueueChoice(folder() + "gone/notes.rtf");
    EXPECT_FALSE(SaveDocumentAs());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].caption, "Saving Report");
    EXPECT_EQ(currentRecord()->Caption, before.Caption);
    EXPECT_EQ(currentRecord()->FilePath, before.FilePath);
    EXPECT_EQ(currentRecord()->FileFolder, before.FileFolder);
    EXPECT_EQ(shell_.ReportCaption(index), caption);
    EXPECT_TRUE(currentReport()->Changed());
    EXPECT_TRUE(shell_.recent.empty());
}

TEST_F(DocumentSaveTest, SavingOverAReadOnlyReportFileSaysSo) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes over read-only files";
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    const QString path = write("notes.rtf", "{\\rtf1 old}");
    dlg::CurrentFilePath() = path;
    dlg::SplitChosenPath();
    SetWindowFileName();
    QFile::setPermissions(path, QFile::ReadOwner);
    bool changed = true;
    currentReport()->setChanged(changed);
    EXPECT_FALSE(SaveDocument());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, "Error saving " + path + "\r\nFile is read only");
    EXPECT_EQ(messages_->Shown()[0].caption, "Saving Report");
    EXPECT_TRUE(currentReport()->Changed());
}

// Another user made the chosen name in a shared sticky folder (1777) a link to a file of the
// user's: the workbook and report saves refuse to write through it, naming the link, and the
// user's file stays as it was.
TEST_F(DocumentSaveTest, SavesRefuseAnotherUsersLinkInASharedFolder) {
    const QString shared = folder() + "shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString own = write("thesis.txt", "the user's own file");
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report);
        const QString link = shared + (report ? "/notes.rtf" : "/survey.kvw");
        ASSERT_TRUE(QFile::link(own, link));
        if (::lchown(QFile::encodeName(link).constData(), 54321, gid_t(-1)) != 0)
            GTEST_SKIP() << "a link of another user needs root (lchown to uid 54321)";
        if (report) {
            ASSERT_TRUE(shell_.NewBasicReportWindow());
            QString text = QStringLiteral("Findings");
            QString find;
            currentReport()->InsertStringText(text, find);
            dialogs_->QueueChoice(link);
        } else {
            newWorkbook()->book().setNumber(1, 1, 2.5);
            dialogs_->QueueChoice(link, 1);
        }
        messages_->ClearShown();
        EXPECT_FALSE(SaveDocumentAs());
        ASSERT_FALSE(messages_->Shown().empty());
        const QString prompt = messages_->Shown().back().prompt;
        EXPECT_TRUE(prompt.startsWith("Error saving " + link)) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(link + " is a symbolic link that another user made"))
            << prompt.toStdString();
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the user's own file");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

TEST_F(DocumentSaveTest, NoCurrentDocumentSavesNothing) {
    makeCurrent(-1, -1);
    EXPECT_FALSE(SaveDocument());
    EXPECT_FALSE(SaveDocumentAs());
    EXPECT_TRUE(dialogs_->Shown().empty());
}

}  // namespace
}  // namespace korvane::shell::testing
