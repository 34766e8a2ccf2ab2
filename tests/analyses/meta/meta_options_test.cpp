// meta_options_test.cpp: the calculation and plot option dialogs: what they show, what they
// store, and the settings file they write (or leave alone on Cancel).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>

#include "analyses/meta/meta_options_window.h"
#include "launch/option_form.h"
#include "services/settings_file.h"
#include "tests/analyses/frame/analysis_test_support.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;
using Press = launch::ScriptedOptionsDialogService::Press;

class MetaOptionsDialogs : public AnalysisTest {
public:
    QString IniFile() const {
        QFile f(services::SettingsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Stands in for the real dialogs: an answer is queued before EditMetaOptions is called, its
    // callback edits the form, the button is then pressed, and Shown() lists the forms in order.
    launch::ScopedScriptedOptions options;
};

TEST_F(MetaOptionsDialogs, CalculationOptionsStoreAndReload) {
    struct Case {
        const char* name;
        QString typed;  // empty: choose the list's first entry
        // -9 is the code under which the treatment-arm correction is stored, not an amount.
        double stored;
    };
    // Typed text is matched to the list entry without regard to case or a trailing blank; other
    // text is read as a number, and text that is none gives 0.
    const Case cases[] = {
        {"list entry", QString(), -9},
        {"typed in capitals with a blank", QStringLiteral("TREATMENT ARM "), -9},
        {"number", QStringLiteral("0.01"), 0.01},
        {"no number", QStringLiteral("none"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services::ResetSettings();
        // Both check boxes start opposite to what the callback sets, so a dialog that stored
        // nothing would fail the test.
        services::Settings().Meta = {0.5, false, true, 1, true};
        options->Queue(Press::Ok, [&](launch::OptForm& f) {
            if (c.typed.isEmpty())
                f.Sel(0)->setCurrentIndex(0);
            else
                f.Sel(0)->setEditText(c.typed);
            f.Chk(0)->setChecked(false);
            f.Chk(1)->setChecked(true);
        });
        EditMetaOptions(false);
        const services::MetaOptions& m = services::Settings().Meta;
        EXPECT_EQ(m.ContinuityCorrection, c.stored);
        EXPECT_FALSE(m.ExactMethods);
        EXPECT_TRUE(m.DelayedCorrection);
        // Round trip through the settings file.
        services::ResetSettings();
        // The reset above clears the values in memory, so that ones still held there cannot pass
        // for ones read from the file.
        services::LoadSettings();
        EXPECT_EQ(services::Settings().Meta.ContinuityCorrection, c.stored);
        EXPECT_TRUE(services::Settings().Meta.DelayedCorrection);
        EXPECT_FALSE(services::Settings().Meta.ExactMethods);
    }
    // The record keeps the form as it opened, before the callback: the first case picks Treatment
    // arm and clears the exact box, yet 0.5 and a ticked box are expected here.
    const launch::OptFormShown& shown = options->Shown().front();
    EXPECT_EQ(shown.caption, "Meta-Analysis Calculation Options");
    ASSERT_EQ(shown.lists.size(), 1u);
    EXPECT_EQ(shown.lists[0].label, "Continuity correction for sparse tables");
    EXPECT_EQ(shown.lists[0].entries, QStringList({"Treatment arm", "0.5", "0.01"}));
    EXPECT_EQ(shown.lists[0].text, "0.5");
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[0].caption, "Try exact methods (can be slow)");
    EXPECT_TRUE(shown.items[0].value);
    EXPECT_EQ(shown.items[1].caption, "Delay continuity correction");
    EXPECT_FALSE(shown.items[1].value);

    // The stored treatment-arm correction opens as its list text.
    services::Settings().Meta.ContinuityCorrection = -9;
    options->Queue(Press::Cancel);
    EditMetaOptions(false);
    EXPECT_EQ(options->Shown().back().lists[0].text, "Treatment arm");
}

TEST_F(MetaOptionsDialogs, PlotOptionsStoreTheAxisAndLimitLines) {
    // Buttons 0 to 6 are the axes 1 to 7; with none of the first six the axis is 7.
    for (int button = 0; button <= 6; ++button) {
        SCOPED_TRACE(button);
        services::Settings().Meta.BiasPlotAxis = 1;
        services::Settings().Meta.BiasPlotCI = true;
        options->Queue(Press::Ok, [&](launch::OptForm& f) {
            f.Opt(button)->setChecked(true);
            // Index 7 continues the numbering of the seven option buttons, so the check box is
            // Chk(7) and not Chk(0).
            f.Chk(7)->setChecked(false);
        });
        EditMetaOptions(true);
        EXPECT_EQ(services::Settings().Meta.BiasPlotAxis, button + 1);
        EXPECT_FALSE(services::Settings().Meta.BiasPlotCI);
        services::ResetSettings();
        services::LoadSettings();
        EXPECT_EQ(services::Settings().Meta.BiasPlotAxis, button + 1);
        EXPECT_FALSE(services::Settings().Meta.BiasPlotCI);
    }
    // The first pass opened with axis 1 and the limit lines on, hence items 0 and 7 are expected
    // to be set.
    const launch::OptFormShown& shown = options->Shown().front();
    EXPECT_EQ(shown.caption, "Vertical Axis in Meta-Analysis Bias Plot");
    EXPECT_TRUE(shown.lists.empty());
    ASSERT_EQ(shown.items.size(), 8u);
    // Item 4 is the fifth button, which stores axis 5.
    EXPECT_EQ(shown.items[4].caption, "1/log(sample size)");
    EXPECT_TRUE(shown.items[4].optionButton);
    EXPECT_TRUE(shown.items[0].value);
    EXPECT_EQ(shown.items[7].caption, "include CI if relevant");
    EXPECT_FALSE(shown.items[7].optionButton);
    EXPECT_TRUE(shown.items[7].value);
}

TEST_F(MetaOptionsDialogs, CancelChangesNothing) {
    for (bool plot : {false, true}) {
        SCOPED_TRACE(plot);
        // Removed first, so that its absence at the end shows that Cancel wrote nothing.
        QFile::remove(services::SettingsFile());
        services::Settings().Meta = {0.5, false, true, 3, true};
        // One callback serves both dialogs, although the plot dialog shows no list and the
        // calculation dialog no option buttons; it depends on the form giving out those controls
        // all the same.
        options->Queue(Press::Cancel, [](launch::OptForm& f) {
            f.Sel(0)->setEditText(QStringLiteral("0.2"));
            f.Chk(0)->setChecked(false);
            f.Opt(0)->setChecked(true);
        });
        EditMetaOptions(plot);
        // The edits differ from the stored values (0.2 for 0.5, unticked for ticked, axis 1 for
        // 3), so one that got past Cancel would show.
        EXPECT_EQ(services::Settings().Meta.ContinuityCorrection, 0.5);
        EXPECT_TRUE(services::Settings().Meta.ExactMethods);
        EXPECT_EQ(services::Settings().Meta.BiasPlotAxis, 3);
        EXPECT_FALSE(QFile::exists(services::SettingsFile()));
    }
}

}  // namespace
}  // namespace korvane::analyses::meta
