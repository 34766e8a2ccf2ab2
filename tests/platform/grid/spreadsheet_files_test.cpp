// Spreadsheet files of the grid: .xls written and read back, .xlsx read,
// HTML output, damaged files and the error numbers of failed reads.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/grid/grid_file_errors.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/html_export.h"
#include "platform/grid/imported_book.h"
#include "platform/grid/ole2_writer.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_writer.h"
#include "platform/grid/xlsx_reader.h"

using namespace korvane::platform::grid;

namespace {

const QString kFixtures = QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xlsx/");

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct BiffRecord {
    uint16_t type;
    QByteArray data;
};

std::vector<BiffRecord> records(const QByteArray& stream) {
    std::vector<BiffRecord> out;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const uint16_t type = qFromLittleEndian<uint16_t>(stream.constData() + at);
        const uint16_t size = qFromLittleEndian<uint16_t>(stream.constData() + at + 2);
        out.push_back({type, stream.mid(at + 4, size)});
        at += 4 + size;
    }
    return out;
}

uint16_t u16At(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

// Every kind of value the two formats hold, on two sheets.
void fillValues(Workbook& book, bool unicode) {
    book.setEntry(1, 1, "Name");
    book.setEntry(1, 2, "Weight");
    book.setEntry(2, 1, unicode ? QStringLiteral("Zoë Ωμέγα") : QStringLiteral("Zoë <&> \"x\""));
    book.setNumber(2, 2, 71.25);
    book.setNumber(3, 2, -1.5e-12);
    book.setNumber(4, 2, kMissingValue);
    book.setNumber(5, 2, 123456789012345.0);
    book.setEntry(3, 1, "TRUE");
    book.setEntry(4, 1, "=B2*2");
    book.setEntry(5, 1, "=1/0");
    book.setEntry(6, 1, "=\"a\"&\"b\"");
    book.setNumber(200, 40, 7);
    book.setNumberFormat(CellRange{2, 2, 3, 2}, "0.000");
    book.setColumnWidth(1, 1, 140);
    book.setColumnsHidden(3, 3, true);
    book.insertSheets(2, 1);
    book.setSheetName(2, "Doses");
    book.setCurrentSheet(2);
    book.setEntry(1, 1, "second sheet");
    book.setNumber(2, 1, 0.5);
    book.setCurrentSheet(1);
}

void expectValues(Workbook& read, bool unicode) {
    ASSERT_EQ(read.sheetCount(), 2);
    EXPECT_EQ(read.sheetName(1), "Sheet1");
    EXPECT_EQ(read.sheetName(2), "Doses");
    read.setCurrentSheet(1);
    EXPECT_EQ(read.entry(1, 1), "Name");
    EXPECT_EQ(read.entry(1, 2), "Weight");
    EXPECT_EQ(read.entry(2, 1),
              unicode ? QStringLiteral("Zoë Ωμέγα") : QStringLiteral("Zoë <&> \"x\""));
    EXPECT_EQ(read.number(2, 2), 71.25);
    EXPECT_EQ(read.number(3, 2), -1.5e-12);
    EXPECT_EQ(read.number(4, 2), kMissingValue);
    EXPECT_EQ(read.number(5, 2), 123456789012345.0);
    EXPECT_EQ(read.number(200, 40), 7);
    EXPECT_EQ(read.cellType(3, 1), kTypeLogical);
    EXPECT_EQ(read.entry(3, 1), "TRUE");
    // Formulas arrive as formulas with their results.
    EXPECT_EQ(read.cellType(5, 1), -kTypeError);
    EXPECT_EQ(read.entry(5, 1), "=1/0");
    EXPECT_EQ(read.formattedText(5, 1), "#DIV/0!");
    EXPECT_EQ(read.entry(4, 1), "=B2*2");
    EXPECT_EQ(read.number(4, 1), 142.5);
    EXPECT_EQ(read.entry(6, 1), "=\"a\"&\"b\"");
    EXPECT_EQ(read.formattedText(6, 1), "ab");
    EXPECT_EQ(read.lastUsedRow(), 200);
    EXPECT_EQ(read.lastUsedColumn(), 40);
    read.setCurrentSheet(2);
    EXPECT_EQ(read.entry(1, 1), "second sheet");
    EXPECT_EQ(read.number(2, 1), 0.5);
}

}  // namespace

TEST(XlsFile, BothTypesReadBackWithEveryValue) {
    QTemporaryDir dir;
    for (const int16_t type : {kFileXls8, kFileXls5}) {
        SCOPED_TRACE(type);
        const bool unicode = type == kFileXls8;
        Workbook book;
        fillValues(book, unicode);
        const QString path = dir.filePath(QStringLiteral("values%1.xls").arg(type));
        const FileResult w = writeGridFile(book, path, type);
        ASSERT_TRUE(w.ok) << w.error.toStdString();
        Workbook read;
        int16_t readType = 0;
        const FileResult r = readGridFile(read, path, readType);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(readType, type);
        expectValues(read, unicode);
    }
}

