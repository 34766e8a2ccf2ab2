// report_defaults_test.cpp: the page defaults dialog stores its values in the settings file
// and new reports take them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_defaults.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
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
    dialog.TopMargin->setText("0");
    dialog.BottomMargin->setText("2.5");
    dialog.HangingIndent->setText("0.5");
    dialog.Ok();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const services::ReportPageSettings& p = services::Settings().Page;
    EXPECT_EQ(p.PrintMarginTop, 0.0f);
    EXPECT_EQ(p.PrintMarginBottom, 2.5f);
    EXPECT_EQ(p.PrintMarginLeft, 1.0f);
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

// Margins and indents as Page Setup takes them: a box that holds no number or a length below
// 0 is refused, naming the box, and so are margins that leave a new report's page less than
// 1 cm for text; nothing is stored and the dialog stays open.
TEST_F(PageDefaults, LengthsThatCannotBeUsedAreRefusedNamingTheBox) {
    services::LoadSettings();
    platform::dialogs::ScopedScriptedMessages messages;
    struct Case {
        const char* boxes[7];  // top, bottom, left, right margins; left, hanging, right indents
        const char* problem;   // nullptr: taken
    };
    const Case cases[] = {
        {{"1", "1", "1", "1", "0.25", "0.25", "0"}, nullptr},
        {{"1", "1", "50", "1", "0", "0", "0"},
         "The left and right margins (50.0 cm and 1.0 cm) leave no room for text across the "
         "page"},
        {{"1", "1", "-3", "1", "0", "0", "0"}, "The Left margin must be 0 or more, not -3.0 cm."},
        {{"1", "-3", "1", "1", "0", "0", "0"}, "The Bottom margin must be 0 or more, not -3.0 cm."},
        {{"20", "20", "1", "1", "0", "0", "0"},
         "The top and bottom margins (20.0 cm and 20.0 cm) leave no room for text down the page"},
        {{"1", "1", "1", "1", "abc", "0", "0"},
         "The Left indent must be a number: \"abc\" is not one."},
        {{"1", "1", "1", "1", "0", "-1", "0"},
         "The Hanging indent must be 0 or more, not -1.0 cm."},
        {{"1", "1", "1", "1", "0", "0", ""},
         "The Right indent must be a number: its box is empty."},
        {{"x", "1", "1", "1", "0", "0", "0"}, "The Top margin must be a number: \"x\" is not one."},
        // Indents that leave less than 1 cm between them on the text between margins of 1 cm
        // (19 cm on A4, 19.6 cm on Letter): the box further right is named.
        {{"1", "1", "1", "1", "12", "0.25", "8"},
         "The Left and Right indents (12.0 cm and 8.0 cm) leave no room for text between the "
         "margins"},
        {{"1", "1", "1", "1", "0", "10", "8.6"},
         "The Hanging and Right indents (10.0 cm and 8.6 cm) leave no room for text between the "
         "margins"},
        {{"1", "1", "1", "1", "10", "0.25", "7"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem ? c.problem : "taken");
        services::LoadSettings();
        const services::ReportPageSettings before = services::Settings().Page;
        const QString storedBefore = Stored("PrintMarginLeft");
        messages->ClearShown();
        ReportDefaults dialog;
        QLineEdit* boxes[7] = {dialog.TopMargin,   dialog.BottomMargin, dialog.LeftMargin,
                               dialog.RightMargin, dialog.LeftIndent,   dialog.HangingIndent,
                               dialog.RightIndent};
        for (int i = 0; i < 7; ++i) boxes[i]->setText(QString::fromLatin1(c.boxes[i]));
        dialog.Ok();
        if (c.problem == nullptr) {
            EXPECT_TRUE(messages->Shown().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            continue;
        }
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(QString::fromLatin1(c.problem)))
            << messages->Shown()[0].prompt.toStdString();
        // The box the message names first has the keyboard.
        const QString named = messages->Shown()[0].prompt.section(u' ', 1, 1);
        QWidget* focused = dialog.focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->objectName().startsWith(named, Qt::CaseInsensitive) ||
                    QString::fromLatin1(c.problem).startsWith(QStringLiteral("The top")))
            << focused->objectName().toStdString();
        EXPECT_EQ(messages->Shown()[0].caption,
                  QStringLiteral("Default Page Settings for Reports"));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        const services::ReportPageSettings& after = services::Settings().Page;
        EXPECT_EQ(after.PrintMarginLeft, before.PrintMarginLeft);
        EXPECT_EQ(after.PrintMarginBottom, before.PrintMarginBottom);
        EXPECT_EQ(after.PageIndentLeft, before.PageIndentLeft);
        EXPECT_EQ(Stored("PrintMarginLeft"), storedBefore);
    }
}

// The title bar shows the dialog's whole title.
TEST_F(PageDefaults, TheTitleIsShownWhole) {
    services::LoadSettings();
    ReportDefaults dialog;
    dialog.show();
    EXPECT_GE(dialog.width(), platform::dialogs::TitleBarWidth(&dialog));
}

TEST(PageLength, ParsedWithEitherDecimalSymbol) {
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    EXPECT_FLOAT_EQ(ParsePageLength("1,27"), 1.27f);
    EXPECT_FLOAT_EQ(ParsePageLength(" 0.5 "), 0.5f);
    EXPECT_FLOAT_EQ(ParsePageLength("x1"), 0.0f);
    EXPECT_FLOAT_EQ(ParsePageLength("2cm"), 2.0f);
    // What a box holds: a number, with either decimal symbol, and nothing after it.
    EXPECT_EQ(ReadPageLength("1,27"), 1.27f);
    EXPECT_EQ(ReadPageLength(" 0.5 "), 0.5f);
    EXPECT_EQ(ReadPageLength("-1"), -1.0f);
    EXPECT_EQ(ReadPageLength("2cm"), std::nullopt);
    EXPECT_EQ(ReadPageLength("x1"), std::nullopt);
    EXPECT_EQ(ReadPageLength(""), std::nullopt);
}

}  // namespace
}  // namespace korvane::report::testing
