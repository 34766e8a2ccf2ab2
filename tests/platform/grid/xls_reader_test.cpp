// xls_reader_test.cpp: the .xls reader against the records other programs write: fixed-size
// cell records longer than their fixed part, shared formulas and text results, sheet offsets
// and CONTINUE records that lead nowhere, and LibreOffice's own files read cell for cell as
// LibreOffice reads them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <tuple>
#include <vector>

#include "platform/grid/formula.h"
#include "platform/grid/grid_file_errors.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/ole2_writer.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_writer.h"
#include "tests/support/office_suite.h"

using namespace korvane::platform::grid;

namespace {

QString Fixture(const QString& name) {
    return QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/") + name;
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// ---- Records as [MS-XLS] lays them out ----------------------------------------------------

QByteArray U8(uint8_t v) { return QByteArray(1, char(v)); }
QByteArray U16(uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray U32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    QByteArray b(8, '\0');
    qToLittleEndian(bits, b.data());
    return b;
}
QByteArray Record(uint16_t type, const QByteArray& data) {
    return U16(type) + U16(uint16_t(data.size())) + data;
}
// Row and column 0-based, cell format 0.
QByteArray Cell(uint16_t row, uint16_t column) { return U16(row) + U16(column) + U16(0); }

QByteArray Number(uint16_t row, uint16_t column, double v) {
    return Record(0x0203, Cell(row, column) + F64(v));
}
QByteArray Boolean(uint16_t row, uint16_t column, bool v) {
    return Record(0x0205, Cell(row, column) + U8(v ? 1 : 0) + U8(0));
}
QByteArray Rk(uint16_t row, uint16_t column, int32_t whole) {
    return Record(0x027E, Cell(row, column) + U32(uint32_t(whole) << 2 | 2));
}
QByteArray SharedText(uint16_t row, uint16_t column, uint32_t index) {
    return Record(0x00FD, Cell(row, column) + U32(index));
}
QByteArray Blank(uint16_t row, uint16_t column) { return Record(0x0201, Cell(row, column)); }

// A formula's last result: a number, or a text (in the STRING record after it), an empty text,
// a logical or an error code.
QByteArray NumberResult(double v) { return F64(v); }
QByteArray TextResult() { return QByteArray("\x00\x00\x00\x00\x00\x00\xff\xff", 8); }
QByteArray EmptyResult() { return QByteArray("\x03\x00\x00\x00\x00\x00\xff\xff", 8); }
QByteArray Formula(uint16_t row, uint16_t column, const QByteArray& result,
                   const QByteArray& tokens) {
    return Record(0x0006, Cell(row, column) + result + U16(0) + U32(0) +
                              U16(uint16_t(tokens.size())) + tokens);
}
QByteArray TextOfFormula(const QString& text) {
    return Record(0x0207, U16(uint16_t(text.size())) + U8(0) + text.toLatin1());
}
// A shared formula over rows and columns (0-based) and the tokens each of its cells takes.
QByteArray SharedFormula(uint16_t row1, uint16_t row2, uint8_t column1, uint8_t column2,
                         const QByteArray& tokens) {
    return Record(0x04BC, U16(row1) + U16(row2) + U8(column1) + U8(column2) + U8(0) +
                              U8(uint8_t((row2 - row1 + 1) * (column2 - column1 + 1))) +
                              U16(uint16_t(tokens.size())) + tokens);
}

// Tokens: ptgExp (the cell where a shared formula starts), ptgRef and ptgRefN (value class),
// ptgInt, ptgStr, ptgFuncVar and the operators.
QByteArray Exp(uint16_t row, uint16_t column) { return U8(0x01) + U16(row) + U16(column); }
QByteArray Ref(uint16_t row, uint16_t column, bool relative) {
    return U8(0x44) + U16(row) + U16(uint16_t(column | (relative ? 0xC000 : 0)));
}
QByteArray RefN(int16_t rowOffset, int8_t columnOffset) {
    return U8(0x4C) + U16(uint16_t(rowOffset)) + U16(uint16_t(0xC000 | uint8_t(columnOffset)));
}
// BIFF 5 keeps the flags beside a 14-bit row, and the column in one byte.
QByteArray RefN5(int16_t rowOffset, int8_t columnOffset) {
    return U8(0x4C) + U16(uint16_t(0xC000 | (uint16_t(rowOffset) & 0x3FFF))) +
           U8(uint8_t(columnOffset));
}
QByteArray Int(uint16_t v) { return U8(0x1E) + U16(v); }
QByteArray Str(const QByteArray& text) {
    return U8(0x17) + U8(uint8_t(text.size())) + U8(0) + text;
}
QByteArray FuncVar(uint8_t arguments, uint16_t function) {
    return U8(0x42) + U8(arguments) + U16(function);
}
const QByteArray kAdd = U8(0x03), kMul = U8(0x05), kGreater = U8(0x0D);

struct BuiltStream {
    QByteArray stream;
    std::vector<qsizetype> offsetFields;  // where each BOUNDSHEET's stream offset is
};

// A BIFF 8 (or 5) workbook stream: the globals (the sheet list and the shared strings), then
// each sheet's records between its BOF and EOF.
BuiltStream Biff8Workbook(const std::vector<std::pair<QString, QByteArray>>& sheets,
                          const QStringList& strings = {}, int version = 8) {
    auto bof = [version](uint16_t kind) {
        const QByteArray head =
            U16(version == 8 ? 0x0600 : 0x0500) + U16(kind) + U16(0x0DBB) + U16(0x07CC);
        return Record(0x0809, version == 8 ? head + U32(0) + U32(6) : head);
    };
    BuiltStream out;
    QByteArray globals = bof(0x0005);
    for (const auto& [name, records] : sheets) {
        out.offsetFields.push_back(globals.size() + 4);
        globals += Record(0x0085, U32(0) + U8(0) + U8(0) + U8(uint8_t(name.size())) +
                                      (version == 8 ? U8(0) : QByteArray()) + name.toLatin1());
    }
    if (!strings.isEmpty()) {
        QByteArray sst = U32(uint32_t(strings.size())) + U32(uint32_t(strings.size()));
        for (const QString& s : strings) sst += U16(uint16_t(s.size())) + U8(0) + s.toLatin1();
        globals += Record(0x00FC, sst);
    }
    globals += Record(0x000A, {});
    out.stream = globals;
    for (size_t k = 0; k < sheets.size(); ++k) {
        qToLittleEndian(uint32_t(out.stream.size()), out.stream.data() + out.offsetFields[k]);
        out.stream += bof(0x0010) + sheets[k].second + Record(0x000A, {});
    }
    return out;
}

struct Opened {
    FileResult result;
    int32_t number = 0;
};

Opened OpenStream(Workbook& book, const QByteArray& stream, int version = 8) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("built.xls"));
    WriteAll(path, compoundFileWithStream(
                       version == 8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), stream));
    Opened o;
    int16_t type = 0;
    o.result = readGridFile(book, path, type, o.number);
    return o;
}

