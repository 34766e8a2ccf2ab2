// document_open_test.cpp: file classes, opening workbooks, imports and reports in new windows,
// the conversion path, failures and the round trips open, edit, save, reopen.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/document_open.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/locale_provider.h"
#include "shell/document_save.h"
#include "shell/document_windows.h"
#include "tests/shell/document_test_support.h"

namespace dlg = korvane::platform::dialogs;
namespace grid = korvane::platform::grid;
namespace rt = korvane::platform::runtime;

namespace korvane::shell::testing {
namespace {

using namespace korvane::shell::files;

// The rows include two edge cases. "survey.xlsx" and "survey.lsx" end in the same three characters
// yet differ in class, and "ab" is shorter than a key and must still give Other.
TEST(FileClassTest, LastThreeCharactersDecideIgnoringCase) {
    const struct {
        const char* name;
        FileClass expected;
    } rows[] = {{"TRIAL.KVW", FileClass::Workbook},   {"trial.kvw", FileClass::Workbook},
                {"a.xls", FileClass::Workbook},       {"a.bxw", FileClass::Workbook},
                {"a.TAB", FileClass::Workbook},       {"a.tmx", FileClass::Workbook},
                {"d.csv", FileClass::Delimited},      {"D.PRN", FileClass::Delimited},
                {"r.rtf", FileClass::Report},         {"r.rtt", FileClass::Report},
                {"survey.xlsx", FileClass::Workbook},  // read by the grid, whatever its key
                {"SURVEY.XLSX", FileClass::Workbook}, {"survey.lsx", FileClass::Other},
                {"notes", FileClass::Other},          {"ab", FileClass::Other}};
    for (const auto& row : rows) EXPECT_EQ(ClassifyFile(row.name), row.expected) << row.name;
    // The key is cut from the end of the name without looking for a dot, so a name with no
    // extension has one too: "notes" gives "tes". ClassifyFile therefore cannot settle the "lsx"
    // case by the key alone.
    EXPECT_EQ(FileClassKey("survey.xlsx"), "lsx");
    EXPECT_EQ(FileClassKey("notes"), "tes");
}

// Adds to DocumentTest what opening needs: a number format that does not depend on the machine, a
// count of open workbook windows, and removal of the converter a test may have installed. The
// recorded dialogs, messages and shell come from the base class.
class DocumentOpenTest : public DocumentTest {
protected:
    // The converters installed below capture locals of the test body by reference. Those are gone
    // once the body returns, so the converter is removed before the base class tears down and
    // before another test can open a file.
    void TearDown() override {
        SetWorkbookConverter(nullptr);
        DocumentTest::TearDown();
    }
    // Read after a refused open, where 0 shows that no workbook window was left behind.
    int32_t openWorkbooks() const { return worksheet::workbookTable().OpenWorkbookCount; }
    // As a member it is in force from before the test body until after TearDown. Text such as
    // "2.5" in the tabbed file is then read with a decimal point on a machine set to a decimal
    // comma.
    rt::ScopedLocaleProvider locale_{rt::PointDecimalSymbols()};
};

TEST_F(DocumentOpenTest, NativeWorkbookSurvivesOpenEditSaveReopen) {
    grid::Workbook original;
    original.setNumber(1, 1, 1.25);
    original.setEntry(1, 2, "label");
    // Row comes first, then column, both counted from 1, so this is cell AN300. It lies far from
    // the other cells, and it is later compared for exact equality, so the file has to keep the
    // whole double.
    original.setNumber(300, 40, -7e-12);
    ASSERT_TRUE(grid::saveWorkbookFile(original, folder() + "trial.kvw").ok);

    ASSERT_TRUE(OpenDocumentPath(folder() + "trial.kvw"));
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "trial.kvw");
    EXPECT_EQ(currentRecord()->FileType, grid::kFileWorkbook);
    EXPECT_FALSE(currentRecord()->Changed);
    EXPECT_FALSE(services::CalculationRunning());
    form->book().setEntry(2, 1, "added");
    // The record holds the path it was opened from, so Save writes there at once. The empty dialog
    // list on the next line proves that no name was asked for.
    ASSERT_TRUE(SaveDocument());
    EXPECT_TRUE(dialogs_->Shown().empty());
    // The window has to go before the second open. With it still open the same file would get a
    // second window with a numbered caption, as SecondWindowOnTheSameFileGetsANumberedCaption
    // shows.
    form->Unload();