TEST(XlsFile, LargeWorkbooksAndLongTextsSurviveTheRoundTrip) {
    // Over 7 MB of cells needs more allocation-table sectors than the header lists, and texts
    // longer than one record continue in CONTINUE records.
    Workbook book;
    for (int32_t c = 1; c <= 9; ++c)
        for (int32_t r = 1; r <= 65536; ++r) book.setNumber(r, c, r * 0.5 + c);
    QString wide;
    for (int k = 0; k < 6000; ++k) wide += QChar(0x3B1 + k % 20);
    book.setText(1, 10, wide);
    for (int k = 0; k < 3000; ++k) book.setText(k + 2, 10, QStringLiteral("label %1").arg(k));
    QTemporaryDir dir;
    const QString path = dir.filePath("large.xls");
    ASSERT_TRUE(writeGridFile(book, path, kFileXls8).ok);
    EXPECT_GT(QFileInfo(path).size(), 109 * 128 * 512);
    Workbook read;
    int16_t type = 0;
    const FileResult r = readGridFile(read, path, type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(read.number(65536, 9), 65536 * 0.5 + 9);
    EXPECT_EQ(read.number(12345, 3), 12345 * 0.5 + 3);
    EXPECT_EQ(read.entry(1, 10), wide);
    EXPECT_EQ(read.entry(3001, 10), "label 2999");
}

TEST(XlsFile, StreamHoldsTheFormatsWidthsAndHiddenColumns) {
    Workbook book;
    book.setNumber(1, 1, 2.5);
    book.setNumberFormat(CellRange{1, 1, 1, 1}, "0.000");
    book.setNumber(2, 1, 3);
    book.setNumberFormat(CellRange{2, 1, 2, 1}, "0.00");
    book.setColumnWidth(2, 2, 140);
    book.setColumnsHidden(4, 4, true);
    for (const int version : {5, 8}) {
        SCOPED_TRACE(version);
        QByteArray stream;
        ASSERT_TRUE(xlsWorkbookStream(book, version, stream).ok);
        int customFormat = -1;
        std::vector<BiffRecord> xfs;
        std::vector<std::array<uint16_t, 4>> columns;  // first, last, width, hidden
        std::vector<uint16_t> numberXf;
        for (const BiffRecord& r : records(stream)) {
            if (r.type == 0x041E) {
                const QByteArray code = version == 8 ? r.data.mid(5) : r.data.mid(3);
                if (code == "0.000") customFormat = u16At(r.data, 0);
            }
            if (r.type == 0x00E0) xfs.push_back(r);
            if (r.type == 0x007D)
                columns.push_back(
                    {u16At(r.data, 0), u16At(r.data, 2), u16At(r.data, 4), u16At(r.data, 8)});
            if (r.type == 0x0203) numberXf.push_back(u16At(r.data, 4));
        }
        ASSERT_GE(customFormat, 164);
        ASSERT_EQ(numberXf.size(), 2u);
        // The first number uses the custom format, the second the built-in "0.00" (index 2).
        ASSERT_LT(numberXf[0], xfs.size());
        EXPECT_EQ(u16At(xfs[numberXf[0]].data, 2), customFormat);
        EXPECT_EQ(u16At(xfs[numberXf[1]].data, 2), 2);
        // Column widths in 1/256 of a character of 7 pixels: 72 px -> 2633, 140 px -> 5120.
        ASSERT_GE(columns.size(), 4u);
        EXPECT_EQ(columns[0], (std::array<uint16_t, 4>{0, 0, 2633, 0}));
        EXPECT_EQ(columns[1], (std::array<uint16_t, 4>{1, 1, 5120, 0}));
        EXPECT_EQ(columns[3], (std::array<uint16_t, 4>{3, 3, 2633, 1}));
        EXPECT_EQ(columns.back()[1], 255);
    }
}

TEST(XlsFile, RowsBeyondTheFormatAreRefusedAndTheOldFileSurvives) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.xls");
    Workbook small;
    small.setNumber(1, 1, 1);
    ASSERT_TRUE(writeGridFile(small, path, kFileXls5).ok);
    const QByteArray before = readAll(path);
    for (const auto& [type, row] : {std::pair{kFileXls5, 16385}, std::pair{kFileXls8, 65537}}) {
        Workbook big;
        big.setNumber(row, 1, 1);
        const FileResult r = writeGridFile(big, path, type);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::number(row - 1))) << r.error.toStdString();
    }
    EXPECT_EQ(readAll(path), before);
}

TEST(XlsxFile, FixtureReadsWithItsValuesFormatsAndSheets) {
    Workbook read;
    int16_t type = 0;
    int32_t number = -1;
    const FileResult r = readGridFile(read, kFixtures + "two_sheets.xlsx", type, number);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(number, 0);
    // Its own type, which the grid reads and does not write.
    EXPECT_EQ(type, kFileXlsx);
    EXPECT_FALSE(gridWritesFileType(type));
    // Column IW lies beyond the grid's 256 columns: read, but the caller is told.
    EXPECT_TRUE(r.error.contains("256"));
    ASSERT_EQ(read.sheetCount(), 2);
    EXPECT_EQ(read.currentSheet(), 2);
    EXPECT_EQ(read.sheetName(1), "Patients");
    EXPECT_EQ(read.sheetName(2), "Dose & time");
    read.setCurrentSheet(1);
    EXPECT_EQ(read.entry(1, 1), "Name");
    EXPECT_EQ(read.entry(1, 3), "Born");  // inline string
    EXPECT_EQ(read.entry(1, 4), "Name");
    EXPECT_EQ(read.entry(2, 1), "Ana Lopes");  // rich runs joined, phonetic run left out
    EXPECT_EQ(read.number(2, 2), 71.25);
    EXPECT_EQ(read.formattedText(2, 2), "71.250");  // custom format 164
    // A date under built-in format 14: a date cell of the grid (45000 is 2023-03-15, see
    // DayNumbersOfThe1900DateSystem).
    EXPECT_EQ(read.number(2, 3), 45000);
    EXPECT_EQ(read.formattedText(2, 3), "2023-03-15");
    EXPECT_EQ(read.cellType(2, 4), kTypeLogical);
    EXPECT_EQ(read.number(2, 4), 1);
    EXPECT_EQ(read.entry(3, 1), "line\rbreak <b>");
    // Formulas the grid evaluates arrive as formulas, calculated as the file has them.
    EXPECT_EQ(read.entry(3, 2), "=B2*2");
    EXPECT_EQ(read.number(3, 2), 142.5);
    EXPECT_EQ(read.cellType(3, 3), -kTypeError);
    EXPECT_EQ(read.entry(3, 3), "=1/0");
    EXPECT_EQ(read.formattedText(3, 3), "#DIV/0!");
    EXPECT_EQ(read.entry(3, 4), "=\"a\"&\"b\"");
    EXPECT_EQ(read.formattedText(3, 4), "ab");
    EXPECT_EQ(read.number(4, 2), -0.15);
    EXPECT_EQ(read.formattedText(4, 2), "-0.15");  // built-in format 2
    // Width 20 of 11-point Calibri (7-pixel digits) holds 20 - 5/7 digits: 136 pixels of the
    // grid's 7-pixel digits and 8 for the margins.
    EXPECT_EQ(read.columnWidth(1), 144);
    // 9.29 digits (66 pixels and the margins) hold no date of 10 characters: widened to
    // "2023-03-15" at the workbook's own 7 pixels a character, and 8 for the margins.
    EXPECT_EQ(read.columnWidth(3), 78);
    EXPECT_EQ(read.lastUsedColumn(), 4);
    read.setCurrentSheet(2);
    EXPECT_EQ(read.entry(1, 1), "Dose");
    EXPECT_EQ(read.number(3, 2), 0.5);
}