// A record with one byte more or less at its end, its length field saying so.
QByteArray Resized(const QByteArray& record, int by) {
    const uint16_t size = qFromLittleEndian<uint16_t>(record.constData() + 2);
    QByteArray data = record.mid(4);
    data = by > 0 ? data + QByteArray(by, '\0') : data.left(size + by);
    return record.left(2) + U16(uint16_t(data.size())) + data;
}

}  // namespace

// A cell record of a fixed length (NUMBER, RK, LABELSST, BOOLERR) with any other length is
// damage, named by its row, and its cell is not read: a record of another type retyped gives no
// value of its own (the one length more that LibreOffice gives BOOLERR, a zero byte, is read).
// A blank or a formula longer than it needs is read. One too short to hold its cell is damage,
// named by its row, and the walk takes up the very next record: no good cell is lost with it.
TEST(XlsReader, FixedLengthCellRecordsOfAnotherLengthAreDamage) {
    // Row 1: 1.5, TRUE, 7, "text", a blank, =A1*2 (3); row 2: 2.5 after them.
    const QByteArray formulaTokens = Ref(0, 0, true) + Int(2) + kMul;
    const std::vector<QByteArray> row1 = {
        Number(0, 0, 1.5),   Boolean(0, 1, true), Rk(0, 2, 7),
        SharedText(0, 3, 0), Blank(0, 4),         Formula(0, 5, NumberResult(3), formulaTokens)};
    const struct {
        const char* name;
        uint16_t size;  // the fixed part; the formula's smallest
    } records[] = {{"NUMBER", 14},   {"BOOLERR", 8}, {"RK", 10},
                   {"LABELSST", 10}, {"BLANK", 6},   {"FORMULA", 20}};
    auto expectRow1Except = [](Workbook& book, int missing) {
        if (missing != 0) {
            EXPECT_EQ(book.number(1, 1), 1.5);
        }
        if (missing != 1) {
            EXPECT_EQ(book.cellType(1, 2), kTypeLogical);
            EXPECT_EQ(book.number(1, 2), 1);
        }
        if (missing != 2) {
            EXPECT_EQ(book.number(1, 3), 7);
        }
        if (missing != 3) {
            EXPECT_EQ(book.entry(1, 4), "text");
        }
        if (missing != 5) {
            EXPECT_EQ(book.entry(1, 6), "=A1*2");
            // Calculated: without A1 it is 0.
            EXPECT_EQ(book.number(1, 6), missing == 0 ? 0 : 3);
        }
        EXPECT_EQ(book.number(2, 1), 2.5);
    };
    for (size_t k = 0; k < row1.size(); ++k) {
        SCOPED_TRACE(records[k].name);
        const bool valueRecord = k <= 3;
        for (const int padding : {1, 2, 3, 40}) {
            SCOPED_TRACE(padding);
            QByteArray sheet;
            for (size_t j = 0; j < row1.size(); ++j)
                sheet += j == k ? Resized(row1[j], padding) : row1[j];
            sheet += Number(1, 0, 2.5);
            Workbook book;
            const Opened o = OpenStream(book, Biff8Workbook({{"S", sheet}}, {"text"}).stream);
            ASSERT_TRUE(o.result.ok) << o.result.error.toStdString();
            const bool libreOffice = k == 1 && padding == 1;
            if (!valueRecord || libreOffice) {
                EXPECT_FALSE(o.result.damaged);
                EXPECT_TRUE(o.result.error.isEmpty()) << o.result.error.toStdString();
                expectRow1Except(book, -1);
                continue;
            }
            EXPECT_TRUE(o.result.damaged);
            EXPECT_EQ(
                o.result.error,
                QStringLiteral("The spreadsheet workbook is damaged: a %1 cell record has %2 "
                               "bytes instead of %3. Row 1 of the sheet \"S\" may be missing.")
                    .arg(QString::fromLatin1(records[k].name))
                    .arg(records[k].size + padding)
                    .arg(records[k].size));
            expectRow1Except(book, int(k));
        }
        // One byte short of the fixed part (the formula: of its cell and result).
        QByteArray sheet;
        const int cut = k == 5 ? 19 - int(row1[5].size() - 4) : -1;
        for (size_t j = 0; j < row1.size(); ++j) sheet += j == k ? Resized(row1[j], cut) : row1[j];
        sheet += Number(1, 0, 2.5);
        Workbook book;
        const Opened o = OpenStream(book, Biff8Workbook({{"S", sheet}}, {"text"}).stream);
        ASSERT_TRUE(o.result.ok) << o.result.error.toStdString();
        EXPECT_TRUE(o.result.damaged);
        const QString what =
            k == 5 ? QStringLiteral("a FORMULA record has 19 bytes, which it cannot have")
                   : QStringLiteral("a %1 cell record has %2 bytes instead of %3")
                         .arg(QString::fromLatin1(records[k].name))
                         .arg(records[k].size - 1)
                         .arg(records[k].size);
        // The formula is the last record of row 1: the stretch reaches the next cell's row.
        EXPECT_EQ(o.result.error, "The spreadsheet workbook is damaged: " + what + ". " +
                                      (k == 5 ? "Rows 1 to 2" : "Row 1") +
                                      " of the sheet \"S\" may be missing.");
        expectRow1Except(book, int(k));
    }
}

