// help_key_test.cpp: F1 in the started program opens the page of the window or dialog the user
// works in: the typed-count, sample-size and distribution forms, the logistic options, the
// workbook's Find, Go To and Paste Special dialogs, its file dialogs and Page Setup, the
// workbook grid and the main window with no document; the Meta-Analysis odds-ratio and
// relative-risk items have a page of their own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTest>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "analyses/design/formula_window.h"
#include "analyses/glm/glm_launch_window.h"
#include "calculator/distribution_window.h"
#include "launch/calculator_launchers.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/grid/grid_widget.h"
#include "platform/help/help_map.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::testing {
namespace {

using Kind = platform::help::RecordingHelpService::Kind;

class HelpKeyTest : public StartedProgramTest {
protected:
    // The topics asked for since the last call, as (context, owner window).
    std::vector<std::pair<int32_t, QWidget*>> TakeTopics() {
        std::vector<std::pair<int32_t, QWidget*>> topics;
        for (const auto& c : help->Calls())
            if (c.kind == Kind::Topic) topics.emplace_back(c.context, c.ownerAtCall);
        help->ClearCalls();
        return topics;
    }
    // F1 pressed and released in control, and the topics it asked for.
    std::vector<std::pair<int32_t, QWidget*>> PressF1(QWidget* control) {
        help->ClearCalls();
        QTest::keyClick(control, Qt::Key_F1);
        return TakeTopics();
    }
    using Topics = std::vector<std::pair<int32_t, QWidget*>>;
    static Topics One(int32_t context, QWidget* owner) { return {{context, owner}}; }

    // The shipped help, and the title it gives a context.
    static platform::help::HelpMap ShippedHelp() {
        return platform::help::LoadHelpMap(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/help/contexts.map"));
    }
    static QString PageTitle(int32_t context) {
        const platform::help::HelpMap map = ShippedHelp();
        const platform::help::HelpTopic* topic = platform::help::FindTopic(map, context);
        return topic != nullptr ? topic->title : QString();
    }
};

TEST_F(HelpKeyTest, TheMainWindowWithNoDocumentAndTheWorkbookGrid) {
    EXPECT_EQ(PressF1(main), One(10000, main));
    EXPECT_EQ(PageTitle(10000), QStringLiteral("Workbooks, reports and the window tabs"));
    // The grid answers once, on the key's release, with its own topic: the same page.
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    const Topics grid = PressF1(book->inp()->table());
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].first, 10000);
}

// One form of each kind that the menus open on typed counts: the counts calculator (Fisher's
// exact test), the sample-size and randomisation calculator, and the distribution calculator;
// F1 in a box and in the result box opens the form's own topic, owned by the form.
TEST_F(HelpKeyTest, TypedCountForms) {
    Topics inBox, inResults;
    QWidget* form = nullptr;
    calculators->Queue([&](QDialog* d) {
        auto* w = qobject_cast<analyses::counts::CountsWindow*>(d);
        ASSERT_NE(w, nullptr);
        w->show();
        form = w;
        inBox = PressF1(w->Value(1));
        inResults = PressF1(w->Out());
    });
    worksheet::CallMenuRoutine(
        QStringLiteral("LaunchExactTestsCalculator"),
        {analyses::counts::CountsHelpContext(QStringLiteral("Exact"), 1), 1});
    FlushEvents();
    EXPECT_EQ(inBox, One(1102, form));
    EXPECT_EQ(inResults, One(1102, form));
    EXPECT_EQ(PageTitle(1102), QStringLiteral("Fisher's exact test"));

    Topics sampleSize;
    calculators->Queue([&](QDialog* d) {
        auto* f = qobject_cast<analyses::design::FormulaWindow*>(d);
        ASSERT_NE(f, nullptr);
        f->show();
        form = f;
        sampleSize = PressF1(f->Value(0));
    });
    const int32_t unpaired =
        analyses::design::FormulaHelpContext(analyses::design::FormulaFamily::Size, 1);
    launch::LaunchSampleSizeCalculator(unpaired, 1);
    FlushEvents();
    EXPECT_EQ(sampleSize, One(unpaired, form));
    EXPECT_GT(unpaired, 0);

    Topics normal;
    calculators->Queue([&](QDialog* d) {
        d->show();
        form = d;
        normal = PressF1(d->findChild<QLineEdit*>());
    });
    launch::LaunchDistributionCalculator(5101, 0);
    FlushEvents();
    EXPECT_EQ(normal, One(5101, form));
}