    ASSERT_TRUE(OpenDocumentPath(folder() + "trial.kvw"));
    grid::Workbook& back = worksheet::workbookTable().currentWorkbook()->book();
    EXPECT_EQ(back.number(1, 1), 1.25);
    EXPECT_EQ(back.text(1, 2), "label");
    EXPECT_EQ(back.number(300, 40), -7e-12);
    EXPECT_EQ(back.text(2, 1), "added");
}

TEST_F(DocumentOpenTest, TabTextSurvivesOpenEditSaveReopenInItsOwnType) {
    write("data.tab", "x\ty\r\n1\t2.5\r\n");
    ASSERT_TRUE(OpenDocumentPath(folder() + "data.tab"));
    EXPECT_EQ(currentRecord()->FileType, grid::kFileTabText);
    // Row 3 is new and its first cell stays empty. Reading 4 back from column 2 shows that the
    // empty leading field is kept in the file. A plain number loses nothing in tabbed text, so
    // Save has nothing to ask.
    worksheet::workbookTable().currentWorkbook()->book().setNumber(3, 2, 4);
    ASSERT_TRUE(SaveDocument());
    worksheet::workbookTable().currentWorkbook()->Unload();
    ASSERT_TRUE(OpenDocumentPath(folder() + "data.tab"));
    grid::Workbook& back = worksheet::workbookTable().currentWorkbook()->book();
    EXPECT_EQ(back.text(1, 2), "y");
    EXPECT_EQ(back.number(2, 2), 2.5);
    EXPECT_EQ(back.number(3, 2), 4);
}

TEST_F(DocumentOpenTest, SpreadsheetFilesRoundTripThroughTheGrid) {
    grid::Workbook original;
    // 0.1 has no exact binary form. The exact comparison after the reopen fails if the value
    // passes through rounded text on the way.
    original.setNumber(1, 1, 0.1);
    original.setEntry(2, 1, "text");
    ASSERT_TRUE(grid::writeGridFile(original, folder() + "book.xls", grid::kFileXls8).ok);
    ASSERT_TRUE(OpenDocumentPath(folder() + "book.xls"));
    // The type comes from the open, not from this test, and the Save below relies on it to write
    // the same format again.
    EXPECT_EQ(currentRecord()->FileType, grid::kFileXls8);
    worksheet::workbookTable().currentWorkbook()->book().setNumber(3, 1, 2);
    ASSERT_TRUE(SaveDocument());
    EXPECT_TRUE(dialogs_->Shown().empty());
    worksheet::workbookTable().currentWorkbook()->Unload();
    ASSERT_TRUE(OpenDocumentPath(folder() + "book.xls"));
    grid::Workbook& back = worksheet::workbookTable().currentWorkbook()->book();
    EXPECT_EQ(back.number(1, 1), 0.1);
    EXPECT_EQ(back.text(2, 1), "text");
    EXPECT_EQ(back.number(3, 1), 2);
}

TEST_F(DocumentOpenTest, CsvIsImportedIntoAnUnnamedWorkbookWhoseFirstSaveAsks) {
    ASSERT_TRUE(OpenDocumentPath(fixture("quoted_utf8.csv")));
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Book 1");
    // An empty folder marks the workbook as having no file of its own, which is what sends the
    // Save below to the dialog.
    EXPECT_TRUE(currentRecord()->FileFolder.isEmpty());
    EXPECT_EQ(form->book().text(2, 1), "Smith, J");
    EXPECT_TRUE(form->book().repaint());
    EXPECT_FALSE(services::ProgressShown());
    // Answers are queued before the call that shows the dialog. Cancelling makes SaveDocument
    // return false, and the count of one dialog shows that it did ask.
    dialogs_->QueueCancel();
    EXPECT_FALSE(SaveDocument());
    EXPECT_EQ(dialogs_->Shown().size(), 1u);
}

// A sum and a product of 257 cell terms each, opened from a file and from the workbook the
// user saves of it: long chains of one operator are no nesting.
TEST_F(DocumentOpenTest, LongSumsOpenedFromFilesCompute) {
    ASSERT_TRUE(OpenDocumentPath(fixture("long_sums.csv")));
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(form, nullptr);
    // By hand: 257 ones make 257; 257 twos multiply to 2^257 (R: 2^257, sum(rep(1, 257))).
    const auto expectSums = [](grid::Workbook& book) {
        // Checks the shown text as well as the value. Run on the import and again on the reopened
        // workbook, it makes both meet the same expectations.
        EXPECT_EQ(book.formattedText(2, 1), "257");
        EXPECT_EQ(book.number(2, 1), 257);
        // Exact equality is right here: a power of two up to 2^1023 is held by a double without
        // rounding, so multiplying 257 twos never loses a bit.
        EXPECT_EQ(book.number(2, 2), std::ldexp(1.0, 257));
        // 257 terms are joined by 256 plus signs. The count shows that the cell still holds the
        // whole formula and not just its result.
        EXPECT_EQ(book.entry(2, 1).count("+A1"), 256);
    };
    expectSums(form->book());
    // The import has no file, so the Save shows the dialog and takes this choice. Filter index 1
    // is the native workbook type.
    dialogs_->QueueChoice(folder() + "sums.kvw", 1);
    ASSERT_TRUE(SaveDocument());
    form->Unload();
    // Carries out pending deleteLater() requests now, because the test does not return to an event
    // loop before the reopen. The form pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(OpenDocumentPath(folder() + "sums.kvw"));
    ASSERT_NE(worksheet::workbookTable().currentWorkbook(), nullptr);
    expectSums(worksheet::workbookTable().currentWorkbook()->book());
}

TEST_F(DocumentOpenTest, UnreadableWorkbookClosesItsWindowAndSaysWhy) {
    // The folder puts ".xls" into the path although the file ends in .kvw. This open gets the long
    // message about the spreadsheet application, while the same bytes under a path without ".xls"
    // get only the short one. The hint thus follows the path, not the content.
    QDir().mkpath(folder() + "old.xls files");
    // Not a damaged workbook: a file of some other kind under the name, which only the
    // spreadsheet application might read.
    const QString path = write("old.xls files/book.kvw", "not a workbook of any kind");
    EXPECT_FALSE(OpenDocumentPath(path));
    EXPECT_EQ(openWorkbooks(), 0);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, path +
                                                " could not be read.\r\n\r\nIn order to read some "
                                                "older types of workbook in Korvane, Microsoft "
                                                "Excel must be installed on this computer.");
    EXPECT_EQ(messages_->Shown()[0].caption, "Reading Workbook File");

