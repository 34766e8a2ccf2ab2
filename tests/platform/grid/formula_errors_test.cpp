// Error constants in formulas: every operator on one gives that error, whatever follows it,
// and a formula holding #REF! (as a deleted column leaves it) goes to .xls as a formula.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>
#include <map>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_writer.h"

using namespace korvane::platform::grid;

namespace {

// The FORMULA record of row 1 (0-based 0) of each column, by column, from a BIFF stream.
std::map<int, QByteArray> formulaTokensByColumn(const QByteArray& stream) {
    std::map<int, QByteArray> out;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const uint16_t type = qFromLittleEndian<uint16_t>(stream.constData() + at);
        const uint16_t size = qFromLittleEndian<uint16_t>(stream.constData() + at + 2);
        const QByteArray data = stream.mid(at + 4, size);
        at += 4 + size;
        if (type != 0x0006 || data.size() < 22) continue;
        const int column = qFromLittleEndian<uint16_t>(data.constData() + 2) + 1;
        const int length = qFromLittleEndian<uint16_t>(data.constData() + 20);
        out[column] = data.mid(22, length);
    }
    return out;
}

}  // namespace

TEST(FormulaErrors, EveryOperatorOnAnErrorConstantGivesIt) {
    Workbook book;
    book.setNumber(1, 1, 4);
    const struct {
        const char* entry;
        const char* shown;
    } cases[] = {
        // The operator right after the constant was read as part of its name (#NAME?).
        {"=#REF!/2", "#REF!"},
        {"=#REF!/0", "#REF!"},
        {"=#ref!/2", "#REF!"},
        {"=#N/A/2", "#N/A"},
        {"=#DIV/0!/2", "#DIV/0!"},
        {"=#NUM!/A1", "#NUM!"},
        {"=A1/#REF!", "#REF!"},
        {"=#REF!+1", "#REF!"},
        {"=-#REF!", "#REF!"},
        {"=#REF!*2", "#REF!"},
        {"=2^#REF!", "#REF!"},
        {"=#REF!%", "#REF!"},
        {"=#REF!&\"x\"", "#REF!"},
        {"=#REF!>1", "#REF!"},
        {"=(#REF!)/2", "#REF!"},
        {"=SUM(#REF!)", "#REF!"},
        {"=SUM(A1,#REF!)/2", "#REF!"},
        {"=IF(A1>1,#REF!/2,0)", "#REF!"},
        {"=#VALUE!-1", "#VALUE!"},
        {"=#NAME?+1", "#NAME?"},
        // No operator between a constant and a number: the formula cannot be read.
        {"=#REF!2", "#NAME?"},
        {"=#REFX!", "#NAME?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(book.setEntry(1, 3, QString::fromLatin1(c.entry)));
        EXPECT_EQ(book.cellType(1, 3), kTypeFormulaError);
        EXPECT_EQ(book.formattedText(1, 3), QString::fromLatin1(c.shown));
    }
}

// A column deleted under formulas leaves #REF! in them; the .xls types hold it as ptgRefErr
// (0x2A, 0x4A as a value; [MS-XLS] 2.5.198.84), a reference whose cells are gone, so the formula
// is kept as a formula.
TEST(FormulaErrors, AFormulaHoldingRefGoesToXlsAsAFormula) {
    Workbook book;
    book.setNumber(1, 1, 8);
    book.setEntry(1, 2, QStringLiteral("=A1/2"));
    book.setEntry(1, 3, QStringLiteral("=A1+1"));
    book.setEntry(1, 4, QStringLiteral("=-A1"));
    book.setEntry(1, 5, QStringLiteral("=SUM(A1:A1)"));
    ASSERT_TRUE(book.deleteRange(CellRange{1, 1, kMaxRows, 1}, ShiftKind::WholeColumns));
    const char* const expected[] = {"=#REF!/2", "=#REF!+1", "=-#REF!", "=SUM(#REF!)"};
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE(expected[c - 1]);
        EXPECT_EQ(book.entry(1, c), QString::fromLatin1(expected[c - 1]));
        EXPECT_EQ(book.formattedText(1, c), QStringLiteral("#REF!"));
    }
    for (const int version : {8, 5}) {
        SCOPED_TRACE(version);
        QByteArray stream;
        ASSERT_TRUE(xlsWorkbookStream(book, version, stream).ok);
        const std::map<int, QByteArray> tokens = formulaTokensByColumn(stream);
        // ptgRefErr: a reference whose row and column (zero, unused) are gone.
        const QByteArray gone = QByteArray(version == 8 ? 4 : 3, '\0');
        // ptgRefErrV, ptgInt 2, ptgDiv
        EXPECT_EQ(tokens.count(1) ? tokens.at(1).toHex() : "none",
                  ('\x4a' + gone + QByteArray("\x1e\x02\x00\x06", 4)).toHex());
        // ptgRefErrV, ptgInt 1, ptgAdd
        EXPECT_EQ(tokens.count(2) ? tokens.at(2).toHex() : "none",
                  ('\x4a' + gone + QByteArray("\x1e\x01\x00\x03", 4)).toHex());
        // ptgRefErrV, ptgUminus
        EXPECT_EQ(tokens.count(3) ? tokens.at(3).toHex() : "none",
                  ('\x4a' + gone + QByteArray("\x13", 1)).toHex());
        // ptgRefErr (reference class), ptgFuncVarV with 1 argument, function 4 (SUM)
        EXPECT_EQ(tokens.count(4) ? tokens.at(4).toHex() : "none",
                  ('\x2a' + gone + QByteArray("\x42\x01\x04\x00", 4)).toHex());
        EXPECT_EQ(xlsFormulaLosses(book, version, 5).count, 0);
        // Our own reader takes ptgRefErr back as #REF!, so the file reopens with its formulas.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ref.xls"));
        ASSERT_TRUE(writeGridFile(book, path, version == 8 ? kFileXls8 : kFileXls5).ok);
        Workbook back;
        int16_t type = 0;
        ASSERT_TRUE(readGridFile(back, path, type).ok);
        for (int c = 1; c <= 4; ++c) {
            SCOPED_TRACE(expected[c - 1]);
            EXPECT_EQ(back.entry(1, c), QString::fromLatin1(expected[c - 1]));
            EXPECT_EQ(back.formattedText(1, c), QStringLiteral("#REF!"));
        }
    }
}
