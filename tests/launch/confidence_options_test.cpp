// confidence_options_test.cpp: the confidence prompt and the Analysis Options window with its
// round trip through the settings file.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/confidence_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "platform/dialogs/message_box.h"
#include "platform/profile/profile_file.h"
#include "tests/launch/launch_fixture.h"

namespace dlg = korvane::platform::dialogs;
namespace rt = korvane::platform::runtime;
namespace sv = korvane::services;
using namespace korvane::launch;
using Press = ScriptedOptionsDialogService::Press;

namespace {

class ConfidenceTest : public korvane::launch::testing::LaunchTest {
protected:
    // Returns an action for the script that chooses a list entry by position. It runs while the
    // form is shown and holds its own copy of the index.
    static std::function<void(OptForm&)> Pick(int index) {
        return [index](OptForm& f) { f.Sel(0)->setCurrentIndex(index); };
    }
    // Puts text into the edit field without choosing a list entry, as typing does.
    static std::function<void(OptForm&)> Type(const QString& text) {
        return [text](OptForm& f) { f.Sel(0)->setEditText(text); };
    }
    QString Key(const char* key) {
        return korvane::platform::profile::ReadProfileString(sv::SettingsFile(), "Analyses", key,
                                                             "<none>");
    }
};

TEST_F(ConfidenceTest, AStoredDefaultAsksNothing) {
    ScopedScriptedOptions script;
    const struct {
        // Stored percentages from 1 to 99 are divided by 100, so 97 gives 0.97; 100 and 250 are
        // out of range and fall back to 0.95.
        int32_t stored;
        double level;
    } rows[] = {{95, 0.95}, {97, 0.97}, {80, 0.80}, {1, 0.01}, {100, 0.95}, {250, 0.95}};
    for (const auto& r : rows) {
        sv::Settings().DefaultConfidence = r.stored;
        EXPECT_EQ(AskConfidenceLevel(), std::optional<double>(r.level)) << r.stored;
    }
    EXPECT_TRUE(script->Shown().empty());
}

TEST_F(ConfidenceTest, PromptRemembersTheChoiceAndCancelStops) {
    ScopedScriptedOptions script;
    // A stored default of 0 means that there is none, so each call has to ask.
    sv::Settings().DefaultConfidence = 0;
    // Entry 0 of the list is 80, which comes back as the fraction 0.80.
    script->Queue(Press::Ok, Pick(0));
    EXPECT_EQ(AskConfidenceLevel(), std::optional<double>(0.80));
    script->Queue(Press::Cancel);
    // A cancel is reported as an empty result, so callers can tell it from any level.
    EXPECT_EQ(AskConfidenceLevel(), std::nullopt);
    ASSERT_EQ(script->Shown().size(), 2u);
    const OptFormShown& first = script->Shown()[0];
    EXPECT_EQ(first.caption, "Select confidence interval");
    EXPECT_EQ(first.helpContext, 1200);
    EXPECT_TRUE(first.items.empty());
    ASSERT_EQ(first.lists.size(), 1u);
    EXPECT_EQ(first.lists[0].label, "Confidence (%)");
    EXPECT_EQ(first.lists[0].entries, QStringList({"80", "85", "90", "95", "99"}));
    EXPECT_EQ(first.lists[0].text, "95");  // the first prompt shows 95
    // The second prompt opens with the 80 chosen in the first. The text is recorded when the form
    // appears, before the queued action changes it.
    EXPECT_EQ(script->Shown()[1].lists[0].text, "80");
    // Closing the window from its title bar cancels too.
    script->Queue(Press::Close);
    EXPECT_EQ(AskConfidenceLevel(), std::nullopt);
}

TEST_F(ConfidenceTest, TypedLevelsAreTakenAsTypedOrRefused) {
    ScopedScriptedOptions script;
    dlg::ScopedScriptedMessages messages;
    sv::Settings().DefaultConfidence = 0;
    script->Queue(Press::Ok, Type("97.5"));
    EXPECT_EQ(AskConfidenceLevel(), std::optional<double>(0.975));
    EXPECT_TRUE(messages->Shown().empty());
    // A typed entry leaves no list entry chosen for the next prompt. Levels of 0, 100 and
    // more, below 0 or no number at all are refused and the prompt comes back.
    for (const char* bad : {"150", "100", "0", "-5", "abc"}) {
        // Each round needs two answers: the first prompt takes the bad text and refuses it, and
        // the prompt that comes back takes entry 2, which is 90.
        script->Queue(Press::Ok, Type(bad));
        script->Queue(Press::Ok, Pick(2));
        EXPECT_EQ(AskConfidenceLevel(), std::optional<double>(0.90)) << bad;
    }
    // One message for each refused text; the valid 97.5 and the list choices add none.
    ASSERT_EQ(messages->Shown().size(), 5u);
    EXPECT_EQ(messages->Shown()[0].prompt, kConfidenceRangeError);
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    // Showing 0 was the prompt for 97.5, so showing 1 is the first prompt of the loop and opens
    // without a choice.
    EXPECT_EQ(script->Shown()[1].lists[0].text, "");  // after the typed 97.5
    EXPECT_EQ(script->Shown()[1].lists[0].listIndex, -1);
    // Refused, then cancelled: the analysis stops.
    script->Queue(Press::Ok, Type("100"));
    script->Queue(Press::Cancel);
    EXPECT_EQ(AskConfidenceLevel(), std::nullopt);
}

TEST_F(ConfidenceTest, TypedLevelInACommaLocale) {
    // The provider is in force until the end of the test, so the typed text is read with a comma
    // as its decimal sign: "97,5" gives 0.975.
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    ScopedScriptedOptions script;
    sv::Settings().DefaultConfidence = 0;
    script->Queue(Press::Ok, Type("97,5"));
    EXPECT_EQ(AskConfidenceLevel(), std::optional<double>(0.975));
}

TEST_F(ConfidenceTest, OptionsWindowShowsTheStoredSettings) {
    ScopedScriptedOptions script;
    sv::ProgramSettings& s = sv::Settings();
    // Slots 1 to 5 stand for 95, 99, 90, 85 and 80 percent. A stored value of 0 or below leaves
    // the default box unchecked with slot 1 preselected, and 97, which has no button of its own,
    // also shows slot 1 but with the box checked.
    const struct {
        int32_t stored;
        bool useDefault;
        int optionSlot;
    } rows[] = {{0, false, 1}, {-3, false, 1}, {95, true, 1}, {99, true, 2},
                {90, true, 3}, {85, true, 4},  {80, true, 5}, {97, true, 1}};
    for (const auto& r : rows) {
        s.DefaultConfidence = r.stored;
        // The group setting is on in one row only, so a check box that always showed the same
        // state would fail.
        s.UseGroupID = r.stored == 90;
        s.DecimalPlaces = 4;
        s.DecimalPlacesP = 7;
        script->Queue(Press::Cancel);
        EXPECT_FALSE(AnalysisOptionsDialog());
        const OptFormShown& shown = script->Shown().back();
        EXPECT_EQ(shown.caption, "Analysis Options");
        ASSERT_EQ(shown.items.size(), 7u);
        EXPECT_EQ(shown.items[0].value, r.useDefault) << r.stored;
        // All five buttons are checked, not just the expected one, so that exactly one is seen to
        // be on.
        for (int slot = 1; slot <= 5; ++slot)
            EXPECT_EQ(shown.items[static_cast<size_t>(slot)].value, slot == r.optionSlot)
                << r.stored << " " << slot;
        EXPECT_EQ(shown.items[6].caption, "Select data by group identifier");
        EXPECT_EQ(shown.items[6].value, r.stored == 90);
        ASSERT_EQ(shown.lists.size(), 2u);
        EXPECT_EQ(shown.lists[0].label, "Decimal places for statistics");
        EXPECT_EQ(shown.lists[0].entries.size(), 11);
        EXPECT_EQ(shown.lists[0].text, "4");
        EXPECT_EQ(shown.lists[1].label, "Decimal places for P values");
        EXPECT_EQ(shown.lists[1].entries, QStringList({"3", "4", "5", "6", "7"}));
        EXPECT_EQ(shown.lists[1].text, "7");
        EXPECT_EQ(s.DefaultConfidence, r.stored);  // Cancel changes nothing
    }
    // Absent keys show that a cancelled window leaves the file untouched as well as the settings
    // in memory.
    EXPECT_EQ(Key("DefaultConfidence"), "<none>");  // nor writes anything
}

TEST_F(ConfidenceTest, OkWithoutChangesKeepsTheSettings) {
    ScopedScriptedOptions script;
    // Level 0 is included because slot 1 is preselected even then: OK must follow the unchecked
    // default box and keep 0, not store 95.
    for (int32_t level : {0, 90, 99}) {
        sv::Settings().DefaultConfidence = level;
        sv::Settings().DecimalPlaces = 6;
        sv::Settings().DecimalPlacesP = 4;
        script->Queue(Press::Ok);
        EXPECT_TRUE(AnalysisOptionsDialog());
        EXPECT_EQ(sv::Settings().DefaultConfidence, level);
        EXPECT_EQ(Key("DefaultConfidence"), QString::number(level));
    }
}

TEST_F(ConfidenceTest, OptionsRoundTripThroughTheSettingsFile) {
    ScopedScriptedOptions script;
    sv::ProgramSettings& s = sv::Settings();
    s.DefaultConfidence = 0;
    s.UseGroupID = false;
    s.DecimalPlaces = 6;
    s.DecimalPlacesP = 4;
    // Slot 5 counts only together with the check box in slot 0, which turns the stored default on.
    // One decimal list is set by entry and the other by text, so both ways of input are covered.
    script->Queue(Press::Ok, [](OptForm& f) {
        f.Chk(0)->setChecked(true);
        f.Opt(5)->setChecked(true);  // 80 %
        f.Chk(6)->setChecked(true);
        f.Sel(0)->setCurrentIndex(8);  // "10"
        f.Sel(1)->setEditText("5");
    });
    EXPECT_TRUE(AnalysisOptionsDialog());
    EXPECT_EQ(Key("DefaultConfidence"), "80");
    EXPECT_EQ(Key("UseGroupID"), "True");
    EXPECT_EQ(Key("DecimalPlaces"), "10");
    EXPECT_EQ(Key("DecimalPlacesP"), "5");
    // The settings in memory are cleared first, so the values checked after loading can come only
    // from the file. The reference s stays usable because both calls work on the same settings
    // object.
    sv::ResetSettings();
    sv::LoadSettings();
    EXPECT_EQ(s.DefaultConfidence, 80);
    EXPECT_TRUE(s.UseGroupID);
    EXPECT_EQ(s.DecimalPlaces, 10);
    EXPECT_EQ(s.DecimalPlacesP, 5);
    // The loaded values show in the next window.
    script->Queue(Press::Cancel);
    AnalysisOptionsDialog();
    // The loaded 80 percent must select slot 5 again, which closes the round trip from window to
    // file and back.
    EXPECT_TRUE(script->Shown().back().items[5].value);
    EXPECT_EQ(script->Shown().back().lists[0].text, "10");
}

TEST_F(ConfidenceTest, DecimalPlacesOutsideTheirRangeFallBack) {
    ScopedScriptedOptions script;
    sv::Settings().DecimalPlaces = 6;
    sv::Settings().DecimalPlacesP = 4;
    // Both texts are numbers beyond their ranges. The window still closes with OK, and each value
    // is replaced by its own fallback, 6 for statistics and 3 for P values.
    script->Queue(Press::Ok, [](OptForm& f) {
        f.Sel(0)->setEditText("15");
        f.Sel(1)->setEditText("8");
    });
    EXPECT_TRUE(AnalysisOptionsDialog());
    EXPECT_EQ(sv::Settings().DecimalPlaces, 6);
    EXPECT_EQ(sv::Settings().DecimalPlacesP, 3);  // 3, not the missing key's 4
    EXPECT_EQ(Key("DecimalPlacesP"), "3");
    // Text that is no number, and an empty field, end at the same fallbacks as numbers out of
    // range.
    script->Queue(Press::Ok, [](OptForm& f) {
        f.Sel(0)->setEditText("many");
        f.Sel(1)->setEditText("");
    });
    EXPECT_TRUE(AnalysisOptionsDialog());
    EXPECT_EQ(sv::Settings().DecimalPlaces, 6);
    EXPECT_EQ(sv::Settings().DecimalPlacesP, 3);
}

}  // namespace