// A LibreOffice workbook whose RK record of B42 of its sheet Third (20.5) was retyped BOOLERR with
// its length of 10 and the type byte 0x20: damage named by its row, the cell not read (it showed
// #N/A). A BOOLERR of the right length that holds neither a logical value nor an error code is
// damage the same way.
TEST(XlsReader, ABoolErrRecordOfAnotherLengthOrValueIsDamageNamedByItsRow) {
    Workbook book;
    int16_t type = 0;
    const FileResult r = readGridFile(book, Fixture("boolerr_length_10.xls"), type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.error.toStdString(),
              "The spreadsheet workbook is damaged: a BOOLERR cell record has 10 bytes instead of "
              "8. Row 42 of the sheet \"Third\" may be missing.");
    book.setCurrentSheet(3);
    EXPECT_EQ(book.cellType(42, 2), kTypeEmpty);
    EXPECT_EQ(book.cellType(41, 2), kTypeNumber);

    const struct {
        uint8_t value, kind;
        bool sound;
    } values[] = {{0, 0, true},    {1, 0, true},     {2, 0, false},       {0x07, 1, true},
                  {0x2A, 1, true}, {0x0B, 1, false}, {0x0B, 0x20, false}, {1, 2, false}};
    for (const auto& v : values) {
        SCOPED_TRACE(int(v.value) * 256 + v.kind);
        QByteArray data = U16(1) + U16(0) + U16(0);
        data += char(v.value);
        data += char(v.kind);
        const QByteArray sheet = Number(0, 0, 1) + Record(0x0205, data) + Number(2, 0, 3);
        Workbook b;
        const Opened o = OpenStream(b, Biff8Workbook({{"S", sheet}}).stream);
        ASSERT_TRUE(o.result.ok);
        EXPECT_EQ(o.result.damaged, !v.sound);
        EXPECT_EQ(b.cellType(2, 1) == kTypeEmpty, !v.sound);
        if (!v.sound)
            EXPECT_EQ(o.result.error.toStdString(),
                      "The spreadsheet workbook is damaged: a BOOLERR cell record holds neither a "
                      "logical value nor an error. Row 2 of the sheet \"S\" may be missing.");
        EXPECT_EQ(b.number(3, 1), 3);
    }
}

