// dialog_help_key_test.cpp: F1 in every dialog of the graphs, the report and the workbook's
// editing opens a help page, its own or the nearest: pressed where the dialog puts the keyboard,
// in the started program.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "graphics/box_whisker_options.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/graph_state.h"
#include "graphics/histogram_bin_dialog.h"
#include "graphics/image_export_window.h"
#include "graphics/scale_limits_dialog.h"
#include "platform/help/help_map.h"
#include "platform/help/help_service.h"
#include "platform/metafile/wmf_recorder.h"
#include "report/output_chooser.h"
#include "report/report_output.h"
#include "reporteditor/find_replace.h"
#include "tests/support/started_program.h"
#include "worksheet/tools/extraction_window.h"

namespace korvane::testing {
namespace {

using Kind = platform::help::RecordingHelpService::Kind;

// The tests open dialogs through menu actions or direct calls, act on them from a hook that runs
// while each one is up, and compare the help it asked for with an expected page. The recording
// help service is the shared state: a hook clears it just before pressing F1, and TakePages turns
// what was recorded since then into pages and empties it again. Context numbers become page names
// through the help map in the source tree, so a wrong context in a dialog and a missing entry in
// the map both show up as a mismatch.
class DialogHelpKeyTest : public StartedProgramTest {
protected:
    // The pages of the topics asked for since the last call ("no page" for a context the
    // shipped help does not know), each with whether the dialog owned it.
    std::vector<std::pair<QString, bool>> TakePages(QWidget* dialog) {
        // Static, so the map is loaded at the first call and reused by the later ones.
        static const platform::help::HelpMap map = platform::help::LoadHelpMap(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/help/contexts.map"));
        std::vector<std::pair<QString, bool>> pages;
        for (const auto& c : help->Calls()) {
            // Help calls of other kinds are dropped here, so they can't make a comparison fail.
            if (c.kind != Kind::Topic) continue;
            const platform::help::HelpTopic* topic = platform::help::FindTopic(map, c.context);
            // An unknown context still adds an entry, which matches no expected page; skipping it
            // would make it look as if F1 had done nothing. The owner is compared by pointer, so
            // help asked for by another window gives false.
            pages.emplace_back(topic != nullptr ? topic->page : QStringLiteral("no page"),
                               c.ownerAtCall == dialog);
        }
        // Without this a second call would return the first call's pages again; the Find and
        // Replace test takes the key's pages and then the button's from the same dialog.
        help->ClearCalls();
        return pages;
    }
};

// A small graph's metafile, as a report holds it.
QByteArray SmallMetafile() {
    platform::metafile::WmfRecorder rec(100, 100);
    rec.drawLine(0, 0, 100, 100);
    return rec.bytes();
}

TEST_F(DialogHelpKeyTest, EveryDialogOpensAHelpPage) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    // The action is looked up when the case runs, not when the table is built. If it is missing,
    // the assertion leaves only this lambda; no dialog appears, and the null check after the
    // case's open call ends the test.
    const auto bookAction = [book](const char* name) {
        return [book, name] {
            QAction* a = book->findChild<QAction*>(QString::fromLatin1(name));
            ASSERT_NE(a, nullptr) << name;
            a->trigger();
        };
    };
    // Uses the current report and opens one only when there is none, so the report cases can share
    // a window.
    const auto reportAction = [this](const char* name) {
        return [this, name] {
            report::ReportForm* r = report::reportTable().currentReport();
            if (r == nullptr) r = NewReport();
            ASSERT_NE(r, nullptr);
            QAction* a = r->findChild<QAction*>(QString::fromLatin1(name));
            ASSERT_NE(a, nullptr) << name;
            a->trigger();
        };
    };
    // The page is compared as a whole string, anchor included: Paragraph Format and the report's
    // Page Setup share report_formatting.html and differ only after the #.
    struct Case {
        const char* dialog;
        std::function<void()> open;  // shows the dialog modally
        const char* page;
    };
    const Case cases[] = {
        {"Graphics Options", bookAction("M_GraphOptions"), "graphics_options.html"},
        {"Chart settings",
         [] {
             QString title, y;
             QStringList titles{QStringLiteral("Before"), QStringLiteral("After")};
             graphics::ShowLadderPlotOptions(title, y, titles);
         },
         "chart_settings.html"},
        {"Scale Limits",
         [] {
             double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
             // The option lives in the shared graph state, so it is switched off again after the
             // call and doesn't carry over into later cases.
             graphics::Graph().Options.RequestScales = true;
             graphics::RequestScaleLimits(x0, x1, y0, y1, true, true);
             graphics::Graph().Options.RequestScales = false;
         },
         "scale_limits.html"},
        {"Graphical Image Export", [] { graphics::ShowImageExport(SmallMetafile()); },
         "image_export.html"},
        {"Box & whisker plotting options",
         [] {
             QStringList titles{QStringLiteral("Height")};
             graphics::BoxWhiskerChoice choice;
             graphics::ShowBoxWhiskerOptions(QStringLiteral("Book 1"), titles, 1, 80, choice);
         },
         "box_whisker_options.html"},
        {"Histogram Bin Setup",
         [] {
             const std::vector<double> values{1, 2, 3, 4, 5};
             double low = 1, high = 5, interval = 1, mid = 1;
             int32_t bins = 4;
             graphics::ShowHistogramBinSetup(values, low, high, bins, interval, mid);
         },
         "histogram_bins.html"},
        {"Extract Data",
         [] {
             worksheet::tools::ExtractionForm form(QStringLiteral("Weight"), {1, 2, 3},
                                                   {QStringLiteral("Sex")}, {{1, 2, 1}}, 1, 140775,
                                                   platform::dialogs::MainWindow());
             form.exec();
         },
         "extract_variable.html"},
        {"Paragraph Format", reportAction("M_Paragraph"), "report_formatting.html#paragraph"},
        {"Page Setup (report)", reportAction("M_Page"), "report_formatting.html#page_setup"},
        {"Default Page Settings", reportAction("M_DefaultSettings"),
         "report_formatting.html#page_defaults"},
        {"About", [this] { main->MenuAction(QStringLiteral("About Korvane..."))->trigger(); },
         "about.html"},
        {"Select report for output",
         [] {
             report::SetListChooser(nullptr);  // the dialog itself
             report::ChooseReportWindow(true, false);
         },
         "report_window.html"},
        {"Delete Special", bookAction("M_Delete_2"), "workbook_editing.html"},
        {"Clear", bookAction("M_Delete_1"), "workbook_editing.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // No command's context to fall back on: each dialog answers with its own.
        platform::help::SetCurrentHelpContext(0);
        std::vector<std::pair<QString, bool>> pages;
        // Tells afterwards whether the hook ran. It is only compared with null then, because the
        // dialog may be gone: the Extract Data form is a local of its opener.
        QWidget* dialog = nullptr;
        // Set before the case opens its dialog, since a modal call doesn't return until the dialog
        // is closed, and this hook is what closes it.
        WhenModalShown([&](QWidget* w) {
            dialog = w;
            w->activateWindow();
            QApplication::setActiveWindow(w);
            // F1 goes to the control holding the dialog's focus, as a user's key press would, or
            // to the dialog itself when no child has it.
            QWidget* control = w->focusWidget() != nullptr ? w->focusWidget() : w;
            help->ClearCalls();
            QTest::keyClick(control, Qt::Key_F1);
            pages = TakePages(w);
            // Closing goes in steps, each for a dialog that is still visible after the one before:
            // close, then reject, then hide. One left up would keep the open call from returning.
            w->close();
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
            if (w->isVisible()) w->hide();
        });
        c.open();
        FlushEvents();
        ASSERT_NE(dialog, nullptr);
        // Exactly one topic call, owned by the dialog, passes; none, two or another owner fails.
        // For About the list must be {"about.html", true}.
        EXPECT_EQ(pages,
                  (std::vector<std::pair<QString, bool>>{{QString::fromLatin1(c.page), true}}));
    }
}

// The report's Find and Replace: F1 and its Help button open the page on finding text.
TEST_F(DialogHelpKeyTest, TheReportsFindAndReplace) {
    report::ReportForm* r = NewReport();
    ASSERT_NE(r, nullptr);
    for (const char* item : {"M_Search", "M_Replace"}) {
        SCOPED_TRACE(item);
        std::vector<std::pair<QString, bool>> fromKey, fromButton;
        reporteditor::FindDlg::SetPassHook([&](reporteditor::FindDlg& d) {
            // A pass with an empty Tag is ignored. If no other pass comes, both lists stay empty
            // and the comparisons below fail.
            if (d.Tag.isEmpty()) return;
            help->ClearCalls();
            QTest::keyClick(d.Text[0], Qt::Key_F1);
            fromKey = TakePages(&d);
            ASSERT_NE(d.Help, nullptr);
            d.Help->click();
            fromButton = TakePages(&d);
            d.Command2->click();
        });
        r->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        FlushEvents();
        // The hook holds references to this round's local lists, so it is removed before they go
        // out of scope.
        reporteditor::FindDlg::SetPassHook({});
        const std::vector<std::pair<QString, bool>> page{{"report_find_print.html", true}};
        EXPECT_EQ(fromKey, page);
        EXPECT_EQ(fromButton, page);
    }
}

}  // namespace
}  // namespace korvane::testing
