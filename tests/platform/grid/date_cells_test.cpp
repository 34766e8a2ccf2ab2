// date_cells_test.cpp: typed dates become date numbers under a date format and read back as
// the same text; other texts stay text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/date_cells.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>

#include "platform/grid/cell_clip.h"
#include "platform/grid/number_format.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {
namespace {

TEST(DateCells, TypedDatesBecomeDateNumbersAndReadBack) {
    Workbook book;
    const QString shortForm = QLocale().toString(QDate(1970, 3, 1), shortDatePattern(QLocale()));
    const struct {
        QString typed;
        double serial;  // R 4.x: as.numeric(as.Date(x) - as.Date("1899-12-30"))
        QString entry;
    } cases[] = {
        {"2000-01-01", 36526, "2000-01-01"},
        {"2000-1-2", 36527, "2000-01-02"},
        {"2000-01-01 10:30", 36526.4375, "2000-01-01 10:30"},
        {"2000-01-01T06:00:30", 36526 + 21630.0 / 86400, "2000-01-01 06:00:30"},
        {shortForm, 25628, shortForm},
    };
    int32_t row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(book.setEntry(row, 1, c.typed));
        EXPECT_EQ(book.cellType(row, 1), kTypeNumber);
        EXPECT_NEAR(book.number(row, 1), c.serial, 1e-9);
        EXPECT_TRUE(book.isDateStyle(book.content(row, 1).style));
        EXPECT_EQ(book.entry(row, 1), c.entry);
        EXPECT_EQ(book.formattedText(row, 1), c.entry);
        // Typed again, the entry gives the same date.
        book.setEntry(row + 1, 2, book.entry(row, 1));
        EXPECT_NEAR(book.number(row + 1, 2), c.serial, 1e-9);
        ++row;
    }
    for (const char* text : {"'2000-01-01", "2000-13-01", "Admitted", "12:00", "1-2"}) {
        SCOPED_TRACE(text);
        book.setEntry(20, 1, text);
        EXPECT_EQ(book.cellType(20, 1), kTypeText);
    }
    // A plain number stays general; a number typed into a date cell shows as a date.
    book.setEntry(21, 1, "36526");
    EXPECT_EQ(book.entry(21, 1), "36526");
    EXPECT_FALSE(book.isDateStyle(book.content(21, 1).style));
    book.setEntry(1, 1, "36527");
    EXPECT_EQ(book.entry(1, 1), "2000-01-02");
}