    // Emptying the record makes index 0 the message of the next open.
    messages_->ClearShown();
    const QString plain = write("survey.kvw", "not a workbook of any kind");
    EXPECT_FALSE(OpenDocumentPath(plain));
    EXPECT_EQ(messages_->Shown()[0].prompt, plain + " could not be read.");
}

TEST_F(DocumentOpenTest, DamagedNativeWorkbookGivesTheReadersReasonAndIsNotConverted) {
    int calls = 0;
    // Returns 0, the converter's code for success, and writes no file. Its only use is to count
    // calls, so a damaged file that was wrongly handed on shows up in the count.
    SetWorkbookConverter([&](const QString&, const QString&) {
        ++calls;
        return 0;
    });
    grid::Workbook book;
    book.setNumber(1, 1, 1);
    QByteArray bytes;
    ASSERT_TRUE(grid::saveWorkbookBytes(book, bytes).ok);
    // Only the last 6 bytes are dropped. The start still identifies a native workbook, so the
    // reader can give its own reason instead of treating the file as one of an unknown kind.
    const QString path = write("cut.kvw", bytes.left(bytes.size() - 6));
    EXPECT_FALSE(OpenDocumentPath(path));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(openWorkbooks(), 0);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              path + " could not be read.\r\nThe workbook file is damaged: the file is cut short.");
}

