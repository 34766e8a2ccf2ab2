// Formula results and errors, typed into cells of a workbook.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/formula.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/grid/formula_references.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

TEST(Formula, ResultsAndTypeCodes) {
    Workbook book;
    book.setEntry(1, 1, "2");
    book.setEntry(2, 1, "3");
    book.setEntry(3, 1, "hello");
    book.setEntry(4, 1, "5");
    struct Case {
        const char* entry;
        int16_t type;
        double number;
        const char* text;
    };
    // Values worked by hand.
    const Case cases[] = {
        {"=1024-64", kTypeFormulaNumber, 960, "960"},
        {"=-2^2", kTypeFormulaNumber, 4, "4"},
        {"=2+3*4", kTypeFormulaNumber, 14, "14"},
        {"=(2+3)*4", kTypeFormulaNumber, 20, "20"},
        {"=10-4-3", kTypeFormulaNumber, 3, "3"},  // each level groups from the left
        {"=2^3^2", kTypeFormulaNumber, 64, "64"},
        {"=1+1&2*3", kTypeFormulaText, 0, "26"},     // "&" below "+" and "*"
        {"=1+2>2", kTypeFormulaLogical, 1, "TRUE"},  // comparison lowest
        {"=SUM(A1:A4)", kTypeFormulaNumber, 10, "10"},
        {"=AVERAGE(A1:A4)", kTypeFormulaNumber, 10.0 / 3.0, nullptr},
        {"=MIN(A1:A4,1)", kTypeFormulaNumber, 1, "1"},
        {"=MAX(A1:A4)", kTypeFormulaNumber, 5, "5"},
        {"=COUNT(A1:A4)", kTypeFormulaNumber, 3, "3"},
        {"=ABS(-A2)", kTypeFormulaNumber, 3, "3"},
        {"=SQRT(16)", kTypeFormulaNumber, 4, "4"},
        {"=LN(EXP(2))", kTypeFormulaNumber, 2, "2"},
        {"=LOG(1000)", kTypeFormulaNumber, 3, "3"},
        {"=LOG(8,2)", kTypeFormulaNumber, 3, "3"},
        {"=ROUND(2.345,2)", kTypeFormulaNumber, 2.35, "2.35"},
        {"=ROUND(-2.5,0)", kTypeFormulaNumber, -3, "-3"},
        {"=IF(A1>1,\"big\",\"small\")", kTypeFormulaText, 0, "big"},
        {"=A1=2", kTypeFormulaLogical, 1, "TRUE"},
        {"=A3&\"!\"", kTypeFormulaText, 0, "hello!"},
        {"=50%", kTypeFormulaNumber, 0.5, "0.5"},
        {"=A9+1", kTypeFormulaNumber, 1, "1"},
        {"=1/0", kTypeFormulaError, 0, "#DIV/0!"},
        {"=A3+1", kTypeFormulaError, 0, "#VALUE!"},
        {"=SQRT(-1)", kTypeFormulaError, 0, "#NUM!"},
        {"=NOSUCH(1)", kTypeFormulaError, 0, "#NAME?"},
        {"=1+", kTypeFormulaError, 0, "#NAME?"},
        {"=SUM(A1:A3)/0", kTypeFormulaError, 0, "#DIV/0!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(book.setEntry(1, 3, c.entry));
        EXPECT_EQ(book.cellType(1, 3), c.type);
        EXPECT_EQ(book.entry(1, 3), QString(c.entry));
        if (c.type == kTypeFormulaNumber) {
            EXPECT_DOUBLE_EQ(book.number(1, 3), c.number);
        }
        if (c.text) {
            EXPECT_EQ(book.formattedText(1, 3), QString(c.text));
        }
    }
}

TEST(Formula, RecalculatesDependentsAndCatchesCycles) {
    Workbook book;
    book.setEntry(1, 1, "1");
    book.setEntry(1, 2, "=A1*10");
    book.setEntry(1, 3, "=B1+1");
    EXPECT_EQ(book.number(1, 3), 11);
    book.setEntry(1, 1, "2");
    EXPECT_EQ(book.number(1, 2), 20);
    EXPECT_EQ(book.number(1, 3), 21);

    book.setEntry(2, 1, "=B2");
    book.setEntry(2, 2, "=A2");
    EXPECT_EQ(book.cellType(2, 1), kTypeFormulaError);
    EXPECT_EQ(book.cellType(2, 2), kTypeFormulaError);

    // A long chain down a column evaluates without exhausting the stack.
    book.setEntry(10, 5, "1");
    for (int r = 11; r <= 1500; ++r) book.setEntry(r, 5, QStringLiteral("=E%1+1").arg(r - 1));
    EXPECT_EQ(book.number(1500, 5), 1491);
}

TEST(Formula, ShiftMovesRelativeReferencesOnly) {
    EXPECT_EQ(shiftFormula("A1+$B$2+C$3+$D4", 2, 1), "B3+$B$2+D$3+$D6");
    EXPECT_EQ(shiftFormula("SUM(A1:A3)*\"A1\"", 1, 0), "SUM(A2:A4)*\"A1\"");
    EXPECT_EQ(shiftFormula("A1", -1, 0), "#REF!");
    // A range with a corner off the sheet is gone whole; a mixed range keeps its corners in
    // order, each "$" with its row or column.
    EXPECT_EQ(shiftFormula("SUM(A2:A7)", -3, 0), "SUM(#REF!)");
    EXPECT_EQ(shiftFormula("SUM($A$5:A7)", -4, 0), "SUM($A3:A$5)");
    // What is left alone keeps its text, spaces and the order of its corners.
    EXPECT_EQ(shiftFormula("SUM( $A$7 : $A$2 )", 3, 3), "SUM( $A$7 : $A$2 )");
}

TEST(Formula, ReferencesFollowInsertedAndDeletedLines) {
    // Rows (or columns) `first` to first + count - 1 inserted or deleted in the band of
    // columns (or rows) given; the cells beyond move.
    const auto rows = [](bool insert, int32_t first, int32_t count, int32_t band1 = 1,
                         int32_t band2 = kMaxColumns) {
        return LineChange{true, insert, first, count, band1, band2};
    };
    const auto columns = [](bool insert, int32_t first, int32_t count) {
        return LineChange{false, insert, first, count, 1, kMaxRows};
    };
    const struct {
        const char* source;
        LineChange change;
        const char* after;
    } cases[] = {
        // A row inserted at 4: references at and below it move, whatever their "$"; a range
        // grows when the row goes inside it or at its first row moves it whole; one just
        // below a range leaves it.
        {"A3+A4+$A$4+A$9", rows(true, 4, 1), "A3+A5+$A$5+A$10"},
        {"SUM(A2:A7)+SUM(A4:A7)+SUM(A1:A3)", rows(true, 4, 1), "SUM(A2:A8)+SUM(A5:A8)+SUM(A1:A3)"},
        {"SUM( A7 : A2 )&\"A4\"", rows(true, 4, 2), "SUM( A2:A9 )&\"A4\""},
        {"SUM(A2:A7)", rows(true, 8, 1), "SUM(A2:A7)"},
        // Pushed off the sheet's end: gone, or the range cut at the end.
        {"A1048576+B1048575", rows(true, 1048575, 1), "#REF!+B1048576"},
        {"SUM(A1048570:A1048576)", rows(true, 1048575, 3), "SUM(A1048570:A1048576)"},
        // Rows 3 and 4 deleted: a reference to them is gone, a range narrows, one below moves
        // up, and a range wholly deleted is gone.
        {"A3+A5+$A$9", rows(false, 3, 2), "#REF!+A3+$A$7"},
        {"SUM(A2:A4)+SUM(A4:A9)+SUM(A3:A4)", rows(false, 3, 2), "SUM(A2:A2)+SUM(A3:A7)+SUM(#REF!)"},
        {"COUNT(B3:B4)", rows(false, 3, 2), "COUNT(#REF!)"},
        // Cells of columns A and B only: a range the band holds only in part stays.
        {"B5+C5+SUM(A1:B9)+SUM(A1:C9)", rows(true, 4, 1, 1, 2), "B6+C5+SUM(A1:B10)+SUM(A1:C9)"},
        {"A4+SUM(A2:A9)+SUM(A2:B9)", rows(false, 4, 1, 1, 1), "#REF!+SUM(A2:A8)+SUM(A2:B9)"},
        // Columns.
        {"A1+B2+$C$3+IV1", columns(true, 2, 1), "A1+C2+$D$3+#REF!"},
        {"SUM(A1:C1)+$B$2+SUM(B1:B9)", columns(false, 2, 1), "SUM(A1:B1)+#REF!+SUM(#REF!)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(formulaAfterLineChange(QString::fromLatin1(c.source), c.change),
                  QString::fromLatin1(c.after));
    }
}

TEST(Formula, ReferencesIntoAMovedBlockFollowIt) {
    // A2:A4 moved to H2:H4: references wholly inside the block follow it, with or without "$";
    // a range it covers only in part, and every other reference, stays.
    const BlockMove move{CellRange{2, 1, 4, 1}, 0, 7};
    const struct {
        const char* source;
        const char* after;
    } cases[] = {
        {"A3+A5+A1", "H3+A5+A1"},
        {"$A$2*A$4", "$H$2*H$4"},
        {"SUM(A2:A4)+SUM(A3:A3)", "SUM(H2:H4)+SUM(H3:H3)"},
        {"SUM(A2:A5)+SUM(A1:B3)", "SUM(A2:A5)+SUM(A1:B3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(formulaAfterMove(QString::fromLatin1(c.source), move),
                  QString::fromLatin1(c.after));
    }
}

TEST(Formula, ColumnLetters) {
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},
                                                 {52, "AZ"}, {53, "BA"}, {256, "IV"}};
    for (const auto& [column, letters] : cases) {
        EXPECT_EQ(columnLetters(column), QString(letters));
        EXPECT_EQ(columnFromLetters(letters), column);
    }
    EXPECT_EQ(columnFromLetters("IW"), 0);
    EXPECT_EQ(columnFromLetters("A1"), 0);
}

