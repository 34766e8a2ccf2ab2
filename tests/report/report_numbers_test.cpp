// report_numbers_test.cpp: FormatStat and the other number texts of reports, under a
// point-decimal and a comma-decimal locale.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_numbers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "report/report_template.h"

namespace korvane::report {
namespace {

namespace rt = platform::runtime;

struct StatCase {
    double x;
    int d;
    const char* point;  // text under a "." locale; the comma locale swaps the symbol
};

// The cases of the formatting rules' own examples, plus rounding ties: 0.125 and 0.375 are
// exact binary ties (to even: 0.12, 0.38); 2.675 and 1.005 lie just below their halves in
// binary (R 4.2: sprintf("%.20f", 2.675) = 2.67499999999999982236, so 2.67; 1.005 -> 1).
const StatCase kStatCases[] = {
    {3E+300, 4, "*"},
    {-3E+300, 4, "*"},
    {NAN, 4, "*"},
    {-2147483647.0, 6, "infinity"},
    {2147483647.0, 6, "-infinity"},
    {-2147483646.5, 1, "-2147483646.5"},
    {0.0000123, 4, "1.23E-05"},
    {-0.0000123, 4, "-1.23E-05"},
    {0.00005, 4, "5.00E-05"},
    {1.5e-120, 4, "1.50E-120"},
    {0.0001, 4, "0.0001"},
    {0, 4, "0"},
    {-0.0, 4, "0"},
    {0.5, 4, "0.5"},
    {1.23456789, 6, "1.234568"},
    {2.5, 6, "2.5"},
    {2.5, 0, "2"},
    {3.5, 0, "4"},
    {0.125, 2, "0.12"},
    {0.375, 2, "0.38"},
    {2.675, 2, "2.67"},
    {1.005, 2, "1"},
    {-1.23456789, 3, "-1.235"},
    {123456.7, 2, "123456.7"},
    {1.5e20, 2, "1.5E+20"},
};

QString inLocale(const char* point, bool comma) {
    QString s = QString::fromLatin1(point);
    if (comma) s.replace(u'.', u',');
    return s;
}

class NumberTexts : public ::testing::TestWithParam<bool> {
protected:
    NumberTexts() : locale_(GetParam() ? rt::CommaDecimalSymbols() : rt::PointDecimalSymbols()) {}
    bool comma() const { return GetParam(); }
    rt::ScopedLocaleProvider locale_;
};

TEST_P(NumberTexts, FormatStatRules) {
    for (const StatCase& c : kStatCases)
        EXPECT_EQ(FormatStat(c.x, c.d), inLocale(c.point, comma())) << c.x << " d=" << c.d;
}

TEST_P(NumberTexts, DefaultGeneralAndStarVariants) {
    const int32_t saved = DecimalPlaces();
    SetDecimalPlaces(3);
    EXPECT_EQ(FormatStatDefault(1.23456), inLocale("1.235", comma()));
    SetDecimalPlaces(saved);

    EXPECT_EQ(FormatStatOrGeneral(rt::MissingValue, 8), "*");
    EXPECT_EQ(FormatStatOrGeneral(-3E+300, 4), "*");  // through FormatStat
    EXPECT_EQ(FormatStatOrGeneral(-3E+300, 8), "-3E+300");
    EXPECT_EQ(FormatStatOrGeneral(1.23456789, 6), inLocale("1.234568", comma()));
    EXPECT_EQ(FormatStatOrGeneral(1.23456789, 7), inLocale("1.23456789", comma()));
    EXPECT_EQ(FormatValueOrStar(rt::MissingValue), "*");
    EXPECT_EQ(FormatValueOrStar(-3E+300), "-3E+300");
    EXPECT_EQ(FormatValueOrStar(0.25), inLocale("0.25", comma()));
}

TEST_P(NumberTexts, ForestPlotDecimalsFollowTheReference) {
    const struct {
        double x, ref;
        const char* point;
    } cases[] = {
        {1.5, 0.005, "1.500"},      {1.5, 0, "1.50"},       {1.5, 0.5, "1.50"},
        {1.5, -0.0005, "1.5000"},   {0.001, 0, "1.00E-03"}, {0.125, 0, "0.12"},
        {-0.001, 0.5, "-1.00E-03"}, {3E+300, 0, "*"},       {-2147483647.0, 0, "infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatForestPlotValue(c.x, c.ref), inLocale(c.point, comma()))
            << c.x << " ref " << c.ref;
}

TEST_P(NumberTexts, PowerStatement) {
    EXPECT_EQ(PowerStatement(0.8, 0.05), "(for 5% significance) = 80%");
    EXPECT_EQ(PowerStatement(0.99995, 0.05), "(for 5% significance) > 99.99%");
    EXPECT_EQ(PowerStatement(0.00005, 0.01), "(for 1% significance) < 0.01%");
    EXPECT_EQ(PowerStatement(rt::MissingValue, 0.05), "(for 5% significance) *");
    EXPECT_EQ(PowerStatement(0.81234, 0.025),
              inLocale("(for 2.5% significance) = 81.23%", comma()));
}

INSTANTIATE_TEST_SUITE_P(PointAndComma, NumberTexts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Comma" : "Point"; });

TEST(NumberTexts, WholeRoundedUpOrdinalAndWidth) {
    const int32_t saved = DecimalPlaces();
    SetDecimalPlaces(6);
    EXPECT_EQ(FormatWholeRoundedUp(2.0000001), "2");
    EXPECT_EQ(FormatWholeRoundedUp(1.9999999), "2");
    EXPECT_EQ(FormatWholeRoundedUp(2.3), "3");
    EXPECT_EQ(FormatWholeRoundedUp(-2.3), "-2");
    EXPECT_EQ(FormatWholeRoundedUp(4), "4");
    SetDecimalPlaces(saved);

    const std::pair<int, const char*> ordinals[] = {
        {1, "1st"},     {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},
        {12, "12th"},   {13, "13th"}, {21, "21st"}, {22, "22nd"}, {101, "101st"},
        {111, "111st"}, {0, "0th"},   {-1, "-1th"}};
    for (const auto& [n, text] : ordinals) EXPECT_EQ(FormatOrdinal(n), text) << n;

    EXPECT_EQ(FitTextToWidth("abc", 5), "  abc");
    EXPECT_EQ(FitTextToWidth("abc", 2), "ab");
    EXPECT_EQ(FitTextToWidth("abc", 3), "abc");
}

TEST(NumberTexts, FillPowerFieldFillsPwr) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("p.rtf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Power /*pwr/.}");
    f.close();
    SetTemplateFolder(dir.path());
    ASSERT_TRUE(LoadReportTemplate("p.rtf"));
    FillPowerField(0.8, 0.05);
    CloseReportText();
    SetTemplateFolder(QString());
    EXPECT_EQ(reportBuffers().ReportOutputBuffer, "Power (for 5% significance) = 80%. }");
}

}  // namespace
}  // namespace korvane::report
