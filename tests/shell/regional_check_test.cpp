// regional_check_test.cpp: the regional check passes when the decimal symbols agree.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/regional_check.h"

#include <gtest/gtest.h>

#include "platform/dialogs/message_box.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"

namespace sv = korvane::services;
namespace rt = korvane::platform::runtime;
namespace dlg = korvane::platform::dialogs;

namespace {

// Installs made-up locale symbols through a scoped provider and checks when the regional check
// passes silently and when it warns. What counts is whether the decimal symbols of numbers and of
// currency agree; a scoped message script records what the user would be shown.
TEST(RegionalCheck, CommaNumbersAndCommaCurrencyPass) {
    rt::LocaleSymbols s = rt::CommaDecimalSymbols();
    s.digitGrouping = ".";  // grouping differs from currency's blank: not tested
    rt::ScopedLocaleProvider scope(s);
    dlg::ScopedScriptedMessages script;
    EXPECT_TRUE(sv::CheckRegionalSettings());
    EXPECT_TRUE(sv::StartupRegionalCheck());
    EXPECT_TRUE(script->Shown().empty());
    EXPECT_EQ(rt::DecimalSymbol(), ",");
}

// Numbers use a point and currency a comma, so both entry points fail. Each shows its own message,
// recorded in call order: the start-up check's at index 0, with style 16, and the plain check's at
// index 1, with style 48.
TEST(RegionalCheck, DifferingSymbolsWarn) {
    rt::LocaleSymbols s = rt::PointDecimalSymbols();
    s.currencyDecimal = ",";
    rt::ScopedLocaleProvider scope(s);
    dlg::ScopedScriptedMessages script;
    EXPECT_FALSE(sv::StartupRegionalCheck());
    EXPECT_FALSE(sv::CheckRegionalSettings());
    ASSERT_EQ(script->Shown().size(), 2u);
    EXPECT_EQ(script->Shown()[0].style, 16);
    EXPECT_TRUE(script->Shown()[0].prompt.endsWith(
        "\r\n\r\nKorvane will not run until you make these changes."));
    EXPECT_EQ(script->Shown()[1].style, 48);
    EXPECT_EQ(script->Shown()[1].caption, "Regional Settings Need Updating");
    EXPECT_TRUE(
        script->Shown()[1].prompt.startsWith("Please adjust your system's settings for 'Decimal "
                                             "symbol' and 'Digit grouping symbol'\r\n"));
}

// With the currency symbol empty there is nothing for the number's point to disagree with, so the
// check passes instead of treating empty as a difference.
TEST(RegionalCheck, NoCurrencySymbolPasses) {
    rt::LocaleSymbols s = rt::PointDecimalSymbols();
    s.currencyDecimal.clear();  // the C locale of most build machines
    rt::ScopedLocaleProvider scope(s);
    dlg::ScopedScriptedMessages script;
    EXPECT_TRUE(sv::StartupRegionalCheck());
}

}  // namespace