// An .xlsx column width counts the widest digit of the file's default font and 5 pixels of
// padding (ECMA-376 Part 1, 18.3.1.13): what fitted in the writer's column fits in the grid's.
// LibreOffice 7.4 wrote libreoffice_widths.xlsx from libreoffice_widths.fods, 10-point Arial
// (7-pixel digits): time 5.06 for 4-digit values, trig 4.09 for 3-digit ones.
TEST(XlsxFile, ColumnWidthsHoldTheDigitsTheyHeldInTheWritersFont) {
    Workbook read;  // no view: 7 pixels a character
    int16_t type = 0;
    const FileResult r = readGridFile(read, kFixtures + "libreoffice_widths.xlsx", type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // 5.06 - 5/7 + 1/256 (the writer cuts to 1/256) = 4.35 digits: 31 pixels and 8 margins.
    EXPECT_EQ(read.columnWidth(1), 39);
    EXPECT_GE(read.columnWidth(1), 4 * 7 + 8);
    // 4.09 - 5/7 + 1/256 = 3.38 digits: 24 pixels and 8.
    EXPECT_EQ(read.columnWidth(2), 32);
    EXPECT_GE(read.columnWidth(2), 3 * 7 + 8);
    EXPECT_EQ(read.formattedText(3, 1), "4500");
    // In a wider font the columns widen with its digits.
    Workbook wide;
    wide.setTextMeasure([](const QString& text, const CellStyle&) { return int(text.size()) * 9; });
    ASSERT_TRUE(readGridFile(wide, kFixtures + "libreoffice_widths.xlsx", type).ok);
    EXPECT_EQ(wide.columnWidth(1), 48);  // ceil(4.35 * 9) + 8
    EXPECT_EQ(wide.columnWidth(2), 39);  // ceil(3.38 * 9) + 8
}

TEST(SpreadsheetFiles, DamagedFilesGiveAClearErrorAndLeaveTheWorkbookAlone) {
    QTemporaryDir dir;
    Workbook source;
    fillValues(source, true);
    QByteArray xls;
    ASSERT_TRUE(xlsWorkbookFile(source, 8, xls).ok);
    const QByteArray xlsx = readAll(kFixtures + "two_sheets.xlsx");
    ASSERT_FALSE(xlsx.isEmpty());
    QByteArray flipped = xls;
    for (qsizetype k = 512; k < flipped.size(); k += 7) flipped[k] = char(flipped[k] ^ 0x5A);
    QByteArray bogusDirectory = xls;
    qToLittleEndian<uint32_t>(0x7FFFFFF0, bogusDirectory.data() + 48);
    // A damaged file under its own type's name is refused for good: its reader's reason is
    // the answer, and no other program is asked. Under another name, or with content of no
    // type the grid reads, the spreadsheet application may still be tried.
    const struct {
        const char* name;
        QByteArray bytes;
        int32_t number;
    } cases[] = {
        {"cut.xls", xls.left(xls.size() / 2), kReadErrorRefused},
        {"header_only.xls", xls.left(512), kReadErrorRefused},
        {"flipped.xls", flipped, kReadErrorRefused},
        {"bad_directory.xls", bogusDirectory, kReadErrorRefused},
        {"cut.xlsx", xlsx.left(xlsx.size() / 2), kReadErrorRefused},
        {"zip_head.xlsx", QByteArray("PK\x03\x04garbage", 11), kReadErrorRefused},
        {"bad_string_index.xlsx", readAll(kFixtures + "bad_string_index.xlsx"), kReadErrorRefused},
        {"missing_sheet.xlsx", readAll(kFixtures + "missing_sheet.xlsx"), kReadErrorRefused},
        {"not_a_zip.xlsx", QByteArray("Name\tWeight\n"), kReadErrorFormat},
        {"cut.wk4", xls.left(xls.size() / 2), kReadErrorFormat},
        {"zip_head.ods", QByteArray("PK\x03\x04garbage", 11), kReadErrorFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = dir.filePath(c.name);
        writeAll(path, c.bytes);
        Workbook book;
        book.setEntry(1, 1, "kept");
        int16_t type = -7;
        int32_t number = 0;
        const FileResult r = readGridFile(book, path, type, number);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(number, c.number) << r.error.toStdString();
        EXPECT_EQ(type, -7);
        EXPECT_EQ(book.sheetCount(), 1);
        EXPECT_EQ(book.entry(1, 1), "kept");
    }
}

TEST(SpreadsheetFiles, FileSystemFailuresKeepTheirLowErrorNumbers) {
    QTemporaryDir dir;
    Workbook book;
    int16_t type = 0;
    int32_t number = 0;
    EXPECT_FALSE(readGridFile(book, dir.filePath("absent.xls"), type, number).ok);
    EXPECT_EQ(number, kReadErrorNotFound);
    EXPECT_LE(number, 300);
    EXPECT_FALSE(readGridFile(book, dir.path(), type, number).ok);  // a folder
    EXPECT_LE(number, 300);
    EXPECT_GT(number, 0);
}

TEST(HtmlFile, BothTypesAreWellFormedAndEscapeEveryText) {
    Workbook book;
    book.setText(1, 1, "<b>A & B</b> \"q\" 'x'");
    book.setNumber(1, 2, 1.5);
    book.setNumberFormat(CellRange{1, 2, 1, 2}, "0.00");
    book.setEntry(2, 1, "TRUE");
    book.setText(2, 2, "two\nlines");
    CellStyle bold;
    bold.bold = true;
    bold.fontName = "Ar\"ial<";
    book.applyStyle(CellRange{1, 1, 1, 1}, bold, kStyleBold | kStyleFontName);
    book.options().title = "T&C";
    QTemporaryDir dir;
    for (const int16_t type : {kFileHtml, kFileHtmlData}) {
        SCOPED_TRACE(type);
        const QString path = dir.filePath(QStringLiteral("out%1.htm").arg(type));
        ASSERT_TRUE(writeGridFile(book, path, type).ok);
        QXmlStreamReader xml(readAll(path));
        QStringList cells;
        QString title;
        QString cell;
        bool inCell = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("title"))
                title = xml.readElementText();
            if (xml.isStartElement() && xml.name() == QLatin1String("td")) {
                inCell = true;
                cell.clear();
            }
            if (xml.isStartElement() && xml.name() == QLatin1String("br")) cell += u'\n';
            if (xml.isCharacters() && inCell) cell += xml.text();
            if (xml.isEndElement() && xml.name() == QLatin1String("td")) {
                inCell = false;
                cells << cell;
            }
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(title, "T&C");
        const QString number = type == kFileHtml ? QStringLiteral("1.50") : QStringLiteral("1.5");
        EXPECT_EQ(cells, (QStringList{"<b>A & B</b> \"q\" 'x'", number, "TRUE", "two\nlines"}));
    }
    const QString formatted = QString::fromUtf8(readAll(dir.filePath("out9.htm")));
    EXPECT_TRUE(formatted.contains("font-weight:bold"));
    EXPECT_TRUE(formatted.contains("text-align:right"));  // numbers stand right by default
    EXPECT_FALSE(readAll(dir.filePath("out10.htm")).contains("style="));
}

TEST(Ole2File, SmallStreamsGoToTheMiniStream) {
    // Header fields of [MS-CFB] 2.2: the mini FAT starts at the sector after the directory.
    const QByteArray small = compoundFileWithStream("Book", QByteArray(100, 'x'));
    EXPECT_EQ(small.size(), 512 * 5);  // header, FAT, directory, mini FAT, mini stream
    EXPECT_EQ(qFromLittleEndian<uint32_t>(small.constData() + 60), 2u);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(small.constData() + 64), 1u);
    const QByteArray large = compoundFileWithStream("Book", QByteArray(5000, 'x'));
    EXPECT_EQ(large.size(), 512 * (3 + 10));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(large.constData() + 60), 0xFFFFFFFEu);
    EXPECT_EQ(large.mid(512 * 3, 5000), QByteArray(5000, 'x'));
}

