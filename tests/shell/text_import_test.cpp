// text_import_test.cpp: delimited text and DOS worksheet imports at the active cell, the
// format detection, damaged files, and the Import command of both window kinds.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/text_import.h"

#include "platform/grid/workbook.h"
#include "platform/runtime/locale_provider.h"
#include "tests/shell/document_test_support.h"

namespace dlg = korvane::platform::dialogs;
namespace grid = korvane::platform::grid;
namespace rt = korvane::platform::runtime;

namespace korvane::shell::testing {
namespace {

class TextImportTest : public DocumentTest {
protected:
    grid::Workbook book_;
    rt::ScopedLocaleProvider locale_{rt::PointDecimalSymbols()};
};

TEST_F(TextImportTest, QuotedUtf8FieldsKeepTheirDelimitersAndQuotes) {
    const ImportResult r = ReadDelimitedTextFile(book_, fixture("quoted_utf8.csv"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.linesRead, 3);
    EXPECT_EQ(book_.text(2, 1), "Smith, J");
    EXPECT_EQ(book_.number(2, 2), 1.5);
    EXPECT_EQ(book_.text(2, 3), "said \"hi\"");
    EXPECT_EQ(book_.text(3, 1), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(book_.cellType(3, 2), book_.cellType(2, 2));  // a number
}

TEST_F(TextImportTest, Windows1252TextIsDecodedWhenItIsNotUtf8) {
    ASSERT_TRUE(ReadDelimitedTextFile(book_, fixture("cp1252.csv")).ok);
    EXPECT_EQ(book_.text(2, 1), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(book_.text(3, 1), QString::fromUtf8("M\xc5\x93ller"));
    EXPECT_EQ(book_.number(3, 2), 4);
}

// The tab file's "3,4" is a number with a decimal comma (no field has a decimal point), as
// read.delim(dec = ",") reads it, and the note says so.
TEST_F(TextImportTest, TabInTheFirstLineChoosesTabAndLineFeedsEndLines) {
    const ImportResult r = ReadDelimitedTextFile(book_, fixture("tab_lf.txt"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.note.contains("with the comma as their decimal mark")) << r.note.toStdString();
    EXPECT_EQ(book_.text(1, 1), "a");
    EXPECT_EQ(book_.text(1, 2), "b,c");
    EXPECT_EQ(book_.number(2, 2), 2);
    EXPECT_EQ(book_.number(3, 1), 3.4);
    EXPECT_EQ(book_.number(3, 2), 5);
}

TEST_F(TextImportTest, LineEndsTrailingDelimitersAndEmptyFields) {
    const struct {
        const char* bytes;
        int32_t lines;
    } rows[] = {{"a,b\rc,d\r", 2}, {"a,b\nc,d\n", 2}, {"a,b\r\nc,d", 2}};
    for (const auto& row : rows) {
        grid::Workbook book;
        ASSERT_TRUE(ReadDelimitedTextFile(book, write("lines.csv", row.bytes)).ok);
        EXPECT_EQ(book.text(2, 2), "d") << row.bytes;
        EXPECT_EQ(book.lastUsedRow(), row.lines) << row.bytes;
    }
    // a,b and a,b, give the same cells: the trailing delimiter clears nothing beyond.
    book_.setEntry(1, 3, "keep");
    book_.setEntry(2, 2, "gone");
    book_.setEntry(3, 1, "gone");
    book_.setEntry(3, 2, "keep");
    ASSERT_TRUE(ReadDelimitedTextFile(book_, write("fields.csv", "a,b,\r\nx,,y\r\n\r\n")).ok);
    EXPECT_EQ(book_.text(1, 3), "keep");
    EXPECT_EQ(book_.text(2, 2), "");
    EXPECT_EQ(book_.text(2, 3), "y");
    EXPECT_EQ(book_.text(3, 1), "");
    EXPECT_EQ(book_.text(3, 2), "keep");
}

TEST_F(TextImportTest, FieldsBeyondColumn256AreDroppedAndSaidSo) {
    book_.setActiveCell(4, 250);
    const ImportResult r = ReadDelimitedTextFile(book_, write("wide.csv", "1,2,3,4,5,6,7,8,9\r\n"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.dataDropped);
    EXPECT_EQ(book_.number(4, 250), 1);
    EXPECT_EQ(book_.number(4, 256), 7);
    ReportImportResult(r, "wide.csv");
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].caption, "File Import");

    grid::Workbook narrow;
    narrow.setActiveCell(1, 255);
    EXPECT_FALSE(ReadDelimitedTextFile(narrow, write("two.csv", "1,2\r\n")).dataDropped);
}

TEST_F(TextImportTest, MissingFileFailsWithItsDescription) {
    const ImportResult r = ReadDelimitedTextFile(book_, folder() + "absent.csv");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(ReadBriselDosFile(book_, folder() + "absent.dos").ok);
}

// Every text import refuses an empty file and a file with a NUL byte in its first block, with
// the same message.
TEST_F(TextImportTest, EmptyAndBinaryFilesAreRefusedByBothReadersAndTheImportCommand) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } rows[] = {{"empty.csv", QByteArray(), "empty.csv is empty."},
                {"picture.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                 "picture.csv is not a text file."}};
    worksheet::WorksheetForm* form = newWorkbook();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = write(row.name, row.bytes);
        for (const ImportResult& r :
             {ReadDelimitedTextFile(book_, path), ReadBriselDosFile(book_, path)}) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, row.error);
            EXPECT_EQ(r.linesRead, 0);
        }
        EXPECT_FALSE(LooksLikeBriselDosFile(path));
        messages_->ClearShown();
        dialogs_->QueueChoice(path);
        ImportTextData();
        ASSERT_EQ(messages_->Shown().size(), 1u);
        EXPECT_EQ(messages_->Shown()[0].prompt,
                  QStringLiteral("Error - ") + row.error + " reading\r\n" + path);
        EXPECT_EQ(form->book().lastUsedRow(), 1);
        EXPECT_EQ(form->book().cellType(1, 1), grid::kTypeEmpty);
    }
}

// Lines are read in blocks; a character cut by a block's end and a Windows-1252 byte far into
// the file are judged over the whole file: the UTF-8 before it stays UTF-8, and its line is
// named.
TEST_F(TextImportTest, LargeFilesAreDecodedAsOneText) {
    // Lines of 1,024 bytes; the last byte of the first block begins an é.
    QByteArray straddling;
    for (int k = 0; k < 1024; ++k) straddling += QByteArray(1023, 'b') + '\n';
    straddling[(1 << 20) - 1] = '\xC3';
    straddling += "\xA9,1.5\r\n2,3\r\n";
    ASSERT_TRUE(ReadDelimitedTextFile(book_, write("straddling.csv", straddling)).ok);
    EXPECT_EQ(book_.text(1024, 1), QString(1023, u'b') + QChar(0xE9));
    EXPECT_EQ(book_.number(1024, 2), 1.5);
    EXPECT_EQ(book_.number(1025, 2), 3);

    grid::Workbook late;
    QByteArray cp1252 = "caf\xC3\xA9,1\r\n";
    for (int k = 0; k < 2048; ++k) cp1252 += QByteArray(1023, 'x') + '\n';
    cp1252 += ",\xE9\r\n";
    const ImportResult r = ReadDelimitedTextFile(late, write("late.csv", cp1252));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.note.startsWith("Line 2050 holds bytes that are not UTF-8"))
        << r.note.toStdString();
    EXPECT_EQ(late.text(1, 1), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(late.text(2050, 2), QString::fromUtf8("\xc3\xa9"));
}

TEST_F(TextImportTest, DosFileFillsOneColumnPerVariableFromTheActiveCell) {
    book_.setActiveCell(2, 3);
    book_.setNumber(5, 3, 99);  // cleared by 3E+300
    book_.setNumber(5, 4, 42);  // kept under 3.456789E+33
    const ImportResult r = ReadBriselDosFile(book_, fixture("survey.dos"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(book_.text(2, 3), "Dose");
    EXPECT_EQ(book_.text(2, 4), "Weight");
    EXPECT_EQ(book_.number(3, 3), 1.5);
    EXPECT_EQ(book_.number(4, 3), 2.5);
    EXPECT_EQ(book_.text(5, 3), "");
    EXPECT_EQ(book_.number(3, 4), 60);
    EXPECT_EQ(book_.number(4, 4), 61.5);
    EXPECT_EQ(book_.number(5, 4), 42);
    EXPECT_EQ(book_.number(6, 4), 63);
    EXPECT_EQ(book_.number(7, 4), 0.01);
    EXPECT_EQ(book_.lastUsedRow(), 7);
}

TEST_F(TextImportTest, DamagedDosFilesFailCleanly) {
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"huge_count.dos", {}},
        {"truncated.dos", {}},
        {"negative.dos", "1,\"01/01/90\",\"x\"\r\n\"A\",-3\r\n1\r\n"},
        {"fraction.dos", "1,\"01/01/90\",\"x\"\r\n\"A\",2.5\r\n1,2\r\n"},
        {"many.dos", "100000,\"01/01/90\",\"x\"\r\n"},
        {"words.dos", "1,\"01/01/90\",\"x\"\r\n\"A\",2\r\n1,two\r\n"},
        {"open_quote.dos", "1,\"01/01/90\r\n"},
        {"empty.dos", ""},
    };
    for (const auto& row : rows) {
        grid::Workbook book;
        const QString path = row.bytes.isNull() ? fixture(row.name) : write(row.name, row.bytes);
        const ImportResult r = ReadBriselDosFile(book, path);
        EXPECT_FALSE(r.ok) << row.name;
        EXPECT_FALSE(r.error.isEmpty()) << row.name;
    }
}

TEST_F(TextImportTest, SecondItemADateMakesADosFile) {
    EXPECT_TRUE(IsLocaleDate("01/02/2003"));
    EXPECT_TRUE(IsLocaleDate("1991-03-15"));
    EXPECT_TRUE(IsLocaleDate("12/31/99"));  // month first under the point-decimal provider
    EXPECT_FALSE(IsLocaleDate("31/12/1999"));
    EXPECT_FALSE(IsLocaleDate("Value"));
    EXPECT_FALSE(IsLocaleDate("1.5"));
    EXPECT_TRUE(LooksLikeBriselDosFile(fixture("survey.dos")));
    EXPECT_TRUE(LooksLikeBriselDosFile(write("looks.csv", "12,01/02/2003,x\r\n")));
    EXPECT_FALSE(LooksLikeBriselDosFile(fixture("quoted_utf8.csv")));
}

TEST_F(TextImportTest, ImportCommandOfAWorkbookImportsAtTheActiveCellAndMarksItChanged) {
    worksheet::WorksheetForm* form = newWorkbook();
    form->book().setActiveCell(3, 2);
    currentRecord()->Changed = false;
    dialogs_->QueueChoice(fixture("survey.dos"));
    ImportTextData();
    ASSERT_EQ(dialogs_->Shown().size(), 1u);
    EXPECT_EQ(dialogs_->Shown()[0].title, "Import worksheet data");
    EXPECT_EQ(dialogs_->Shown()[0].helpContext, 11200);
    EXPECT_EQ(form->book().text(3, 2), "Dose");
    EXPECT_TRUE(currentRecord()->Changed);
    EXPECT_TRUE(messages_->Shown().empty());

    dialogs_->QueueChoice(folder() + "gone.csv");
    ImportTextData();
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_TRUE(messages_->Shown()[0].prompt.startsWith("Error - "));
    EXPECT_TRUE(messages_->Shown()[0].prompt.endsWith(" reading\r\n" + folder() + "gone.csv"));
    EXPECT_EQ(messages_->Shown()[0].caption, "File Import");

    dialogs_->QueueCancel();
    ImportTextData();
    EXPECT_EQ(messages_->Shown().size(), 1u);
}

// Import asks before it writes over cells that hold data, naming the cells of the file's block
// that do; No writes nothing, Yes imports and Undo puts the cells back. Data outside the block
// (above, left of it or below its last line) ask nothing.
TEST_F(TextImportTest, ImportOverDataAsksFirst) {
    worksheet::WorksheetForm* form = newWorkbook();
    grid::Workbook& book = form->book();
    for (int32_t r = 1; r <= 40; ++r)
        for (int32_t c = 1; c <= 12; ++c) book.setNumber(r, c, r * 100 + c);
    book.commitUndoStep();  // the filled sheet, as the user left it
    book.beginUndoStep();
    const QString file = write("block.csv", "1,2,3\r\n4,5,6\r\n7,8,9\r\n");
    const QString prompt =
        "The cells D10:F12 already hold data (9 cells), which the import would replace.\r\n\r\n"
        "Do you want to replace them?";
    book.setActiveCell(10, 4);
    messages_->Queue(dlg::kResultNo);
    dialogs_->QueueChoice(file);
    ImportTextData();
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, prompt);
    EXPECT_EQ(messages_->Shown()[0].caption, "File Import");
    EXPECT_EQ(messages_->Shown()[0].style, dlg::kYesNo | dlg::kQuestion | dlg::kDefaultButton2);
    EXPECT_EQ(book.number(10, 4), 1004) << "No writes nothing";