// After real damage the walk goes on at the first record whose contents agree with its length,
// whatever its type: a padded BOOLERR, a row of RK values or a formula right after the damage
// are read, not skipped for a later record.
TEST(XlsReader, AWalkThatLostItsPlaceTakesUpTheNextGoodRecord) {
    const QByteArray mulrk = Record(
        0x00BD, U16(1) + U16(0) + U16(0) + U32(4 << 2 | 2) + U16(0) + U32(5 << 2 | 2) + U16(1));
    const struct {
        const char* what;
        QByteArray next;
        int row, column;
        double value;
    } cases[] = {
        {"a padded BOOLERR", Resized(Boolean(1, 0, true), 1), 2, 1, 1},
        {"a MULRK", mulrk, 2, 2, 5},
        {"a FORMULA", Formula(1, 0, NumberResult(8), Int(8)), 2, 1, 8},
        {"a ROW before the cells",
         Record(0x0208, U16(1) + U16(0) + U16(1) + QByteArray(10, '\0')) + Number(1, 0, 9), 2, 1,
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A NUMBER whose length lost a byte leaves one byte of it where the walk looks next.
        const QByteArray sheet = Number(0, 0, 1) + Resized(Number(0, 1, 2), -1) + c.next +
                                 Boolean(2, 0, false) + Number(3, 0, 4);
        Workbook book;
        const Opened o = OpenStream(book, Biff8Workbook({{"S", sheet}}).stream);
        ASSERT_TRUE(o.result.ok);
        EXPECT_TRUE(o.result.damaged);
        EXPECT_TRUE(o.result.error.endsWith("Rows 1 to 2 of the sheet \"S\" may be missing."))
            << o.result.error.toStdString();
        EXPECT_EQ(book.number(c.row, c.column), c.value);
        EXPECT_EQ(book.cellType(3, 1), kTypeLogical);
        EXPECT_EQ(book.number(4, 1), 4);
    }
}

// A CONTINUE record goes on with the record before it; after one that never continues it is a
// cell record whose type was damaged, named by its row. After a text box, a drawing or another
// CONTINUE it is what it says.
TEST(XlsReader, ACONTINUEAfterARecordThatDoesNotContinueIsDamage) {
    const QByteArray cells = Number(0, 0, 1) + Number(1, 0, 2) + Number(2, 0, 5);
    const QByteArray retyped = U16(0x003C) + Number(2, 1, 3).mid(2);
    const QString stray = QStringLiteral(
        "The spreadsheet workbook is damaged: a CONTINUE record follows a record that does not "
        "continue. ");
    const struct {
        const char* what;
        QByteArray records;
        QString message;
    } cases[] = {
        {"a cell retyped", cells + retyped + Number(2, 2, 4),
         stray + "Row 3 of the sheet \"S\" may be missing."},
        {"the last cell retyped", cells + retyped,
         stray + "Rows from 3 on of the sheet \"S\" may be missing."},
        {"after a text box",
         cells + Record(0x01B6, QByteArray(18, '\0')) + Record(0x003C, QByteArray("\x00note", 5)) +
             Record(0x003C, QByteArray(16, '\0')),
         QString()},
        {"after a drawing",
         cells + Record(0x00EC, QByteArray(30, '\x0f')) + Record(0x003C, QByteArray(12, '\x0f')),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook book;
        const Opened o = OpenStream(book, Biff8Workbook({{"S", c.records}}).stream);
        ASSERT_TRUE(o.result.ok);
        EXPECT_EQ(o.result.damaged, !c.message.isEmpty());
        EXPECT_EQ(o.result.error, c.message);
        EXPECT_EQ(book.number(2, 1), 2);
    }
    // LibreOffice's file with one cell record (B95, a text) retyped.
    Workbook book;
    int16_t type = 0;
    const FileResult r = readGridFile(book, Fixture("damaged_continue_cell.xls"), type);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.error, stray + "Row 95 of the sheet \"lo_data\" may be missing.");
    EXPECT_EQ(book.cellType(95, 2), kTypeEmpty);
    EXPECT_NE(book.cellType(94, 2), kTypeEmpty);
    EXPECT_NE(book.cellType(96, 2), kTypeEmpty);
    EXPECT_NE(book.cellType(95, 1), kTypeEmpty);
    EXPECT_NE(book.cellType(95, 3), kTypeEmpty);
}

// A sheet whose offset in the sheet list does not reach a worksheet of its own (the globals'
// BOF, another sheet's, the middle of a record, past the stream) is damage named with the
// sheet, never an empty sheet read as sound nor another sheet's cells under its tab: the sheets
// follow the globals in the order of the list, and the sheet is read from its place among
// them. A sheet whose own records are gone too is named as missing. The other sheets are read.
TEST(XlsReader, ASheetOffsetThatLeadsNowhereIsDamageNamedWithTheSheet) {
    const BuiltStream built = Biff8Workbook({{"First", Number(0, 0, 1) + Number(1, 0, 2)},
                                             {"Second", Number(0, 0, 3) + Number(4, 1, 5)}});
    const uint32_t first =
        qFromLittleEndian<uint32_t>(built.stream.constData() + built.offsetFields[0]);
    const uint32_t second =
        qFromLittleEndian<uint32_t>(built.stream.constData() + built.offsetFields[1]);
    const QString found = QStringLiteral(
        "The spreadsheet workbook is damaged: its sheet list does not lead to the records of the "
        "sheet \"%1\", which were found in the order of the sheets.");
    const struct {
        const char* what;
        size_t sheet;
        uint32_t offset;
    } cases[] = {
        {"the globals' own BOF", 1, 0},
        {"the other sheet's BOF", 1, first},
        {"inside a record", 1, second + 2},
        {"past the stream", 1, uint32_t(built.stream.size() + 100)},
        {"the first sheet to the globals", 0, 0},
        {"the first sheet to the second's BOF", 0, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray stream = built.stream;
        qToLittleEndian(c.offset, stream.data() + built.offsetFields[c.sheet]);
        Workbook book;
        const Opened o = OpenStream(book, stream);
        ASSERT_TRUE(o.result.ok) << o.result.error.toStdString();
        EXPECT_TRUE(o.result.damaged);
        EXPECT_EQ(o.result.error.toStdString(),
                  found.arg(c.sheet == 0 ? "First" : "Second").toStdString());
        ASSERT_EQ(book.sheetCount(), 2);
        EXPECT_EQ(book.number(1, 1), 1);
        EXPECT_EQ(book.number(2, 1), 2);
        book.setCurrentSheet(2);
        EXPECT_EQ(book.number(1, 1), 3);
        EXPECT_EQ(book.number(5, 2), 5);
    }
    // The second sheet's own BOF damaged as well: nothing leads to its records.
    QByteArray stream = built.stream;
    qToLittleEndian(uint32_t(0), stream.data() + built.offsetFields[1]);
    stream[second + 1] = '\x7F';
    Workbook book;
    const Opened o = OpenStream(book, stream);
    ASSERT_TRUE(o.result.ok) << o.result.error.toStdString();
    EXPECT_TRUE(o.result.damaged);
    EXPECT_EQ(o.result.error.toStdString(),
              "The spreadsheet workbook is damaged: its sheet list does not lead to the records of "
              "a worksheet. The sheet \"Second\" may be missing.");
    EXPECT_EQ(book.number(2, 1), 2);
    EXPECT_EQ(book.sheet(2).lastRow(), 0);
    // LibreOffice's file with its one sheet's offset zeroed: its 1806 cells read, and said so.
    Workbook office;
    int16_t type = 0;
    const FileResult r = readGridFile(office, Fixture("damaged_sheet_offset.xls"), type);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.error.toStdString(), found.arg("lo_data").toStdString());
    EXPECT_GT(office.lastUsedRow(), 90);
}

// A sheet's name arrives whole, however long: LibreOffice wrote the 34 characters of
// "Ergebnisse der Station Nord 2019 2" and an "&" in "Ärzte & Pflege".
TEST(XlsReader, SheetNamesArriveWhole) {
    Workbook book;
    int16_t type = 0;
    const FileResult r = readGridFile(book, Fixture("libreoffice_sheet_names.xls"), type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.sheetName(1), QString::fromUtf8("Ärzte & Pflege"));
    EXPECT_EQ(book.sheetName(2), QStringLiteral("Ergebnisse der Station Nord 2019 2"));
    EXPECT_EQ(book.sheetName(2).size(), 34);
    EXPECT_EQ(book.number(1, 1), 1.5);
}

// Shared formulas (filled down or across) arrive as formulas, their references taken from each
// cell; text results come from the STRING record after the formula. A formula the grid has no
// parts for keeps the value the file holds, a text as a text, and is named.
TEST(XlsReader, SharedFormulasArriveAsFormulasAndTextResultsAsTexts) {
    const QByteArray ifTokens =
        RefN(0, -2) + Int(2) + kGreater + Str("big") + Str("small") + FuncVar(3, 1);
    const QByteArray unknown = RefN(0, -3) + FuncVar(1, 100);  // CHOOSE, which the grid lacks
    QByteArray sheet;
    for (uint16_t r = 0; r < 3; ++r) {
        sheet += Number(r, 0, r + 1);
        sheet += Formula(r, 1, NumberResult(2 * (r + 1)), Exp(0, 1));
        if (r == 0) sheet += SharedFormula(0, 2, 1, 1, RefN(0, -1) + Int(2) + kMul);
        sheet += Formula(r, 2, TextResult(), Exp(0, 2));
        if (r == 0) sheet += SharedFormula(0, 2, 2, 2, ifTokens);
        sheet += TextOfFormula(r + 1 > 2 ? "big" : "small");
        sheet += Formula(r, 3, TextResult(), Exp(0, 3));
        if (r == 0) sheet += SharedFormula(0, 2, 3, 3, unknown);
        sheet += TextOfFormula(QStringLiteral("kept %1").arg(r + 1));
        // ="" and a formula of the grid's language with an absolute reference.
        sheet += Formula(r, 4, EmptyResult(), Str(""));
        sheet += Formula(r, 5, NumberResult(r + 2), Exp(0, 5));
        if (r == 0) sheet += SharedFormula(0, 2, 5, 5, Ref(0, 0, false) + RefN(0, -5) + kAdd);
    }
    // An unknown function whose result is an empty text.
    sheet += Formula(3, 4, EmptyResult(), Int(1) + FuncVar(1, 100));
    Workbook book;
    const Opened o = OpenStream(book, Biff8Workbook({{"S", sheet}}).stream);
    ASSERT_TRUE(o.result.ok) << o.result.error.toStdString();
    EXPECT_FALSE(o.result.damaged);
    EXPECT_EQ(o.result.error,
              "The formulas of these cells cannot be read and arrived as their values: D1, D2, "
              "D3, E4.");
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        const QString n = QString::number(r);
        EXPECT_EQ(book.entry(r, 2), "=A" + n + "*2");
        EXPECT_EQ(book.number(r, 2), 2 * r);
        EXPECT_EQ(book.entry(r, 3), "=IF(A" + n + ">2,\"big\",\"small\")");
        EXPECT_EQ(book.formattedText(r, 3), r > 2 ? "big" : "small");
        EXPECT_EQ(book.entry(r, 4), "kept " + n);
        EXPECT_EQ(book.entry(r, 5), "=\"\"");
        EXPECT_EQ(book.formattedText(r, 5), "");
        EXPECT_EQ(book.entry(r, 6), "=$A$1+A" + n);
        EXPECT_EQ(book.number(r, 6), 1 + r);
    }
    // Calculated as formulas.
    book.setNumber(3, 1, 10);
    EXPECT_EQ(book.number(3, 2), 20);
    EXPECT_EQ(book.formattedText(3, 3), "big");
    book.setNumber(1, 1, 5);
    EXPECT_EQ(book.number(2, 6), 7);
}

