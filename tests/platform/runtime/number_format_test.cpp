// number_format_test.cpp: the general number format, format patterns and the short date.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/number_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/vb_conversions.h"

namespace rt = korvane::platform::runtime;

namespace {

// One value with its expected text under each decimal symbol; the two texts are equal when the
// value shows no fraction.
struct GeneralRow {
    double value;
    const char* point;
    const char* comma;
};

// Fifteen significant digits as R 4.2 prints them with format(x, digits = 15), and the
// exponent form with at least two exponent digits.
const GeneralRow kGeneral[] = {
    {0, "0", "0"},
    {3, "3", "3"},
    {2.5, "2.5", "2,5"},
    {-0.25, "-0.25", "-0,25"},
    {4.0 / 3.0, "1.33333333333333", "1,33333333333333"},  // R: format(4/3, digits=15)
    {2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
    {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
    {0.1 + 0.2, "0.3", "0,3"},
    {123456789012345.0, "123456789012345", "123456789012345"},
    {999999999999999.0, "999999999999999", "999999999999999"},
    {1e15, "1E+15", "1E+15"},
    {1.5e20, "1.5E+20", "1,5E+20"},
    {3e300, "3E+300", "3E+300"},
    {-1.5e-7, "-1.5E-07", "-1,5E-07"},
    {1e-5, "1E-05", "1E-05"},
    {0.0001, "0.0001", "0,0001"},
    {0.000123, "0.000123", "0,000123"},
    {1.0 / 30.0, "3.33333333333333E-02", "3,33333333333333E-02"},
    {1.0 / 3000.0, "3.33333333333333E-04", "3,33333333333333E-04"},
    {1000, "1000", "1000"},
    {100000, "100000", "100000"},
    {-2147483647, "-2147483647", "-2147483647"},
    {5.5, "5.5", "5,5"},
};

// The decimal symbol is passed in, so the result does not hang on the active locale provider.
TEST(GeneralFormat, PointAndCommaDecimal) {
    for (const auto& r : kGeneral) {
        EXPECT_EQ(rt::FormatGeneral(r.value, QStringLiteral(".")), QString::fromUtf8(r.point))
            << r.value;
        EXPECT_EQ(rt::FormatGeneral(r.value, QStringLiteral(",")), QString::fromUtf8(r.comma))
            << r.value;
    }
}

// No symbol is passed here, so both calls must take it from the provider in scope. Each block ends
// its provider before the next one starts.
TEST(GeneralFormat, CStrUsesTheRegionalProvider) {
    {
        rt::ScopedLocaleProvider point(rt::PointDecimalSymbols());
        EXPECT_EQ(rt::CStr(4.0 / 3.0), "1.33333333333333");
        // The second character of "5.5" is the decimal symbol itself.
        EXPECT_EQ(rt::FormatGeneral(5.5).mid(1, 1), ".");
    }
    {
        rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
        EXPECT_EQ(rt::CStr(4.0 / 3.0), "1,33333333333333");
        EXPECT_EQ(rt::FormatGeneral(5.5).mid(1, 1), ",");
    }
}

// The text must be read back under the same provider that wrote it, since "1,5E+20" and "1.5E+20"
// differ only in the symbol.
TEST(GeneralFormat, RoundTripsThroughCdbl) {
    for (const auto& symbols : {rt::PointDecimalSymbols(), rt::CommaDecimalSymbols()}) {
        rt::ScopedLocaleProvider scope(symbols);
        for (double v : {0.1, -2.75, 1.5e20, 1e-5, 123456.789, 4.0 / 3.0}) {
            // The conversion can fail and give no value, so this is asserted before the result is
            // dereferenced.
            const auto back = rt::CDbl(rt::CStr(v));
            ASSERT_TRUE(back.has_value()) << v;
            // Fifteen digits do not hold a double exactly, so the tolerance is relative. 4/3 comes
            // back as 1.33333333333333, about 3.3e-15 too low, within the 1.3e-14 allowed.
            EXPECT_NEAR(*back, v, std::abs(v) * 1e-14) << v;
        }
    }
}

// Infinity and NaN have no digits to show, so both give the same mark instead of a number.
TEST(GeneralFormat, NotFiniteIsAStar) {
    EXPECT_EQ(rt::FormatGeneral(std::numeric_limits<double>::quiet_NaN(), "."), "*");
    EXPECT_EQ(rt::FormatGeneral(std::numeric_limits<double>::infinity(), "."), "*");
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Rounding follows the decimal digits,
// not the binary value: 2.675 is stored slightly below itself, yet gives 2.68. A "#" place may
// stay empty while the decimal symbol remains, so 5 under "#.##" is "5.". A value that rounds to
// zero loses its sign, as -0.001 does under "0.00". With "E-" a positive exponent gets no plus
// sign, so 1234.5 gives "1.2E03".
TEST(PatternFormat, DigitsDecimalsAndNamedFormats) {
    const struct {
        double value;
        // Either a pattern or a named format; an empty one gives the general format.
        const char* format;
        const char* expected;
    } rows[] = {
        {0.5, "0.00", "0.50"},
        {0.5, "#0.00", "0.50"},
        {0.5, "#.##", ".5"},
        {5, "#.##", "5."},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {1234.5678, "0.000", "1234.568"},
        {9.999, "0.00", "10.00"},
        {-0.001, "0.00", "0.00"},
        {12, "000", "012"},
        {1234567.891, "Standard", "1,234,567.89"},
        {3.14159, "Fixed", "3.14"},
        {0.256, "Percent", "25.60%"},
        {0.00001, "Scientific", "1.00E-05"},
        {1e8, "Scientific", "1.00E+08"},
        {9.995, "Scientific", "1.00E+01"},
        {-123.456, "Scientific", "-1.23E+02"},
        {0, "Scientific", "0.00E+00"},
        {0.35, "#0.00", "0.35"},
        {-0.35, "#0.00", "-0.35"},
        {1.5, "", "1.5"},
        {1.5, "General Number", "1.5"},
        {0.05, "0.0#", "0.05"},
        {0.1, "0.0#", "0.1"},
        {1234.5, "0.0E-00", "1.2E03"},
    };
    // Both symbols are passed, decimal first and then grouping, so the rows hold under any
    // provider.
    for (const auto& r : rows)
        EXPECT_EQ(rt::FormatNumber(r.value, QString::fromUtf8(r.format), ".", ","),
                  QString::fromUtf8(r.expected))
            << r.value << " " << r.format;
}

// With the symbols left out, the provider supplies both: the comma for decimals and the point
// between groups of three digits.
TEST(PatternFormat, CommaDecimalProvider) {
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    EXPECT_EQ(rt::FormatNumber(0.5, QStringLiteral("0.00")), "0,50");
    EXPECT_EQ(rt::FormatNumber(1234567.891, QStringLiteral("Standard")), "1.234.567,89");
    EXPECT_EQ(rt::FormatNumber(0.00001, QStringLiteral("Scientific")), "1,00E-05");
}

// Serials count whole days from day 0, and negative ones run backwards, so -1 is the day before 30
// December 1899.
TEST(ShortDate, SerialDaysFrom1899) {
    // Date serials: 36000 is 24 July 1998, 1 is 31 December 1899, 0 is 30 December 1899.
    EXPECT_EQ(rt::FormatShortDate(36000, QStringLiteral("yyyy-MM-dd")), "1998-07-24");
    // The fraction is the time of day; 0.75 is 18:00, and it neither shows nor rounds the date up
    // to the 25th.
    EXPECT_EQ(rt::FormatShortDate(36000.75, QStringLiteral("d/M/yyyy")), "24/7/1998");
    EXPECT_EQ(rt::FormatShortDate(1, QStringLiteral("yyyy-MM-dd")), "1899-12-31");
    EXPECT_EQ(rt::FormatShortDate(-1, QStringLiteral("yyyy-MM-dd")), "1899-12-29");
    // The calls below give no pattern, so the date layout comes from this provider, which puts the
    // month first.
    rt::ScopedLocaleProvider point(rt::PointDecimalSymbols());
    EXPECT_EQ(rt::FormatShortDate(36000), "7/24/1998");
    // A serial that is not a number gives the same star as the general format.
    EXPECT_EQ(rt::FormatShortDate(std::numeric_limits<double>::quiet_NaN()), "*");
}

}  // namespace
