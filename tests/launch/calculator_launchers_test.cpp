// calculator_launchers_test.cpp: the launch protocol with stand-in calculator windows: what
// each form is told, owner, fresh loading, the busy pointer, faults and a second launch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/calculator_launchers.h"

#include <QPushButton>
#include <QTextEdit>
#include <stdexcept>

#include "platform/profile/profile_file.h"
#include "tests/launch/launch_fixture.h"

namespace dlg = korvane::platform::dialogs;
namespace sv = korvane::services;
using namespace korvane::launch;

namespace {

// A calculator window with the parts the launcher addresses.
class StandInForm final : public QDialog {
public:
    // The launcher finds the parts by object name, so the caller passes the name its family
    // expects, or an empty one for a form without a clear button. The counter goes up on
    // construction and may be null.
    StandInForm(const QString& clearButton, int* built) {
        if (built != nullptr) ++*built;
        // This is the designed size that the distribution calculator test expects to find
        // unchanged.
        resize(400, 300);
        // The dialog is the parent of both widgets and deletes them with itself.
        auto* out = new QTextEdit(this);
        out->setObjectName("Out");
        if (!clearButton.isEmpty()) {
            auto* clear = new QPushButton(this);
            clear->setObjectName(clearButton);
        }
    }
};

class LauncherTest : public korvane::launch::testing::LaunchTest {
protected:
    // Registrations outlive a single test, so each test starts by clearing them and chooses for
    // itself which windows exist.
    void SetUp() override {
        LaunchTest::SetUp();
        for (const QString& f : {kCountsCalculatorForm, kFormulaCalculatorForm,
                                 kDistributionCalculatorForm, kPlotFunctionForm})
            UnregisterCalculatorForm(f);
    }
    // The factories made by RegisterAll capture this fixture, so they have to be withdrawn before
    // it is destroyed.
    void TearDown() override {
        for (const QString& f : {kCountsCalculatorForm, kFormulaCalculatorForm,
                                 kDistributionCalculatorForm, kPlotFunctionForm})
            UnregisterCalculatorForm(f);
        LaunchTest::TearDown();
    }
    // Registering builds nothing; a form is made only when a launcher calls its factory, which is
    // why built_ counts launches. The counts form names its clear button "Clearb" and the formula
    // form "Clear", while the other two have none.
    void RegisterAll() {
        RegisterCalculatorForm(kCountsCalculatorForm,
                               [this] { return track(new StandInForm("Clearb", &built_)); });
        RegisterCalculatorForm(kFormulaCalculatorForm,
                               [this] { return track(new StandInForm("Clear", &built_)); });
        RegisterCalculatorForm(kDistributionCalculatorForm,
                               [this] { return track(new StandInForm({}, &built_)); });
        RegisterCalculatorForm(kPlotFunctionForm,
                               [this] { return track(new StandInForm({}, &built_)); });
    }
    // Remembers a form without owning it. The QPointer turns null when the form is deleted, which
    // is how tests see that a launch unloaded its window.
    QDialog* track(QDialog* f) {
        forms_.push_back(f);
        return f;
    }
    int built_ = 0;
    std::vector<QPointer<QDialog>> forms_;
};

TEST_F(LauncherTest, UnregisteredWindowsAreNotLaunched) {
    ScopedScriptedCalculatorShow script;
    // With no factory registered, the launcher reports itself unavailable, and calling it anyway
    // shows nothing and leaves the normal pointer.
    EXPECT_FALSE(LauncherAvailable("LaunchChiSquareCalculator"));
    LaunchChiSquareCalculator(10, 0);
    LaunchPlotFunction(10);
    EXPECT_TRUE(script->Shown().empty());
    EXPECT_EQ(dlg::ScreenPointer(), 0);
    // One registered form can serve several launchers: the formula form alone makes both the
    // randomization and the sample size launcher available.
    RegisterCalculatorForm(kFormulaCalculatorForm,
                           [] { return new StandInForm("Clear", nullptr); });
    QStringList bound;
    BindAvailableLaunchers([&](const QString& name, std::function<void(int32_t, int16_t)> run) {
        bound << name;
        EXPECT_TRUE(static_cast<bool>(run));
    });
    EXPECT_EQ(bound, QStringList({"LaunchRandomizationCalculator", "LaunchSampleSizeCalculator"}));
}

TEST_F(LauncherTest, EachFamilyLauncherTellsItsForm) {
    RegisterAll();
    ScopedScriptedCalculatorShow script;
    // Each row gives a launcher, the sub-item passed to it, and what the form must then have been
    // told. The sub-item arrives as text in the clear button's tag, and only the chi-square form
    // is owned by the main window.
    const struct {
        void (*launch)(int32_t, int16_t);
        int16_t subItem;
        const char* form;
        const char* tag;
        const char* clearTag;
        bool owned;
    } rows[] = {
        {LaunchChiSquareCalculator, 0, "Analysis", "Chi", "0", true},  // "0", never empty
        {LaunchRatesCalculator, 3, "Analysis", "Rate", "3", false},
        {LaunchExactTestsCalculator, 6, "Analysis", "Exact", "6", false},
        {LaunchClinicalEpiCalculator, 5, "Analysis", "Misc", "5", false},  // Maxwell's entry
        {LaunchProportionsCalculator, 2, "Analysis", "Prop", "2", false},
        {LaunchRandomizationCalculator, 1, "formula", "Random", "1", false},
        {LaunchSampleSizeCalculator, 8, "formula", "Size", "8", false},
    };
    // The value is raised before each launch, so the contexts run from 3001 to 3007 and one left
    // over from the previous launch would fail the comparison.
    int32_t help = 3000;
    for (const auto& r : rows) {
        r.launch(++help, r.subItem);
        const CalculatorShown& s = script->Shown().back();
        EXPECT_EQ(s.formName, r.form) << r.tag;
        EXPECT_EQ(s.tag, r.tag);
        EXPECT_EQ(s.helpContext, help) << r.tag;
        EXPECT_TRUE(s.hasResultBox);
        // The help context is set on the result box as well as on the form.
        EXPECT_EQ(s.resultBoxHelpContext, help) << r.tag;
        EXPECT_EQ(s.clearButtonTag, r.clearTag) << r.tag;
        EXPECT_EQ(s.ownedByMain, r.owned) << r.tag;
        // The placement's hourglass is up until the form paints.
        EXPECT_EQ(s.screenPointerAtShow, 11) << r.tag;
    }
    // Every launch loaded its own form and unloaded it afterwards.
    EXPECT_EQ(built_, 7);
    // All seven pointers must be null, so no launch left its window behind.
    for (const auto& f : forms_) EXPECT_TRUE(f.isNull());
    EXPECT_FALSE(LaunchInProgress());
}

TEST_F(LauncherTest, DistributionCalculatorKeepsItsDesignedSize) {
    RegisterAll();
    ScopedScriptedCalculatorShow script;
    const QString ini = sv::SettingsFile();
    namespace pf = korvane::platform::profile;
    // A stored placement much larger than the form is written first; if the launcher applied its
    // width and height, the size seen at the showing would differ from 400 by 300.
    pf::WriteProfileString(ini, "pdf", "Top", "300");
    pf::WriteProfileString(ini, "pdf", "Left", "300");
    pf::WriteProfileString(ini, "pdf", "Width", "9000");
    pf::WriteProfileString(ini, "pdf", "Height", "8000");
    QSize sizeAtShow;
    // The size is copied while the form is up, because the form is gone once the launcher returns.
    script->Queue([&](QDialog* f) { sizeAtShow = f->size(); });
    LaunchDistributionCalculator(77, 4);
    ASSERT_EQ(script->Shown().size(), 1u);
    // This form has no clear button, and the sub-item goes into the tag of the form itself.
    EXPECT_EQ(script->Shown()[0].tag, "4");
    EXPECT_EQ(script->Shown()[0].helpContext, 77);
    EXPECT_FALSE(script->Shown()[0].ownedByMain);
    EXPECT_EQ(sizeAtShow, QSize(400, 300));
}

TEST_F(LauncherTest, PlotterIsCentredAndLeavesTheNormalPointer) {
    RegisterAll();
    ScopedScriptedCalculatorShow script;
    QPoint centre;
    // The position must be read during the showing, since the form is deleted afterwards.
    script->Queue([&](QDialog* f) { centre = f->frameGeometry().center(); });
    LaunchPlotFunction(88);
    ASSERT_EQ(script->Shown().size(), 1u);
    EXPECT_EQ(script->Shown()[0].helpContext, 88);
    // The tolerance covers the rounding of centres to whole pixels.
    EXPECT_NEAR(centre.x(), main_.frameGeometry().center().x(), 2);
    EXPECT_EQ(dlg::ScreenPointer(), 0);
}

TEST_F(LauncherTest, ClosingTheFormEndsTheLaunch) {
    RegisterAll();
    ScopedScriptedCalculatorShow script;
    // The form closes itself during the showing, as a user would do it; the launch must still
    // delete it and clear the running state.
    script->Queue([](QDialog* f) { f->close(); });
    LaunchProportionsCalculator(5, 1);
    EXPECT_EQ(script->Shown().size(), 1u);
    EXPECT_TRUE(forms_.back().isNull());
    EXPECT_FALSE(LaunchInProgress());
}

TEST_F(LauncherTest, ASecondLaunchWhileOneRunsIsIgnored) {
    RegisterAll();
    ScopedScriptedCalculatorShow script;
    bool inProgress = false;
    // The callback runs inside the outer launch, so both calls in it meet a launch in progress.
    // They return without building or showing a form, which leaves both counts at 1.
    script->Queue([&](QDialog*) {
        inProgress = LaunchInProgress();
        LaunchRatesCalculator(9, 0);  // a queued second click
        LaunchPlotFunction(9);
    });
    LaunchChiSquareCalculator(8, 4);
    EXPECT_TRUE(inProgress);
    EXPECT_EQ(script->Shown().size(), 1u);
    EXPECT_EQ(built_, 1);
    LaunchRatesCalculator(9, 0);  // once it is over, launches run again
    EXPECT_EQ(script->Shown().size(), 2u);
}

TEST_F(LauncherTest, FaultsSkipTheirStepAndLeaveNoHourglass) {
    ScopedScriptedCalculatorShow script;
    // The factory fails before there is a form to show. The launcher must catch the exception,
    // restore the pointer and clear the running state, or later launches would be ignored.
    RegisterCalculatorForm(kCountsCalculatorForm,
                           []() -> QDialog* { throw std::runtime_error("load failed"); });
    LaunchChiSquareCalculator(1, 0);
    EXPECT_TRUE(script->Shown().empty());
    EXPECT_EQ(dlg::ScreenPointer(), 0);
    EXPECT_FALSE(LaunchInProgress());

    // A factory that returns null is treated like a failed load: nothing is shown and the pointer
    // is normal again.
    RegisterCalculatorForm(kCountsCalculatorForm, []() -> QDialog* { return nullptr; });
    LaunchExactTestsCalculator(1, 0);
    EXPECT_TRUE(script->Shown().empty());
    EXPECT_EQ(dlg::ScreenPointer(), 0);

    // A form that fails while it is shown is still unloaded.
    RegisterAll();
    // RegisterAll has replaced the null factory, so this launch gets a real form and fails only
    // once it is up. The showing is recorded before the queued callback throws, hence the count of
    // 1.
    script->Queue([](QDialog*) { throw std::runtime_error("paint failed"); });
    LaunchRatesCalculator(2, 1);
    EXPECT_EQ(script->Shown().size(), 1u);
    EXPECT_TRUE(forms_.back().isNull());
    EXPECT_EQ(dlg::ScreenPointer(), 0);
    EXPECT_FALSE(LaunchInProgress());
}

}  // namespace