// A shared formula's references hold offsets from each cell that uses it, up and to the left as
// well as down and to the right: BIFF 8 a 16-bit row offset and an 8-bit column one, BIFF 5 a
// 14-bit row offset beside the reference's flags.
TEST(XlsReader, SharedFormulaOffsetsAreTakenFromEachCellInBothVersions) {
    for (const int version : {8, 5}) {
        SCOPED_TRACE(version);
        // B2:B4 = the cell up and to the left plus the one down and to the right.
        const QByteArray tokens =
            version == 8 ? RefN(-1, -1) + RefN(1, 1) + kAdd : RefN5(-1, -1) + RefN5(1, 1) + kAdd;
        QByteArray sheet;
        for (uint16_t r = 0; r < 5; ++r) {
            sheet += Number(r, 0, r + 1);
            if (r >= 1 && r <= 3) {
                sheet += Formula(r, 1, NumberResult(r + 10 * (r + 2)), Exp(1, 1));
                if (r == 1) sheet += SharedFormula(1, 3, 1, 1, tokens);
            }
            sheet += Number(r, 2, 10 * (r + 1));
        }
        Workbook book;
        const Opened o =
            OpenStream(book, Biff8Workbook({{"S", sheet}}, {}, version).stream, version);
        ASSERT_TRUE(o.result.ok) << o.result.error.toStdString();
        EXPECT_TRUE(o.result.error.isEmpty()) << o.result.error.toStdString();
        for (int r = 2; r <= 4; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(book.entry(r, 2), QStringLiteral("=A%1+C%2").arg(r - 1).arg(r + 1));
            EXPECT_EQ(book.number(r, 2), (r - 1) + 10 * (r + 1));
        }
    }
}

// A file read in part still says which formulas arrived as their values, after the damage.
TEST(XlsReader, ADamagedReadAlsoNamesTheFormulasKeptAsValues) {
    const QByteArray sheet = Number(0, 0, 1) +
                             Formula(0, 1, NumberResult(2), Int(1) + FuncVar(1, 100)) +
                             Resized(Number(1, 0, 3), -1) + Number(2, 0, 4);
    Workbook book;
    const Opened o = OpenStream(book, Biff8Workbook({{"S", sheet}}).stream);
    ASSERT_TRUE(o.result.ok);
    EXPECT_TRUE(o.result.damaged);
    EXPECT_EQ(o.result.error,
              "The spreadsheet workbook is damaged: a NUMBER cell record has 13 bytes instead of "
              "14. Rows 1 to 3 of the sheet \"S\" may be missing. The formulas of these cells "
              "cannot be read and arrived as their values: B1.");
    EXPECT_EQ(book.number(1, 2), 2);
    EXPECT_EQ(book.number(3, 1), 4);
}