TEST(ImportedBook, DayNumbersOfThe1900DateSystem) {
    // Day numbers as spreadsheet programs count them (the 1900 system keeps 29 February 1900).
    EXPECT_EQ(serialDate(1900, 1, 1), 1);
    EXPECT_EQ(serialDate(1900, 2, 28), 59);
    EXPECT_EQ(serialDate(1900, 3, 1), 61);
    EXPECT_EQ(serialDate(2023, 3, 15),
              45000);  // R 4.2: as.numeric(as.Date("2023-03-15") - as.Date("1899-12-30"))
    EXPECT_DOUBLE_EQ(serialDate(2023, 3, 15, 18, 0, 0), 45000.75);
    EXPECT_TRUE(isDateFormatCode("dd/mm/yyyy"));
    EXPECT_TRUE(isDateFormatCode("[h]:mm"));
    EXPECT_FALSE(isDateFormatCode("0.00E+00"));
    EXPECT_FALSE(isDateFormatCode("[Red]#,##0.00;\"days\""));
}

namespace {

// A workbook of 300 rows: a text, a number and a date in each row below the headings.
void fillThreeHundredRows(Workbook& book) {
    book.setEntry(1, 1, "Patient");
    book.setEntry(1, 2, "Weight");
    book.setEntry(1, 3, "Seen");
    for (int r = 2; r <= 300; ++r) {
        book.setText(r, 1, QStringLiteral("P%1").arg(r - 1));
        book.setNumber(r, 2, 50 + r * 0.25);
        book.setEntry(r, 3, QStringLiteral("2019-%1-%2").arg(1 + r % 12).arg(1 + r % 28));
    }
}

// Where the NUMBER record of a row (1-based) in column B starts.
qsizetype numberRecordOf(const QByteArray& file, int row) {
    QByteArray head("\x03\x02\x0e\x00", 4);
    head.append(char((row - 1) & 0xFF)).append(char((row - 1) >> 8)).append("\x01\x00", 2);
    return file.indexOf(head);
}

}  // namespace

