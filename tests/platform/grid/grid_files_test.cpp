// Workbook files: .kvw round trips and damaged files, delimited text, atomic saves.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/grid/grid_file_errors.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

// A workbook holding every kind of cell, format, sheet and heading.
void fillSample(Workbook& book) {
    book.options().title = "Trial";
    book.options().enterMovesDown = false;
    book.setEntry(1, 1, "Weight");
    book.setEntry(2, 1, "71.25");
    book.setEntry(3, 1, "=A2*2");
    book.setEntry(4, 1, "TRUE");
    book.setEntry(5, 1, "=1/0");
    book.setEntry(6, 1, "café \"quoted\"\ttab");
    book.setEntry(7, 1, "=IF(A2>70,\"heavy\",\"light\")");
    book.setNumber(kMaxRows, kMaxColumns, -1e-300);
    book.setNumberFormat(CellRange{2, 1, 3, 1}, "0.0");
    CellStyle s;
    s.bold = true;
    s.fontName = "Arial";
    s.fontSize = 12;
    s.horizontal = HorizontalAlignment::Centre;
    s.fillColour = 0xFFD0D0D0;
    s.borders = kBorderTop | kBorderBottom;
    s.locked = false;
    book.applyStyle(CellRange{1, 1, 1, 3}, s, kStyleAll & ~kStyleNumberFormat);
    book.setColumnHeading(1, "Wt");
    book.setRowHeading(2, "first");
    book.setColumnWidth(1, 1, 120);
    book.setRowHeight(3, 3, 30);
    book.setColumnsHidden(5, 5, true);
    book.setFrozen(1, 0);
    book.setPrintArea("A1:C7");
    book.setProtected(true);
    book.setSelection(2, 1, 7, 1);
    book.addSelection(1, 3, 4, 3);
    book.insertSheets(2, 1);
    book.setSheetName(2, "Second");
    book.setEntry(1, 1, "on sheet two");
    book.setCurrentSheet(1);
}

void expectSample(Workbook& book) {
    EXPECT_EQ(book.options().title, "Trial");
    EXPECT_FALSE(book.options().enterMovesDown);
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.currentSheet(), 1);
    EXPECT_EQ(book.sheetName(2), "Second");
    EXPECT_EQ(book.formattedText(1, 1), "Weight");
    EXPECT_EQ(book.formattedText(2, 1), "71.3");
    EXPECT_EQ(book.number(2, 1), 71.25);
    EXPECT_EQ(book.cellType(3, 1), kTypeFormulaNumber);
    EXPECT_EQ(book.entry(3, 1), "=A2*2");
    EXPECT_EQ(book.number(3, 1), 142.5);
    EXPECT_EQ(book.cellType(4, 1), kTypeLogical);
    EXPECT_EQ(book.formattedText(5, 1), "#DIV/0!");
    EXPECT_EQ(book.formattedText(6, 1), "café \"quoted\"\ttab");
    EXPECT_EQ(book.formattedText(7, 1), "heavy");
    EXPECT_EQ(book.number(kMaxRows, kMaxColumns), -1e-300);
    const CellStyle& s = book.cellStyle(1, 2);
    EXPECT_TRUE(s.bold);
    EXPECT_EQ(s.fontName, "Arial");
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_EQ(s.horizontal, HorizontalAlignment::Centre);
    EXPECT_EQ(s.fillColour, 0xFFD0D0D0u);
    EXPECT_EQ(s.borders, kBorderTop | kBorderBottom);
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(book.columnHeading(1), "Wt");
    EXPECT_EQ(book.rowHeading(2), "first");
    EXPECT_EQ(book.columnWidth(1), 120);
    EXPECT_EQ(book.rowHeight(3), 30);
    EXPECT_TRUE(book.isColumnHidden(5));
    EXPECT_EQ(book.current().layout().frozenRows, 1);
    EXPECT_EQ(book.printArea(), "A1:C7");
    EXPECT_TRUE(book.isProtected());
    EXPECT_EQ(book.selectionText(), "A2:A7,C1:C4");
    EXPECT_EQ(book.activeCell(), (CellRef{1, 3}));
    book.setCurrentSheet(2);
    EXPECT_EQ(book.formattedText(1, 1), "on sheet two");
    book.setCurrentSheet(1);
}

QByteArray u32le(uint32_t v) {
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// A file around a hand-made payload, in one block.
QByteArray fileOf(const QByteArray& payload) {
    QByteArray f("KVWB\x01\x00", 6);
    f += QByteArray(10, '\0');
    const QByteArray z = qCompress(payload);
    f += u32le(uint32_t(z.size())) + z + u32le(0);
    return f;
}

// The workbook record of a payload up to the sheet count.
QByteArray bookRecord(uint32_t styles, uint32_t sheets, uint32_t current) {
    QByteArray p("W");
    p += u32le(0);  // title
    p += QByteArray("\x01\x01\x01", 3);
    p += u32le(1);  // character set
    p += u32le(styles);
    p += u32le(sheets) + u32le(current);
    return p;
}

// A sheet record with no layout entries, one selected cell and the given column count.
QByteArray sheetHead(uint32_t columns) {
    QByteArray p("S");
    p += u32le(2) + "S1";
    for (int k = 0; k < 6; ++k) p += u32le(0);                  // widths, heights, hidden, headings
    p += u32le(0) + u32le(0) + QByteArray(1, '\0') + u32le(0);  // frozen, protection, print area
    p += u32le(1) + u32le(1) + u32le(1) + u32le(1) + u32le(1);  // one selected range
    p += u32le(1) + u32le(1);                                   // active cell
    p += u32le(columns);
    return p;
}

}  // namespace

TEST(WorkbookFile, RoundTripKeepsEveryCellFormatSheetAndHeading) {
    QTemporaryDir dir;
    Workbook book;
    fillSample(book);
    const QString path = dir.filePath("sample.kvw");
    ASSERT_TRUE(saveWorkbookFile(book, path).ok);
    Workbook read;
    int16_t type = 0;
    const FileResult r = readGridFile(read, path, type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(type, kFileWorkbook);
    expectSample(read);
    // Saving what was read gives the same bytes.
    QByteArray first, second;
    saveWorkbookBytes(book, first);
    saveWorkbookBytes(read, second);
    EXPECT_EQ(first, second);
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sample.kvw"});
}

// The default font is kept after the end block, where a reader of the first files stops: the
// file up to there is the file without the font, byte for byte, and reads as it did; the whole
// file gives the font back. A file without a font holds nothing after its end block.
TEST(WorkbookFile, TheDefaultFontIsKeptWhereOlderReadersDoNotLook) {
    Workbook book;
    fillSample(book);
    QByteArray plain;
    saveWorkbookBytes(book, plain);
    book.options().defaultFontFamily = QStringLiteral("Courier New");
    book.options().defaultFontSize = 11.5;
    book.options().defaultFontItalic = true;
    book.options().defaultFontUnderline = true;
    QByteArray withFont;
    saveWorkbookBytes(book, withFont);
    ASSERT_GT(withFont.size(), plain.size());
    EXPECT_EQ(withFont.left(plain.size()), plain);
    Workbook read;
    ASSERT_TRUE(loadWorkbookBytes(read, withFont).ok);
    expectSample(read);
    EXPECT_EQ(read.options().defaultFontFamily, "Courier New");
    EXPECT_EQ(read.options().defaultFontSize, 11.5);
    EXPECT_FALSE(read.options().defaultFontBold);
    EXPECT_TRUE(read.options().defaultFontItalic);
    EXPECT_TRUE(read.options().defaultFontUnderline);
    // What an older reader reads: the file without the font.
    Workbook older;
    ASSERT_TRUE(loadWorkbookBytes(older, withFont.left(plain.size())).ok);
    expectSample(older);
    EXPECT_TRUE(older.options().defaultFontFamily.isEmpty());
    // A size no font has is damage, named.
    QByteArray forged;
    book.options().defaultFontSize = 1e9;
    saveWorkbookBytes(book, forged);
    Workbook damaged;
    const FileResult r = loadWorkbookBytes(damaged, forged);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("default font")) << r.error.toStdString();
}