    messages_->ClearShown();
    messages_->Queue(dlg::kResultYes);
    dialogs_->QueueChoice(file);
    ImportTextData();
    EXPECT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(book.number(10, 4), 1);
    EXPECT_EQ(book.number(12, 6), 9);
    EXPECT_EQ(book.number(13, 4), 1304);
    book.undo();
    EXPECT_EQ(book.number(10, 4), 1004);
    EXPECT_EQ(book.number(12, 6), 1206);

    // Only part of the block holding data: the question names the cells that do.
    book.clearRange(grid::CellRange{10, 4, 40, 12}, grid::ClearKind::Values);
    book.setNumber(11, 5, 7);
    book.setNumber(30, 4, 7);  // below the file's last line
    messages_->ClearShown();
    messages_->Queue(dlg::kResultNo);
    dialogs_->QueueChoice(file);
    ImportTextData();
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              "The cell E11 already holds data, which the import would replace.\r\n\r\nDo you "
              "want to replace it?");

    // Data only outside the block: no question.
    book.clearRange(grid::CellRange{11, 5, 11, 5}, grid::ClearKind::Values);
    messages_->ClearShown();
    dialogs_->QueueChoice(file);
    ImportTextData();
    EXPECT_TRUE(messages_->Shown().empty());
    EXPECT_EQ(book.number(10, 4), 1);
    EXPECT_EQ(book.number(30, 4), 7);
}