// Damage inside a sheet's records is never read silently: it opens as far as it can be read,
// marked damaged, with the rows that may be missing; damage to the workbook's own records is
// refused with its reason. An undamaged file is not marked.
TEST(XlsFile, DamagedRecordsAreRefusedOrReadWithTheRowsThatMayBeMissing) {
    Workbook source;
    fillThreeHundredRows(source);
    QByteArray xls;
    ASSERT_TRUE(xlsWorkbookFile(source, 8, xls).ok);
    const qsizetype row120 = numberRecordOf(xls, 120);
    ASSERT_GT(row120, 0);
    QByteArray zeroed = xls, flipped = xls, swallowing = xls;
    zeroed.replace(row120, 750, QByteArray(750, '\0'));
    // One record's length with its bytes swapped: 14 becomes 3584.
    flipped[row120 + 2] = '\x00';
    flipped[row120 + 3] = '\x0e';
    // A length that takes in the next record (the date of the same row) whole.
    swallowing[row120 + 2] = char(14 + 18);
    // The workbook's BOF, which starts its own records, of no version.
    QByteArray globals = xls;
    const qsizetype bof = globals.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6), 512);
    ASSERT_GT(bof, 0);
    globals[bof + 5] = '\x7F';
    const QString malformed =
        QStringLiteral("The spreadsheet workbook is damaged: its records are malformed.");
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
        QString message;
    } cases[] = {
        // The walk takes up the next good record after the zeroed bytes, and after a length
        // that runs past the end of the workbook.
        {"globals.xls", globals, false, malformed},
        {"zeroed.xls", zeroed, true,
         "The spreadsheet workbook is damaged: it holds bytes that are no record. Rows 120 to 135 "
         "of the sheet \"Sheet1\" may be missing."},
        {"flipped.xls", flipped, true,
         "The spreadsheet workbook is damaged: a NUMBER cell record has 3584 bytes instead of 14. "
         "Row 120 of the sheet \"Sheet1\" may be missing."},
        {"swallowing.xls", swallowing, true,
         "The spreadsheet workbook is damaged: a NUMBER cell record has 32 bytes instead of 14. "
         "Row 120 of the sheet \"Sheet1\" may be missing."},
        // The walk goes on after the zeroed bytes.
        {"fixture",
         readAll(
             QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/damaged_300_rows.xls")),
         true,
         "The spreadsheet workbook is damaged: it holds bytes that are no record. Rows 72 to 87 "
         "of the sheet \"Sheet1\" may be missing."},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = dir.filePath(QStringLiteral("damaged.xls"));
        writeAll(path, c.bytes);
        Workbook book;
        int16_t type = 0;
        int32_t number = 0;
        const FileResult r = readGridFile(book, path, type, number);
        EXPECT_EQ(r.ok, c.opens);
        EXPECT_EQ(r.error, c.message) << r.error.toStdString();
        if (!c.opens) {
            EXPECT_EQ(number, kReadErrorRefused);
            continue;
        }
        EXPECT_TRUE(r.damaged);
        EXPECT_EQ(type, kFileXls8);
        // What could be read before the damage is there.
        EXPECT_EQ(book.entry(71, 1), "P70");
        EXPECT_EQ(book.number(71, 2), 67.75);
    }
    const QString whole = dir.filePath(QStringLiteral("whole.xls"));
    writeAll(whole, xls);
    Workbook book;
    int16_t type = 0;
    const FileResult r = readGridFile(book, whole, type);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(book.number(300, 2), 125);
}

// Dates written by the grid come back as dates from both .xls types, with their day numbers.
TEST(XlsFile, DateCellsComeBackAsDates) {
    Workbook book;
    book.setEntry(1, 1, "2019-02-01");
    book.setNumber(2, 1, 43497.5);
    book.setNumberFormat(CellRange{2, 1, 2, 1}, "dd/mm/yyyy hh:mm");
    book.setNumber(3, 1, 0.75);
    book.setNumberFormat(CellRange{3, 1, 3, 1}, "hh:mm");
    book.setNumber(4, 1, 43497);  // a plain number stays one
    QTemporaryDir dir;
    for (const int16_t type : {kFileXls8, kFileXls5}) {
        SCOPED_TRACE(type);
        const QString path = dir.filePath(QStringLiteral("dates%1.xls").arg(type));
        ASSERT_TRUE(writeGridFile(book, path, type).ok);
        Workbook read;
        int16_t readType = 0;
        ASSERT_TRUE(readGridFile(read, path, readType).ok);
        // 43497 is 2019-02-01: R 4.2 as.numeric(as.Date("2019-02-01") - as.Date("1899-12-30")).
        EXPECT_EQ(read.number(1, 1), 43497);
        EXPECT_EQ(read.formattedText(1, 1), "2019-02-01");
        EXPECT_EQ(read.number(2, 1), 43497.5);
        EXPECT_EQ(read.formattedText(2, 1), "2019-02-01 12:00:00");
        EXPECT_EQ(read.number(3, 1), 0.75);
        EXPECT_EQ(read.formattedText(3, 1), "18:00:00");
        EXPECT_EQ(read.formattedText(4, 1), "43497");
    }
}

// Sheet names an .xls cannot hold (over 31 characters, / \ * ? [ ] :) are written cut and
// with "_" in place of those characters, numbered where they would then equal another's; both
// types hold them so, and they read back as written.
TEST(XlsFile, SheetNamesTheFileCannotHoldAreWrittenChanged) {
    Workbook book;
    const QString longName =
        QStringLiteral("A very long sheet name over thirty-one characters / * ? [ ] :");
    book.setSheetName(1, longName);
    book.insertSheets(2, 3);
    book.setSheetName(2, QStringLiteral("Doses"));
    book.setSheetName(3, QStringLiteral("a/b"));
    book.setSheetName(4, longName.left(40) + QStringLiteral("x"));
    const QStringList held = xlsSheetNames(book);
    EXPECT_EQ(held, (QStringList{"A very long sheet name over thi", "Doses", "a_b",
                                 "A very long sheet name over (2)"}));
    QTemporaryDir dir;
    for (const int16_t type : {kFileXls8, kFileXls5}) {
        SCOPED_TRACE(type);
        const QString path = dir.filePath(QStringLiteral("names%1.xls").arg(type));
        ASSERT_TRUE(writeGridFile(book, path, type).ok);
        Workbook read;
        int16_t readType = 0;
        ASSERT_TRUE(readGridFile(read, path, readType).ok);
        ASSERT_EQ(read.sheetCount(), 4);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(read.sheetName(k), held[k - 1]);
    }
}

