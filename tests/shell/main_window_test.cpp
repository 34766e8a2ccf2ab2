// main_window_test.cpp: the main window offscreen: its menus from the table, the document
// bar with tabs, the toolbar and tabs disabled while a computation runs, and tab clicks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_window.h"

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <map>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/toolbar.h"
#include "services/busy_state.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using testing::Flush;

class MainWindowTest : public testing::MainWindowShellTest {
protected:
    void SetUp() override {
        MainWindowShellTest::SetUp();
        ShowMainWindow();
    }
    void TearDown() override {
        CloseMainWindow();
        MainWindowShellTest::TearDown();
    }
};

TEST_F(MainWindowTest, MenusComeFromTheTableWithUnbuiltRoutinesDisabled) {
    QStringList titles;
    for (QAction* a : main_->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Analysis", "&Tools", "&Help"}));
    ASSERT_NE(main_->MenuAction(QStringLiteral("New &Workbook")), nullptr);
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("New &Workbook"))->isEnabled());
    EXPECT_TRUE(main_->MenuAction(QStringLiteral("E&xit"))->isEnabled());
    EXPECT_EQ(main_->MenuAction(QStringLiteral("&Open File"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_O));
    // A worksheet analysis stands in the menu, disabled; so does a calculator not yet built.
    ASSERT_NE(main_->MenuAction(QStringLiteral("Descriptive")), nullptr);
    EXPECT_FALSE(main_->MenuAction(QStringLiteral("Descriptive"))->isEnabled());
    EXPECT_EQ(main_->MenuAction(QStringLiteral("Descriptive"))->property("HelpContextID").toInt(),
              140100);
    ASSERT_NE(main_->MenuAction(QStringLiteral("&Odds Ratio CI")), nullptr);
    EXPECT_EQ(
        main_->MenuAction(QStringLiteral("&Odds Ratio CI"))->property("HelpContextID").toInt(),
        1105);

    // Without a document the bar (tabs and toolbar) is hidden.
    EXPECT_FALSE(main_->Bar()->isVisible());
    main_->MenuAction(QStringLiteral("New &Workbook"))->trigger();
    Flush();
    EXPECT_TRUE(main_->Bar()->isVisible());
    EXPECT_EQ(main_->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(WindowTabs().Caption(0), QStringLiteral("Book 1"));
    EXPECT_EQ(main_->Toolbar()->actions().size(), 10);
}

TEST_F(MainWindowTest, CalculatorItemsStoreTheirHelpContextBeforeTheCall) {
    int seenHelp = 0, seenSub = -1;
    // The launcher the program bound comes back afterwards: later tests use it.
    const MenuRoutine* bound = FindMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"));
    const MenuRoutine saved = bound ? *bound : MenuRoutine();
    RegisterMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"), [&](int help, int sub) {
        seenHelp = help;
        seenSub = sub;
    });
    MainWindow withRoutine;
    QAction* maxwell = nullptr;
    for (QAction* a : withRoutine.findChildren<QAction*>())
        if (a->text() == QStringLiteral("Ma&xwell")) maxwell = a;
    ASSERT_NE(maxwell, nullptr);
    ASSERT_TRUE(maxwell->isEnabled());
    maxwell->trigger();
    EXPECT_EQ(seenHelp, 1405);
    EXPECT_EQ(seenSub, 5);
    EXPECT_EQ(platform::help::CurrentHelpContext(), 1405);
    RegisterMenuRoutine(QStringLiteral("LaunchClinicalEpiCalculator"), saved);
}

TEST_F(MainWindowTest, ToolbarAndTabsWaitWhileAComputationRuns) {
    ASSERT_TRUE(NewDocumentWindow(0));
    ASSERT_TRUE(NewDocumentWindow(1));
    Flush();
    services::ShowProgress(QStringLiteral("Testing"));
    EXPECT_FALSE(main_->Toolbar()->isEnabled());
    EXPECT_FALSE(main_->Bar()->TabsEnabled());
    // A tab click now changes nothing.
    const int before = worksheet::workbookTable().CurrentWindowKind;
    main_->Bar()->Press(QPoint(dlg::TwipsToPixels(45 + 600), dlg::TwipsToPixels(200)),
                        Qt::LeftButton);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, before);
    services::ShowProgress(QString());
    EXPECT_TRUE(main_->Toolbar()->isEnabled());
    EXPECT_TRUE(main_->Bar()->TabsEnabled());
}

TEST_F(MainWindowTest, ToolbarAndTabsWaitDuringASelectionToo) {
    ASSERT_TRUE(NewDocumentWindow(1));
    ASSERT_TRUE(NewDocumentWindow(0));
    Flush();
    bool toolbarDuring = true, tabsDuring = true, workbookDuring = false, reportDuring = true;
    worksheet::WorksheetForm* book = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(book, nullptr);
    QTimer::singleShot(0, [&] {
        toolbarDuring = main_->Toolbar()->isEnabled();
        tabsDuring = main_->Bar()->TabsEnabled();
        for (QMdiSubWindow* sub : main_->MdiArea()->subWindowList()) {
            if (sub->widget() == book)
                workbookDuring = sub->isEnabled();
            else
                reportDuring = sub->isEnabled();
        }
        main_->Panel()->setOutcomeTag(QStringLiteral("Cancel"));
    });
    EXPECT_FALSE(worksheet::WaitForGridSelection(QStringLiteral("Select a column")));
    EXPECT_FALSE(toolbarDuring);
    EXPECT_FALSE(tabsDuring);
    // The workbook in which the user selects stays usable; the other documents wait.
    EXPECT_TRUE(workbookDuring);
    EXPECT_FALSE(reportDuring);
    EXPECT_TRUE(main_->Toolbar()->isEnabled());
    EXPECT_TRUE(main_->Bar()->TabsEnabled());
}