// LibreOffice's own files: a workbook with TRUE and FALSE cells (9-byte BOOLERR records), and
// one of formulas saved again by LibreOffice, which filled down as shared formulas.
TEST(XlsReader, LibreOfficeBooleansAndSharedFormulasArriveWhole) {
    Workbook booleans;
    int16_t type = 0;
    FileResult r = readGridFile(booleans, Fixture("libreoffice_booleans.xls"), type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // The cells of libreoffice_booleans.fods.
    EXPECT_EQ(booleans.entry(1, 1), "flag");
    EXPECT_EQ(booleans.entry(1, 2), "n");
    EXPECT_EQ(booleans.cellType(2, 1), kTypeLogical);
    EXPECT_EQ(booleans.entry(2, 1), "TRUE");
    EXPECT_EQ(booleans.number(2, 2), 1);
    EXPECT_EQ(booleans.cellType(3, 1), kTypeLogical);
    EXPECT_EQ(booleans.entry(3, 1), "FALSE");
    EXPECT_EQ(booleans.number(3, 2), 2);
    EXPECT_EQ(booleans.entry(4, 1), "after");
    EXPECT_EQ(booleans.number(4, 2), 3);
    EXPECT_EQ(booleans.lastUsedRow(), 4);

    Workbook formulas;
    r = readGridFile(formulas, Fixture("libreoffice_shared_formulas.xls"), type);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    formulas.setCurrentSheet(2);
    ASSERT_EQ(formulas.sheetName(2), "Calc");
    // As LibreOffice reads the file (soffice --convert-to fods): rows 2 to 21, x = 2, 3, ...
    for (int row = 2; row <= 21; ++row) {
        SCOPED_TRACE(row);
        const QString n = QString::number(row);
        const double x = formulas.number(row, 1);
        EXPECT_EQ(x, row);
        EXPECT_EQ(formulas.entry(row, 3), "=SUM(A" + n + ":B" + n + ")");
        EXPECT_EQ(formulas.number(row, 3), x + formulas.number(row, 2));
        EXPECT_EQ(formulas.entry(row, 4), "=AVERAGE(A$2:A" + n + ")");
        EXPECT_DOUBLE_EQ(formulas.number(row, 4), (2 + x) / 2);
        EXPECT_EQ(formulas.entry(row, 5), "=IF(A" + n + ">10,\"big\",\"small\")");
        EXPECT_EQ(formulas.formattedText(row, 5), x > 10 ? "big" : "small");
        EXPECT_EQ(formulas.entry(row, 7), "=A" + n + "*3+1");
        EXPECT_EQ(formulas.number(row, 7), 3 * x + 1);
    }
}

namespace {

// One cell as LibreOffice reads a file: its formula (ODF syntax), value type and value.
struct OfficeCell {
    QString formula;
    QString type;  // float, string, boolean, error, or empty
    double number = 0;
    QString text;  // the string value, or the shown text of an error
};

// The cells of every sheet of a flat document LibreOffice wrote, by 1-based row and column.
std::vector<std::map<std::pair<int, int>, OfficeCell>> ReadFlatDocument(const QString& path) {
    QFile file(path);
    std::vector<std::map<std::pair<int, int>, OfficeCell>> sheets;
    if (!file.open(QIODevice::ReadOnly)) return sheets;
    QXmlStreamReader xml(&file);
    int row = 0, column = 0, repeatRows = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("table-row")) row += repeatRows;
        if (!xml.isStartElement()) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("table")) {
            sheets.emplace_back();
            row = 1;
        } else if (xml.name() == QLatin1String("table-row")) {
            column = 1;
            repeatRows = std::max(1, a.value(QLatin1String("table:number-rows-repeated")).toInt());
        } else if (xml.name() == QLatin1String("table-cell")) {
            const int repeat =
                std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            OfficeCell cell;
            cell.formula = a.value(QLatin1String("table:formula")).toString();
            cell.type = a.value(QLatin1String("office:value-type")).toString();
            if (a.value(QLatin1String("calcext:value-type")) == QLatin1String("error"))
                cell.type = QStringLiteral("error");
            cell.number = a.value(QLatin1String("office:value")).toDouble();
            if (cell.type == QLatin1String("boolean"))
                cell.number =
                    a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? 1 : 0;
            cell.text = a.value(QLatin1String("office:string-value")).toString();
            QString shown;
            while (!(xml.isEndElement() && xml.name() == QLatin1String("table-cell")) &&
                   !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters() && !xml.isWhitespace()) shown += xml.text();
            }
            if (cell.type == QLatin1String("error") ||
                (cell.type == QLatin1String("string") && cell.text.isEmpty()))
                cell.text = shown;
            if (!cell.formula.isEmpty() || !cell.type.isEmpty())
                for (int k = 0; k < repeat && repeat < 1000; ++k)
                    sheets.back()[{row, column + k}] = cell;
            column += repeat;
        }
    }
    return sheets;
}

// An ODF formula as the grid writes it: "of:=IF([.A2]>5;"big";"small")" -> IF(A2>5,...).
QString GridFormula(QString odf) {
    odf.remove(0, odf.indexOf(u'=') + 1);
    // LibreOffice reads the error constant #N/A of a formula as its function NA().
    odf.replace(QStringLiteral("NA()"), QStringLiteral("#N/A"));
    static const QRegularExpression reference(QStringLiteral("\\[\\.([^\\]]*)\\]"));
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(odf); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += odf.mid(last, m.capturedStart() - last) +
               m.captured(1).replace(QStringLiteral(":."), QStringLiteral(":"));
        last = m.capturedEnd();
    }
    out += odf.mid(last);
    // Semicolons separate arguments outside texts.
    bool quoted = false;
    for (QChar& c : out) {
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u';') c = u',';
    }
    return u'=' + out;
}

// A flat spreadsheet document of one sheet whose rows are given as cells: "n:2" a number,
// "s:text", "b:true", "f:=[.A2]*2" a formula (LibreOffice calculates it), "" none.
QByteArray FlatDocument(const std::vector<QStringList>& rows) {
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:body><office:spreadsheet><table:table table:name=\"S\">\n";
    qsizetype columns = 1;
    for (const QStringList& r : rows) columns = std::max(columns, r.size());
    // With its columns stated, LibreOffice keeps logical cells logical (BOOLERR records).
    out += "<table:table-column table:number-columns-repeated=\"" + QByteArray::number(columns) +
           "\"/>\n";
    for (const QStringList& r : rows) {
        out += "<table:table-row>";
        for (const QString& cell : r) {
            const QString v = cell.mid(2).toHtmlEscaped();
            if (cell.startsWith(u'n'))
                out += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                       v.toUtf8() + "\"/>";
            else if (cell.startsWith(u's'))
                out += "<table:table-cell office:value-type=\"string\"><text:p>" + v.toUtf8() +
                       "</text:p></table:table-cell>";
            else if (cell.startsWith(u'b'))
                out +=
                    "<table:table-cell office:value-type=\"boolean\" "
                    "office:boolean-value=\"" +
                    v.toUtf8() + "\"/>";
            else if (cell.startsWith(u'f'))
                out += "<table:table-cell table:formula=\"of:" + v.toUtf8() + "\"/>";
            else
                out += "<table:table-cell/>";
        }
        out += "</table:table-row>\n";
    }
    out += "</table:table></office:spreadsheet></office:body></office:document>\n";
    return out;
}

}  // namespace

