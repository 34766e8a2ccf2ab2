// help_calls_test.cpp: help markers in reports, the owner rule of the help calls, and a topic
// for every help context the program can call.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/help_calls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextEdit>
#include <map>
#include <set>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_map.h"
#include "platform/help/help_service.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "services/busy_state.h"
#include "shell/program_wiring.h"
#include "tests/qt_test_app.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_menus.h"

namespace sh = korvane::shell;

namespace sv = korvane::services;
namespace help = korvane::platform::help;
namespace dlg = korvane::platform::dialogs;

namespace {

TEST(HelpMarkers, NearestMarkerBeforeTheCursor) {
    const QString report = "/h/100/Summary\rmean 3\r/h/200/Test\rt = 2\r/h/0/Zero\r/h/abc/Bad\r";
    const struct {
        int position;
        int32_t expected;
    } rows[] = {
        {0, 0},                                            // very start: no marker above
        {10, 100},                                         // inside the first section
        {static_cast<int>(report.indexOf("t = 2")), 200},  // inside the second section
        {static_cast<int>(report.indexOf("Zero")), 0},     // a 0 marker counts as none
        {static_cast<int>(report.indexOf("Bad")), 0},      // text that is no number
        {1000, 0},                                         // past the end: the last marker, "abc"
    };
    for (const auto& r : rows)
        EXPECT_EQ(sv::HelpMarkerBefore(report, r.position), r.expected) << r.position;
}

class FakeDocs : public sv::DocumentWindows {
public:
    int kind = -1;
    QWidget* control = nullptr;
    int CurrentWindowKind() const override { return kind; }
    QWidget* CurrentWorkbookWindow() const override { return nullptr; }
    QWidget* CurrentDocumentWindow() const override { return nullptr; }
    QWidget* CurrentDocumentControl() const override { return control; }
    void SetWorkbookMenusEnabled(QWidget*, bool) override {}
    bool DocumentBarVisible() const override { return false; }
    void ClearMainWindowTag() override {}
};

TEST(HelpCalls, OwnerRuleAndReportSections) {
    korvane::testing::AppGuard app;
    // A report window opened by an earlier test in this process would decide the owner.
    sv::ResetHelpCalls();
    auto recorder = std::make_shared<help::RecordingHelpService>();
    help::ScopedHelpService scope(recorder);
    QWidget main, grid;
    QTextEdit report;
    dlg::SetMainWindow(&main);
    auto docs = std::make_shared<FakeDocs>();
    sv::SetDocumentWindows(docs);
    docs->kind = 0;
    docs->control = &grid;

    // Before any report window: the main window owns the index, even with a workbook current.
    sv::ShowHelpContents();
    ASSERT_EQ(recorder->Calls().size(), 1u);
    EXPECT_EQ(recorder->Calls()[0].kind, help::RecordingHelpService::Kind::Index);
    EXPECT_EQ(recorder->Calls()[0].ownerAtCall, &main);

    sv::SetLastReportWindowHandle(&report);
    sv::ShowHelpContents();
    EXPECT_EQ(recorder->Calls()[1].ownerAtCall, &grid);

    // F1 in a report: the marker of the section at the cursor, else the control's context.
    docs->kind = 1;
    docs->control = &report;
    report.setPlainText("/h/100/First\nsome text\n/h/200/Second\nmore");
    report.setProperty("HelpContextID", 42);
    QTextCursor c = report.textCursor();
    c.setPosition(static_cast<int>(report.toPlainText().indexOf("more")));
    report.setTextCursor(c);
    sv::ShowHelpForControl(&report);
    EXPECT_EQ(recorder->Calls()[2].context, 200);
    EXPECT_EQ(recorder->Calls()[2].ownerAtCall, &report);
    c.setPosition(0);
    report.setTextCursor(c);
    sv::ShowHelpForControl(&report);
    EXPECT_EQ(recorder->Calls()[3].context, 42);
    report.setProperty("HelpContextID", 0);
    sv::ShowHelpForControl(&report);
    EXPECT_EQ(recorder->Calls()[4].kind, help::RecordingHelpService::Kind::Index);

    docs->kind = -1;  // no current document: no owner
    sv::ShowHelpTopic(120999);
    EXPECT_EQ(recorder->Calls()[5].ownerAtCall, nullptr);
    sv::CloseAllHelpWindows();
    EXPECT_EQ(recorder->Calls()[6].kind, help::RecordingHelpService::Kind::CloseAll);
    sv::SetDocumentWindows(nullptr);
    dlg::SetMainWindow(nullptr);
    sv::ResetHelpCalls();
}

TEST(HelpCalls, UndoAndPasteReachTheControl) {
    korvane::testing::AppGuard app;
    QTextEdit box;
    box.setPlainText("abc");
    QTextCursor c = box.textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText("d");
    box.setTextCursor(c);
    sv::UndoInControl(&box);
    EXPECT_EQ(box.toPlainText(), "abc");
    sv::PasteIntoControl(nullptr);  // nothing to do, no crash
}

// ---- Coverage of the help content --------------------------------------------------------

// Where each context was found, for the failure message.
using ContextSources = std::map<int32_t, QString>;

void Note(ContextSources& found, int32_t context, const QString& where) {
    if (context > 0) found.emplace(context, where);
}

// The items of a menu tree that do something: enabled leaves, after each menu has refreshed
// its items as it does when it opens (items of routines not bound stay disabled).
void CollectMenuContexts(QMenu* menu, const char* property, const QString& window,
                         ContextSources& found) {
    if (menu == nullptr) return;
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            CollectMenuContexts(a->menu(), property, window, found);
            continue;
        }
        if (a->isSeparator() || !a->isEnabled()) continue;
        Note(found, a->property(property).toInt(), window + u'"' + a->text() + u'"');
    }
}