namespace {

QString repeated(const QString& piece, int count) { return piece.repeated(count); }

// "=" + count opening parentheses, 1, and as many closing ones.
QString nestedGroups(int count) { return "=" + repeated("(", count) + "1" + repeated(")", count); }
// "=1+1+...+1" with count terms.
QString longSum(int count) { return "=1" + repeated("+1", count - 1); }
QString minusSigns(int count) { return "=" + repeated("-", count) + "1"; }
// "=1+(1+(...(1)...))": sums nested in groups, count deep.
QString nestedSums(int count) { return "=" + repeated("1+(", count) + "1" + repeated(")", count); }

// Crafted cells that once overflowed the stack and lost every open document.
const QString kTooDeep[] = {nestedGroups(5000), nestedSums(20000), minusSigns(100000)};

}  // namespace

TEST(Formula, DeepFormulasAreRefusedAndShallowerOnesWork) {
    Workbook book;
    for (const QString& entry : kTooDeep) {
        SCOPED_TRACE(entry.left(12).toStdString());
        ASSERT_TRUE(book.setEntry(1, 1, entry));
        EXPECT_EQ(book.cellType(1, 1), kTypeFormulaError);
        EXPECT_EQ(book.formattedText(1, 1), "#VALUE!");
        EXPECT_EQ(book.entry(1, 1), entry);  // the source is kept as typed
    }
    // At the limit itself everything still evaluates; one level more is refused.
    const int n = kMaxFormulaDepth;
    const struct {
        QString entry;
        QString text;
    } cases[] = {
        {nestedGroups(n), "1"},
        {nestedGroups(n + 1), "#VALUE!"},
        {nestedSums(n - 1), QString::number(n)},  // a group and a sum inside it per level
        {nestedSums(n), "#VALUE!"},
        {minusSigns(n - 1), "-1"},  // n - 1 negations over the number: n levels
        {minusSigns(n), "#VALUE!"},
        {"=" + repeated("ABS(", n - 2) + "-2" + repeated(")", n - 2), "2"},
        {"=" + repeated("ABS(", n - 1) + "-2" + repeated(")", n - 1), "#VALUE!"},
        {"=1" + repeated("%", n - 1), "0"},  // underflows, but evaluates
        {"=1" + repeated("%", n), "#VALUE!"},
        {"=2*(" + repeated("+", n) + "3)", "#VALUE!"},  // signs and groups share one count
        {"=2*(" + repeated("+", n - 1) + "3)", "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.left(12).toStdString() + " ... " + std::to_string(c.entry.size()));
        ASSERT_TRUE(book.setEntry(2, 1, c.entry));
        EXPECT_EQ(book.formattedText(2, 1), c.text);
    }
}

// A run of operators of one precedence level is one level however long it is.
TEST(Formula, LongOperatorChainsCompute) {
    const int n = kMaxFormulaDepth;
    Workbook book;
    book.setNumber(3, 1, 1);
    book.setNumber(4, 1, 2);
    const auto chain = [](const QString& first, const QString& link, int terms) {
        return "=" + first + repeated(link, terms - 1);
    };
    // Sums computed by hand: n terms of 1 make n; 2 to the power n; alternating signs.
    const struct {
        QString entry;
        QString text;
    } cases[] = {
        {chain("A3", "+A3", 256), "256"},
        {chain("A3", "+A3", 257), "257"},
        {chain("A3", "+A3", 5000), "5000"},
        {longSum(20000), "20000"},
        {chain("A4", "*A4", 257), "2.31584178474632E+77"},  // 2^257 to 15 digits
        {chain("A4", "*A4", 1024), "#NUM!"},                // 2^1024 overflows a double
        {chain("A4", "*A4", 1023), "8.98846567431158E+307"},
        {chain("1", "-1+1", 2500), "1"},
        {chain("8", "/2*2", 3000), "8"},
        {chain("2", "^1", 3000), "2"},
        {chain("\"a\"", "&\"b\"", 3000), "a" + repeated("b", 2999)},
        {chain("1", "=1", 300), "FALSE"},  // (1=1)=1 compares TRUE with a number
        {"=1" + repeated("+2*3", 4999), QString::number(1 + 6 * 4999)},
        {"=-(" + repeated("1+", 4999) + "1)*-1", "5000"},
        // A sum inside the deepest group still allowed, and errors carried along the chain.
        {"=" + repeated("(", n) + chain("1", "+1", 5000).mid(1) + repeated(")", n), "5000"},
        {chain("1", "+1", 300) + "+1/0" + repeated("+1", 300), "#DIV/0!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.left(12).toStdString() + " ... " + std::to_string(c.entry.size()));
        ASSERT_TRUE(book.setEntry(1, 1, c.entry));
        EXPECT_EQ(book.formattedText(1, 1), c.text);
        EXPECT_EQ(book.entry(1, 1), c.entry);
    }
}

TEST(Formula, DeepFormulasInFilesLoadAsErrors) {
    // A tab-separated file of about 10 KB and more, read as typed entries (unquoted: a quoted
    // field is text); each fits in the 32,767 characters a cell takes from a file.
    const QString deep[] = {nestedGroups(5000), nestedSums(8000), minusSigns(32000)};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString csv = "1\t2\n";
    for (const QString& entry : deep) csv += entry + "\t3\n";
    const QString path = dir.filePath("deep.tab");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv.toUtf8());
    file.close();
    Workbook book;
    int16_t type = 0;
    ASSERT_TRUE(readGridFile(book, path, type).ok);
    EXPECT_EQ(type, kFileTabText);
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(book.formattedText(row, 1), "#VALUE!") << row;
        EXPECT_EQ(book.number(row, 2), 3) << row;
    }

    // The native format keeps the sources and evaluates them again on load.
    QByteArray bytes;
    ASSERT_TRUE(saveWorkbookBytes(book, bytes).ok);
    Workbook loaded;
    ASSERT_TRUE(loadWorkbookBytes(loaded, bytes).ok);
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(loaded.entry(row, 1), deep[row - 2]);
        EXPECT_EQ(loaded.formattedText(row, 1), "#VALUE!") << row;
    }
    EXPECT_EQ(loaded.number(1, 2), 2);
}

