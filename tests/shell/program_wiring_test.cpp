// program_wiring_test.cpp: the program's routines reach the menus of the main window and of
// the document windows: Tools, About, options, window arrangement, number settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_wiring.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "graphics/graph_settings.h"
#include "graphics/graph_state.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/profile/profile_file.h"
#include "report/report_form.h"
#include "report/report_numbers.h"
#include "report/report_table.h"
#include "shell/main_window.h"
#include "shell/tools_menu.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/started_program.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using testing::Flush;

// The program as main() starts it, with one tool of the user's in place of the stored list.
class ProgramWiringTest : public korvane::testing::StartedProgramTest {
protected:
    // The base SetUp has to run first, as it starts the program and supplies main. The table is
    // then replaced and the menus rebuilt, for they would otherwise still show the stored tools.
    // Entry 0 is left empty and the user's tool sits at index 1, the number that M_Apps_1 in a
    // workbook's menu refers to.
    void SetUp() override {
        StartedProgramTest::SetUp();
        ToolsTable() = {ToolEntry{}, ToolEntry{QStringLiteral("&Editor"), QStringLiteral("kate")}};
        RebuildToolsMenus();
        main_ = main;
    }
    // Hidden items are left out and a separator becomes "-", so a whole menu can be compared as
    // one list, order included.
    static QStringList itemTexts(QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (a->isVisible()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    // The title is compared with its ampersand, as in "&Tools". The result is null when no
    // top-level item matches, so callers assert on it before use.
    QMenu* mainMenu(const QString& title) const {
        for (QAction* a : main_->menuBar()->actions())
            if (a->text() == title) return a->menu();
        return nullptr;
    }
    MainWindow* main_ = nullptr;
};

TEST_F(ProgramWiringTest, MainWindowToolsAboutAndOptionsAreBound) {
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("About Korvane..."))->isEnabled());
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("Options..."))->isEnabled());
    // The tools stand above one "Setup Tools" item, and run by their own command.
    QMenu* tools = mainMenu(QStringLiteral("&Tools"));
    ASSERT_NE(tools, nullptr);
    // Comparing the whole list also shows that rebuilding the menu did not leave a second
    // separator or a second "Setup Tools" item behind.
    EXPECT_EQ(itemTexts(tools), QStringList({"&Editor", "-", "&Setup Tools..."}));
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("&Setup Tools..."))->isEnabled());
    for (QAction* a : tools->actions())
        if (a->text() == QStringLiteral("&Editor")) a->trigger();
    EXPECT_EQ(toolsStarted, QStringList({"kate"}));
}

// The enabled state is brought up to date when the menu is about to show, so each change of the
// binding is followed by that signal before the item is checked: no routine gives a disabled item,
// a new routine an enabled one.
TEST_F(ProgramWiringTest, ARoutineBoundAfterTheWindowIsBuiltIsEnabledWhenItsMenuOpens) {
    QAction* risk = main_->MenuAction(QStringLiteral("&Risk (Prospective)"));
    ASSERT_NE(risk, nullptr);
    // The item's parent is expected to be the menu that holds it; qobject_cast gives null for any
    // other kind of parent, and the assert stops the test there.
    QMenu* menu = qobject_cast<QMenu*>(risk->parent());
    ASSERT_NE(menu, nullptr);
    // Start-up binds the calculator: take it away to see the item follow the binding.
    const MenuRoutine* bound = FindMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"));
    // Copied by value before anything is registered, since the next call changes the entry that
    // bound was looked up from. If nothing was bound, an empty routine is put back at the end.
    const MenuRoutine saved = bound ? *bound : MenuRoutine();
    RegisterMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"), nullptr);
    // Emitted by hand, so the update runs without a menu popping up on screen.
    emit menu->aboutToShow();
    EXPECT_FALSE(risk->isEnabled());
    int calls = 0;
    // Both arguments must match for a call to add 1; a call with other values adds 0. The final
    // count of 1 therefore checks the arguments as well as the number of calls.
    RegisterMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"),
                        [&](int help, int sub) { calls += help == 1401 && sub == 0; });
    emit menu->aboutToShow();
    EXPECT_TRUE(risk->isEnabled());
    risk->trigger();
    EXPECT_EQ(calls, 1);
    // Restoring is needed for more than tidiness: the test's routine holds a reference to the
    // local calls, which ends with this test, while the registration would stay.
    RegisterMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"), saved);
}

