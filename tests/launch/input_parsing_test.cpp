// input_parsing_test.cpp: the typed-number parsers under point- and comma-decimal locales.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/input_parsing.h"

#include <gtest/gtest.h>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "tests/support/test_values.h"

namespace rt = korvane::platform::runtime;
using namespace korvane::launch;

namespace {

struct Row {
    const char* text;
    double number;     // ParseNumberInput
    int32_t whole;     // ParseLongInput
    double orMissing;  // ParseDoubleOrMissing
};

void CheckRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const QString t = QString::fromUtf8(r.text);
        EXPECT_EQ(ParseNumberInput(t), r.number) << r.text;
        EXPECT_EQ(ParseLongInput(t), r.whole) << r.text;
        EXPECT_EQ(ParseDoubleOrMissing(t), r.orMissing) << r.text;
    }
}

using korvane::testing::M;

TEST(InputParsing, PointDecimalLocale) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    CheckRows({
        {"0.1", 0.1, 0, 0.1},
        {" 7 ", 7, 7, 7},
        {"-2.5E3", -2500, -2500, -2500},
        {"1,234.5", 1234.5, 1234, 1234.5},  // grouping symbol in the whole part; 1234.5 to even
        {"2,5", 25, 25, 25},                // a comma is grouping here, not a decimal symbol
        {"2.5", 2.5, 2, 2.5},               // halves to even
        {"3.5", 3.5, 4, 3.5},
        {"-2.5", -2.5, -2, -2.5},
        {"2147483647", 2147483647.0, 2147483647, 2147483647.0},
        {"2147483648", 2147483648.0, 0, 2147483648.0},  // beyond 32 bits: 0
        {"abc", 0, 0, M},
        {"", 0, 0, M},
        {"1.5x", 0, 0, M},
        {"1e400", 0, 0, M},  // overflows: no number
        {"0", 0, 0, 0},
    });
}

TEST(InputParsing, CommaDecimalLocale) {
    rt::ScopedLocaleProvider locale(rt::CommaDecimalSymbols());
    CheckRows({
        {"2,5", 2.5, 2, 2.5},
        {"1.234,5", 1234.5, 1234, 1234.5},
        {"0,1", 0.1, 0, 0.1},
        {"-3,5", -3.5, -4, -3.5},
        {"2.5", 25, 25, 25},  // the point groups digits here
        {"abc", 0, 0, M},
    });
}

TEST(InputParsing, NumbersAreRoundedTo14DecimalPlaces) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    EXPECT_EQ(ParseNumberInput("0.123456789012345678"), 0.12345678901235);
    EXPECT_EQ(ParseNumberInput("0.000000000000005"), 0.0);    // a half: to even (0)
    EXPECT_EQ(ParseNumberInput("0.000000000000015"), 2e-14);  // a half: to even (2)
    EXPECT_EQ(ParseNumberInput("0.000000000000004"), 0.0);
    // Large values carry fewer than 14 decimals and are kept as they are.
    EXPECT_EQ(ParseNumberInput("123456789.123456789"), 123456789.123456789);
    EXPECT_EQ(ParseNumberInput("1E+300"), 1e300);
    // The other parsers keep every digit.
    EXPECT_EQ(ParseDoubleOrMissing("0.000000000000004"), 4e-15);
}

TEST(InputParsing, SinglePrecision) {
    rt::ScopedLocaleProvider locale(rt::CommaDecimalSymbols());
    EXPECT_EQ(ParseSingleInput("0,39"), 0.39f);
    EXPECT_EQ(ParseSingleInput("1E39"), 0.0f);  // beyond single precision
    EXPECT_EQ(ParseSingleInput("x"), 0.0f);
}

}  // namespace
