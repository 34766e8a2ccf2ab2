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
// binary (R 4.2: sprintf("%.20f", 2.675) = 2.67499999999999982236, so 2.67); 1.005, which
// rounds to 1 at 2 decimals, is not whole and takes the third (sprintf("%.3f", 1.005) 1.005).
const StatCase kStatCases[] = {
    {3E+300, 4, "*"},
    {-3E+300, 4, "*"},
    {NAN, 4, "*"},
    {-2147483647.0, 6, "infinity"},
    {2147483647.0, 6, "-infinity"},
    {-2147483646.5, 1, "-2147483646.5"},
    {0.0000123, 4, "1.230E-05"},
    {-0.0000123, 4, "-1.230E-05"},
    {0.00005, 4, "5.000E-05"},
    {1.5e-120, 4, "1.500E-120"},
    {0.0001, 4, "1.000E-04"},
    {0.0001, 3, "1.00E-04"},
    {0.001, 4, "0.001"},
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
    {1.005, 2, "1.005"},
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

// Magnitudes from 1e-300 to 1e15 at 3, 6 and 12 decimals: at least that many significant
// digits below 1 (the E mantissa included), the decimals above 1, never more than 12 but for
// a whole part of more (SAS BEST12), whole numbers and zero as they are. Texts from R 4.2:
// sprintf("%.2e" / "%.5e" / "%.11e", x) for the exponent form, sprintf("%.4f" / "%.7f" / "%.13f",
// 0.0123456789012345) and sprintf("%.15g", x) for the rest.
TEST_P(NumberTexts, FormatStatKeepsSignificantDigitsAtEveryMagnitude) {
    const struct {
        double x;
        const char* at3;
        const char* at6;
        const char* at12;
    } cases[] = {
        {1e-300, "1.00E-300", "1.00000E-300", "1.00000000000E-300"},
        {1.2345678901234567e-300, "1.23E-300", "1.23457E-300", "1.23456789012E-300"},
        {9.4856899e-15, "9.49E-15", "9.48569E-15", "9.48568990000E-15"},
        {-2.5e-08, "-2.50E-08", "-2.50000E-08", "-2.50000000000E-08"},
        {1.55761768796992e-06, "1.56E-06", "1.55762E-06", "1.55761768797E-06"},
        {6.73565789473684e-04, "6.74E-04", "6.73566E-04", "6.73565789474E-04"},
        {0.0123456789012345, "0.0123", "0.0123457", "0.0123456789012"},
        {0.123456789012345678, "0.123", "0.123457", "0.123456789012"},
        {3.14159265358979, "3.142", "3.141593", "3.14159265359"},
        {85556.8888445215, "85556.889", "85556.888845", "85556.8888445"},
        {123456789012.345678, "123456789012", "123456789012", "123456789012"},
        {123456789012345.67, "123456789012346", "123456789012346", "123456789012346"},
        {1e15, "1E+15", "1E+15", "1E+15"},
        {-1000000, "-1000000", "-1000000", "-1000000"},
        {42, "42", "42", "42"},
        {0, "0", "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatStat(c.x, 3), inLocale(c.at3, comma())) << c.x;
        EXPECT_EQ(FormatStat(c.x, 6), inLocale(c.at6, comma())) << c.x;
        EXPECT_EQ(FormatStat(c.x, 12), inLocale(c.at12, comma())) << c.x;
    }
}

// The digits a text shows: its mantissa without sign, point and leading zeros.
int SignificantDigits(QString text, QChar point) {
    const qsizetype e = text.indexOf(u'E');
    if (e >= 0) text.truncate(e);
    text.remove(u'-');
    text.remove(point);
    while (text.startsWith(u'0')) text.remove(0, 1);
    return int(text.size());
}

TEST_P(NumberTexts, FormatStatSweepHoldsItsDigitsAndValue) {
    const QChar point = comma() ? u',' : u'.';
    // No 0 or 9 among the first 15 digits: no rounding leaves a trailing zero to drop.
    const double mantissas[] = {1.23456781234567, -7.65432187654321, 4.56781234567812};
    for (int d : {3, 6, 12}) {
        for (int power = -300; power <= 15; ++power) {
            for (double m : mantissas) {
                const double x = m * std::pow(10.0, power);
                const QString text = FormatStat(x, d);
                QString parsed = text;
                parsed.replace(point, u'.');
                bool ok = false;
                const double back = parsed.toDouble(&ok);
                ASSERT_TRUE(ok) << text.toStdString();
                const int digits = SignificantDigits(text, point);
                const int expected =
                    power >= 0    ? std::min(15, std::max(std::min(12, power + 1 + d), power + 1))
                    : power >= -3 ? d
                                  : std::max(d, 3);
                EXPECT_EQ(digits, expected) << x << " d=" << d << " " << text.toStdString();
                EXPECT_LE(std::fabs(back - x),
                          0.5 * std::fabs(x) * std::pow(10.0, 1 - digits) * (1 + 1e-12))
                    << x << " d=" << d << " " << text.toStdString();
            }
        }
    }
}

TEST_P(NumberTexts, IntervalLimitsDifferWhenTheyDiffer) {
    // 95% limits of Pontius's x coefficient at 3 decimals (certified b1 0.732059160401003E-06,
    // SE 0.157817399981659E-09, R 4.2 qt(0.975, 37) 2.026192): the texts part at 4 digits.
    const auto [lo, hi] = FormatStatLimits(7.3173939e-07, 7.3237893e-07, 3);
    EXPECT_EQ(lo, inLocale("7.317E-07", comma()));
    EXPECT_EQ(hi, inLocale("7.324E-07", comma()));
    const auto [a, b] = FormatStatLimits(1.0000001, 1.0000002, 6);
    EXPECT_EQ(a, inLocale("1.0000001", comma()));
    EXPECT_EQ(b, inLocale("1.0000002", comma()));
    const auto [same1, same2] = FormatStatLimits(0.25, 0.25, 6);
    EXPECT_EQ(same1, same2);
    const auto [wide1, wide2] = FormatStatLimits(0.1, 0.9, 6);
    EXPECT_EQ(wide1 + u'|' + wide2, inLocale("0.1|0.9", comma()));
    // Limits one unit of the 16th digit apart print 15 digits each, and alike.
    const auto [n1, n2] = FormatStatLimits(1.0, std::nextafter(1.0, 2.0), 6);
    EXPECT_EQ(n1, "1");
    EXPECT_EQ(n2, "1");
}

// An interval as one unit: limits that differ print apart, and an estimate that differs from
// a limit prints apart from it, each with the fewest more decimals. Cases of the windows:
// limits about 1e-5 and 1 + 1e-7 apart only past the decimals setting (R 4.2 t.test,
// exp(coef) +- qnorm(0.975) se of coxph and glm, metafor rma.uni, wilcox.test, survfit,
// TukeyHSD, cor.test: the figures of the windows' own runs), and estimates equal to a limit at
// the setting.
TEST_P(NumberTexts, IntervalTextsTellEstimateAndLimitsApart) {
    const struct {
        const char* window;
        double estimate, lower, upper;
        int32_t d;
        const char *e, *l, *u;
    } cases[] = {
        {"t: mean near 1e-5, SD 7.6e-15", 9.99999999803987e-06, 9.99999999385553e-06,
         1.00000000022342e-05, 6, "9.999999998E-06", "9.999999994E-06", "1.000000000E-05"},
        {"t at 3 decimals", 9.99999999803987e-06, 9.99999999385553e-06, 1.00000000022342e-05, 3,
         "9.999999998E-06", "9.999999994E-06", "1.000000000E-05"},
        {"Cox hazard ratio", 1.000000218, 1.000000026, 1.000000410, 6, "1.0000002", "1.00000003",
         "1.0000004"},
        {"logistic odds ratio", 1.0000001735, 1.000000109, 1.000000238, 6, "1.00000017",
         "1.00000011", "1.00000024"},
        {"meta-analysis, SEs of 1e-8", 0.500000145, 0.500000133, 0.500000156, 6, "0.50000015",
         "0.50000013", "0.50000016"},
        {"Mann-Whitney difference (wilcox.test)", 1.000000056, 0.999999963, 1.0000001183, 6,
         "1.00000006", "0.99999996", "1.00000012"},
        {"Kaplan-Meier restricted mean (survfit)", 1.000000105, 1.00000007972862, 1.00000013027138,
         6, "1.00000011", "1.00000008", "1.00000013"},
        {"Tukey difference (TukeyHSD)", -3.0000000056, -3.00000001434582, -2.99999999685418, 6,
         "-3.000000006", "-3.000000014", "-2.999999997"},
        {"correlation r (cor.test), estimate a limit at the setting", 0.999999494185033,
         0.999998988567841, 0.999999747043095, 6, "0.9999995", "0.999999", "0.9999997"},
        {"estimate a limit at the setting", 2.5000004, 2.5, 2.6, 6, "2.5000004", "2.5", "2.6"},
        {"estimate a limit, E form", 1.2345671e-05, 1.2345670e-05, 2e-05, 6, "1.2345671E-05",
         "1.2345670E-05", "2.0000000E-05"},
        {"limits apart past 12 digits", 1 + 1e-13, 1, 1 + 2e-13, 6, "1.0000000000001", "1",
         "1.0000000000002"},
        {"all equal", 0.25, 0.25, 0.25, 6, "0.25", "0.25", "0.25"},
        {"no estimate", rt::MissingValue, 0.1, 0.9, 6, "*", "0.1", "0.9"},
    };
    for (const auto& c : cases) {
        const IntervalTexts t = FormatStatInterval(c.estimate, c.lower, c.upper, c.d);
        EXPECT_EQ(
            t.estimate + u'|' + t.lower + u'|' + t.upper,
            inLocale(c.e, comma()) + u'|' + inLocale(c.l, comma()) + u'|' + inLocale(c.u, comma()))
            << c.window << " " << (t.estimate + u'|' + t.lower + u'|' + t.upper).toStdString();
    }
}

// An estimate with two intervals (exact and mid-P, exact and Wilson, percentile and
// accelerated): one text of it told apart from every limit, where each interval alone gave
// a text that the other's limits could share. By hand: 0.5000004 against 0.5 needs seven
// decimals, 1.5 against 1.5000000001 ten.
TEST_P(NumberTexts, EstimateWithTwoIntervalsIsToldApartFromBoth) {
    const struct {
        const char* what;
        double estimate;
        std::vector<std::pair<double, double>> limits;
        const char *e, *l1, *u1, *l2, *u2;
    } cases[] = {
        {"the second interval's lower limit near the estimate",
         0.5000004,
         {{0.4, 0.6}, {0.5, 0.7}},
         "0.5000004",
         "0.4",
         "0.6",
         "0.5",
         "0.7"},
        {"the mid-P limit past 12 digits of the estimate",
         1.5,
         {{1.2, 1.9}, {1.5000000001, 1.8}},
         "1.5",
         "1.2",
         "1.9",
         "1.5000000001",
         "1.8"},
        {"hazard ratio of the Cox case with two intervals",
         1.00000021434618,
         {{1.00000000061790, 1.00000042807451}, {1.0000001, 1.0000003}},
         "1.0000002",
         "1.000000001",
         "1.0000004",
         "1.0000001",
         "1.0000003"},
        {"a missing second interval",
         0.25,
         {{0.1, 0.4}, {rt::MissingValue, rt::MissingValue}},
         "0.25",
         "0.1",
         "0.4",
         "*",
         "*"},
    };
    for (const auto& c : cases) {
        const IntervalsTexts t = FormatStatIntervals(c.estimate, c.limits, 6);
        ASSERT_EQ(t.limits.size(), 2u);
        const QString got = t.estimate + u'|' + t.limits[0].first + u'|' + t.limits[0].second +
                            u'|' + t.limits[1].first + u'|' + t.limits[1].second;
        const QString want = inLocale(c.e, comma()) + u'|' + inLocale(c.l1, comma()) + u'|' +
                             inLocale(c.u1, comma()) + u'|' + inLocale(c.l2, comma()) + u'|' +
                             inLocale(c.u2, comma());
        EXPECT_EQ(got, want) << c.what;
    }
    // One interval alone gives FormatStatInterval's texts.
    const IntervalsTexts one = FormatStatIntervals(0.5000004, {{0.5, 0.7}}, 6);
    const IntervalTexts single = FormatStatInterval(0.5000004, 0.5, 0.7, 6);
    EXPECT_EQ(one.estimate, single.estimate);
    EXPECT_EQ(one.limits[0].first, single.lower);
}

// The general text at 7 decimals or more holds at most 12 significant digits of a figure that
// is not whole: Pontius's certified F 185330865.995752 (NIST StRD) prints no digit that
// differs from it where 185330865.995721 printed 15; whole figures print whole.
TEST_P(NumberTexts, GeneralTextHoldsTwelveDigitsOfAFigureNotWhole) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {185330865.995721, "185330865.996"},  {1.0 / 3, "0.333333333333"},
        {1234567.123456789, "1234567.12346"}, {1.2345678901234e-7, "1.23456789012E-07"},
        {48512230438.3598, "48512230438.4"},  {83554268, "83554268"},
        {123456789012345, "123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatStatOrGeneral(c.x, 8), inLocale(c.text, comma())) << c.text;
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
