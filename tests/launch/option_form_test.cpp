// option_form_test.cpp: the options window's item lists, layouts, carried-over state and
// results, scripted and as a real modal window offscreen.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/option_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/launch/launch_fixture.h"

namespace dlg = korvane::platform::dialogs;
namespace hlp = korvane::platform::help;
using namespace korvane::launch;

namespace {

// Drives the options window from its item string to the answers it leaves behind. The first two
// tests check the parsing and the slot arithmetic alone. The scripted ones queue a button press,
// call RunOptionsDialog and read the recorded snapshot, while the last two act on the real modal
// window from a callback. The form is one shared object reached through TheOptForm, so labels and
// lists are set on it before the call and answers are read from it afterwards.
class OptionFormTest : public korvane::launch::testing::LaunchTest {};

TEST_F(OptionFormTest, ItemListsSplitIntoCheckBoxesAndOptionButtons) {
    // A bar separates the items; a leading caret makes an option button and is not part of the
    // caption.
    const auto items = SplitOptionItems(
        "Use a default CI|^Default 95% CI|^Default 99% CI|^Default 90% CI|^Default 85% CI|"
        "^Default 80% CI|Select data by group identifier");
    ASSERT_EQ(items.size(), 7u);
    EXPECT_FALSE(items[0].optionButton);
    EXPECT_EQ(items[0].caption, "Use a default CI");
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(items[static_cast<size_t>(i)].optionButton) << i;
    EXPECT_EQ(items[1].caption, "Default 95% CI");
    EXPECT_FALSE(items[6].optionButton);
    EXPECT_TRUE(SplitOptionItems("").empty());
    // 25 captions go in and 22 come out, for slots 0 to 21; this is why 21 is the highest lastItem
    // in the layout test.
    QString many;
    for (int i = 0; i < 25; ++i) many += (i ? "|" : "") + QString::number(i);
    EXPECT_EQ(SplitOptionItems(many).size(), 22u);  // extra items get no control
}

TEST_F(OptionFormTest, LayoutHeights) {
    // Designed twips: no items 1000 base; items end 650 below the last slot's top.
    const struct {
        int lastItem;
        bool lists;
        int window, labelTop, listTop;
    } rows[] = {
        {-1, false, 1200, 680, 920},
        {-1, true, 1800, 680, 920},
        {6, false, 2170, 1650, 1890},  // seven items: last in row 3, top 1320
        {6, true, 2770, 1650, 1890},
        {21, false, 540 + 260 * 10 + 650 + 200, 540 + 2600 + 330, 540 + 2600 + 570},
    };
    // Two slots share a row, 260 apart from 540 down. For slot 6 the top is 540 + 3 * 260 = 1320,
    // the label 330 lower at 1650, the list 570 lower at 1890, and the window 1320 + 650 + 200 =
    // 2170, or 2770 when 800 replaces 200 for the lists. With no items the same sums start from
    // 350.
    for (const auto& r : rows) {
        const OptFormLayout l = LayoutOptForm(r.lastItem, r.lists);
        EXPECT_EQ(l.windowHeight, r.window) << r.lastItem;
        EXPECT_EQ(l.labelTop, r.labelTop) << r.lastItem;
        EXPECT_EQ(l.listTop, r.listTop) << r.lastItem;
    }
    EXPECT_EQ(OptSlotLeft(6), 180);
    EXPECT_EQ(OptSlotLeft(7), 3000);
    EXPECT_EQ(OptSlotTop(6), 1320);
    EXPECT_EQ(OptSlotTop(7), 1320);
}

TEST_F(OptionFormTest, ScriptedShowRecordsTheWindowAndReturnsOk) {
    ScopedScriptedOptions script;
    hlp::SetCurrentHelpContext(321);
    OptForm& f = TheOptForm();
    f.Label(0)->setText("Decimal places");
    // A list is shown only if its label has text, so emptying this one leaves Sel(0) as the single
    // list recorded below.
    f.Label(1)->setText(QString());
    f.Sel(0)->clear();
    f.Sel(0)->addItems({"2", "3"});
    f.Sel(0)->setCurrentIndex(1);
    // The snapshot is taken before this function changes the form: items[0] is recorded as checked
    // although the box is unchecked here.
    script->Queue(ScriptedOptionsDialogService::Press::Ok, [](OptForm& form) {
        form.Chk(0)->setChecked(false);
        form.Opt(2)->setChecked(true);
    });
    EXPECT_TRUE(RunOptionsDialog("Show tics|^Two sided|^One sided", "Tests"));
    ASSERT_EQ(script->Shown().size(), 1u);
    const OptFormShown& s = script->Shown()[0];
    EXPECT_EQ(s.caption, "Tests");
    EXPECT_EQ(s.helpContext, 321);  // CurrentHelpContext by default
    EXPECT_EQ(s.centredOver, &main_);
    // Three items end in slot 2, the second row, at 540 + 260; 650 and the 800 for a window with
    // lists follow.
    EXPECT_EQ(s.heightTwips, 540 + 260 + 650 + 800);
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_FALSE(s.items[0].optionButton);
    EXPECT_TRUE(s.items[0].value);  // check boxes start checked
    EXPECT_EQ(s.items[1].caption, "Two sided");
    EXPECT_FALSE(s.items[1].value);  // the selected option is the hidden Opt(0)
    EXPECT_EQ(s.items[2].slot, 2);
    ASSERT_EQ(s.lists.size(), 1u);
    EXPECT_EQ(s.lists[0].entries, QStringList({"2", "3"}));
    EXPECT_EQ(s.lists[0].text, "3");
    // The answers stay for the caller to read, and for the next call.
    EXPECT_EQ(TheOptForm().Tag(), "1");
    EXPECT_FALSE(TheOptForm().Chk(0)->isChecked());
    EXPECT_TRUE(TheOptForm().Opt(2)->isChecked());
    EXPECT_TRUE(RunOptionsDialog("Show tics|^Two sided|^One sided", "Tests", 77));
    // The second snapshot opens with the first call's answers, so the check boxes' initial checked
    // state applies only to a freshly loaded form.
    EXPECT_FALSE(script->Shown()[1].items[0].value);
    EXPECT_TRUE(script->Shown()[1].items[2].value);
    EXPECT_EQ(script->Shown()[1].helpContext, 77);
}

TEST_F(OptionFormTest, AnOptionLeftSelectedOutsideTheListFallsBackToTheFirst) {
    ScopedScriptedOptions script;
    // The two items below fill slots 0 and 1, so slot 3 is not on show, and without the fallback
    // neither visible button would be selected.
    TheOptForm().Opt(3)->setChecked(true);
    TheOptForm().Label(0)->setText(QString());
    TheOptForm().Label(1)->setText(QString());
    script->Queue(ScriptedOptionsDialogService::Press::Cancel);
    EXPECT_FALSE(RunOptionsDialog("^Two sided|^One sided", "Options"));
    const OptFormShown& s = script->Shown()[0];
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_TRUE(s.items[0].value);
    EXPECT_FALSE(s.items[1].value);
    EXPECT_TRUE(s.lists.empty());
    // Slots 0 and 1 share the first row, so two items add no row height; both labels are empty,
    // hence 200 and not 800.
    EXPECT_EQ(s.heightTwips, 540 + 650 + 200);
    // The tag is empty after Cancel and "1" after Ok, in step with the returned value.
    EXPECT_EQ(TheOptForm().Tag(), "");
}

TEST_F(OptionFormTest, ClosingFromTheTitleBarUnloadsTheWindow) {
    ScopedScriptedOptions script;
    TheOptForm().Chk(0)->setChecked(false);
    TheOptForm().Sel(0)->addItem("x");
    script->Queue(ScriptedOptionsDialogService::Press::Close);
    EXPECT_FALSE(RunOptionsDialog("A", "Options"));
    // Must be asked before TheOptForm is called again, because that call loads a new form.
    EXPECT_FALSE(OptFormLoaded());
    // Loaded afresh in its first state.
    OptForm& f = TheOptForm();
    EXPECT_TRUE(f.Chk(0)->isChecked());
    EXPECT_TRUE(f.Opt(0)->isChecked());
    EXPECT_EQ(f.Sel(0)->count(), 0);
    EXPECT_EQ(f.Sel(0)->currentText(), "Sel");
    EXPECT_EQ(f.windowTitle(), "Options");
}

TEST_F(OptionFormTest, RealWindowLayoutEscapeHelpAndOk) {
    dlg::SetScreenPointer(11);
    OptForm& f = TheOptForm();
    f.Label(0)->setText("First list");
    f.Label(1)->setText(QString());
    bool checked = false;
    // Registered before RunOptionsDialog, which does not return until the window is closed. A
    // failed ASSERT leaves only this function, so the checked flag shows that the body ran through
    // to the click.
    korvane::testing::WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<OptForm*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(dlg::ScreenPointer(), 0);  // the normal pointer while the window is up
        EXPECT_EQ(form->Chk(6)->y(), dlg::TwipsToPixels(1320));
        EXPECT_EQ(form->Chk(6)->x(), dlg::TwipsToPixels(180));
        EXPECT_EQ(form->Opt(1)->x(), dlg::TwipsToPixels(3000));
        // Each slot has both a check box and an option button, and at most one is shown: slot 1
        // holds an option, so Chk(1) is hidden, and slot 7 lies past the seven items.
        EXPECT_FALSE(form->Opt(1)->isHidden());
        EXPECT_TRUE(form->Opt(7)->isHidden());
        EXPECT_TRUE(form->Chk(1)->isHidden());
        EXPECT_EQ(form->Label(0)->y(), dlg::TwipsToPixels(1650));
        EXPECT_EQ(form->Sel(0)->y(), dlg::TwipsToPixels(1890));
        EXPECT_FALSE(form->Sel(0)->isHidden());
        EXPECT_TRUE(form->Sel(1)->isHidden());
        EXPECT_EQ(form->HeightTwips(), 2770);
        // Escape presses Help (the window's own context); the window stays.
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        // F1 asks for CurrentHelpContext.
        QTest::keyClick(form->Chk(0), Qt::Key_F1);
        EXPECT_TRUE(form->isVisible());
        form->Chk(0)->setChecked(false);
        checked = true;
        form->Calc()->click();
    });
    hlp::SetCurrentHelpContext(55);
    const bool ok = RunOptionsDialog("Use a default CI|^A|^B|^C|^D|^E|Group", "Analysis", 1234);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(TheOptForm().Chk(0)->isChecked());
    EXPECT_EQ(dlg::ScreenPointer(), 11);  // the caller's pointer back
    // The order matters: Escape comes first with the 1234 passed to the call, then F1 with the 55
    // set beforehand.
    ASSERT_EQ(help_->Calls().size(), 2u);
    EXPECT_EQ(help_->Calls()[0].context, 1234);
    EXPECT_EQ(help_->Calls()[1].context, 55);
}

TEST_F(OptionFormTest, RealWindowCancelButton) {
    TheOptForm().Label(0)->setText(QString());
    TheOptForm().Label(1)->setText(QString());
    korvane::testing::WhenModalShown([](QWidget* w) {
        auto* form = qobject_cast<OptForm*>(w);
        ASSERT_NE(form, nullptr);
        // No items and no lists: 1000 + 200.
        EXPECT_EQ(form->HeightTwips(), 1200);
        form->CancelButton()->click();
    });
    EXPECT_FALSE(RunOptionsDialog(QString(), "Options"));
    EXPECT_TRUE(OptFormLoaded());  // Cancel only hides it
}

}  // namespace