TEST(WorkbookFile, DamagedFilesGiveAClearErrorAndLeaveTheWorkbookAlone) {
    Workbook book;
    fillSample(book);
    QByteArray good;
    saveWorkbookBytes(book, good);

    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    QByteArray hugeBlock = good;  // the block claims 2 GB once decompressed
    hugeBlock.replace(20, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    QByteArray newer = good;
    newer[4] = 9;
    QByteArray trailing = good;
    trailing.chop(4);
    trailing += u32le(8) + QByteArray(8, 'x') + u32le(0);

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", QByteArray("PK\x03\x04") + good.mid(4)},
        {"newer version", newer},
        {"flipped byte", flipped},
        {"huge block", hugeBlock},
        {"block after the end", trailing},
        {"huge format count", fileOf(bookRecord(0xFFFFFFFFu, 1, 1))},
        {"huge sheet count", fileOf(bookRecord(1, 0x7FFFFFFFu, 1))},
        {"current sheet outside", fileOf(bookRecord(1, 1, 2))},
        {"huge column count", fileOf(bookRecord(1, 1, 1) + sheetHead(0xFFFFFFF0u))},
        {"huge cell count",
         fileOf(bookRecord(1, 1, 1) + sheetHead(1) + u32le(1) + u32le(0xFFFFFFFFu))},
        {"huge text", fileOf(bookRecord(1, 1, 1) + sheetHead(1) + u32le(1) + u32le(1) + "\x01\x02" +
                             u32le(0x7FFFFFFFu))},
        {"row beyond the sheet",
         fileOf(bookRecord(1, 1, 1) + sheetHead(1) + u32le(1) + u32le(1) + "\xFF\xFF\xFF\x7F\x00")},
        {"unknown format",
         fileOf(bookRecord(1, 1, 1) + sheetHead(1) + u32le(1) + u32le(1) + "\x01\x10\x05\x00")},
        {"column zero", fileOf(bookRecord(1, 1, 1) + sheetHead(1) + u32le(0) + u32le(0))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Workbook open;
        open.setEntry(1, 1, "keep me");
        const FileResult r = loadWorkbookBytes(open, bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(open.formattedText(1, 1), "keep me");
        EXPECT_EQ(open.sheetCount(), 1);
    }
    Workbook open;
    EXPECT_EQ(loadWorkbookBytes(open, QByteArray("XXXX") + good.mid(4)).error,
              "The file is not a Korvane workbook.");
    EXPECT_TRUE(loadWorkbookBytes(open, newer).error.contains("newer version"));

    // Every cut-short copy of a good file fails cleanly.
    for (qsizetype n = 0; n < good.size(); n += 7) {
        Workbook cut;
        cut.setEntry(1, 1, "keep me");
        EXPECT_FALSE(loadWorkbookBytes(cut, good.left(n)).ok) << n;
        EXPECT_EQ(cut.formattedText(1, 1), "keep me");
    }
}

TEST(WorkbookFile, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.kvw");
    Workbook book;
    book.setEntry(1, 1, "old");
    ASSERT_TRUE(saveWorkbookFile(book, path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    book.setEntry(1, 1, "new");
    EXPECT_FALSE(writeGridFile(book, path, 99).ok);
    EXPECT_FALSE(saveWorkbookFile(book, dir.filePath("missing/folder/book.kvw")).ok);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A directory in the way of the target is reported, not replaced.
    QDir(dir.path()).mkdir("taken.kvw");
    EXPECT_FALSE(saveWorkbookFile(book, dir.filePath("taken.kvw")).ok);
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.kvw")).isDir());
}

TEST(DelimitedText, ParsesQuotedFieldsAndEveryLineEnd) {
    struct Case {
        const char* text;
        QChar delimiter;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", u',', {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", u',', {{"a", "b"}, {"c", "d"}}},
        {"a,b\rc,d\r", u',', {{"a", "b"}, {"c", "d"}}},
        {"\"x,y\",\"say \"\"hi\"\"\"\n", u',', {{"x,y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\n", u',', {{"two\r\nlines", "z"}}},
        {",,\n", u',', {{"", "", ""}}},
        {"a\tb,c\n", u'\t', {{"a", "b,c"}}},
        {"a\n\nb\n", u',', {{"a"}, {""}, {"b"}}},
        {"", u',', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDelimited(c.text, c.delimiter), c.rows);
        // Writing and reading again gives the same rows.
        EXPECT_EQ(parseDelimited(formatDelimited(c.rows, c.delimiter), c.delimiter), c.rows);
    }
}

// UTF-8 is read as UTF-8 wherever its bytes are, a byte that is not as its Windows-1252
// character (the code page's table), with the lines that hold such bytes named; a text with no
// UTF-8 beyond ASCII is Windows-1252 with no word; UTF-16 after its mark.
TEST(DelimitedText, DecodesUtf8AndFallsBackToWindows1252) {
    const struct {
        const char* what;
        QByteArray bytes;
        const char* text;  // UTF-8
        const char* note;  // the start of the note, empty for none
    } cases[] = {
        {"UTF-8 after its BOM",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         "café", ""},
        {"UTF-8", "caf\xC3\xA9", "café", ""},
        {"Windows-1252", "caf\xE9 \x80 \x96", "café € –", ""},
        {"one Latin-1 byte in UTF-8", "Jos\xC3\xA9\nK\xC3\xB6ln\nRen\xE9", "José\nKöln\nRené",
         "Line 3 holds bytes that are not UTF-8"},
        {"UTF-8 cut inside its last character", "K\xC3\xB6ln\r\nK\xC3", "Köln\r\nKÃ",
         "Line 2 holds"},
        {"CR LF is one line end, CR alone another", "\xC3\xA9\r\n\x80\r\x96\n\xE2\x82\xAC",
         "é\r\n€\r–\n€", "Lines 2 and 3 hold"},
        {"an overlong form and a surrogate are no UTF-8", "\xC3\xA9,\xC0\xAF,\xED\xA0\x80",
         "é,À¯,í\u00A0€", "Line 1 holds"},
        {"UTF-16 little-endian", QByteArray("\xFF\xFEK\0\xF6\0=\xD8\0\xDE", 10), "Kö😀", ""},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0K\0\xF6\xD8=\xDE\0", 10), "Kö😀", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString note;
        EXPECT_EQ(decodeText(c.bytes, &note), QString::fromUtf8(c.text));
        if (*c.note == 0)
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        else
            EXPECT_TRUE(note.startsWith(QString::fromLatin1(c.note))) << note.toStdString();
    }
    // Eleven lines and more: the first ten are named with the count.
    QByteArray many = "\xC3\xA9\n";
    for (int k = 0; k < 12; ++k) many += "\xE9\n";
    QString note;
    decodeText(many, &note);
    EXPECT_EQ(note.toStdString(),
              "12 lines hold bytes that are not UTF-8, as the rest of the text is, the first of "
              "them lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11: they were read as Windows-1252 "
              "characters.");
}

namespace {

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

QString textFixture(const char* name) {
    return QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/text/") +
           QString::fromLatin1(name);
}

// The file read by File Open (readGridFile) and by Import Data: the note each gives, and the
// workbook.
struct BothReadings {
    Workbook opened, imported;
    FileResult openResult;
    DelimitedImport importResult;
    int16_t type = 0;
};
void readBothWays(const QString& path, BothReadings& r) {
    r.openResult = readGridFile(r.opened, path, r.type);
    r.importResult = importDelimitedFile(r.imported, path, CellRef{1, 1}, nullptr);
}

}  // namespace

// 1,001 lines of UTF-8 (a header and 1,000 rows) and one with a Windows-1252 "é": every accented
// text is itself, the last line's too, and the note names that line; the file is not damaged.
TEST(DelimitedText, OneByteThatIsNotUtf8LeavesTheRestUtf8AndIsNamedByItsLine) {
    BothReadings r;
    readBothWays(textFixture("utf8_with_one_latin1_byte.csv"), r);
    ASSERT_TRUE(r.openResult.ok) << r.openResult.error.toStdString();
    ASSERT_TRUE(r.importResult.ok) << r.importResult.error.toStdString();
    EXPECT_FALSE(r.openResult.damaged);
    const QString said = QStringLiteral(
        "Line 1002 holds bytes that are not UTF-8, as the rest of the text is: they were read as "
        "Windows-1252 characters.");
    EXPECT_EQ(r.openResult.error, said);
    EXPECT_EQ(r.importResult.note, said);
    for (const Workbook* book : {&r.opened, &r.imported}) {
        EXPECT_EQ(book->text(2, 1), QString::fromUtf8("José 0"));
        EXPECT_EQ(book->text(1001, 1), QString::fromUtf8("José 999"));
        EXPECT_EQ(book->text(1001, 2), QString::fromUtf8("Köln"));
        EXPECT_EQ(book->text(1002, 1), QString::fromUtf8("René"));
        EXPECT_EQ(book->text(1002, 2), QStringLiteral("Paris"));
    }

    // Past the first block of the stream (a megabyte), CR LF lines: the line is still counted
    // right, and a line cut inside its last character is named too.
    QByteArray big = "name,city\r\n";
    for (int k = 0; k < 60000; ++k)
        big += "Jos\xC3\xA9 " + QByteArray::number(k) + ",K\xC3\xB6ln\r\n";
    big += "Ren\xE9,\"quoted\r\nover two lines\"\r\nlast,K\xC3";
    QTemporaryDir dir;
    BothReadings b;
    readBothWays(writeBytes(dir, "big.csv", big), b);
    ASSERT_TRUE(b.openResult.ok);
    const QString lines = QStringLiteral(
        "Lines 60002 and 60004 hold bytes that are not UTF-8, as the rest of the text is: they "
        "were read as Windows-1252 characters.");
    EXPECT_EQ(b.openResult.error, lines);
    EXPECT_EQ(b.importResult.note, lines);
    for (const Workbook* book : {&b.opened, &b.imported}) {
        EXPECT_EQ(book->text(60001, 1), QString::fromUtf8("José 59999"));
        EXPECT_EQ(book->text(60002, 1), QString::fromUtf8("René"));
        EXPECT_EQ(book->text(60002, 2), QStringLiteral("quoted\r\nover two lines"));
        EXPECT_EQ(book->text(60003, 2), QString::fromUtf8("KÃ"));
    }
    // A file of Windows-1252 only is read so with no word, as before.
    BothReadings latin;
    readBothWays(writeBytes(dir, "latin.csv", "name\r\nRen\xE9\r\nK\xF6ln\r\n"), latin);
    EXPECT_TRUE(latin.openResult.error.isEmpty()) << latin.openResult.error.toStdString();
    EXPECT_TRUE(latin.importResult.note.isEmpty());
    EXPECT_EQ(latin.opened.text(3, 1), QString::fromUtf8("Köln"));
}

// A UTF-16 file with its byte-order mark, little- or big-endian, is read as UTF-16 by File Open
// and Import Data, however its blocks split its characters; the mark alone is an empty file.
TEST(DelimitedText, Utf16FilesWithTheirMarkAreRead) {
    QFile fixture(textFixture("utf16_with_bom.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray little = fixture.readAll();
    QByteArray big = little;
    for (qsizetype i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    QTemporaryDir dir;
    for (const QByteArray& bytes : {little, big}) {
        SCOPED_TRACE(bytes == little ? "little-endian" : "big-endian");
        BothReadings r;
        readBothWays(writeBytes(dir, "utf16.txt", bytes), r);
        ASSERT_TRUE(r.openResult.ok) << r.openResult.error.toStdString();
        ASSERT_TRUE(r.importResult.ok) << r.importResult.error.toStdString();
        EXPECT_TRUE(r.openResult.error.isEmpty()) << r.openResult.error.toStdString();
        EXPECT_EQ(r.type, kFileTabText);
        for (const Workbook* book : {&r.opened, &r.imported}) {
            EXPECT_EQ(book->text(1, 2), QStringLiteral("value"));
            EXPECT_EQ(book->text(2, 1), QString::fromUtf8("Ärzte"));
            EXPECT_EQ(book->number(2, 2), 1.5);
            EXPECT_EQ(book->text(3, 1), QString::fromUtf8("œuvre"));
            EXPECT_EQ(book->number(3, 2), 2.25);
            EXPECT_EQ(book->text(4, 1), QString::fromUtf8("日本"));
            EXPECT_EQ(book->number(4, 2), 3);
            EXPECT_EQ(book->lastUsedRow(), 4);
        }
    }
    // A CSV of 150,000 lines with a character beyond the 16-bit range in each, CR LF ends:
    // more than one block of the stream, the semicolon judgement made on the UTF-8 it gives.
    QString text = QStringLiteral("name;n\r\n");
    for (int k = 0; k < 150000; ++k)
        text += QString::fromUtf8("x😀;") + QString::number(k) + QStringLiteral(",5\r\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    BothReadings r;
    readBothWays(writeBytes(dir, "wide.csv", utf16), r);
    ASSERT_TRUE(r.openResult.ok) << r.openResult.error.toStdString();
    EXPECT_TRUE(r.openResult.error.contains("separated by semicolons"));
    for (const Workbook* book : {&r.opened, &r.imported}) {
        EXPECT_EQ(book->lastUsedRow(), 150001);
        EXPECT_EQ(book->text(2, 1), QString::fromUtf8("x😀"));
        EXPECT_EQ(book->number(150001, 2), 149999.5);
    }
    Workbook empty;
    int16_t type = 0;
    EXPECT_EQ(
        readGridFile(empty, writeBytes(dir, "mark.txt", QByteArray("\xFF\xFE", 2)), type).error,
        QStringLiteral("mark.txt is empty."));
}

// A tab file with decimal commas is read with the comma as decimal mark, with a note, as a
// semicolon file is; one whose commas may group thousands, or that has decimal points too,
// keeps the point. A CSV whose first line is split by semicolons and the rest by commas says
// so.
TEST(DelimitedText, TabFilesWithDecimalCommasReadTheCommaAsTheDecimalMark) {
    BothReadings r;
    readBothWays(textFixture("tab_decimal_comma.tsv"), r);
    ASSERT_TRUE(r.openResult.ok);
    const QString said = QStringLiteral(
        "The numbers of tab_decimal_comma.tsv are written with the comma as their decimal mark: it "
        "was read so. Saved, they are written with the workbook's decimal mark.");
    EXPECT_EQ(r.openResult.error, said);
    EXPECT_EQ(r.importResult.note, said);
    EXPECT_EQ(r.type, kFileTabText);
    for (const Workbook* book : {&r.opened, &r.imported}) {
        // R 4.2: read.delim("tab-decimal-comma.tsv", dec = ",")$val: 3.5 4.25 10, mean 5.916667
        EXPECT_EQ(book->number(2, 2), 3.5);
        EXPECT_EQ(book->number(3, 2), 4.25);
        EXPECT_EQ(book->number(4, 2), 10);
        EXPECT_EQ(book->number(2, 1), 1);
    }
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray bytes;
        bool comma;
    } cases[] = {
        {"negative and exponent", "a\tb\r\n-0,5\t1,5E3\r\n", true},
        {"a decimal point as well", "a\tb\r\n0,5\t1.5\r\n", false},
        {"thousands only", "a\tb\r\n1,000\t12,500\r\n", false},
        {"a thousand beside a decimal comma", "a\tb\r\n1,000\t2,5\r\n", true},
        {"words with commas", "a\tb\r\nx,y\t1,z\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BothReadings t;
        readBothWays(writeBytes(dir, "case.txt", c.bytes), t);
        EXPECT_EQ(t.openResult.error.contains("decimal mark"), c.comma);
        EXPECT_EQ(t.importResult.note.contains("decimal mark"), c.comma);
        EXPECT_EQ(t.opened.cellType(2, 2), c.comma ? kTypeNumber : t.opened.cellType(2, 2));
    }
    // Texts that read as numbers with a decimal comma are written as texts to a tab file (Save
    // As Tabbed Text, Export Data), so that such a reading leaves them texts.
    Workbook texts;
    texts.setText(1, 1, QStringLiteral("1,5"));
    texts.setText(2, 1, QStringLiteral("-2,25"));
    texts.setText(1, 2, QStringLiteral("x,y"));
    for (const QByteArray& file :
         {delimitedText(texts, u'\t', false).toUtf8(),
          (delimitedEntryLine(texts, 1, 2, u'\t') + "\r\n" + delimitedEntryLine(texts, 2, 2, u'\t'))
              .toUtf8()}) {
        BothReadings back;
        readBothWays(writeBytes(dir, "texts.tab", file), back);
        EXPECT_TRUE(back.openResult.error.isEmpty()) << back.openResult.error.toStdString();
        EXPECT_EQ(back.opened.cellType(1, 1), kTypeText);
        EXPECT_EQ(back.opened.text(1, 1), QStringLiteral("1,5"));
        EXPECT_EQ(back.opened.text(2, 1), QStringLiteral("-2,25"));
        EXPECT_EQ(back.opened.text(1, 2), QStringLiteral("x,y"));
        EXPECT_EQ(back.imported.text(2, 1), QStringLiteral("-2,25"));
    }

    BothReadings semi;
    readBothWays(writeBytes(dir, "mixed.csv", "id;val\r\n1,10\r\n2,20\r\n"), semi);
    const QString mixed = QStringLiteral(
        "The first line of mixed.csv is split by semicolons and the lines under it by commas: it "
        "was read at the commas, so the first line stands in one cell.");
    EXPECT_EQ(semi.openResult.error, mixed);
    EXPECT_EQ(semi.importResult.note, mixed);
    EXPECT_EQ(semi.opened.text(1, 1), QStringLiteral("id;val"));
    EXPECT_EQ(semi.opened.number(3, 2), 20);
}

TEST(DelimitedText, FilesRoundTripThroughTheGrid) {
    QTemporaryDir dir;
    Workbook book;
    book.setEntry(1, 1, "name");
    book.setEntry(1, 2, "dose");
    book.setEntry(2, 1, "Smith, J");
    book.setEntry(2, 2, "2.5");
    book.setEntry(3, 2, "=B2*2");
    book.setNumberFormat(CellRange{2, 2, 3, 2}, "0.00");
    const QString csv = dir.filePath("data.csv");
    ASSERT_TRUE(writeGridFile(book, csv, kFileCommaText).ok);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("name,dose\r\n\"Smith, J\",2.50\r\n,5.00\r\n"));
    f.close();
    ASSERT_TRUE(writeGridFile(book, dir.filePath("data.tab"), kFileTabValues).ok);
    Workbook read;
    int16_t type = 0;
    ASSERT_TRUE(readGridFile(read, dir.filePath("data.tab"), type).ok);
    EXPECT_EQ(type, kFileTabText);
    EXPECT_EQ(read.formattedText(2, 1), "Smith, J");
    EXPECT_EQ(read.number(2, 2), 2.5);
    EXPECT_EQ(read.number(3, 2), 5);
    EXPECT_EQ(read.lastUsedRow(), 3);
    // A fixture written by another program: LF lines, Windows-1252, a quoted line break.
    ASSERT_TRUE(
        readGridFile(
            read, QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/grid_latin1.csv"), type)
            .ok);
    EXPECT_EQ(type, kFileCommaText);
    EXPECT_EQ(read.formattedText(2, 1), QString::fromUtf8("Müller"));
    EXPECT_EQ(read.formattedText(3, 3), "two\nlines");
    EXPECT_EQ(read.number(3, 2), 12);
    // A binary file is refused and the workbook kept.
    const QString bin = dir.filePath("x.dat");
    QFile b(bin);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(QByteArray("\x00\x01\x02", 3));
    b.close();
    EXPECT_FALSE(readGridFile(read, bin, type).ok);
    EXPECT_EQ(read.formattedText(2, 1), QString::fromUtf8("Müller"));
}

TEST(DelimitedText, TextThatLooksLikeAFormulaIsExportedAsTextWithNoMarkForOtherPrograms) {
    // Text cells are data: a formula-looking text is quoted (which other programs read as text
    // too), never given a mark against what another program might make of its first character;
    // only a text that would read as a number gets the apostrophe that types it as text.
    const QString texts[] = {"=cmd|' /C calc'!A0", "+1", "-x", "@SUM(A1)"};
    Workbook book;
    for (int r = 0; r < 4; ++r) ASSERT_TRUE(book.setText(r + 1, 1, texts[r]));
    const QString csv = delimitedText(book, u',', false);
    EXPECT_EQ(csv, "\"=cmd|' /C calc'!A0\"\r\n'+1\r\n-x\r\n@SUM(A1)\r\n");
    for (int r = 0; r < 4; ++r) EXPECT_EQ(book.text(r + 1, 1), texts[r]);
}

namespace {

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

bool sameCells(const Workbook& a, const Workbook& b) {
    const Sheet& x = a.current();
    const Sheet& y = b.current();
    if (x.lastRow() != y.lastRow() || x.lastColumn() != y.lastColumn()) return false;
    for (int32_t r = 1; r <= x.lastRow(); ++r)
        for (int32_t c = 1; c <= x.lastColumn(); ++c)
            if (!(x.content(r, c) == y.content(r, c))) return false;
    return true;
}

}  // namespace

// The file reader streams the bytes; the in-memory parser over the decoded text is the reference.
TEST(DelimitedText, StreamedFilesGiveTheCellsOfTheWholeText) {
    QByteArray longCp1252 = QByteArray(3 << 20, 'a') + ",caf\xE9\r\n";  // not UTF-8 only at the end
    QByteArray longUtf8 = QByteArray(3 << 20, 'a') + ",caf\xC3\xA9\r\n\xC3\xA9";
    // Quotes, delimiters and line ends at every offset of a block of the scan.
    QByteArray shifted;
    for (int k = 0; k < 40; ++k)
        shifted += QByteArray(k, 'x') + ",\"q\"\"\",\r\n1.5,,\r\"a\r\nb\",z\n" +
                   QByteArray(k % 7, 'y') + "\"\n";
    // An é cut by the first read of the file, in lines of 1,024 bytes.
    QByteArray straddling;
    for (int k = 0; k < 1024; ++k) straddling += QByteArray(1023, 'b') + '\n';
    straddling[(1 << 20) - 1] = '\xC3';
    straddling += "\xA9,1.5\r\n2,3";
    const std::pair<const char*, QByteArray> cases[] = {
        {"quotes", "\"a,b\",\"say \"\"hi\"\"\",\"x\"y,\"\"\"\"\r\n\"two\r\nlines\",2"},
        {"line ends", "1,2\r3,4\n5,6\r\n\r\n7"},
        {"trailing delimiter", "a,b,\r\n,,\r\n,"},
        {"bom",
         "\xEF\xBB\xBF"
         "1,2"},
        {"bom inside a field",
         "1,\xEF\xBB\xBF"
         "2"},  // fuzz: fromUtf8 dropped it
        {"two boms",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "1,2"},
        {"cp1252", "M\xFCller,\x80 5\r\n"},
        {"open quote", "1,\"never closed,2\r\n3"},
        {"open quote in a dropped field", QByteArray(300, ',') + "\"a\r\nb"},
        {"long fields", QByteArray(40000, 'a') + ",\"" + QByteArray(32766, 'q') +
                            "\xF0\x9F\x98\x80\",\r\n" + QByteArray(32767, 'c') + "\xC3\xA9"},
        {"entries", "=1+2,TRUE,#N/A,'007,12%,1e400,1E-400,0x10, 7 ,1,000"},
        {"quoted formulas and percentages", "\"=1+1\",=2+2,\"'7\",12%,\"5.5%\", 3 %,1e1%,x%\r\n"},
        {"long cp1252", longCp1252},
        {"long utf8", longUtf8},
        {"shifted", shifted},
        {"straddling utf8", straddling},
    };
    QTemporaryDir dir;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = writeBytes(dir, "case.csv", bytes);
        Workbook streamed, parsed;
        const FileResult a = loadDelimitedFile(streamed, path, ',');
        const FileResult b = loadDelimitedText(parsed, decodeText(bytes), u',');
        EXPECT_EQ(a.ok, b.ok);
        EXPECT_EQ(a.error, b.error);
        EXPECT_TRUE(sameCells(streamed, parsed));
    }
}

// A quote that never closes and a field longer than a cell holds are read as far as they go
// and said, with the line where they begin; the file counts as damaged, so the first Save asks
// for a name.
TEST(DelimitedText, UnclosedQuotesAndOverlongFieldsAreSaidWithTheirLines) {
    const QString quote = "The quotation mark that opens a field on line %1 is never closed: ";
    const QString one =
        "A field on line %1 is longer than the 32,767 characters a cell holds "
        "and was cut short.";
    const QByteArray smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    const struct {
        const char* name;
        QByteArray bytes;
        QString said;
        int32_t row, column;
        qsizetype length;  // of the cell's text
    } cases[] = {
        {"quote to the end", "a,b\r\n1,\"2\r\n3,4\r\n5,6\r\n",
         quote.arg(2) + "the rest of the file, lines 2 to 4, was read into that one cell.", 2, 2,
         13},
        {"quote on the last line", "a\n\"b",
         quote.arg(2) + "the rest of the line was read into that one cell.", 2, 1, 1},
        {"CR and LF lines", "1\r2\n\"3\r\r\n4",
         quote.arg(3) + "the rest of the file, lines 3 to 5, was read into that one cell.", 3, 1,
         5},
        {"closed quotes", "\"a\r\nb\",c\r\n\"d\"\"\"", QString(), 1, 1, 4},
        {"just a cell's room", QByteArray(32767, 'a'), QString(), 1, 1, 32767},
        {"one more", "x\r\n" + QByteArray(32768, 'a'), one.arg(2), 2, 1, 32767},
        {"a character of two units at the edge", QByteArray(32766, 'a') + smile, one.arg(1), 1, 1,
         32766},
        {"two units that fit", QByteArray(32765, 'a') + smile, QString(), 1, 1, 32767},
        {"several",
         "\"" + QByteArray(40000, 'a') + "\r\n\"," + QByteArray(40000, 'b') + "\n" +
             QByteArray(40000, 'c'),
         "3 fields are longer than the 32,767 characters a cell holds and were cut short; the "
         "first is on line 1.",
         2, 1, 32767},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(dir, "case.csv", c.bytes);
        Workbook streamed, parsed;
        const FileResult a = loadDelimitedFile(streamed, path, ',');
        const FileResult b = loadDelimitedText(parsed, decodeText(c.bytes), u',');
        for (const FileResult& r : {a, b}) {
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.error, c.said);
            EXPECT_EQ(r.damaged, !c.said.isEmpty());
        }
        EXPECT_TRUE(sameCells(streamed, parsed));
        EXPECT_EQ(streamed.content(c.row, c.column).text.size(), c.length);
        // The import at a cell says the same.
        Workbook atCell;
        const DelimitedImport i = importDelimitedFile(atCell, path, CellRef{1, 1}, nullptr);
        EXPECT_EQ(i.note, c.said);
        EXPECT_TRUE(sameCells(atCell, streamed));
    }
}

// Plain decimal numbers skip the general entry rules; the two must agree on kind, value and sign.
TEST(DelimitedText, NumbersReadOnTheFastPathAreTheNumbersTyped) {
    const char* fields[] = {"12",
                            "-3.25",
                            "+5",
                            "5.",
                            ".5",
                            "-.5",
                            "1e5",
                            "1E+05",
                            "2.5e-3",
                            "007",
                            "-0",
                            "0",
                            "0.0e0",
                            "1e",
                            "e5",
                            ".",
                            "-",
                            "+",
                            "+-1",
                            "--1",
                            "1.2.3",
                            "1e-400",
                            "4.9e-324",
                            "2.2250738585072014e-308",
                            "1.7976931348623157e308",
                            "1.8e308",
                            "123456789012345678901234567890",
                            "0.1000000000000000055511151231257827",
                            "1,5",
                            "1,5e3",
                            "9.007199254740993",
                            "0.1",
                            "50.23",
                            "-999999999999999",
                            "123456789012345",
                            "1234567890123456",
                            "0.000000000000001",
                            "8.98846567431158",
                            "-0.0"};
    QTemporaryDir dir;
    for (const QChar decimal : {QChar(u'.'), QChar(u',')}) {
        for (const char* field : fields) {
            SCOPED_TRACE(std::string(field) + " decimal " + char(decimal.unicode()));
            Workbook book;
            book.setDecimalSeparator(decimal);
            const QString path = writeBytes(dir, "n.tab", QByteArray(field));
            ASSERT_TRUE(loadDelimitedFile(book, path, '\t').ok);
            const CellContent typed = Workbook::parseEntry(QString::fromLatin1(field), decimal, 0);
            const CellContent read = book.content(1, 1);
            EXPECT_EQ(read, typed);
            EXPECT_EQ(std::signbit(read.number), std::signbit(typed.number));
        }
    }
}

// Every number read is the correctly rounded double of its digits. Reference: glibc's strtod
// in the C locale. The hard rows sit where one operation on exact doubles no longer suffices
// (more than 2^53, a power of ten beyond 10^22, halfway cases, subnormals); the random rows
// mix digit counts, decimal points and exponents around those limits.
TEST(DelimitedText, NumbersReadAreCorrectlyRounded) {
    std::vector<std::string> fields = {"9007199254740992",
                                       "9007199254740993",
                                       "9007199254740995",
                                       "900719925474099.3",
                                       "0.9007199254740993",
                                       "18014398509481985",
                                       "1234567890123456789",
                                       "12345678901234567890",
                                       "4503599627370496.5",
                                       "4503599627370497.5",
                                       "1e22",
                                       "1e23",
                                       "9007199254740992e22",
                                       "9007199254740993e-22",
                                       "123e-22",
                                       "123e-23",
                                       "0.0000000000000000000001",
                                       "0.00000000000000000000001",
                                       "1.7976931348623157e308",
                                       "2.2250738585072011e-308",
                                       "4.9406564584124654e-324",
                                       "0.1",
                                       "0.3",
                                       "2.675",
                                       "1.005",
                                       "4.35",
                                       "-72.99",
                                       "0.9999999999999999",
                                       "0.99999999999999999",
                                       "000000000000000000000000012.5"};
    std::mt19937_64 random(76);
    for (int k = 0; k < 5000; ++k) {
        std::string digits;
        const int count = 1 + int(random() % 20);
        for (int d = 0; d < count; ++d) digits += char('0' + random() % 10);
        if (random() % 2) digits.insert(random() % (digits.size() + 1), ".");
        if (digits == ".") digits = "0";
        if (random() % 4 == 0) digits += "e" + std::to_string(int(random() % 61) - 30);
        fields.push_back((random() % 3 == 0 ? "-" : "") + digits);
    }
    QByteArray text;
    for (const std::string& field : fields) text += QByteArray::fromStdString(field) + "\n";
    QTemporaryDir dir;
    Workbook book;
    ASSERT_TRUE(loadDelimitedFile(book, writeBytes(dir, "hard.tab", text), '\t').ok);
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    for (size_t k = 0; k < fields.size(); ++k) {
        SCOPED_TRACE(fields[k]);
        const CellContent read = book.content(int32_t(k) + 1, 1);
        ASSERT_EQ(read.kind, ValueKind::Number);
        EXPECT_EQ(read.number, strtod_l(fields[k].c_str(), nullptr, c));
    }
    freelocale(c);
}

// Numbers read where they lie in the file's buffer, eight bytes at a time, are the numbers typed
// (kind, value, sign of zero): seven and eight digits either side of the mark, signs, an
// exponent after them, the mark alone, a field that goes on past its digits; at the start, in
// the middle and at the end of a line under every line end, under either mark and with the mark
// as the delimiter. Reference: Workbook::parseEntry, the reading of a typed entry.
TEST(DelimitedText, NumbersReadInPlaceAreTheNumbersTyped) {
    const char* fields[] = {"47.44",
                            "1234567",
                            "12345678",
                            "123456789",
                            "0.1234567",
                            "0.12345678",
                            "1234567.1234567",
                            "12345678.1234567",
                            "1234567.12345678",
                            "-7654321.7654321",
                            "+0.5",
                            "-0",
                            "-0.0",
                            "5.",
                            ".5",
                            "-.25",
                            ".",
                            "-",
                            "+",
                            "1.5e3",
                            "1.5E-3",
                            "1234567.5e-2",
                            "1.5e",
                            "7e",
                            "1.5x",
                            "12a",
                            "0x10",
                            "00000001",
                            "-00000000.00000001",
                            "99999999999999",
                            "9007199254740993",
                            "1.25.5",
                            "1 ",
                            " 1",
                            "1,5",
                            "-1,25e2"};
    QTemporaryDir dir;
    const struct {
        char decimal, delimiter;
    } forms[] = {{'.', '\t'}, {'.', ','}, {'.', ';'}, {',', '\t'}, {',', ';'}, {',', ','}};
    for (const auto [decimal, delimiter] : forms) {
        SCOPED_TRACE(std::string("decimal ") + decimal + " delimiter " + delimiter);
        QByteArray text = "h\n";
        QList<QByteArray> lines;
        for (const QByteArray field : fields) {
            const QByteArray d(1, delimiter);
            for (const QByteArray& line : {field + d + field, "x" + d + field, field})
                for (const char* end : {"\r\n", "\n", "\r"}) {
                    text += line + end;
                    lines << line;
                }
        }
        text += fields[0];  // the file's end, not a line's
        lines << fields[0];
        Workbook book;
        book.setDecimalSeparator(QChar(decimal));
        ASSERT_TRUE(loadDelimitedFile(book, writeBytes(dir, "n.csv", text), delimiter).ok);
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const QList<QByteArray> parts = lines[k].split(delimiter);
            for (qsizetype j = 0; j < parts.size(); ++j) {
                SCOPED_TRACE(lines[k].toStdString() + " field " + std::to_string(j + 1));
                const CellContent typed =
                    Workbook::parseEntry(QString::fromLatin1(parts[j]), QChar(decimal), 0);
                const CellContent read = book.content(int32_t(k) + 2, int32_t(j) + 1);
                EXPECT_EQ(read, typed);
                EXPECT_EQ(std::signbit(read.number), std::signbit(typed.number));
            }
        }
    }
    // Numbers cut by the first read of the file (a megabyte) at each of their bytes, and a last
    // number at the end of a shorter second read, where the first read's bytes follow it.
    for (int shift = 0; shift < 31; ++shift) {  // the length of a line
        SCOPED_TRACE("shifted by " + std::to_string(shift));
        QByteArray text = QByteArray(shift, 'x') + "\n";
        while (text.size() < (1 << 20) + 64) text += "1234567.1234567,-8.5,12345678\r\n";
        text += "1234567.1234567,-8.5,1";
        Workbook book;
        ASSERT_TRUE(loadDelimitedFile(book, writeBytes(dir, "cut.csv", text), ',').ok);
        const int32_t rows = int32_t(text.count('\n')) + 1;
        ASSERT_EQ(book.lastUsedRow(), rows);
        for (int32_t row = 2; row <= rows; ++row) {
            EXPECT_EQ(book.number(row, 1), 1234567.1234567) << row;
            EXPECT_EQ(book.number(row, 2), -8.5) << row;
            EXPECT_EQ(book.number(row, 3), row < rows ? 12345678.0 : 1.0) << row;
        }
    }
}

TEST(DelimitedText, MoreLinesThanASheetHoldsAreRefusedWhileReading) {
    QTemporaryDir dir;
    QByteArray lines;
    lines.reserve(2 * (kMaxRows + 1));
    for (int32_t k = 0; k <= kMaxRows; ++k) lines += "1\n";
    const QString path = writeBytes(dir, "long.tab", lines);
    Workbook book;
    book.setEntry(1, 1, "keep me");
    int16_t type = 0;
    const FileResult r = readGridFile(book, path, type);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The file has more than 1048576 lines.");
    EXPECT_EQ(book.formattedText(1, 1), "keep me");
    // Exactly a sheet's worth is read.
    lines.chop(2);
    ASSERT_TRUE(readGridFile(book, writeBytes(dir, "full.tab", lines), type).ok);
    EXPECT_EQ(book.lastUsedRow(), kMaxRows);
}

// One check for every text import: an empty file, or a NUL byte in the first block.
TEST(DelimitedText, EmptyAndBinaryFilesAreRefusedWithTheirName) {
    QTemporaryDir dir;
    QByteArray lateNul = QByteArray(kTextProbeBytes, 'x') + QByteArray("\0y", 2);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;  // empty: read
    } cases[] = {
        {"empty.csv", QByteArray(), "empty.csv is empty."},
        {"bom.tab", QByteArray("\xEF\xBB\xBF"), "bom.tab is empty."},
        // UTF-16 with no byte-order mark to say so (with one it is read).
        {"utf16.txt", QByteArray("a\0,\0b\0", 6), "utf16.txt is not a text file."},
        {"late.csv", lateNul, ""},
        {"blank.csv", QByteArray("\r\n"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(dir, c.name, c.bytes);
        Workbook book;
        book.setEntry(1, 1, "keep me");
        int16_t type = 0;
        int32_t error = 0;
        const FileResult r = readGridFile(book, path, type, error);
        EXPECT_EQ(r.ok, QString(c.error).isEmpty());
        if (r.ok) continue;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(error, kReadErrorRefused);
        EXPECT_EQ(book.formattedText(1, 1), "keep me");
        const DelimitedImport imported = importDelimitedFile(book, path, CellRef{2, 1}, nullptr);
        EXPECT_FALSE(imported.ok);
        EXPECT_EQ(imported.error, c.error);
        EXPECT_EQ(book.lastUsedRow(), 1);
    }
}

TEST(DelimitedText, AnImportIsOneUndoStepThatPutsBackTheCellsBelowAndRight) {
    QTemporaryDir dir;
    Workbook book;
    book.setEntry(1, 1, "above");
    book.setEntry(2, 2, "over");
    book.setEntry(5, 5, "beyond the lines");
    book.setEntry(3, 1, "=B2");
    book.setEntry(3, 3, "=A1&\"!\"");
    book.setNumberFormat(CellRange{2, 3, 2, 3}, "0.00");
    book.beginUndoStep();
    const DelimitedImport r = importDelimitedFile(
        book, writeBytes(dir, "in.csv", "1,2.5\r\n,x\r\n"), CellRef{2, 2}, nullptr);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.linesRead, 2);
    EXPECT_EQ(book.number(2, 2), 1);
    EXPECT_EQ(book.formattedText(2, 3), "2.50");  // the cell keeps its format
    EXPECT_EQ(book.cellType(3, 2), kTypeEmpty);
    EXPECT_EQ(book.number(3, 1), 1);  // recalculated
    EXPECT_EQ(book.content(3, 3).formula, "");
    EXPECT_EQ(book.formattedText(3, 3), "x");
    EXPECT_EQ(book.formattedText(5, 5), "beyond the lines");
    ASSERT_TRUE(book.undo());
    EXPECT_EQ(book.formattedText(1, 1), "above");
    EXPECT_EQ(book.formattedText(2, 2), "over");
    EXPECT_EQ(book.cellType(2, 3), kTypeEmpty);
    EXPECT_EQ(book.cellStyle(2, 3).numberFormat, "0.00");
    EXPECT_EQ(book.formattedText(5, 5), "beyond the lines");
    EXPECT_EQ(book.formattedText(3, 1), "over");
    EXPECT_EQ(book.formattedText(3, 3), "above!");
    // A formula written over is gone for good: a later change of what it read leaves the value.
    for (const char* field : {"x", "7"}) {
        Workbook over;
        over.setEntry(1, 1, "1");
        over.setEntry(2, 1, "=A1*2");
        ASSERT_TRUE(
            importDelimitedFile(over, writeBytes(dir, "over.csv", field), CellRef{2, 1}, nullptr)
                .ok);
        over.setEntry(1, 1, "5");
        EXPECT_EQ(over.formattedText(2, 1), field);
    }
}

// The texts of a category column are kept once for all the cells that repeat them: each cell
// still reads its own, and a write and a clear change only the cells they touch, which undo
// puts back.
TEST(DelimitedText, RepeatedTextsReadBackAsTypedThroughWritesAndUndo) {
    QTemporaryDir dir;
    QByteArray bytes = "id,group\r\n";
    const char* groups[] = {"control", "treated", "placebo"};
    for (int r = 1; r <= 3000; ++r) bytes += QByteArray::number(r) + ',' + groups[r % 3] + "\r\n";
    Workbook book;
    book.beginUndoStep();
    ASSERT_TRUE(
        importDelimitedFile(book, writeBytes(dir, "groups.csv", bytes), CellRef{1, 1}, nullptr).ok);
    for (int r = 1; r <= 3000; ++r)
        ASSERT_EQ(book.formattedText(r + 1, 2), QString::fromLatin1(groups[r % 3])) << r;
    book.beginUndoStep();
    book.setEntry(4, 2, "other");  // row 4 held "control"
    book.clearRange(CellRange{5, 2, 7, 2}, ClearKind::Values);
    EXPECT_EQ(book.formattedText(4, 2), "other");
    EXPECT_EQ(book.cellType(6, 2), kTypeEmpty);
    EXPECT_EQ(book.formattedText(3, 2), "placebo");
    EXPECT_EQ(book.formattedText(8, 2), "treated");
    EXPECT_EQ(book.formattedText(10, 2), "control");
    ASSERT_TRUE(book.undo());
    for (int r = 1; r <= 3000; ++r)
        ASSERT_EQ(book.formattedText(r + 1, 2), QString::fromLatin1(groups[r % 3])) << r;
}

// A failed save gives the system's reason, and a device is written in place, never replaced.
// A file named .csv as a European spreadsheet writes it, fields at semicolons and decimal commas,
// is read at the semicolons, as R's read.csv2 reads it, and the open says so; a file whose lines
// split evenly at neither is refused with the reason, not opened as a sheet of half-numbers.
// An import over cells of every kind, in the blocks of rows it writes and in its very cells,
// gives the cells a new sheet gets from the file, each keeping its format; undo puts them back.
TEST(DelimitedText, AnImportOverCellsOfEveryKindGivesTheCellsOfTheFile) {
    QTemporaryDir dir;
    QByteArray bytes = "id,group,x\r\n";
    const char* groups[] = {"control", "treated", "placebo"};
    for (int r = 1; r <= 3000; ++r)
        bytes += QByteArray::number(r) + ',' + groups[r % 3] + ',' + QByteArray::number(r * 0.25) +
                 "\r\n";
    const QString path = writeBytes(dir, "over.csv", bytes);
    Workbook fresh;
    ASSERT_TRUE(importDelimitedFile(fresh, path, CellRef{1, 1}, nullptr).ok);
    Workbook book;
    const struct {
        int32_t row, column;
        const char* entry;
    } before[] = {{3, 1, "old"},     {500, 1, "old"},   {4, 2, "4.5"},     {600, 2, "-1"},
                  {5, 2, "control"}, {6, 1, "=1+1"},    {6, 2, "=A1"},     {1500, 3, "text"},
                  {2000, 2, "TRUE"}, {2500, 3, "#N/A"}, {3001, 2, "last"}, {3002, 1, "below"}};
    for (const auto& cell : before) book.setEntry(cell.row, cell.column, cell.entry);
    book.setNumberFormat(CellRange{7, 1, 7, 3}, "0.00");
    const auto cells = [](const Workbook& b) {
        std::vector<CellContent> all;
        for (int32_t r = 1; r <= 3002; ++r)
            for (int32_t c = 1; c <= 3; ++c) {
                CellContent cell = b.content(r, c);
                cell.style = 0;
                all.push_back(cell);
            }
        return all;
    };
    const std::vector<CellContent> old = cells(book);
    book.beginUndoStep();
    ASSERT_TRUE(importDelimitedFile(book, path, CellRef{1, 1}, nullptr).ok);
    std::vector<CellContent> want = cells(fresh);
    std::copy(old.end() - 3, old.end(), want.end() - 3);  // the row below the file's lines
    EXPECT_TRUE(cells(book) == want);
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(book.cellStyle(7, c).numberFormat, "0.00");
    ASSERT_TRUE(book.undo());
    EXPECT_TRUE(cells(book) == old);
}

TEST(DelimitedText, SemicolonFilesWithDecimalCommasReadAtTheSemicolons) {
    using Cells = std::vector<std::vector<QVariant>>;  // a row's cells: number, text or blank
    const struct {
        const char* name;
        QByteArray bytes;
        Cells cells;
    } cases[] = {
        // R 4.2: str(read.csv2("semi.csv")): id 1 2 3, weight 72.5 68.25 80
        {"numbers under a header",
         "id;weight\r\n1;72,5\r\n2;68,25\r\n3;80\r\n",
         {{"id", "weight"}, {1.0, 72.5}, {2.0, 68.25}, {3.0, 80.0}}},
        // R 4.2: read.csv2: name "Smith, J" "Doe; A", dose 2.5 NA
        {"quoted texts with commas and semicolons",
         "name;dose\r\n\"Smith, J\";2,5\r\n\"Doe; A\";\r\n",
         {{"name", "dose"}, {"Smith, J", 2.5}, {"Doe; A", QVariant()}}},
        // R 4.2: read.csv2: a 1 NA, b NA 2.5, c 3 -0.125
        {"blanks",
         "a;b;c\r\n1;;3\r\n;2,5;-0,125\r\n",
         {{"a", "b", "c"}, {1.0, QVariant(), 3.0}, {QVariant(), 2.5, -0.125}}},
        {"LF lines, no header, a comma in every line",
         "1;72,5\n2;68,25",
         {{1.0, 72.5}, {2.0, 68.25}}},
        // Commas that split the lines into more fields than the semicolons keep the comma.
        {"a comma file with a semicolon in a text",
         "name,note,n\r\nA,x;y,1.5\r\nB,z;w,2\r\n",
         {{"name", "note", "n"}, {"A", "x;y", 1.5}, {"B", "z;w", 2.0}}},
        {"a ragged comma file", "a,b,c\r\n1,2\r\n3\r\n", {{"a", "b", "c"}, {1.0, 2.0}, {3.0}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(dir, "semi.csv", c.bytes);
        for (const bool import : {false, true}) {
            SCOPED_TRACE(import ? "import" : "open");
            Workbook book;
            QString note;
            if (import) {
                const DelimitedImport r = importDelimitedFile(book, path, CellRef{1, 1}, nullptr);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
                note = r.note;
            } else {
                int16_t type = 0;
                const FileResult r = readGridFile(book, path, type);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
                EXPECT_FALSE(r.damaged);
                EXPECT_EQ(type, kFileCommaText);
                note = r.error;
            }
            const bool semicolons =
                c.bytes.contains(';') && !c.bytes.startsWith("name,") && !c.bytes.startsWith("a,");
            EXPECT_EQ(note.contains("separated by semicolons"), semicolons) << note.toStdString();
            for (size_t r = 0; r < c.cells.size(); ++r)
                for (size_t k = 0; k < c.cells[r].size(); ++k) {
                    const auto row = int32_t(r + 1), column = int32_t(k + 1);
                    const QVariant& want = c.cells[r][k];
                    SCOPED_TRACE(
                        Workbook::rangeAddress(CellRange{row, column, row, column}).toStdString());
                    if (!want.isValid())
                        EXPECT_EQ(book.cellType(row, column), kTypeEmpty);
                    else if (want.typeId() == QMetaType::Double)
                        EXPECT_EQ(book.number(row, column), want.toDouble());
                    else
                        EXPECT_EQ(book.text(row, column), want.toString());
                }
            EXPECT_EQ(book.lastUsedRow(), int32_t(c.cells.size()));
        }
    }
    // Semicolons in every line, but neither they nor the commas split the lines evenly.
    const QString ragged = writeBytes(dir, "ragged.csv", "id;weight\r\n1;72,5;x\r\n2;68,25\r\n");
    Workbook book;
    book.setEntry(1, 1, "kept");
    int16_t type = 0;
    int32_t errorNumber = 0;
    const FileResult r = readGridFile(book, ragged, type, errorNumber);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(errorNumber, kReadErrorRefused);
    EXPECT_EQ(r.error.toStdString(),
              "The lines of ragged.csv hold different numbers of fields whether they are split "
              "at the commas or at the semicolons, so it cannot be told which separates the "
              "fields.");
    EXPECT_EQ(book.text(1, 1), "kept");
    const DelimitedImport imported = importDelimitedFile(book, ragged, CellRef{2, 1}, nullptr);
    EXPECT_FALSE(imported.ok);
    EXPECT_EQ(imported.error, r.error);
    EXPECT_EQ(book.cellType(2, 1), kTypeEmpty);
}

// Percentages arrive as their fractions under a percent format of the decimals they were
// written with, as LibreOffice opens them; a cell's own format stays.
TEST(DelimitedText, PercentagesKeepAPercentFormat) {
    QTemporaryDir dir;
    const QString path =
        writeBytes(dir, "p.csv", "p,q\r\n12%,1\r\n5.5%,2\r\n100%,3\r\n-0.25 %,4\r\n");
    const struct {
        double value;
        const char* format;
        const char* shown;
    } want[] = {{0.12, "0%", "12%"},
                {0.055, "0.0%", "5.5%"},
                {1, "0%", "100%"},
                {-0.0025, "0.00%", "-0.25%"}};
    Workbook opened, imported, typed;
    int16_t type = 0;
    ASSERT_TRUE(readGridFile(opened, path, type).ok);
    imported.setNumberFormat(CellRange{3, 1, 3, 1}, "0.000");
    ASSERT_TRUE(importDelimitedFile(imported, path, CellRef{1, 1}, nullptr).ok);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(want[k].shown);
        for (Workbook* book : {&opened, &imported}) {
            EXPECT_DOUBLE_EQ(book->number(k + 2, 1), want[k].value);
            if (book == &imported && k == 1) {
                EXPECT_EQ(book->formattedText(k + 2, 1), "0.055");
                continue;
            }
            EXPECT_EQ(book->cellStyle(k + 2, 1).numberFormat, want[k].format);
            EXPECT_EQ(book->formattedText(k + 2, 1), want[k].shown);
        }
        EXPECT_EQ(opened.cellStyle(k + 2, 2).numberFormat, "");
    }
    // The in-memory reader gives the same cells and formats.
    Workbook parsed;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(loadDelimitedText(parsed, decodeText(f.readAll()), u',').ok);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(parsed.cellStyle(k + 2, 1).numberFormat, want[k].format);
}

// Text cells that look like numbers, formulas, logicals or dates come back through Export Data
// and File Open (and Import) as the texts they were; quoted numbers other programs write stay
// numbers, and a quoted field beginning with "=" is text.
TEST(DelimitedText, TextCellsRoundTripThroughTheCsvExportAsTheSameTexts) {
    const QString texts[] = {"007",   "=1+1",      "'quoted", "TRUE",       "12%", "1.5E3",
                             " 7 ",   "#N/A",      "+1",      "2020-01-05", "1,5", "Smith, J",
                             "plain", "say \"=\"", "=",       "-"};
    Workbook book;
    for (int r = 0; r < int(std::size(texts)); ++r) ASSERT_TRUE(book.setText(r + 1, 1, texts[r]));
    book.setEntry(1, 2, "7");
    book.setEntry(2, 2, "=1+1");
    QTemporaryDir dir;
    const QString csv = dir.filePath("round.csv");
    ASSERT_TRUE(writeGridFile(book, csv, kFileCommaText).ok);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.startsWith("'007,7\r\n\"=1+1\",2\r\n''quoted,\r\n'TRUE,\r\n"))
        << written.constData();
    EXPECT_TRUE(written.contains("\r\nplain,\r\n")) << written.constData();
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "import" : "open");
        Workbook read;
        int16_t type = 0;
        if (import)
            ASSERT_TRUE(importDelimitedFile(read, csv, CellRef{1, 1}, nullptr).ok);
        else
            ASSERT_TRUE(readGridFile(read, csv, type).ok);
        for (int r = 0; r < int(std::size(texts)); ++r) {
            SCOPED_TRACE(texts[r].toStdString());
            EXPECT_EQ(read.cellType(r + 1, 1), kTypeText);
            EXPECT_EQ(read.text(r + 1, 1), texts[r]);
            EXPECT_EQ(read.content(r + 1, 1).formula, "");
        }
        EXPECT_EQ(read.number(1, 2), 7);
        EXPECT_EQ(read.number(2, 2), 2);  // a formula is written as its value
    }
    // As other programs write them: quoted numbers are numbers, as LibreOffice 7 and R read them;
    // a quoted "=" field is text, as R reads it (R 4.2: read.csv(text = 'a,b\n"12","=1+1"')
    // gives a = 12, b = "=1+1").
    Workbook others;
    int16_t type = 0;
    ASSERT_TRUE(
        readGridFile(
            others, writeBytes(dir, "others.csv", "\"12\",\"-0.5\",\"=1+1\",=1+1,\"'a\"\r\n"), type)
            .ok);
    EXPECT_EQ(others.number(1, 1), 12);
    EXPECT_EQ(others.number(1, 2), -0.5);
    EXPECT_EQ(others.text(1, 3), "=1+1");
    EXPECT_EQ(others.content(1, 4).formula, "1+1");
    EXPECT_EQ(others.text(1, 5), "a");
}

TEST(AtomicWrite, FailuresCarryTheSystemsReason) {
    Workbook book;
    book.setNumber(1, 1, 1);
    if (QFileInfo(QStringLiteral("/dev/full")).exists()) {
        const FileResult full = writeGridFile(book, QStringLiteral("/dev/full"), kFileWorkbook);
        EXPECT_FALSE(full.ok);
        EXPECT_EQ(full.error, "Cannot write /dev/full: No space left on device");
        EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
    }
    QTemporaryDir dir;
    const FileResult missing =
        writeGridFile(book, dir.filePath("no/such/folder/x.kvw"), kFileWorkbook);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.endsWith(": No such file or directory"))
        << missing.error.toStdString();
    if (geteuid() == 0) GTEST_SKIP() << "the read-only folder needs a user the permissions bind";
    QDir().mkpath(dir.filePath("locked"));
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const FileResult locked = writeGridFile(book, dir.filePath("locked/x.kvw"), kFileWorkbook);
    QFile::setPermissions(dir.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(locked.ok);
    EXPECT_TRUE(locked.error.endsWith(": Permission denied")) << locked.error.toStdString();
}
