// report_defaults_test.cpp: the page defaults dialog stores its values in the settings file
// and new reports take them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_defaults.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/profile/profile_file.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/locale_provider.h"
#include "report_window_fixture.h"

namespace korvane::report::testing {
namespace {

namespace rt = platform::runtime;

QString Stored(const char* key) {
    return platform::profile::ReadProfileString(services::SettingsFile(), "Report", key, "<none>");
}

using PageDefaults = ReportWindowTest;

TEST_F(PageDefaults, OkStoresTheValuesInTheSettings) {
    services::LoadSettings();  // no [Report] keys: the centimetre defaults
    ReportDefaults dialog;
    EXPECT_EQ(dialog.units->text(), "CENTIMETERS");
    EXPECT_EQ(dialog.TopMargin->text(), "1");
    EXPECT_EQ(dialog.LeftIndent->text(), "0.25");
    dialog.TopMargin->setText("abc");  // no number: 0
    dialog.BottomMargin->setText("2.5");
    dialog.LeftMargin->setText("-1");  // stored unchanged
    dialog.HangingIndent->setText("0.5");
    dialog.Ok();
    const services::ReportPageSettings& p = services::Settings().Page;
    EXPECT_EQ(p.PrintMarginTop, 0.0f);
    EXPECT_EQ(p.PrintMarginBottom, 2.5f);
    EXPECT_EQ(p.PrintMarginLeft, -1.0f);
    EXPECT_EQ(p.PageIndentHanging, 0.5f);
    EXPECT_EQ(Stored("Units"), "567");
    EXPECT_EQ(Stored("PrintMarginTop"), "0");
    EXPECT_EQ(Stored("PrintMarginBottom"), "2.5");
    EXPECT_EQ(Stored("PageIndentHanging"), "0.5");

    // Read back at the next start, and given to the next new report.
    services::ResetSettings();
    services::LoadSettings();
    EXPECT_EQ(services::Settings().Page.PrintMarginBottom, 2.5f);
    ReportForm* f = NewReport();
    EXPECT_NEAR(f->Out->BottomMargin(), 2.5f, 0.01);  // the editor keeps whole twips
    EXPECT_FALSE(f->Out->MeasureInches());
    // Hanging 0.5 less left 0.25 = 0.25 cm = 141.75 twips.
    EXPECT_NEAR(f->Out->RTFObj()->selHangingIndent().value_or(0), 142, 1);
}

TEST_F(PageDefaults, CancelChangesNothingAndInchesShowAsInches) {
    services::SetMeasureUnitTwips(1440);
    services::LoadSettings();
    const services::ReportPageSettings before = services::Settings().Page;
    EXPECT_FLOAT_EQ(before.PrintMarginTop, 0.39f);
    {
        ReportDefaults dialog;
        EXPECT_EQ(dialog.units->text(), "INCHES");
        dialog.TopMargin->setText("3");
        dialog.reject();
    }
    EXPECT_EQ(services::Settings().Page.PrintMarginTop, before.PrintMarginTop);
    EXPECT_EQ(Stored("PrintMarginTop"), "<none>");
}

TEST(PageLength, ParsedWithEitherDecimalSymbol) {
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    EXPECT_FLOAT_EQ(ParsePageLength("1,27"), 1.27f);
    EXPECT_FLOAT_EQ(ParsePageLength(" 0.5 "), 0.5f);
    EXPECT_FLOAT_EQ(ParsePageLength("x1"), 0.0f);
    EXPECT_FLOAT_EQ(ParsePageLength("2cm"), 2.0f);
}

}  // namespace
}  // namespace korvane::report::testing