// Two report windows draw nothing of their own: their toolbars show the same pictures (one
// icon each, drawn once for the program's life), and the frames of the document windows one
// window icon. Icons drawn anew for each window left their pixmaps behind when it closed, and a
// report unloaded by the program stayed, hidden, with its frame.
TEST_F(MainWindowTest, ReportWindowsShareTheirToolbarPicturesAndTheWindowIcon) {
    ASSERT_TRUE(NewDocumentWindow(1));
    ASSERT_TRUE(NewDocumentWindow(1));
    ASSERT_TRUE(NewDocumentWindow(0));
    Flush();
    report::ReportTable& reports = report::reportTable();
    ASSERT_NE(reports.form(0), nullptr);
    ASSERT_NE(reports.form(1), nullptr);
    const auto pictures = [&](int slot) {
        std::map<QString, qint64> keys;
        for (auto* bar : reports.form(slot)->findChildren<reporteditor::EditorToolbar*>())
            for (QToolButton* b : bar->findChildren<QToolButton*>())
                if (!b->icon().isNull()) keys[b->objectName()] = b->icon().cacheKey();
        return keys;
    };
    const std::map<QString, qint64> first = pictures(0);
    EXPECT_GE(first.size(), 20u);
    EXPECT_EQ(pictures(1), first);
    const QList<QMdiSubWindow*> frames = main_->MdiArea()->subWindowList();
    ASSERT_EQ(frames.size(), 3);
    for (QMdiSubWindow* sub : frames) {
        EXPECT_FALSE(sub->windowIcon().isNull());
        EXPECT_EQ(sub->windowIcon().cacheKey(), frames[0]->windowIcon().cacheKey());
    }
    // Reports unloaded by the program go with their frames, as their close boxes have them go;
    // a window opened after them takes the same pictures again.
    const QPointer<report::ReportForm> unloaded(reports.form(0));
    reports.form(0)->Unload();
    reports.form(1)->Unload();
    Flush();
    EXPECT_TRUE(unloaded.isNull());
    EXPECT_EQ(main_->MdiArea()->subWindowList().size(), 1);
    ASSERT_TRUE(NewDocumentWindow(1));
    Flush();
    EXPECT_EQ(pictures(0), first);
}

// While a selection waits its prompt has a strip of its own: an opaque white panel over the
// window tabs and the toolbar, never text drawn over them.
TEST_F(MainWindowTest, TheSelectionPromptCoversTheTabsAndToolbar) {
    ASSERT_TRUE(NewDocumentWindow(0));
    Flush();
    const QImage before = main_->Bar()->grab().toImage();
    QImage during;
    QTimer::singleShot(0, [&] {
        during = main_->Bar()->grab().toImage();
        main_->Panel()->setOutcomeTag(QStringLiteral("Cancel"));
    });
    EXPECT_FALSE(worksheet::WaitForGridSelection(QStringLiteral("Select data for X axis")));
    ASSERT_FALSE(during.isNull());
    // The first tab's left edge runs down the tab row; under the panel that column is white.
    const int x = int(std::lround(WindowTabs().TabLeft() / dlg::TwipsPerPixel()));
    auto darkInColumn = [x](const QImage& image) {
        int dark = 0;
        for (int y = dlg::TwipsToPixels(100); y < dlg::TwipsToPixels(380); ++y)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
        return dark;
    };
    ASSERT_GT(darkInColumn(before), 0);  // the tab's edge is there to be covered
    EXPECT_EQ(darkInColumn(during), 0);
    EXPECT_EQ(during.pixelColor(x, dlg::TwipsToPixels(200)), QColor(Qt::white));
}

TEST_F(MainWindowTest, ClickingATabActivatesItsWindow) {
    ASSERT_TRUE(NewDocumentWindow(0));
    ASSERT_TRUE(NewDocumentWindow(1));
    Flush();
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
    EXPECT_EQ(WindowTabs().Selected(), 1);
    // The first tab starts 3 pixels from the left; click in its middle, in the tab row.
    main_->Bar()->Press(QPoint(dlg::TwipsToPixels(45 + 600), dlg::TwipsToPixels(200)),
                        Qt::LeftButton);
    Flush();
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 0);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowIndex, 0);
    EXPECT_EQ(WindowTabs().Selected(), 0);
    EXPECT_EQ(main_->MdiArea()->activeSubWindow()->widget(), worksheet::workbookTable().form(0));

    // Closing the last document hides the bar again.
    ResetDocumentTables();
    Flush();
    EXPECT_FALSE(main_->Bar()->isVisible());
}

}  // namespace
}  // namespace korvane::shell