TEST_F(DocumentOpenTest, DamagedSpreadsheetWorkbooksGiveTheirReasonAndAreNotConverted) {
    int calls = 0;
    SetWorkbookConverter([&](const QString&, const QString&) {
        ++calls;
        return 0;
    });
    // The three files fail at different points: one has no bytes, and two begin with PK as zip
    // archives do but break off in different ways. Each must get its own reason.
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } rows[] = {
        {"empty.xlsx", QByteArray(), "The file is empty."},
        {"cut.xlsx", "PK\x03\x04\x14",
         "The file is not a spreadsheet workbook: it is no zip archive or it is damaged."},
        {"torn.xlsx", "PK\x05\x06 torn",
         "The spreadsheet workbook is damaged: it is no zip archive."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages_->ClearShown();
        const QString path = write(row.name, row.bytes);
        EXPECT_FALSE(OpenDocumentPath(path));
        EXPECT_EQ(openWorkbooks(), 0);
        ASSERT_EQ(messages_->Shown().size(), 1u);
        EXPECT_EQ(messages_->Shown()[0].prompt, path + " could not be read.\r\n" + row.reason);
    }
    EXPECT_EQ(calls, 0);
    // The .xlsx name alone settles the class, so even an empty file must not bring up the list of
    // file types.
    EXPECT_EQ(shell_.fileTypeAsked, 0);
}

TEST_F(DocumentOpenTest, EmptyAndBinaryTextFilesAreRefusedWithTheirReason) {
    // A comma-separated file goes through the import, a tabbed one through the grid's reader.
    const struct {
        const char* name;
        // The row with a zero byte passes its length of 3 explicitly. Built from the bare literal,
        // the array would end at the zero and hold just "a", which is ordinary text and would not
        // be refused.
        QByteArray bytes;
        // The whole prompt is compared because the two routes word it differently: the import
        // starts with "Error - " and puts the path last, the grid's reader starts with the path.
        QString prompt;
    } rows[] = {
        {"empty.csv", QByteArray(),
         "Error - empty.csv is empty. reading\r\n" + folder() + "empty.csv"},
        {"nul.tab", QByteArray("a\0b", 3),
         folder() + "nul.tab could not be read.\r\nnul.tab is not a text file."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages_->ClearShown();
        EXPECT_FALSE(OpenDocumentPath(write(row.name, row.bytes)));
        EXPECT_EQ(openWorkbooks(), 0);
        ASSERT_EQ(messages_->Shown().size(), 1u);
        EXPECT_EQ(messages_->Shown()[0].prompt, row.prompt);
    }
}

TEST_F(DocumentOpenTest, ConvertedWorkbookIsReadFromTheCopyAndItsFirstSaveAsks) {
    int calls = 0;
    QString target;
    // Stands in for the spreadsheet application: it gets the source and a target path, has to
    // leave a workbook the grid can read at the target, and returns 0 for success or another
    // number for failure.
    SetWorkbookConverter([&](const QString&, const QString& to) {
        ++calls;
        target = to;
        grid::Workbook converted;
        converted.setNumber(1, 1, 9);
        return grid::saveWorkbookFile(converted, to).ok ? 0 : 1;
    });
    const QString path = write("survey.kvw", "something only the converter reads");
    ASSERT_TRUE(OpenDocumentPath(path));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(target.endsWith("~xl2xl5.tmp"));
    // The copy is needed just for reading and must be gone once the open returns.
    EXPECT_FALSE(QFileInfo::exists(target));
    // The source file is plain text without a 9, so this value can only have come from the
    // converted copy. The caption below still names the original.
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->book().number(1, 1), 9);
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->Caption(), "survey.kvw");
    // The window holds converted content, so Save must ask for a name instead of replacing the
    // original, whose bytes are compared below.
    dialogs_->QueueCancel();
    EXPECT_FALSE(SaveDocument());
    EXPECT_EQ(dialogs_->Shown().size(), 1u);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), "something only the converter reads");

    // A file the file system cannot give is not handed to the converter.
    EXPECT_FALSE(OpenDocumentPath(folder() + "absent.kvw"));
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentOpenTest, WithoutASpreadsheetApplicationTheConversionFails) {
    // Neither file is created, so the code returned cannot depend on what a workbook contains.
    EXPECT_EQ(ConvertWorkbookWithSpreadsheetApp(folder() + "a.xls", folder() + "b.tmp"),
              kSpreadsheetAppUnavailable);
}

TEST_F(DocumentOpenTest, RichTextReportOpensUnchangedUnderItsName) {
    const QString path = write("notes.rtf", "{\\rtf1\\ansi Findings\\par}");
    ASSERT_TRUE(OpenDocumentPath(path));
    // Kind 1 is a report window. Checking it first matters because currentReport() is used below.
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
    EXPECT_EQ(currentRecord()->FileType, 1);
    EXPECT_EQ(currentRecord()->FileFolder, folder());
    EXPECT_EQ(shell_.ReportCaption(0), "notes.rtf");
    // Filling the window with the loaded text must not count as an edit.
    EXPECT_FALSE(currentReport()->Changed());
    EXPECT_TRUE(currentReport()->TextString().contains("Findings"));
}