// The cells that the Excel 5 and 7/95 type would change, named in row order.
TEST(XlsFile, Biff5LossesNameTheCellsItCannotHold) {
    Workbook book;
    book.setText(1, 1, QString::fromUtf8("Łukasz"));
    book.setText(1, 2, QString::fromUtf8("Zoë? €5"));  // all in Windows-1252, "?" included
    book.setText(3, 1, QString(256, u'x'));
    book.setText(2, 3, QString::fromUtf8("?Ω"));
    book.setNumber(4, 4, 1);
    XlsLosses losses = biff5Losses(book, 5);
    EXPECT_EQ(losses.count, 3);
    EXPECT_EQ(losses.first, (QStringList{"A1", "C2", "A3"}));
    losses = biff5Losses(book, 2);
    EXPECT_EQ(losses.count, 3);
    EXPECT_EQ(losses.first, (QStringList{"A1", "C2"}));
    book.insertSheets(2, 1);
    book.setSheetName(2, QString::fromUtf8("Łódź"));
    book.setCurrentSheet(2);
    book.setText(5, 1, QString::fromUtf8("Ωmega"));
    losses = biff5Losses(book, 10);
    EXPECT_EQ(losses.first, (QStringList{"Sheet1!A1", "Sheet1!C2", "Sheet1!A3",
                                         QString::fromUtf8("the name of the sheet Łódź"),
                                         QString::fromUtf8("Łódź!A5")}));
    Workbook plain;
    plain.setText(1, 1, QString::fromUtf8("Zoë"));
    EXPECT_EQ(biff5Losses(plain, 5).count, 0);
}

// A cell record whose type was changed keeps its length, so the walk steps over it whole: a
// record that has no place among the cells is damage, named by its row, and the cells after
// it are read.
TEST(XlsFile, ACellRecordOfAChangedTypeIsDamageNamingItsRow) {
    Workbook source;
    fillThreeHundredRows(source);
    QByteArray xls;
    ASSERT_TRUE(xlsWorkbookFile(source, 8, xls).ok);
    const qsizetype row120 = numberRecordOf(xls, 120);
    ASSERT_GT(row120, 0);
    const QString unknown = QStringLiteral(
        "The spreadsheet workbook is damaged: a record of an unknown type lies among its cells. "
        "Row 120 of the sheet \"Sheet1\" may be missing.");
    const struct {
        uint16_t type;
        QString message;
    } cases[] = {
        {0x0213, unknown},  // one bit: a type no record has
        {0x0283, unknown},  // two bits
        {0x0200, unknown},  // DIMENSIONS, which comes before the cells
        {0x0207, unknown},  // STRING, which only a formula has before it
        {0x0208,            // ROW, of 16 bytes
         "The spreadsheet workbook is damaged: a ROW record has 14 bytes, which it cannot "
         "have. Row 120 of the sheet \"Sheet1\" may be missing."},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QByteArray bytes = xls;
        qToLittleEndian(c.type, bytes.data() + row120);
        const QString path = dir.filePath(QStringLiteral("changed.xls"));
        writeAll(path, bytes);
        Workbook book;
        int16_t type = 0;
        const FileResult r = readGridFile(book, path, type);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.damaged);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(book.cellType(120, 2), kTypeEmpty);
        EXPECT_EQ(book.entry(120, 1), "P119");
        EXPECT_EQ(book.number(119, 2), 79.75);  // 50 + 119 * 0.25
        EXPECT_EQ(book.number(121, 2), 80.25);
        EXPECT_EQ(book.number(300, 2), 125);
    }
}

// Damage that reaches the end of a sheet is an open stretch of rows; one named before it in the
// file but lower down the sheet lies inside it.
TEST(XlsFile, AnOpenStretchTakesInTheStretchesAfterIt) {
    Workbook source;
    source.setNumber(10, 2, 1.5);
    source.setText(200, 1, QStringLiteral("late"));
    QByteArray stream;
    ASSERT_TRUE(xlsWorkbookStream(source, 8, stream).ok);
    // The text cell of row 200 first, pointing past the shared strings; then row 10; then
    // zeroed bytes to the end of the stream.
    QByteArray number("\x03\x02\x0e\x00\x09\x00\x01\x00", 8);
    QByteArray text("\xfd\x00\x0a\x00\xc7\x00\x00\x00", 8);
    const qsizetype n = stream.indexOf(number), t = stream.indexOf(text);
    ASSERT_GT(n, 0);
    ASSERT_EQ(t, n + 18);
    QByteArray label = stream.mid(t, 14);
    qToLittleEndian(uint32_t(7), label.data() + 10);
    stream = stream.left(n) + label + stream.mid(n, 18) + QByteArray(8, '\0');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stretches.xls"));
    writeAll(path, compoundFileWithStream(QStringLiteral("Workbook"), stream));
    Workbook book;
    int16_t type = 0;
    const FileResult r = readGridFile(book, path, type);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.error,
              "The spreadsheet workbook is damaged: a text cell refers to a text that does not "
              "exist. Rows from 10 on of the sheet \"Sheet1\" may be missing.");
    EXPECT_EQ(book.number(10, 2), 1.5);
}