// Help contexts written as numbers where dialogs and commands call help: file dialog
// requests, Help buttons, help topics, the current context a command stores, grid contexts.
void CollectSourceContexts(ContextSources& found) {
    static const QRegularExpression call(
        QStringLiteral(R"((?:HelpContext\w*\s*=|ShowHelpForWindow\([^,()]+,|ShowHelpTopic\(|)"
                       R"(SetCurrentHelpContext\(|setHelpContextId\(|"HelpContextID",|)"
                       R"(ColourRequest r\{[^}]*,)\s*(\d+)\b)"));
    const QString root = QStringLiteral(KORVANE_TEST_SOURCE_DIR);
    for (const char* folder : {"shell", "worksheet", "report", "reporteditor", "graphics", "launch",
                               "analyses", "platform"}) {
        QDirIterator it(root + u'/' + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                Note(found, hit.captured(1).toInt(), path.mid(root.size() + 1));
            }
        }
    }
}

QString PageTitle(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    return title.match(QString::fromUtf8(f.readAll())).captured(1).trimmed();
}

class HelpCoverageTest : public sh::testing::MainWindowShellTest {
protected:
    void SetUp() override {
        MainWindowShellTest::SetUp();
        sh::InstallProgramRoutines();
        ShowMainWindow();
    }
    void TearDown() override {
        CloseMainWindow();
        MainWindowShellTest::TearDown();
    }
};

// Every context the program can ask for, from the menus of the main, workbook and report
// windows with the routines start-up binds, and from the dialogs, opens a page with a title:
// a command added without its help page fails here.
TEST_F(HelpCoverageTest, EveryContextTheProgramCallsOpensATopicPage) {
    ContextSources found;
    for (QAction* a : main_->menuBar()->actions())
        CollectMenuContexts(a->menu(), "HelpContextID", QStringLiteral("main window "), found);
    ASSERT_TRUE(sh::NewDocumentWindow(0));
    korvane::worksheet::WorksheetForm* book = korvane::worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(book, nullptr);
    book->SetRecentFiles({QStringLiteral("study.kvw")});
    for (QAction* a : book->menuBar()->actions())
        CollectMenuContexts(a->menu(), "helpContext", QStringLiteral("workbook "), found);
    CollectMenuContexts(book->Popup, "helpContext", QStringLiteral("workbook tab "), found);
    // The Data, Analysis and Graphics items of the workbook window come from one table.
    for (const korvane::worksheet::MenuRow& row : korvane::worksheet::MenuTable())
        if (korvane::worksheet::IsMenuRoutineRegistered(row.routine))
            Note(found, row.help, QStringLiteral("workbook \"") + row.caption + u'"');
    // The report window's Analysis items run the main window's routines by name; those bound
    // must carry the context of their command.
    ASSERT_TRUE(sh::NewDocumentWindow(1));
    korvane::report::ReportForm* report = korvane::report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    for (QAction* a : report->H_Analysis->findChildren<QAction*>()) {
        const QString routine = a->property("routine").toString();
        if (routine.isEmpty() || (sh::FindMenuRoutine(routine) == nullptr &&
                                  !korvane::worksheet::IsMenuRoutineRegistered(routine)))
            continue;
        const int32_t context = a->property("HelpContextID").toInt();
        EXPECT_GT(context, 0) << "report window item " << a->text().toStdString();
        Note(found, context, QStringLiteral("report window \"") + a->text() + u'"');
    }
    const size_t fromMenus = found.size();
    CollectSourceContexts(found);
    // The analyses and the file commands at least: an empty walk would pass anything.
    ASSERT_GT(fromMenus, 60u);
    ASSERT_GT(found.size(), fromMenus);

    const help::HelpMap map =
        help::LoadHelpMap(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/help/contexts.map"));
    ASSERT_TRUE(map.loaded);
    for (const auto& [context, where] : found) {
        const help::HelpTopic* topic = help::FindTopic(map, context);
        if (topic == nullptr) {
            ADD_FAILURE() << "no help topic for context " << context << " of "
                          << where.toStdString();
            continue;
        }
        EXPECT_FALSE(topic->title.trimmed().isEmpty()) << context;
        EXPECT_FALSE(PageTitle(map.folder + topic->page).isEmpty())
            << context << ": " << topic->page.toStdString() << " is missing or has no title";
    }
}

}  // namespace