TEST_F(DocumentOpenTest, ReportThatCannotBeLoadedIsClosedAndReported) {
    EXPECT_FALSE(OpenDocumentPath(folder() + "gone.rtf"));
    // The first report slot must be free again after the failure. The later opens in this test are
    // checked against the same slot.
    EXPECT_FALSE(shell_.ReportRecords()[0].InUse);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              folder() + "gone.rtf\r\n is not a valid (rich) text file");
    EXPECT_EQ(messages_->Shown()[0].caption, "Reading Rich Text File");

    // A report whose pages would pass the height the window can lay out is refused with why.
    QByteArray tall = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs3168 ";
    // \fs counts half points, so 3168 is a 1584-point font. At about that height a line, 4000
    // paragraphs need over 6 million points.
    for (int i = 0; i < 4000; ++i) tall += "x\\par ";
    const QString path = write("tall.rtf", tall + "}");
    EXPECT_FALSE(OpenDocumentPath(path));
    EXPECT_FALSE(shell_.ReportRecords()[0].InUse);
    // Messages are not cleared in this test, so each refusal adds one and is read at the next
    // index.
    ASSERT_EQ(messages_->Shown().size(), 2u);
    EXPECT_EQ(messages_->Shown()[1].prompt, path + "\r\n" + platform::richtext::kRtfTooLongMessage);
    EXPECT_EQ(messages_->Shown()[1].caption, "Reading Rich Text File");

    // So is one whose table holds more cells than the window can lay out in a few seconds:
    // 100,000 rows of 10, refused before the table is made.
    QByteArray cells = "{\\rtf1\\ansi Results\\par\r\n";
    for (int r = 0; r < 100'000; ++r) {
        // Each \cellx sets the right edge of one cell, 900 twips after the last, giving ten
        // columns. Rows are complete and the group is closed afterwards, so the refusal comes from
        // the 1,000,000 cells and not from broken markup.
        cells +=
            "\\trowd\\cellx900\\cellx1800\\cellx2700\\cellx3600\\cellx4500\\cellx5400"
            "\\cellx6300\\cellx7200\\cellx8100\\cellx9000";
        for (int c = 0; c < 10; ++c) cells += "\\pard\\intbl 1234.5\\cell";
        cells += "\\row\r\n";
    }
    const QString wide = write("cells.rtf", cells + "}");
    EXPECT_FALSE(OpenDocumentPath(wide));
    EXPECT_FALSE(shell_.ReportRecords()[0].InUse);
    ASSERT_EQ(messages_->Shown().size(), 3u);
    EXPECT_EQ(messages_->Shown()[2].prompt,
              wide + "\r\n" + platform::richtext::kRtfTooManyCellsMessage);
}

// A report cut short (LibreOffice's, cut inside its table) opens with what was read and says
// that the file ends early; its first Save asks for a name instead of writing over it.
TEST_F(DocumentOpenTest, DamagedReportOpensWithWhatWasReadAndSaysSo) {
    QFile cut(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/rtf/libreoffice_report_cut.rtf"));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    const QString path = write("cut.rtf", cut.readAll());
    // The open counts as a success despite the message, because a usable report window results.
    ASSERT_TRUE(OpenDocumentPath(path));
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
    EXPECT_TRUE(currentReport()->TextString().contains("treated"));
    // The empty folder is what makes the first Save ask for a name, so the damaged file is not
    // overwritten by the part that was read.
    EXPECT_TRUE(currentRecord()->FileFolder.isEmpty());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              path + " is damaged and was read only in part.\r\n" +
                  platform::richtext::kRtfEndsEarlyMessage +
                  "\r\n\r\nSave it under a new name: the first Save asks for one.");
    EXPECT_EQ(messages_->Shown()[0].caption, "Reading Rich Text File");
}