// A workbook made to break the reader (its container once made a library free a block twice):
// the program's own reader refuses it or reads it with a message, and nothing else parses it.
TEST(XlsFile, ACraftedWorkbookIsRefusedOrReadWithAMessage) {
    Workbook book;
    book.setNumber(1, 1, 5);
    int16_t type = 0;
    int32_t number = 0;
    const FileResult r = readGridFile(
        book, QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/crafted_double_free.xls"),
        type, number);
    EXPECT_FALSE(r.error.isEmpty()) << r.ok;
    if (!r.ok) {
        EXPECT_EQ(number, kReadErrorRefused);
        EXPECT_EQ(book.number(1, 1), 5);
    } else {
        EXPECT_TRUE(r.damaged);
    }
}

// Formulas go to both .xls types as parsed-expression tokens with their last results, as
// [MS-XLS] lays out its Ptg structures: a reference's row and column with bit 15 (row) and 14
// (column) set when relative, in the column word (BIFF 8) or the row word (BIFF 5).
TEST(XlsFile, FormulasAreWrittenAsTokensWithTheirLastResults) {
    Workbook book;
    for (int r = 2; r <= 9; ++r) book.setNumber(r, 1, r - 1);
    const struct {
        const char* formula;
        QByteArray biff8;
        QByteArray biff5;
    } cases[] = {
        // ptgRefV A2, ptgInt 2, ptgMul
        {"=A2*2", QByteArray("\x44\x01\x00\x00\xc0\x1e\x02\x00\x05", 9),
         QByteArray("\x44\x01\xc0\x00\x1e\x02\x00\x05", 8)},
        // ptgAreaR A2:A9, ptgFuncVarV with 1 argument, function 4 (SUM)
        {"=SUM(A2:A9)", QByteArray("\x25\x01\x00\x08\x00\x00\xc0\x00\xc0\x42\x01\x04\x00", 13),
         QByteArray("\x25\x01\xc0\x08\xc0\x00\x00\x42\x01\x04\x00", 11)},
        // ptgRefV $A$2, ptgRefV B$3 (column relative), ptgSub, ptgParen, ptgNum 0.5, ptgMul
        {"=($A$2-B$3)*0.5",
         QByteArray("\x44\x01\x00\x00\x00\x44\x02\x00\x01\x40\x04\x15\x1f\x00\x00\x00\x00\x00"
                    "\x00\xe0\x3f\x05",
                    22),
         QByteArray("\x44\x01\x00\x00\x44\x02\x40\x01\x04\x15\x1f\x00\x00\x00\x00\x00\x00\xe0\x3f"
                    "\x05",
                    20)},
        // ptgRefV A3, ptgInt 1, ptgGT, ptgStr "hi" (8-bit), ptgBool TRUE, ptgFuncVarV 3 args,
        // function 1 (IF)
        {"=IF(A3>1,\"hi\",TRUE)",
         QByteArray("\x44\x02\x00\x00\xc0\x1e\x01\x00\x0d\x17\x02\x00hi\x1d\x01\x42\x03\x01\x00",
                    20),
         QByteArray("\x44\x02\xc0\x00\x1e\x01\x00\x0d\x17\x02hi\x1d\x01\x42\x03\x01\x00", 18)},
        // ptgRefV A4, ptgUminus, ptgInt 2, ptgFuncV 27 (ROUND)
        {"=ROUND(-A4,2)", QByteArray("\x44\x03\x00\x00\xc0\x13\x1e\x02\x00\x41\x1b\x00", 12),
         QByteArray("\x44\x03\xc0\x00\x13\x1e\x02\x00\x41\x1b\x00", 11)},
    };
    int row = 1;
    for (const auto& c : cases) book.setEntry(row++, 3, QString::fromLatin1(c.formula));
    book.setEntry(6, 3, QStringLiteral("=FOO(1)"));
    book.setEntry(7, 3, QStringLiteral("=A1+\"") + QString(300, u'x') + u'"');
    for (const int version : {8, 5}) {
        SCOPED_TRACE(version);
        QByteArray stream;
        ASSERT_TRUE(xlsWorkbookStream(book, version, stream).ok);
        std::map<int, QByteArray> tokens;
        std::map<int, double> results;
        const std::vector<BiffRecord> all = records(stream);
        for (size_t k = 0; k < all.size(); ++k) {
            const BiffRecord& rec = all[k];
            if (rec.type != 0x0006) continue;
            const int r = u16At(rec.data, 0) + 1;
            EXPECT_EQ(u16At(rec.data, 2), 2);  // column C
            tokens[r] = rec.data.mid(22, u16At(rec.data, 20));
            double v = 0;
            std::memcpy(&v, rec.data.constData() + 6, 8);
            results[r] = v;
            // A text result comes in the STRING record after the formula.
            if (r == 4) {
                ASSERT_LT(k + 1, all.size());
                EXPECT_EQ(all[k + 1].type, 0x0207);
                EXPECT_EQ(uint8_t(rec.data[6]), 0);
                EXPECT_EQ(u16At(rec.data, 12), 0xFFFF);
            }
        }
        for (size_t k = 0; k < std::size(cases); ++k) {
            SCOPED_TRACE(cases[k].formula);
            EXPECT_EQ(tokens[int(k) + 1].toHex(),
                      (version == 8 ? cases[k].biff8 : cases[k].biff5).toHex());
        }
        EXPECT_EQ(results[1], 2);
        EXPECT_EQ(results[2], 36);   // 1 + ... + 8
        EXPECT_EQ(results[3], 0.5);  // (1 - 0) * 0.5: B3 is empty
        EXPECT_EQ(results[5], -3);
        // An unknown function and a text constant over 255 characters have no tokens: they
        // are written as their values and named before the Save.
        EXPECT_EQ(tokens.count(6), 0u);
        EXPECT_EQ(tokens.count(7), 0u);
        const XlsLosses losses = xlsFormulaLosses(book, version, 5);
        EXPECT_EQ(losses.count, 2);
        EXPECT_EQ(losses.first, (QStringList{"C6", "C7"}));
    }
}