TEST_F(TextImportTest, ImportCommandOfAReportInsertsAtTheCaret) {
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    QString text = QStringLiteral("BeforeAfter");
    QString find;
    currentReport()->InsertStringText(text, find);
    int32_t at = 6;
    currentReport()->SelectText(at, at);
    dialogs_->QueueChoice(write("insert.txt", "-middle-"));
    ImportTextData();
    EXPECT_EQ(dialogs_->Shown()[0].title, "Import Text");
    EXPECT_TRUE(currentReport()->TextString().contains("Before-middle-After"));
    EXPECT_TRUE(messages_->Shown().empty());

    // What the workbook's import refuses, the report's refuses too, leaving the text as it was.
    const QString before = currentReport()->TextString();
    dialogs_->QueueChoice(write("empty.txt", ""));
    ImportTextData();
    dialogs_->QueueChoice(write("picture.txt", QByteArray("GIF89a\0\0\1\0", 10)));
    ImportTextData();
    ASSERT_EQ(messages_->Shown().size(), 2u);
    EXPECT_EQ(messages_->Shown()[0].prompt, "empty.txt is empty.");
    EXPECT_EQ(messages_->Shown()[1].prompt, "picture.txt is not a text file.");
    EXPECT_EQ(messages_->Shown()[1].caption, "Import Text");
    EXPECT_EQ(currentReport()->TextString(), before);
}

}  // namespace
}  // namespace korvane::shell::testing