// Files LibreOffice writes (soffice --convert-to xls) are read cell for cell as LibreOffice
// itself reads them back (soffice --convert-to fods): logical cells in the
// first, a middle and the last column, error constants and results, formulas filled down with
// numeric, text and empty results, and absolute and mixed references.
TEST(XlsReader, LibreOfficeFilesReadCellForCellAsLibreOfficeReadsThem) {
    const std::string missing = korvane::testing::MissingOfficePrograms({"soffice"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::vector<QStringList> booleansFirst, booleansMiddle, booleansLast, filled;
    booleansFirst.push_back({"s:flag", "s:n", "s:name"});
    booleansMiddle.push_back({"s:n", "s:flag", "s:m"});
    booleansLast.push_back({"s:name", "s:n", "s:flag"});
    filled.push_back(
        {"s:n", "s:twice", "s:size", "s:from first", "s:empty", "s:running", "s:above"});
    for (int r = 2; r <= 13; ++r) {
        const QString n = QString::number(r - 1), at = QString::number(r);
        const QString flag = r % 3 ? "b:true" : "b:false";
        booleansFirst.push_back({flag, "n:" + n, "s:row " + n});
        booleansMiddle.push_back({"n:" + n, flag, "n:" + QString::number(r * 0.5)});
        booleansLast.push_back({"s:row " + n, "n:" + n, flag});
        filled.push_back({"n:" + n, "f:=[.A" + at + "]*2",
                          "f:=IF([.A" + at + "]>5;\"big\";\"small\")", "f:=[.A" + at + "]+[.$A$2]",
                          "f:=\"\"", "f:=SUM([.A$2:.A" + at + "])", "f:=[.A" + at + "]>[.$A$7]"});
    }
    const std::vector<QStringList> errors = {
        {"n:0", "n:2", "f:=#N/A", "f:=1/[.A1]", "f:=IF([.B1]>1;#DIV/0!;0)", "f:=[.C1]"},
        {"n:1", "f:=[.B1]/[.A1]", "f:=#VALUE!", "f:=[.D1]+1", "n:7"},
    };
    const struct {
        const char* name;
        const std::vector<QStringList>& rows;
    } cases[] = {{"booleans_first", booleansFirst},
                 {"booleans_middle", booleansMiddle},
                 {"booleans_last", booleansLast},
                 {"errors", errors},
                 {"filled_down", filled}};
    QTemporaryDir dir;
    QStringList sources;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".fods");
        WriteAll(path, FlatDocument(c.rows));
        sources << path;
    }
    // The .xls files, and LibreOffice's reading of them as flat documents.
    {
        const QString made = dir.filePath(QStringLiteral("xls"));
        const QString back = dir.filePath(QStringLiteral("read"));
        ASSERT_TRUE(QDir().mkpath(made) && QDir().mkpath(back));
        auto run = korvane::testing::ConvertWithOffice(sources, QStringLiteral("xls"), made);
        ASSERT_TRUE(run.finished) << run.output.toStdString();
        QStringList written;
        for (const auto& c : cases) written << made + u'/' + QString::fromLatin1(c.name) + ".xls";
        run = korvane::testing::ConvertWithOffice(written, QStringLiteral("fods"), back);
        ASSERT_TRUE(run.finished) << run.output.toStdString();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString name = QString::fromLatin1(c.name);
            const auto office = ReadFlatDocument(back + u'/' + name + ".fods");
            ASSERT_EQ(office.size(), 1u);
            Workbook book;
            int16_t type = 0;
            const FileResult r = readGridFile(book, made + u'/' + name + ".xls", type);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_FALSE(r.damaged) << r.error.toStdString();
            EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
            int lastRow = 0, lastColumn = 0;
            for (const auto& [place, cell] : office[0]) {
                const auto [row, column] = place;
                SCOPED_TRACE(QStringLiteral("%1%2 %3")
                                 .arg(columnLetters(column))
                                 .arg(row)
                                 .arg(cell.formula)
                                 .toStdString());
                lastRow = std::max(lastRow, row);
                lastColumn = std::max(lastColumn, column);
                // LibreOffice reads a logical cell as the formula TRUE() or FALSE().
                if (cell.formula == QLatin1String("of:=TRUE()") ||
                    cell.formula == QLatin1String("of:=FALSE()")) {
                    EXPECT_EQ(book.cellType(row, column), kTypeLogical);
                    EXPECT_EQ(book.number(row, column), cell.formula.contains("TRUE") ? 1 : 0);
                    continue;
                }
                if (!cell.formula.isEmpty()) {
                    EXPECT_EQ(book.entry(row, column), GridFormula(cell.formula));
                }
                if (cell.type == QLatin1String("float")) {
                    EXPECT_DOUBLE_EQ(book.number(row, column), cell.number);
                } else if (cell.type == QLatin1String("boolean")) {
                    EXPECT_EQ(book.number(row, column), cell.number);
                    EXPECT_EQ(book.formattedText(row, column), cell.number ? "TRUE" : "FALSE");
                } else if (cell.type == QLatin1String("string") ||
                           cell.type == QLatin1String("error")) {
                    EXPECT_EQ(book.formattedText(row, column), cell.text);
                } else {
                    EXPECT_EQ(book.formattedText(row, column), "");  // ="" has no value type
                }
            }
            // Nothing more than LibreOffice reads.
            EXPECT_EQ(book.lastUsedRow(), lastRow);
            EXPECT_EQ(book.lastUsedColumn(), lastColumn);
        }
    }
}