// Formulas of other programs arrive as formulas where the grid's formula language evaluates
// them, shared ones moved to each cell; the rest keep their values and the reading says which
// cells, the first five by address.
TEST(XlsxFile, FormulasArriveAsFormulasOrAsValuesNamedAtOpen) {
    // Made by LibreOffice 7.4 (soffice --convert-to xlsx) from libreoffice_formulas.fods.
    Workbook made;
    int16_t type = 0;
    FileResult r = readGridFile(made, kFixtures + "libreoffice_formulas.xlsx", type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.error,
              "The formulas of these cells cannot be read and arrived as their values: C2, C3, "
              "C4, C5, C6 and 1 more.");
    const struct {
        int row, column;
        const char* entry;
        const char* shown;
    } cells[] = {
        {2, 2, "=A2*2", "2"},
        {3, 2, "=SUM(A2:A9)", "36"},
        {4, 2, "=IF(A4>2,\"big\",\"small\")", "big"},
        {5, 2, "=ROUND(A5/3,2)", "1.33"},
        {6, 2, "=$A$6+A2", "6"},
        {2, 3, "3.14159265358979", "3.14159265358979"},
        {3, 3, "ab", "ab"},
        {5, 3, "4.5", "4.5"},
        {7, 3, "2", "2"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(made.entry(c.row, c.column), QString::fromLatin1(c.entry));
        EXPECT_EQ(made.formattedText(c.row, c.column), QString::fromLatin1(c.shown));
    }
    made.setNumber(2, 1, 10);
    EXPECT_EQ(made.number(2, 2), 20);
    EXPECT_EQ(made.number(3, 2), 45);
    EXPECT_EQ(made.number(6, 2), 15);

    Workbook shared;
    r = readGridFile(shared, kFixtures + "shared_formulas.xlsx", type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(
        r.error.startsWith("The formulas of these cells cannot be read and arrived as "
                           "their values: Dose & time!C1, Dose & time!C2."))
        << r.error.toStdString();
    shared.setCurrentSheet(2);
    EXPECT_EQ(shared.entry(1, 2), "=A1*10");
    EXPECT_EQ(shared.entry(2, 2), "=A2*10");
    EXPECT_EQ(shared.entry(3, 2), "=A3*10");
    EXPECT_EQ(shared.number(3, 2), 30);
    EXPECT_EQ(shared.entry(1, 3), "12");
    EXPECT_EQ(shared.entry(2, 3), "1");
}

// An .xls file the office suite wrote (LibreOffice 7.4, soffice --convert-to xls from
// tests/fixtures/xlsx/libreoffice_formulas.fods): its shared strings, numbers, and its formulas
// as formulas where the grid's formula language has their parts, else as their results.
TEST(XlsFile, AWorkbookTheOfficeSuiteWroteReadsWithItsFormulas) {
    Workbook book;
    int16_t type = 0;
    const FileResult r = readGridFile(
        book,
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/libreoffice_formulas.xls"),
        type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(type, kFileXls8);
    EXPECT_EQ(book.entry(1, 2), "double");
    EXPECT_EQ(book.number(9, 1), 8);
    EXPECT_EQ(book.entry(2, 2), "=A2*2");
    EXPECT_EQ(book.number(2, 2), 2);
    EXPECT_EQ(book.entry(3, 2), "=SUM(A2:A9)");
    EXPECT_EQ(book.number(3, 2), 36);
    // The office suite writes 0 as the last result of a text formula: calculated, it is "big".
    EXPECT_EQ(book.entry(4, 2), "=IF(A4>2,\"big\",\"small\")");
    EXPECT_EQ(book.formattedText(4, 2), "big");
    EXPECT_EQ(book.entry(6, 2), "=$A$6+A2");
    EXPECT_EQ(book.number(5, 2), 1.33);
    // The other functions keep their results and are named.
    EXPECT_DOUBLE_EQ(book.number(2, 3), std::acos(-1.0));  // PI(), as the office suite has it
    EXPECT_EQ(book.entry(7, 3), "2");
    EXPECT_EQ(r.error,
              "The formulas of these cells cannot be read and arrived as their values: C2, C3, "
              "C4, C5, C6 and 1 more.");
}

// The zip directory states each part's unpacked size: a worksheet stated larger than the grid
// reads (as a zip bomb states it) is refused before anything is unpacked, and one that unpacks
// to more than its stated size is damage, refused as its bytes come (make_damaged.py made both
// from LibreOffice's libreoffice_formulas.xlsx).
TEST(XlsxFile, StatedPartSizesBoundTheUnpackingBeforeAndAsItComes) {
    const struct {
        const char* name;
        QString message;
    } cases[] = {
        {"stated_1gb.xlsx",
         "The spreadsheet workbook is damaged: the part xl/worksheets/sheet1.xml is larger than "
         "any workbook the grid reads."},
        {"stated_too_small.xlsx",
         "The spreadsheet workbook is damaged: the part xl/worksheets/sheet1.xml unpacks to more "
         "bytes than the archive states."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book;
        book.setEntry(1, 1, "kept");
        int16_t type = 0;
        int32_t number = 0;
        const FileResult r = readGridFile(book, kFixtures + c.name, type, number);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(number, kReadErrorRefused);
        EXPECT_EQ(book.entry(1, 1), "kept");
        ImportedBook imported;
        EXPECT_EQ(readXlsxBytes(readAll(kFixtures + c.name), imported).error, c.message);
    }
    Workbook book;
    int16_t type = 0;
    EXPECT_TRUE(readGridFile(book, kFixtures + "libreoffice_formulas.xlsx", type).ok);
}