TEST(DateCells, ShortFormsOfOtherLocales) {
    const QLocale saved;
    const struct {
        const char* locale;
        const char* typed;
        double serial;  // R 4.x: as.numeric(as.Date(x) - as.Date("1899-12-30"))
        const char* entry;
    } cases[] = {
        {"en_US", "1/3/70", 25571, "1/3/1970"},  // two-digit years from 1930 to 2029
        {"en_US", "1/3/05", 38355, "1/3/2005"},
        {"en_US", "12/31/1999 23:00", 36525 + 23.0 / 24, "12/31/1999 23:00"},
        {"de_DE", "01.03.1970", 25628, "01.03.1970"},
        {"en_GB", "1/3/1970", 25628, "01/03/1970"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        Workbook book;
        book.setDecimalSeparator(QLocale().decimalPoint().at(0));
        book.setEntry(1, 1, c.typed);
        EXPECT_NEAR(book.number(1, 1), c.serial, 1e-9);
        EXPECT_EQ(book.entry(1, 1), c.entry);
    }
    QLocale::setDefault(saved);
}

TEST(DateCells, FormatsAndSerials) {
    EXPECT_TRUE(isDateFormat("dd/mm/yyyy"));
    EXPECT_TRUE(isDateFormat("hh:mm"));
    EXPECT_FALSE(isDateFormat("0.00"));
    EXPECT_FALSE(isDateFormat("\"days\" 0"));
    EXPECT_FALSE(isDateFormat("General"));
    EXPECT_EQ(formatNumber(36526.75, "d mmm yyyy h:mm AM/PM"), "1 Jan 2000 6:00 PM");
    EXPECT_EQ(formatNumber(36526.5, "yy-mm-dd hh:mm:ss"), "00-01-01 12:00:00");
    EXPECT_EQ(formatNumber(0, "dddd"), "Saturday");  // 30 December 1899
    // Elapsed times count past a day: 1.5 days are 36 hours, 2160 minutes.
    EXPECT_TRUE(isDateFormat("[h]:mm"));
    EXPECT_TRUE(isDateFormat("[mm]:ss"));
    EXPECT_FALSE(isDateFormat("[Red]0.00"));
    EXPECT_EQ(formatNumber(1.5 + 90.0 / 86400, "[h]:mm:ss"), "36:01:30");
    EXPECT_EQ(formatNumber(1.5, "[mm]:ss"), "2160:00");
    EXPECT_EQ(formatNumber(0.25, "[hh]:mm"), "06:00");
    DateEntry time;
    ASSERT_TRUE(readDateEntry("10:00:00", QLocale(), time, true));
    EXPECT_FALSE(time.hasDate);
    EXPECT_DOUBLE_EQ(time.serial, 10.0 / 24);
    EXPECT_FALSE(readDateEntry("10:00:00", QLocale(), time));
}

// A serial far outside the dates (1e284 was converted to an integer, which is undefined) shows
// as an infinite one does, under every date and time format, and gives no date; so does an
// elapsed time whose milliseconds no integer holds. Dates and counts short of that are exact.
TEST(DateCells, SerialsOutsideTheDatesShowAsNoNumber) {
    const struct {
        double serial;
        const char* code;
        const char* shown;
    } rows[] = {
        // Exact arithmetic: 1e10 days are 2.4e11 hours; 1e8 days after 30 December 1899 is
        // 11 September 275690 (proleptic Gregorian, as QDate counts).
        {1e10, "[h]:mm", "240000000000:00"},
        {1e8, "yyyy-mm-dd", "275690-09-11"},
        {-1, "yyyy-mm-dd hh:mm", "1899-12-29 00:00"},
        {1e284, "dd/mm/yyyy", "#NUM!"},
        {-1e284, "hh:mm", "#NUM!"},
        {1e12, "yyyy-mm-dd", "#NUM!"},
        {-1e12, "d mmm yyyy", "#NUM!"},
        {2e11, "[h]:mm", "#NUM!"},
        {2e11, "[mm]:ss", "#NUM!"},
        {std::numeric_limits<double>::max(), "[ss]", "#NUM!"},
        {std::numeric_limits<double>::infinity(), "yyyy", "#NUM!"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.serial);
        EXPECT_EQ(formatNumber(r.serial, QString::fromLatin1(r.code)),
                  QString::fromLatin1(r.shown));
    }
    for (const double serial : {1e284, -1e300, 1e16, std::nan("")}) {
        QDate date(2000, 1, 1);
        QTime time(1, 2);
        splitDateSerial(serial, date, time);
        EXPECT_FALSE(date.isValid());
        EXPECT_EQ(time, QTime(0, 0));
        EXPECT_TRUE(isoDateText(serial, QStringLiteral("yyyy-mm-dd")).isEmpty());
    }
}

// The clipboard paste fuzz target's find: copied cells holding 1e284 under a date format,
// pasted, copied as text and undone.
TEST(DateCells, PastedCellsWithAHugeDateSerialAreShownAsNoNumber) {
    QFile f(QStringLiteral(KORVANE_TEST_SOURCE_DIR
                           "/tests/fixtures/grid/clipboard_paste_huge_date_serial.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll().mid(2);
    CellClip clip;
    ASSERT_TRUE(decodeCellClip(bytes, clip));
    Workbook book;
    book.beginUndoStep();
    book.pasteCells(1, 1, clip);
    bool huge = false;
    for (const CellClip::Cell& c : clip.cells)
        if (c.content.kind == ValueKind::Number && std::fabs(c.content.number) > 1e200) {
            huge = true;
            const int32_t row = c.row + 1, column = c.column + 1;
            EXPECT_TRUE(book.isDateStyle(book.content(row, column).style));
            EXPECT_EQ(book.formattedText(row, column), QStringLiteral("#NUM!"));
        }
    EXPECT_TRUE(huge);
    EXPECT_TRUE(book.copyText(CellRange{1, 1, 64, 16}).contains(QStringLiteral("#NUM!")));
    EXPECT_TRUE(book.undo());
}

}  // namespace
}  // namespace korvane::platform::grid