TEST_F(HelpKeyTest, TheLogisticRegressionOptions) {
    analyses::glm::LogisticOptionsForm& options = analyses::glm::TheLogisticOptionsForm();
    options.SetHelpContextID(140508);
    options.show();
    EXPECT_EQ(PressF1(options.Accuracy()), One(140508, &options));
    options.hide();
}

// The workbook's Find, Go To and Paste Special dialogs, Import Data's file dialog and Page
// Setup: each has a Help button, and F1 in it opens its page.
TEST_F(HelpKeyTest, WorkbookDialogs) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    // The program's own file dialog, as the user sees it, in place of the scripted one.
    platform::dialogs::SetFileDialogService(
        std::make_shared<platform::dialogs::InteractiveFileDialogService>());
    struct Case {
        const char* action;
        int32_t context;
        const char* title;  // of the page
    };
    const Case cases[] = {
        {"M_Edit_Search_1", 120470, "Find"},   {"M_Edit_Search_3", 120480, "Goto Cell"},
        {"M_Edit_4", 120310, "Paste Special"}, {"M_Import", 11200, "Import Data"},
        {"M_Print_1", 130300, "Page Setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* action = book->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        Topics topics, fromButton;
        QWidget* dialog = nullptr;
        WhenModalShown([&](QWidget* w) {
            dialog = w;
            // A dialog the user types in is the active window.
            w->activateWindow();
            QApplication::setActiveWindow(w);
            QWidget* control = w->focusWidget() != nullptr ? w->focusWidget() : w;
            topics = PressF1(control);
            QPushButton* button = nullptr;
            if (auto* box = w->findChild<QDialogButtonBox*>())
                button = box->button(QDialogButtonBox::Help);
            if (button != nullptr) {
                button->click();
                fromButton = TakeTopics();
            }
            qobject_cast<QDialog*>(w)->reject();
        });
        action->trigger();
        FlushEvents();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(topics, One(c.context, dialog));
        EXPECT_EQ(fromButton, One(c.context, dialog));
        EXPECT_EQ(PageTitle(c.context), QString::fromLatin1(c.title));
    }
}

// The two items have help contexts of their own, which open the page on both analyses; the
// chi-square menu's Mantel-Haenszel items keep the page on stratified tables.
TEST_F(HelpKeyTest, MetaAnalysisOddsRatioAndRelativeRiskHaveTheirOwnPage) {
    const platform::help::HelpMap map = ShippedHelp();
    const auto page = [&map](const char* control, int16_t index) {
        for (const worksheet::MenuRow& row : worksheet::MenuTable())
            if (row.control == QLatin1String(control) && row.index == index) {
                const platform::help::HelpTopic* topic = platform::help::FindTopic(map, row.help);
                return topic != nullptr ? topic->page : QStringLiteral("no page");
            }
        return QStringLiteral("no item");
    };
    EXPECT_EQ(page("M_Meta", 1), QStringLiteral("odds_ratio_relative_risk_meta.html"));
    EXPECT_EQ(page("M_Meta", 3), QStringLiteral("odds_ratio_relative_risk_meta.html"));
    EXPECT_EQ(page("M_chi_mh_worksheet", -1), QStringLiteral("stratified_tables.html"));
}

}  // namespace
}  // namespace korvane::testing