// A plain text report with one line in Latin-1 among UTF-8 ones keeps the UTF-8 text and names
// the line (R 4.2 read.csv(fileEncoding = "UTF-8") keeps the valid text and warns).
TEST_F(DocumentOpenTest, PlainTextReportWithABadByteKeepsItsUtf8AndNamesTheLine) {
    QByteArray bytes;
    // A hex escape runs on over every hex digit that follows it. Here a space or an "l" ends each
    // one; a letter from a to f in that place would change the byte.
    for (int i = 0; i < 1001; ++i) bytes += "Jos\xc3\xa9 n,K\xc3\xb6ln\n";
    const QString path = write("names", bytes + "Jos\xe9 n\n");
    // "names" has no extension that gives a class, so the shell is asked for the type. The answer
    // "6" opens the file as a plain text report.
    shell_.fileTypeAnswers = {"6"};
    ASSERT_TRUE(OpenDocumentPath(path));
    const QString text = currentReport()->TextString();
    EXPECT_EQ(text.count(QString::fromUtf8("José n,Köln")), 1001);
    EXPECT_TRUE(text.trimmed().endsWith(QString::fromUtf8("José n")));
    // "Ã" is how the first byte of a two-byte UTF-8 letter looks when read as Windows-1252. Its
    // absence shows that the one bad line did not switch the other 1001 to that encoding.
    EXPECT_FALSE(text.contains(QString::fromUtf8("Ã")));
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_TRUE(messages_->Shown()[0].prompt.contains(
        "Line 1002 holds bytes that are not UTF-8, as the rest of the text is: they were read as "
        "Windows-1252 characters."));
    // The whole file was read: it is not called damaged, and its first Save may keep its name.
    EXPECT_FALSE(messages_->Shown()[0].prompt.contains("damaged"));
}

TEST_F(DocumentOpenTest, FileTypeListChoosesTheReaderOrOpensNothing) {
    const QString text = write("notes", "plain words");
    // This answer stands for leaving the list without a choice: the open returns false, creates no
    // window and, unlike a failed read, shows no message.
    shell_.fileTypeAnswers = {"-2"};
    EXPECT_FALSE(OpenDocumentPath(text));
    EXPECT_EQ(shell_.fileTypeAsked, 1);
    EXPECT_EQ(openWorkbooks(), 0);
    EXPECT_FALSE(shell_.ReportRecords()[0].InUse);
    EXPECT_TRUE(messages_->Shown().empty());

    // A plain text report is saved as rich text under a name the user gives.
    shell_.fileTypeAnswers = {"6"};
    ASSERT_TRUE(OpenDocumentPath(text));
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
    EXPECT_TRUE(currentReport()->TextString().contains("plain words"));
    dialogs_->QueueCancel();
    EXPECT_FALSE(SaveDocument());
    EXPECT_EQ(dialogs_->Shown().size(), 1u);

    // The same list can also lead to the import: "4" reads this file into a workbook, not a
    // report.
    shell_.fileTypeAnswers = {"4"};
    ASSERT_TRUE(OpenDocumentPath(fixture("survey.dos")));
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->book().text(1, 2), "Weight");
}

TEST_F(DocumentOpenTest, FailedImportIsReportedAndLeavesNoEmptyWorkbook) {
    shell_.fileTypeAnswers = {"4"};
    EXPECT_FALSE(OpenDocumentPath(fixture("huge_count.dos")));
    // The window made for the import must be closed again when the import fails.
    EXPECT_EQ(openWorkbooks(), 0);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_TRUE(messages_->Shown()[0].prompt.startsWith("Error - "));
    EXPECT_EQ(messages_->Shown()[0].caption, "File Import");
}

TEST_F(DocumentOpenTest, OpenDialogReportsAMissingFileInCapitals) {
    // The queued choice names a file that was never written, so the command itself has to notice
    // that it is missing before opening it.
    dialogs_->QueueChoice(folder() + "Lost.kvw");
    ShowOpenFileDialog(nullptr);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    // The whole prompt is in capitals, the path included, so the expected text is converted as one
    // string.
    EXPECT_EQ(messages_->Shown()[0].prompt, (folder() + "Lost.kvw IS NOT AVAILABLE").toUpper());
    EXPECT_EQ(messages_->Shown()[0].caption, "File Open");
    // A failed open must not enter the recent list. The second half shows that a successful one
    // does, with the path as chosen and not in capitals.
    EXPECT_TRUE(shell_.recent.empty());
    ASSERT_EQ(dialogs_->Shown().size(), 1u);
    EXPECT_EQ(dialogs_->Shown()[0].title, "Open File");
    EXPECT_EQ(dialogs_->Shown()[0].helpContext, 10300);

    grid::Workbook book;
    ASSERT_TRUE(grid::saveWorkbookFile(book, folder() + "found.kvw").ok);
    dialogs_->QueueChoice(folder() + "found.kvw");
    ShowOpenFileDialog(nullptr);
    ASSERT_EQ(shell_.recent.size(), 1u);
    EXPECT_EQ(shell_.recent[0], folder() + "found.kvw");
}

