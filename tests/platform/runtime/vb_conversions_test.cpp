// vb_conversions_test.cpp: whole-number rounding, regional number text, Val, CBool, compares.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/vb_conversions.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/runtime/locale_provider.h"

namespace rt = korvane::platform::runtime;

namespace {

// Table-driven checks of the runtime's conversions between numbers, text and Booleans, of Val and
// of the case-blind text functions. A conversion that can fail gives an optional result, and an
// empty one stands for input that is unreadable or out of range. Regional text is read with the
// symbols of the ScopedLocaleProvider alive in the test, so that provider has to exist before the
// first conversion. CheckCdbl runs the rows of both locale tests, while Val is run under a comma
// locale to show that it keeps to the point.
TEST(WholeNumbers, HalvesGoToTheEvenNeighbour) {
    // Half-to-even rounding of the old runtime; 700.5/701.5 are the settings file's examples.
    const struct {
        double in;
        int32_t out;
    } rows[] = {{2.5, 2},
                {3.5, 4},
                {-2.5, -2},
                {-3.5, -4},
                {0.5, 0},
                {1.5, 2},
                {700.5, 700},
                {701.5, 702},
                {0.49999999999999994, 0},
                {2.4999, 2},
                {-0.5, 0},
                {2147483647.4, 2147483647},
                {-2147483648.5, -2147483648}};
    // 0.49999999999999994 is the double just below 0.5: adding 0.5 and taking the floor would give
    // 1, so this row catches that shortcut.
    for (const auto& r : rows) {
        // Dereferencing an empty optional is undefined, so a row that does not convert ends the
        // test here.
        ASSERT_TRUE(rt::CLng(r.in).has_value()) << r.in;
        EXPECT_EQ(*rt::CLng(r.in), r.out) << r.in;
    }
}

TEST(WholeNumbers, OutOfRangeAndNotFiniteDoNotConvert) {
    // The range applies to the rounded value: 2147483647.5 ties to the even 2147483648, one past
    // the 32-bit maximum, though 2147483647.4 converts.
    EXPECT_FALSE(rt::CLng(2147483647.5));
    EXPECT_FALSE(rt::CLng(-2147483649.0));
    EXPECT_FALSE(rt::CLng(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(rt::CLng(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(*rt::CInt(32767.4), 32767);
    // The tie goes to the even -32768, still in the 16-bit range; 32767.5 goes to 32768 and fails.
    EXPECT_EQ(*rt::CInt(-32768.5), -32768);
    EXPECT_FALSE(rt::CInt(32767.5));
    EXPECT_FALSE(rt::CInt(40000.0));
}

// Rounding by the mode in force would turn 2.5 into 3 here.
TEST(WholeNumbers, RoundingModeLeftByCallerDoesNotLeak) {
    std::fesetround(FE_UPWARD);
    const auto v = rt::CLng(2.5);
    // The mode is thread-wide state, so it is put back before anything else computes or compares.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(*v, 2);
}

TEST(WholeNumbers, FromTextGoesThroughTheNumberConversion) {
    rt::ScopedLocaleProvider point(rt::PointDecimalSymbols());
    EXPECT_EQ(*rt::CLng(QStringLiteral("700.5")), 700);
    EXPECT_EQ(*rt::CLng(QStringLiteral(" -12 ")), -12);
    EXPECT_FALSE(rt::CLng(QStringLiteral("")));
    EXPECT_FALSE(rt::CLng(QStringLiteral("abc")));
    // A readable number, but ten thousand million does not fit 32 bits.
    EXPECT_FALSE(rt::CLng(QStringLiteral("1e10")));
}

// In rows with ok false the value is a filler that is not compared.
struct CdblRow {
    const char* text;
    bool ok;
    double value;
};

void CheckCdbl(const CdblRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto v = rt::CDbl(QString::fromUtf8(rows[i].text));
        EXPECT_EQ(v.has_value(), rows[i].ok) << rows[i].text;
        // Both conditions are needed: a row that converts unexpectedly has no value to compare,
        // and an empty result must not be dereferenced.
        if (v && rows[i].ok) {
            EXPECT_DOUBLE_EQ(*v, rows[i].value) << rows[i].text;
        }
    }
}

TEST(RegionalNumberText, PointDecimalLocale) {
    rt::ScopedLocaleProvider point(rt::PointDecimalSymbols());
    // Group symbols are dropped without checking for groups of three, so "1,5" is 15, yet a
    // leading one (",5") fails. Four hexadecimal digits read as a signed 16-bit number: &HFFFF is
    // -1. Underflow gives 0, overflow no conversion.
    const CdblRow rows[] = {
        {"1.5", true, 1.5},        {" 2.25 ", true, 2.25},    {"-0.5", true, -0.5},
        {"+3", true, 3},           {".5", true, 0.5},         {"5.", true, 5},
        {"1,234.5", true, 1234.5}, {"1.5E+20", true, 1.5e20}, {"2d3", true, 2000},
        {"1e-400", true, 0},       {"&HFF", true, 255},       {"&HFFFF", true, -1},
        {"&O17", true, 15},        {"1,5", true, 15},         {"", false, 0},
        {"   ", false, 0},         {"abc", false, 0},         {"1.5x", false, 0},
        {"1e", false, 0},          {"1e400", false, 0},       {"-", false, 0},
        {".", false, 0},           {",5", false, 0},
    };
    CheckCdbl(rows, std::size(rows));
}

TEST(RegionalNumberText, CommaDecimalLocale) {
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    // With the symbols swapped the point only groups, so "0.39" loses it and reads as 39; a second
    // decimal comma fails.
    const CdblRow rows[] = {
        {"0,39", true, 0.39}, {"1.234,5", true, 1234.5}, {"-2,5E-3", true, -0.0025},
        {"0.39", true, 39},   {"1,2,3", false, 0},
    };
    CheckCdbl(rows, std::size(rows));
}

TEST(RegionalNumberText, IsNumericFollowsCdbl) {
    rt::ScopedLocaleProvider point(rt::PointDecimalSymbols());
    EXPECT_TRUE(rt::IsNumeric(QStringLiteral("3.25")));
    EXPECT_TRUE(rt::IsNumeric(QStringLiteral("-1E5")));
    EXPECT_FALSE(rt::IsNumeric(QStringLiteral("")));
    EXPECT_FALSE(rt::IsNumeric(QStringLiteral("*")));
    EXPECT_FALSE(rt::IsNumeric(QStringLiteral("12a")));
}

TEST(BooleanText, WordsInAnyCaseOrNumbers) {
    rt::ScopedLocaleProvider point(rt::PointDecimalSymbols());
    // The settings file's examples: -1 and "true" are True, "yes" does not convert.
    const struct {
        const char* text;
        int expected;  // 1 True, 0 False, -1 no conversion
    } rows[] = {{"True", 1}, {"true", 1}, {"FALSE", 0}, {"-1", 1},   {"0", 0},      {"2.5", 1},
                {"0.0", 0},  {"yes", -1}, {"", -1},     {"Tru", -1}, {" False ", 0}};
    // Blanks around a word are ignored but a shortened word is refused, and a number is True when
    // it is not zero, as 2.5 is.
    for (const auto& r : rows) {
        const auto v = rt::CBool(QString::fromUtf8(r.text));
        if (r.expected < 0) {
            EXPECT_FALSE(v.has_value()) << r.text;
        } else {
            ASSERT_TRUE(v.has_value()) << r.text;
            EXPECT_EQ(*v, r.expected == 1) << r.text;
        }
    }
    EXPECT_EQ(rt::CStr(true), "True");
    EXPECT_EQ(rt::CStr(false), "False");
}

TEST(Val, ReadsTheLeadingNumberWithAPoint) {
    // Val has no failure result: it stops at the first character that cannot continue the number
    // and gives 0 if none was read. Blanks between digits are skipped ("  1 2 3" is 123), and an
    // exponent without digits is left off ("1e" is 1, where CDbl refuses it). &H10000 has five
    // digits and so escapes the 16-bit sign that makes &HFFFF -1.
    const struct {
        const char* text;
        double value;
    } rows[] = {{"  1 2 3", 123},   {"1.5E3x", 1500}, {"-.5", -0.5},  {"0,39", 0},
                {"0.39", 0.39},     {"abc", 0},       {"", 0},        {"12abc", 12},
                {"1e", 1},          {"2.5e-1", 0.25}, {"&HFF", 255},  {"&HFFFF", -1},
                {"&H10000", 65536}, {"&O777", 511},   {"\t-7\n", -7}, {"3D2", 300},
                {"1.2.3", 1.2}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(rt::Val(QString::fromUtf8(r.text)), r.value) << r.text;
}

TEST(Val, IgnoresTheRegionalDecimalSymbol) {
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    EXPECT_DOUBLE_EQ(rt::Val(QStringLiteral("2.5")), 2.5);
    // The comma ends the number even where it is the decimal symbol.
    EXPECT_DOUBLE_EQ(rt::Val(QStringLiteral("2,5")), 2.0);
}

TEST(TextCompare, OrdinalWithoutRegardToCase) {
    EXPECT_TRUE(rt::TextEquals(QStringLiteral("PATHS"), QStringLiteral("paths")));
    EXPECT_FALSE(rt::TextEquals(QStringLiteral("Paths"), QStringLiteral("Path")));
    // Ordinal: "*" (42) sorts before letters and digits, unlike locale collation.
    EXPECT_LT(rt::TextCompare(QStringLiteral("* (missing)"), QStringLiteral("0")), 0);
    EXPECT_LT(rt::TextCompare(QStringLiteral("* (missing)"), QStringLiteral("apple")), 0);
    // A case-sensitive ordinal compare would put "B" (66) before "a" (97) and fail here.
    EXPECT_LT(rt::TextCompare(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
    // Positions count from 0: "Please " takes 0 to 6.
    EXPECT_EQ(rt::TextFind(QStringLiteral("Please Cancel now"), QStringLiteral("cancel")), 7);
    EXPECT_EQ(rt::TextFind(QStringLiteral("abc"), QStringLiteral("x")), -1);
}

}  // namespace