// Argument 0 opens a workbook window and 1 a report window. Both must carry the tools, though a
// report's menu has no separator above "Setup Tools".
TEST_F(ProgramWiringTest, WorkbookAndReportWindowsGetTheToolsAndTheShellCommands) {
    ASSERT_TRUE(NewDocumentWindow(0));
    worksheet::WorksheetForm* book = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(itemTexts(book->H_Tools), QStringList({"&Editor", "-", "&Setup Tools..."}));
    book->menuAction(QStringLiteral("M_Apps_1"))->trigger();
    EXPECT_EQ(toolsStarted, QStringList({"kate"}));

    ASSERT_TRUE(NewDocumentWindow(1));
    report::ReportForm* rep = report::reportTable().currentReport();
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(itemTexts(rep->H_Tools), QStringList({"&Editor", "&Setup Tools..."}));
    Flush();

    // Tile vertically through the workbook window's host: side by side, one row.
    worksheet::worksheetHost().ArrangeWindows(2);
    const QList<QMdiSubWindow*> subs = main_->MdiArea()->subWindowList();
    // The count is asserted because the checks below index both windows.
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0]->geometry().top(), 0);
    EXPECT_EQ(subs[1]->geometry().top(), 0);
    EXPECT_NE(subs[0]->geometry().left(), subs[1]->geometry().left());
    // The two widths must fill the viewport to the pixel. In a viewport 1001 wide, 500 and 501
    // would pass, while 500 and 500 would not.
    EXPECT_EQ(subs[0]->width() + subs[1]->width(), main_->MdiArea()->viewport()->width());
}

TEST_F(ProgramWiringTest, TheAnalysesAndGraphToolsAreBoundForTheWorkbookMenus) {
    // This asks whether a routine is registered under each name and runs none of them; the name is
    // added to the message so a failure tells which one is absent.
    for (const char* name :
         {"RunVarianceRatioTest", "RunFrequencyAnalysis", "RunUnivariateDescriptives",
          "ShowQuickSummary", "RunReferenceRange", "RunPoissonConfidenceInterval",
          "RunShapiroWilkTest", "RunUnpairedTTest", "RunPairedTTest", "RunZTest",
          "ShowGraphOptions", "LaunchPlotFunction", "LaunchChartMaker"})
        EXPECT_TRUE(worksheet::IsMenuRoutineRegistered(QString::fromLatin1(name))) << name;
    // The summary-data t tests are the main window's too.
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("&Unpaired"))->isEnabled());
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("&Single Sample"))->isEnabled());
}

TEST_F(ProgramWiringTest, GraphOptionsSurviveALaterSaveOfTheOtherSettings) {
    graphics::Graph().Options.Join = true;
    graphics::CallSaveSettings();  // what the option dialogs call after OK
    // Another setting changes and is saved: the shell's own copy must not undo the dialog's.
    services::Settings().UseGroupID = true;
    services::SaveSettings();
    // Cleared in memory before the load, so a true value afterwards can only have come from the
    // file.
    graphics::Graph().Options.Join = false;
    services::LoadSettings();
    EXPECT_TRUE(graphics::Graph().Options.Join);
    // The "?" default tells a missing key from a stored one, and lower-casing keeps the check
    // independent of how the boolean is capitalised.
    EXPECT_EQ(platform::profile::ReadProfileString(services::SettingsFile(), "Chart", "Join", "?")
                  .toLower(),
              "true");
    // Put back in memory and in the file, so that Join does not stay on for whatever uses the
    // graph state next.
    graphics::Graph().Options.Join = false;
    services::SaveSettings();
}

TEST_F(ProgramWiringTest, NumberSettingsReachTheReportAndPValueTexts) {
    services::Settings().DecimalPlaces = 3;
    services::Settings().DecimalPlacesP = 5;
    ApplyNumberSettings();
    EXPECT_EQ(report::DecimalPlaces(), 3);
    EXPECT_EQ(numeric::DecimalPlacesP(), 5);
    // The second round uses other values to show that a later call replaces what an earlier one
    // applied: the report's places go from 3 to 6.
    services::Settings().DecimalPlaces = 6;
    services::Settings().DecimalPlacesP = 4;
    ApplyNumberSettings();
    EXPECT_EQ(report::DecimalPlaces(), 6);
}

}  // namespace
}  // namespace korvane::shell