TEST(Formula, DeepFormulasAlongAChainCompute) {
    // Each cell reads the one below it through many negations: the nesting of one formula
    // stays within its limit, and the chain of cells is no nesting at all.
    const int rows = 400;
    const QString negations = repeated("-", 100);
    QString text;
    for (int r = 1; r < rows; ++r) text += "=" + negations + "A" + QString::number(r + 1) + "\n";
    text += "7\t=A1\n";
    Workbook book;
    ASSERT_TRUE(loadDelimitedText(book, text, u'\t').ok);
    // 100 negations cancel out all the way up.
    EXPECT_EQ(book.number(1, 1), 7);
    EXPECT_EQ(book.number(rows, 2), 7);
    EXPECT_EQ(book.number(rows - 1, 1), 7);
}

// A running total read upwards: each cell is the one below plus 1, down to a constant, and a
// sum over the whole chain beside it.
TEST(Formula, LongChainsOfCellsComputeAndCyclesGiveTheErrorValue) {
    for (const int rows : {600, 10000, 100000}) {
        SCOPED_TRACE(rows);
        QString text;
        text.reserve(rows * 16);
        for (int r = 1; r < rows; ++r) text += "\t=B" + QString::number(r + 1) + "+1\n";
        text += "=SUM(B1:B" + QString::number(rows) + ")\t0\n";
        Workbook book;
        ASSERT_TRUE(loadDelimitedText(book, text, u'\t').ok);
        EXPECT_EQ(book.number(1, 2), rows - 1);
        EXPECT_EQ(book.number(rows / 2, 2), rows - rows / 2);
        EXPECT_EQ(book.number(rows - 1, 2), 1);
        EXPECT_EQ(book.number(rows, 1), double(rows) * (rows - 1) / 2);
    }
    // The same chain closed into a ring: every cell of it is the error value.
    const int ring = 10000;
    QString text;
    for (int r = 1; r <= ring; ++r) text += "\t=B" + QString::number(r % ring + 1) + "+1\n";
    Workbook book;
    ASSERT_TRUE(loadDelimitedText(book, text, u'\t').ok);
    for (const int row : {1, ring / 2, ring}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(book.cellType(row, 2), kTypeFormulaError);
    }
    // Opening the ring at one cell lets the whole chain compute again.
    ASSERT_TRUE(book.setEntry(ring, 2, "5"));
    EXPECT_EQ(book.number(1, 2), 5 + ring - 1);
}