// Each entry of the open and save dialogs, in the form the dialog shows it, lists a file of its
// own type and no other: "Tabbed Text (*.tab)" lists data.tab, not vocab. The two Open dialogs
// offer the .xlsx workbooks the program reads.
TEST_F(DocumentOpenTest, EveryFileDialogEntryListsTheFilesOfItsOwnType) {
    // A document has to be open first: without a current one SaveDocumentAs returns before showing
    // a dialog, and only two of the three expected dialogs would be recorded.
    grid::Workbook book;
    ASSERT_TRUE(grid::saveWorkbookFile(book, folder() + "trial.kvw").ok);
    ASSERT_TRUE(OpenDocumentPath(folder() + "trial.kvw"));
    dialogs_->QueueCancel();
    ShowOpenFileDialog(nullptr);
    dialogs_->QueueCancel();
    OpenFileCommand();
    dialogs_->QueueCancel();
    EXPECT_FALSE(SaveDocumentAs());
    ASSERT_EQ(dialogs_->Shown().size(), 3u);
    // Takes the last bracketed part as the pattern list. For "Tabbed Text (*.tab)" the second
    // capture is "*.tab"; several patterns in one entry are split at spaces below.
    static const QRegularExpression entry(QStringLiteral("^(.*) \\(([^()]*)\\)$"));
    for (const dlg::FileDialogShown& shown : dialogs_->Shown()) {
        const std::string title = shown.title.toStdString();
        ASSERT_FALSE(shown.nameFilters.isEmpty()) << title;
        for (const QString& filter : shown.nameFilters) {
            const QRegularExpressionMatch m = entry.match(filter);
            ASSERT_TRUE(m.hasMatch()) << title << ": " << filter.toStdString();
            const QStringList patterns = m.captured(2).split(u' ');
            const bool all = patterns == QStringList{QStringLiteral("*")} ||
                             patterns == QStringList{QStringLiteral("*.*")};
            // An entry for all files matches every name, so the checks on its extension would mean
            // nothing.
            if (all) continue;
            for (const QString& pattern : patterns) {
                EXPECT_TRUE(pattern.startsWith(QLatin1String("*.")))
                    << title << ": " << filter.toStdString();
                // Drops the leading "*.", so "*.tab" gives "tab". The two names tried next are
                // "data.tab", which must match, and "datatab", which must not. A pattern of "*tab"
                // without the dot would let the second through.
                const QString extension = pattern.mid(2);
                EXPECT_TRUE(QDir::match(patterns, QStringLiteral("data.") + extension))
                    << title << ": " << filter.toStdString();
                EXPECT_FALSE(QDir::match(patterns, QStringLiteral("data") + extension))
                    << title << ": " << filter.toStdString();
            }
        }
        // The Save As dialog is left out because its types do not include .xlsx.
        if (shown.action == dlg::kFileDialogOpen) {
            EXPECT_TRUE(shown.nameFilters.contains(QStringLiteral("Excel Workbooks (*.xlsx)")))
                << title << ": " << shown.nameFilters.join(QStringLiteral(", ")).toStdString();
        }
    }
}

TEST_F(DocumentOpenTest, SecondWindowOnTheSameFileGetsANumberedCaption) {
    grid::Workbook book;
    ASSERT_TRUE(grid::saveWorkbookFile(book, folder() + "trial.kvw").ok);
    ASSERT_TRUE(OpenDocumentPath(folder() + "trial.kvw"));
    ASSERT_TRUE(OpenDocumentPath(folder() + "trial.kvw"));
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->Caption(), "trial~2.kvw");
    // The path is numbered along with the caption, so the second window's record does not point at
    // the file the first window was opened from.
    EXPECT_EQ(currentRecord()->FilePath, folder() + "trial~2.kvw");
}

}  // namespace
}  // namespace korvane::shell::testing
