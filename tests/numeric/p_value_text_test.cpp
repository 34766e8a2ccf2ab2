// p_value_text_test.cpp: P-value texts under a point- and a comma-decimal locale.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/p_value_text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
namespace rt = korvane::platform::runtime;

class DecimalsScope {
public:
    explicit DecimalsScope(int32_t d) : old_(DecimalPlacesP()) { SetDecimalPlacesP(d); }
    ~DecimalsScope() { SetDecimalPlacesP(old_); }

private:
    int32_t old_;
};

QString Mark(QString text, const QString& sep) { return text.replace(u'.', sep); }

struct TextRow {
    int32_t d;
    double P;
    const char* expected;  // written with a point; the comma locale swaps it
};

class PValueTextLocale : public ::testing::TestWithParam<bool> {};

TEST_P(PValueTextLocale, TextTable) {
    const bool comma = GetParam();
    rt::ScopedLocaleProvider locale(comma ? rt::CommaDecimalSymbols() : rt::PointDecimalSymbols());
    const QString sep = comma ? QStringLiteral(",") : QStringLiteral(".");
    const TextRow two[] = {
        {4, 0.00009, "P < 0.0001"}, {4, 0.0001, "P = 0.0001"}, {4, 0.00014, "P = 0.0001"},
        {4, 0.05, "P = 0.05"},      {4, 0.0123, "P = 0.0123"}, {4, 0.99991, "P > 0.9999"},
        {4, 0.9999, "P = 0.9999"},  {4, 3E+300, "P = *"},      {4, -0.2, "P < 0.0001"},
        {4, 5.0, "P > 0.9999"},     {3, 0.0009, "P < 0.001"},  {3, 0.9995, "P > 0.999"},
        {7, 1e-8, "P < 0.0000001"}, {4, 0.5, "P = 0.5"},
    };
    for (const auto& r : two) {
        DecimalsScope decimals(r.d);
        EXPECT_EQ(FormatPValue(r.P), Mark(QString::fromLatin1(r.expected), sep))
            << r.d << " " << r.P;
    }
    const TextRow one[] = {
        {4, 0.45, "P = 0.45"},     {4, 0.49995, "P > .4999"}, {4, 11.0, "P = err"},
        {4, 0.00001, "P < .0001"}, {4, 0.0123, "P = 0.0123"},
    };
    for (const auto& r : one) {
        DecimalsScope decimals(r.d);
        EXPECT_EQ(FormatOneSidedPValue(r.P), Mark(QString::fromLatin1(r.expected), sep)) << r.P;
    }
    EXPECT_EQ(FormatProbabilityFull(0.25), Mark(QStringLiteral("0.250000000000000"), sep));
    EXPECT_EQ(FormatProbabilityFull(1.5e-20), Mark(QStringLiteral("1.5E-020"), sep));
}

INSTANTIATE_TEST_SUITE_P(PointAndComma, PValueTextLocale, ::testing::Values(false, true));

TEST(NormalPText, DeviatesAndFields) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    DecimalsScope decimals(4);
    EXPECT_EQ(NormalOneSidedPText(0.0), "P = 0.5");
    EXPECT_EQ(NormalTwoSidedPText(0.0), "P > 0.9999");
    EXPECT_EQ(NormalTwoSidedPText(1.959964), "P = 0.05");
    EXPECT_EQ(NormalOneSidedPText(-1.959964), "P = 0.025");
    EXPECT_EQ(NormalTwoSidedPText(rt::MissingValue), "P = *");
    QStringList filled;
    auto record = [&](const QString& name, const QString& value) { filled << name + "=" + value; };
    WriteNormalPValueFields(1.959964, record);
    WriteNormalPValueFields(rt::MissingValue, record);
    EXPECT_EQ(filled, QStringList({"p_2=P = 0.05", "p_1=P = 0.025", "p_2=*", "p_1=*"}));
}

}  // namespace