namespace {

// Every cell of every sheet as the grid shows it, by sheet name and 1-based row and column.
std::map<std::tuple<QString, int, int>, QString> ShownCells(Workbook& book) {
    std::map<std::tuple<QString, int, int>, QString> cells;
    const int current = book.currentSheet();
    for (int s = 1; s <= book.sheetCount(); ++s) {
        book.setCurrentSheet(s);
        for (int r = 1; r <= book.lastUsedRow(); ++r)
            for (int c = 1; c <= book.lastUsedColumn(); ++c)
                if (book.cellType(r, c) != kTypeEmpty)
                    cells[{book.sheetName(s), r, c}] = book.entry(r, c);
    }
    book.setCurrentSheet(current);
    return cells;
}

}  // namespace

// LibreOffice's workbook damaged as make_damaged_libreoffice.py says (a stray CONTINUE after a
// complete text result, a number moved onto an occupied cell, a zeroed and a shortened table of
// texts, two sheets given one offset, BOOLERR records of impossible lengths): each opens with
// every cell that can be read, marked damaged, with the damage named where it is.
TEST(XlsReader, DamagedLibreOfficeFilesKeepEveryCellThatCanBeReadAndNameTheDamage) {
    Workbook source;
    int16_t type = 0;
    const FileResult whole = readGridFile(source, Fixture("libreoffice_damage_source.xls"), type);
    ASSERT_TRUE(whole.ok) << whole.error.toStdString();
    EXPECT_FALSE(whole.damaged);
    EXPECT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    const auto expected = ShownCells(source);
    // The cells of libreoffice_damage_source.fods: 121 rows of five on Data, 5 of two on Other.
    ASSERT_EQ(expected.size(), 121u * 5 + 5 * 2);
    EXPECT_EQ(expected.at({"Data", 121, 3}), "=IF(A121>60,\"high\",\"low\")");
    const QString damaged = QStringLiteral("The spreadsheet workbook is damaged: ");
    using Place = std::tuple<QString, int, int>;
    const struct {
        const char* file;
        QString message;
        std::vector<Place> lost;  // cells the damage took, or may have changed
        int fromTextRow;          // from this row of Data on, texts may be changed; 0: none
    } cases[] = {
        {"damaged_continue_after_text.xls",
         damaged + "a CONTINUE record follows a record that does not continue. Row 121 of the "
                   "sheet \"Data\" may be missing.",
         {{"Data", 121, 3}},
         0},
        {"damaged_number_on_occupied_cell.xls",
         damaged + "two of its records hold the cell A42 of the sheet \"Data\". Row 42 of the "
                   "sheet \"Data\" may be missing.",
         {{"Data", 41, 1}},
         0},
        // Zeroed bytes inside "item 19" leave its string (the table's 24th) and those after it
        // misread; the table runs out before its count.
        {"damaged_zeroed_shared_string.xls",
         damaged + "its table of texts is damaged from its text 24 on. Rows 25 to 121 of the "
                   "sheet \"Data\"; rows 1 to 5 of the sheet \"Other\" may be missing. The texts "
                   "of rows 20 to 24 of the sheet \"Data\" may be wrong.",
         {},
         20},
        // The sheets' records moved up by the bytes the table lost: the sheet list's offsets
        // lead into them, the order of the sheets does not.
        {"damaged_short_shared_strings.xls",
         damaged + "its table of texts is cut short: 92 of its 130 texts can be read; its sheet "
                   "list does not lead to the records of the sheets \"Data\", \"Other\", which "
                   "were found in the order of the sheets. Rows 89 to 121 of the sheet \"Data\"; "
                   "rows 1 to 5 of the sheet \"Other\" may be missing.",
         {},
         89},
        {"damaged_shared_sheet_offset.xls",
         damaged + "its sheet list does not lead to the records of the sheet \"Data\", which "
                   "were found in the order of the sheets.",
         {},
         0},
        // BOOLERR (of D61) lengths too short for its cell, or taking in the records after it,
        // or running past the stream's end: the walk takes up the very next record.
        {"damaged_boolerr_length_3.xls",
         damaged + "a BOOLERR cell record has 3 bytes instead of 8. Row 61 of the sheet \"Data\" "
                   "may be missing.",
         {{"Data", 61, 4}},
         0},
        {"damaged_boolerr_length_7.xls",
         damaged + "a BOOLERR cell record has 7 bytes instead of 8. Row 61 of the sheet \"Data\" "
                   "may be missing.",
         {{"Data", 61, 4}},
         0},
        {"damaged_boolerr_length_300.xls",
         damaged + "a BOOLERR cell record has 300 bytes instead of 8. Row 61 of the sheet "
                   "\"Data\" may be missing.",
         {{"Data", 61, 4}},
         0},
        {"damaged_boolerr_length_65535.xls",
         damaged + "a BOOLERR cell record has 65535 bytes instead of 8. Row 61 of the sheet "
                   "\"Data\" may be missing.",
         {{"Data", 61, 4}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Workbook book;
        const FileResult r = readGridFile(book, Fixture(QString::fromLatin1(c.file)), type);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.damaged);
        EXPECT_EQ(r.error.toStdString(), c.message.toStdString());
        const auto read = ShownCells(book);
        for (const auto& [place, entry] : expected) {
            const auto& [sheet, row, column] = place;
            if (std::find(c.lost.begin(), c.lost.end(), place) != c.lost.end()) continue;
            // The texts of the table from the damage on (all but the numbers, formulas and
            // logicals of the sheets).
            const bool text = !entry.startsWith(u'=') && !entry.front().isDigit() &&
                              entry != "TRUE" && entry != "FALSE";
            if (c.fromTextRow > 0 && text && (sheet == "Other" || row >= c.fromTextRow)) continue;
            const auto it = read.find(place);
            EXPECT_TRUE(it != read.end() && it->second == entry)
                << sheet.toStdString() << '!' << columnLetters(column).toStdString() << row;
        }
    }
}
