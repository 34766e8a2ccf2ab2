// every_dialog_help_test.cpp: F1, pressed where each dialog puts the keyboard, opens the page of
// that dialog, owned by it, in every dialog that the menus of the main, workbook and report
// windows open in the started program, and every dialog class of the source is among them or
// opened here on its own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "analyses/cox/cox_regression_window.h"
#include "analyses/tables/goodness_of_fit_window.h"
#include "analyses/tables/scores_window.h"
#include "graphics/chart_maker_window.h"
#include "graphics/roc_cutoff_window.h"
#include "launch/calculator_launchers.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_map.h"
#include "platform/help/help_service.h"
#include "tests/support/started_program.h"
#include "worksheet/analysis_data.h"
#include "worksheet/tools/categorise_window.h"
#include "worksheet/tools/date_intervals_window.h"
#include "worksheet/tools/dummy_variables_window.h"

namespace korvane::testing {
namespace {

using Kind = platform::help::RecordingHelpService::Kind;

// Turns a menu caption into the plain text used in paths. The part from the tab on, where Qt menus
// carry the shortcut, is cut off, then the mnemonic marks go. "&Search && Replace\tCtrl+H" becomes
// "&Search && Replace", and at the end "Search & Replace".
QString Clean(const QString& caption) {
    QString c = caption.section(u'\t', 0, 0);
    // A doubled ampersand stands for a literal one, so it is parked as a control character before
    // the single marks are removed and put back afterwards. Removing the marks first would lose
    // it.
    c.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    c.remove(u'&');
    c.replace(u'\x01', u'&');
    return c;
}

// A menu command ready to be triggered later. The pointer is guarded: if an earlier command causes
// the action to be deleted, it turns null and Walk passes over the item instead of using a
// dangling pointer.
struct Item {
    QString path;
    QPointer<QAction> action;
};

// Walks a menu depth first and appends its enabled commands, building the path on the way: the
// prefix "Analysis", the submenu "Rates" and the item "Poisson Rate CI" give
// "Analysis/Rates/Poisson Rate CI". A disabled submenu is left out with all that is below it.
void Collect(QMenu* menu, const QString& prefix, std::vector<Item>& out) {
    // The menu is never really popped up here, so the signal is sent by hand to let handlers that
    // fill or enable items on opening do their work. It has to come before the actions are read.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString path = prefix + u'/' + Clean(a->text());
        // An action that carries a submenu is a step on the path and is not listed as a command
        // itself.
        if (QMenu* sub = a->menu()) {
            if (a->isEnabled()) Collect(sub, path, out);
        } else if (a->isEnabled()) {
            out.push_back({path, a});
        }
    }
}

// A dialog as F1 found it: its class (without namespaces), its title, and the pages of the
// topics F1 asked for ("no page" for a context the shipped help does not know, "not owned"
// for a topic another window owns).
struct Seen {
    // The window and menu path in the form "workbook:Edit/Find...", which is compared as a whole
    // with the where field of a Row.
    QString where;
    QString dialogClass;
    QString title;
    // One entry for each topic F1 asked for, in order. An empty list means that F1 asked for no
    // topic at all.
    QStringList pages;
};

// Takes the last part of the qualified name, so that "tools::DummyForm" gives "DummyForm". The
// name comes from the meta object: a class without Q_OBJECT reports its nearest base that has it,
// and a row in kPages has to carry that name.
QString ShortClass(const QObject* o) {
    return QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// Drives the started program through its menus. Walk lists the commands of one menu bar and hands
// them one at a time to Run, which triggers the command and has a timer answer what appears;
// PressF1 does the answering for dialogs, and its results pile up in seen_. Nothing is judged on
// the way: the test body compares seen_ with the tables at the end.
class EveryDialogHelpTest : public StartedProgramTest {
protected:
    // F1 in the dialog, and what it asked for.
    Seen PressF1(QWidget* dialog, const QString& where) {
        // Read from the help folder of the source tree once, at the first key press, and shared by
        // all later ones.
        static const platform::help::HelpMap map = platform::help::LoadHelpMap(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/help/contexts.map"));
        // The first call asks the window system for activation, which may come late or not at all
        // in a test run; the second makes the dialog the active window inside Qt at once.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        // Within a window this is the child that has the focus or would get it, which is where a
        // user's key press would land. A dialog with no such child receives the key itself.
        QWidget* control = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
        // Drops help calls made while the dialog was being opened, so that the loop below sees
        // just what this key press caused.
        help->ClearCalls();
        QTest::keyClick(control, Qt::Key_F1);
        Seen seen{where, ShortClass(dialog), dialog->windowTitle(), {}};
        for (const auto& c : help->Calls()) {
            // Calls of other kinds name no topic page, so they leave no trace in the result.
            if (c.kind != Kind::Topic) continue;
            const platform::help::HelpTopic* topic = platform::help::FindTopic(map, c.context);
            QString page = topic != nullptr ? topic->page : QStringLiteral("no page");
            // The owner is the one recorded at the moment of the call. The suffix makes the text
            // differ from the page in the row, so a right page with a wrong owner still fails the
            // final comparison.
            if (c.ownerAtCall != dialog) page += QStringLiteral(" (not owned)");
            seen.pages << page;
        }
        help->ClearCalls();
        return seen;
    }

    // Runs open with every modal dialog it shows (and every analysis window it launches)
    // answered by F1 and then closed.
    void Run(const QString& where, const std::function<void()>& open) {
        // The windows already visible, such as the main window or an open workbook. The closer
        // must leave these alone, since closing one would end the walk.
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        // Windows already answered and still visible. Guarded pointers are used because a dialog
        // may be destroyed between two ticks; such entries, and those of hidden windows, are swept
        // out at the start of each tick.
        std::vector<QPointer<QWidget>> handled;
        // The call to open usually does not return while a modal dialog is up, so the dialog
        // cannot be answered after it. The timer fires inside the dialog's own event loop, looks
        // for new windows every 5 ms and closes them, which is what lets open return.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // Modal dialogs, and the windows that wait in a loop of their own until they are
            // closed (the print preview); a dialog shown again is answered again.
            std::erase_if(handled,
                          [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
            for (QWidget* t : QApplication::topLevelWidgets()) {
                // Passes over hidden windows, popup menus, windows that were there before the
                // command, and those answered on an earlier tick.
                if (!t->isVisible() || qobject_cast<QMenu*>(t) || before.count(t) ||
                    std::find(handled.begin(), handled.end(), t) != handled.end())
                    continue;
                auto* d = qobject_cast<QDialog*>(t);
                // Entered before the dialog is answered, so that a window which stays visible in
                // spite of the closing below is not given F1 again on each later tick.
                handled.emplace_back(t);
                if (qobject_cast<QDialog*>(t) != nullptr) seen_.push_back(PressF1(t, where));
                // Rejecting ends the dialog as Cancel would, so the command goes no further with
                // it. What is still visible afterwards is closed; that also covers windows that
                // are not dialogs, which are closed without an entry in seen_.
                if (d != nullptr) d->reject();
                if (t->isVisible()) t->close();
            }
        });
        closer.start();
        // Returns once the modal loops inside it have ended. The timer keeps running through
        // FlushEvents, so that a window shown without a loop of its own can still be met, and is
        // stopped after that.
        open();
        FlushEvents();
        closer.stop();
    }

    // Runs the commands of one menu bar. The list is made in full before the first command is
    // triggered, so changes that a command makes to the menus do not disturb the loop. It also
    // means that a command disabled at that moment is not tried, even if prepare would have
    // enabled it.
    void Walk(const QString& window, QMenuBar* bar, const std::function<void()>& prepare = {}) {
        std::vector<Item> items;
        // A top-level entry without a menu, or a disabled one, adds nothing to the list.
        for (QAction* top : bar->actions())
            if (QMenu* m = top->menu(); m && top->isEnabled())
                Collect(m, Clean(top->text()), items);
        // The tests on the path are plain text matches: "Exit" anywhere in it, or one of the two
        // beginnings, leaves the item out. A new command whose caption happens to contain such
        // text would be skipped too.
        for (const Item& item : items) {
            // Items that end the window or the program, or that start another program.
            if (item.path.contains(QStringLiteral("Exit")) ||
                item.path.startsWith(QStringLiteral("File/Close")) ||
                item.path.startsWith(QStringLiteral("Window/")) || !item.action)
                continue;
            // Run again for each item, because the item before may have changed the data, the
            // selection or the current window.
            if (prepare) prepare();
            // Printed before the item runs, so when a command hangs or crashes, the last line on
            // stderr names it.
            if (qEnvironmentVariableIsSet("KORVANE_DIALOG_HELP_PRINT"))
                std::fprintf(stderr, "ITEM %s:%s\n", qPrintable(window), qPrintable(item.path));
            // Printer Setup shows the print service's dialog, which the started program's
            // fixture scripts: here the real one stands, as the user sees it.
            const bool printerSetup = item.path == QStringLiteral("File/Printer Setup");
            // The real service is in place just for this one command. Afterwards a new scripted
            // service is installed, not the object that stood there before, so anything set up on
            // the earlier one does not come back.
            if (printerSetup)
                platform::dialogs::SetPrintDialogService(
                    std::make_shared<platform::dialogs::InteractivePrintDialogService>());
            // The window name and the path are joined to the key of the table: "workbook" and
            // "Edit/Find..." become "workbook:Edit/Find...".
            Run(window + u':' + item.path, [&] { item.action->trigger(); });
            if (printerSetup)
                platform::dialogs::SetPrintDialogService(
                    std::make_shared<platform::dialogs::ScriptedPrintDialogService>());
            // A window an item left open (a report, a workbook) goes before the next.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(w) && w->isVisible()) w->hide();
        }
    }

    // Collects over all the walks and the dialogs opened directly. A command that shows several
    // dialogs leaves several entries with the same where.
    std::vector<Seen> seen_;
};

// The analysis windows, launched modally through the show service.
class ShowUntilClosed final : public launch::CalculatorShowService {
public:
    // Shown until the walk's F1 has closed it, as a modal window would be.
    void ShowModal(QDialog* form, QWidget* owner) override {
        (void)owner;
        // Showing does not block, unlike exec, so the loop below has to do the waiting that the
        // caller expects of a modal window.
        form->show();
        QElapsedTimer waited;
        waited.start();
        // Handling events here is what lets the timer in Run fire and close the window. If nothing
        // closes it, the wait ends after 5000 ms, so the walk goes on instead of hanging.
        while (form->isVisible() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Without effect when the window was closed in time. After a timeout it takes the window
        // off the screen, so that it does not stand in the way of the next command.
        form->hide();
    }
};

// One row: where the dialog was opened ("window:menu path"), its class, and the page F1 must
// open. A dialog of a command shares the command's page; the analysis windows open at their
// test's page.
struct Row {
    // Must equal Seen::where letter for letter, including the dots and the spelling that each
    // window's menu uses: the main menu has "Non-central t" where the workbook has "Non-Central
    // t".
    const char* where;
    // The name without namespaces, as ShortClass gives it. It is part of the key, so two dialogs
    // of different classes under one command need a row each.
    const char* dialogClass;
    // The page as the help map gives it, with the anchor if there is one, as in
    // "report_formatting.html#paragraph".
    const char* page;
};

// The table is checked both ways: a dialog that appears without a row fails, and so does a row
// whose dialog did not appear. A command that is added, renamed or removed therefore needs a
// change here too. The last eight rows, from Dummy Variables to Chart Maker, belong to the dialogs
// that the test opens directly, and their where texts are made up there and not read from a menu.
const Row kPages[] = {
    {"main:Analysis/Exact Tests on Counts/Sign", "CountsWindow", "counts_sign_test.html"},
    {"main:Analysis/Exact Tests on Counts/Fisher", "CountsWindow", "counts_fisher_exact.html"},
    {"main:Analysis/Exact Tests on Counts/Expanded Fisher", "CountsWindow",
     "counts_expanded_fisher.html"},
    {"main:Analysis/Exact Tests on Counts/r by c Fisher", "CountsWindow", "rxc_table.html"},
    {"main:Analysis/Exact Tests on Counts/Matched Pairs", "CountsWindow",
     "counts_matched_pairs.html"},
    {"main:Analysis/Exact Tests on Counts/Odds Ratio CI", "CountsWindow",
     "counts_odds_ratio_ci.html"},
    {"main:Analysis/Exact Tests on Counts/Poisson Rate CI", "CountsWindow", "poisson_rate_ci.html"},
    {"main:Analysis/Chi-Square Tests/2 by 2", "CountsWindow", "counts_two_by_two.html"},
    {"main:Analysis/Chi-Square Tests/2 by k/Without Trend", "CountsWindow", "counts_two_by_k.html"},
    {"main:Analysis/Chi-Square Tests/2 by k/Trend Scores 1 to k", "CountsWindow",
     "counts_two_by_k.html"},
    {"main:Analysis/Chi-Square Tests/2 by k/Enter Trend Scores", "CountsWindow",
     "counts_two_by_k.html"},
    {"main:Analysis/Chi-Square Tests/r by c", "CountsWindow", "rxc_table.html"},
    {"main:Analysis/Chi-Square Tests/McNemar", "CountsWindow", "counts_matched_pairs.html"},
    {"main:Analysis/Chi-Square Tests/Maxwell", "CountsWindow", "categorical_agreement.html"},
    {"main:Analysis/Chi-Square Tests/Mantel-Haenszel", "CountsWindow", "stratified_tables.html"},
    {"main:Analysis/Chi-Square Tests/Woolf", "CountsWindow", "woolf_test.html"},
    {"main:Analysis/Proportions/Single", "CountsWindow", "single_proportion.html"},
    {"main:Analysis/Proportions/Paired", "CountsWindow", "paired_proportions.html"},
    {"main:Analysis/Proportions/Two Independent", "CountsWindow", "two_proportions.html"},
    {"main:Analysis/Rates/Poisson Rate CI", "CountsWindow", "poisson_rate_ci.html"},
    {"main:Analysis/Rates/Compare Two Rates", "CountsWindow", "two_rates.html"},
    {"main:Analysis/Rates/Direct Standardization", "CountsWindow", "direct_standardization.html"},
    {"main:Analysis/Rates/Indirect Standardization & SMR", "CountsWindow",
     "indirect_standardization.html"},
    {"main:Analysis/Distributions/Normal", "DistributionWindow", "probability_distributions.html"},
    {"main:Analysis/Distributions/Student's t", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/F (Variance Ratio)", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/Chi-Square", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/Studentized Range (Q)", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/Binomial", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/Poisson", "DistributionWindow", "probability_distributions.html"},
    {"main:Analysis/Distributions/Kendall's tau", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/Spearman's rho", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Distributions/Non-central t", "DistributionWindow",
     "probability_distributions.html"},
    {"main:Analysis/Sample Size/Paired and 1 sample t", "FormulaWindow", "sample_size_means.html"},
    {"main:Analysis/Sample Size/Unpaired t", "FormulaWindow", "sample_size_means.html"},
    {"main:Analysis/Sample Size/Independent Case-Control", "FormulaWindow",
     "sample_size_proportions.html"},
    {"main:Analysis/Sample Size/Independent Cohort", "FormulaWindow",
     "sample_size_proportions.html"},
    {"main:Analysis/Sample Size/Matched Case-Control", "FormulaWindow",
     "sample_size_proportions.html"},
    {"main:Analysis/Sample Size/Paired Cohort", "FormulaWindow", "sample_size_proportions.html"},
    {"main:Analysis/Sample Size/Population Survey", "FormulaWindow", "sample_size_survey.html"},
    {"main:Analysis/Sample Size/Survival Times", "FormulaWindow", "sample_size_survival.html"},
    {"main:Analysis/Sample Size/Correlation", "FormulaWindow", "sample_size_correlation.html"},
    {"main:Analysis/Randomization/Series x to y", "FormulaWindow", "randomisation.html"},
    {"main:Analysis/Randomization/Intervention-Control Pairs", "FormulaWindow",
     "randomisation.html"},
    {"main:Analysis/Randomization/Two Independent Groups", "FormulaWindow", "randomisation.html"},
    {"main:Analysis/Randomization/Blocks", "FormulaWindow", "randomisation.html"},
    {"main:Analysis/Clinical Epidemiology/Risk (Prospective)", "CountsWindow",
     "counts_prospective_risk.html"},
    {"main:Analysis/Clinical Epidemiology/Risk (Retrospective)", "CountsWindow",
     "retrospective_risk.html"},
    {"main:Analysis/Clinical Epidemiology/Diagnostic Test (2 by 2)", "CountsWindow",
     "diagnostic_test.html"},
    {"main:Analysis/Clinical Epidemiology/Likelihood Ratios (2 by k)", "CountsWindow",
     "likelihood_ratios.html"},
    {"main:Analysis/Clinical Epidemiology/Number Needed to Treat", "CountsWindow",
     "number_needed_to_treat.html"},
    {"main:Analysis/Clinical Epidemiology/Kappa & Maxwell", "CountsWindow",
     "categorical_agreement.html"},
    {"main:Analysis/Clinical Epidemiology/Screening Test Errors", "CountsWindow",
     "false_results.html"},
    {"main:Analysis/Parametric/Summary Data t.../Single Sample", "SummaryTForm",
     "single_sample_t.html"},
    {"main:Analysis/Parametric/Summary Data t.../Unpaired", "SummaryTForm", "unpaired_t.html"},
    {"main:Tools/Setup Tools...", "AppsDialog", "setup_tools.html"},
    {"main:Help/About Korvane...", "AboutBox", "about.html"},
    {"workbook:File/Page Setup...", "QPageSetupDialog", "workbook_printing.html"},
    {"workbook:File/Print Preview", "QPrintPreviewDialog", "workbook_printing.html"},
    {"workbook:File/Printer Setup", "QPrintDialog", "workbook_printing.html"},
    {"workbook:Edit/Paste Special...", "QDialog", "workbook_editing.html"},
    {"workbook:Edit/Find...", "QDialog", "workbook_editing.html"},
    {"workbook:Edit/Replace...", "QDialog", "workbook_editing.html"},
    {"workbook:Edit/Goto Cell...", "QDialog", "workbook_editing.html"},
    {"workbook:Edit/Clear Selection...", "QDialog", "workbook_editing.html"},
    {"workbook:Edit/Delete Special...", "QDialog", "workbook_editing.html"},
    {"workbook:Edit/Describe Column Data", "SumStats", "quick_summary.html"},
    {"workbook:Insert/Cells...", "QDialog", "workbook_editing.html"},
    {"workbook:Format/Cells...", "QDialog", "workbook_formatting.html"},
    {"workbook:Format/Row/Height...", "QDialog", "workbook_formatting.html"},
    {"workbook:Format/Row/Default Height...", "QDialog", "workbook_formatting.html"},
    {"workbook:Format/Column/Width...", "QDialog", "workbook_formatting.html"},
    {"workbook:Format/Column/Default Width...", "QDialog", "workbook_formatting.html"},
    {"workbook:Format/Sheet Settings...", "QDialog", "workbook_formatting.html"},
    {"workbook:Format/Workbook Options...", "QDialog", "workbook_formatting.html"},
    {"workbook:Data/Sort/Manipulate Worksheet", "QDialog", "workbook_sorting.html"},
    {"workbook:Data/Clear Missing Data", "ClearMissForm", "clear_missing_data.html"},
    {"workbook:Data/Fill Series", "FillSeriesForm", "data_expressions.html"},
    {"workbook:Data/Search & Replace", "SearchForm", "search_replace.html"},
    {"workbook:Data/Text to Numbers", "TextNumForm", "text_to_numbers.html"},
    {"workbook:Analysis/Parametric/Summary Data t/Single Sample", "SummaryTForm",
     "single_sample_t.html"},
    {"workbook:Analysis/Parametric/Summary Data t/Unpaired", "SummaryTForm", "unpaired_t.html"},
    {"workbook:Analysis/Nonparametric/Kruskal-Wallis...", "AnovaWindow", "kruskal_wallis.html"},
    {"workbook:Analysis/Nonparametric/Friedman...", "AnovaWindow", "friedman.html"},
    {"workbook:Analysis/Analysis of Variance/One Way...", "AnovaWindow", "one_way_anova.html"},
    {"workbook:Analysis/Analysis of Variance/Two Way...", "AnovaWindow", "two_way_anova.html"},
    {"workbook:Analysis/Analysis of Variance/Kruskal-Wallis...", "AnovaWindow",
     "kruskal_wallis.html"},
    {"workbook:Analysis/Analysis of Variance/Friedman...", "AnovaWindow", "friedman.html"},
    {"workbook:Analysis/Regression & Correlation/Principal Components/Correlation...",
     "RegressionWindow", "principal_components.html"},
    {"workbook:Analysis/Regression & Correlation/Principal Components/Covariance...",
     "RegressionWindow", "principal_components.html"},
    {"workbook:Analysis/Regression & Correlation/Logistic...", "LogisticOptionsForm",
     "logistic_regression.html"},
    {"workbook:Analysis/Regression & Correlation/Poisson", "LogisticOptionsForm",
     "poisson_regression.html"},
    {"workbook:Analysis/Agreement/Reliability & Reducibility (Alpha...)", "RegressionWindow",
     "principal_components.html"},
    {"workbook:Analysis/Exact Tests/Sign", "CountsWindow", "counts_sign_test.html"},
    {"workbook:Analysis/Exact Tests/Fisher", "CountsWindow", "counts_fisher_exact.html"},
    {"workbook:Analysis/Exact Tests/Expanded Fisher", "CountsWindow",
     "counts_expanded_fisher.html"},
    {"workbook:Analysis/Exact Tests/r by c Fisher", "CountsWindow", "rxc_table.html"},
    {"workbook:Analysis/Exact Tests/Matched Pairs", "CountsWindow", "counts_matched_pairs.html"},
    {"workbook:Analysis/Exact Tests/Odds Ratio CI", "CountsWindow", "counts_odds_ratio_ci.html"},
    {"workbook:Analysis/Exact Tests/Poisson Rate CI", "CountsWindow", "poisson_rate_ci.html"},
    {"workbook:Analysis/Chi-Square Tests/2 by 2", "CountsWindow", "counts_two_by_two.html"},
    {"workbook:Analysis/Chi-Square Tests/2 by k/Without Trend", "CountsWindow",
     "counts_two_by_k.html"},
    {"workbook:Analysis/Chi-Square Tests/2 by k/Trend Scores 1 to k", "CountsWindow",
     "counts_two_by_k.html"},
    {"workbook:Analysis/Chi-Square Tests/2 by k/Enter Trend Scores", "CountsWindow",
     "counts_two_by_k.html"},
    {"workbook:Analysis/Chi-Square Tests/r by c/Screen Data", "CountsWindow", "rxc_table.html"},
    {"workbook:Analysis/Chi-Square Tests/McNemar", "CountsWindow", "counts_matched_pairs.html"},
    {"workbook:Analysis/Chi-Square Tests/Mantel-Haenszel/Screen Data", "CountsWindow",
     "stratified_tables.html"},
    {"workbook:Analysis/Chi-Square Tests/Woolf/Screen Data", "CountsWindow", "woolf_test.html"},
    {"workbook:Analysis/Chi-Square Tests/Maxwell/Screen Data", "CountsWindow",
     "categorical_agreement.html"},
    {"workbook:Analysis/Proportions/Single", "CountsWindow", "single_proportion.html"},
    {"workbook:Analysis/Proportions/Paired", "CountsWindow", "paired_proportions.html"},
    {"workbook:Analysis/Proportions/Two Independent", "CountsWindow", "two_proportions.html"},
    {"workbook:Analysis/Rates/Poisson Rate CI", "CountsWindow", "poisson_rate_ci.html"},
    {"workbook:Analysis/Rates/Compare Two Crude Rates", "CountsWindow", "two_rates.html"},
    {"workbook:Analysis/Rates/Direct Standardization/Screen Data", "CountsWindow",
     "direct_standardization.html"},
    {"workbook:Analysis/Rates/Indirect Standardization (SMR)/Screen Data", "CountsWindow",
     "indirect_standardization.html"},
    {"workbook:Analysis/Clinical Epidemiology/Risk (Prospective)", "CountsWindow",
     "counts_prospective_risk.html"},
    {"workbook:Analysis/Clinical Epidemiology/Risk (Retrospective)", "CountsWindow",
     "retrospective_risk.html"},
    {"workbook:Analysis/Clinical Epidemiology/Diagnostic Test (2 by 2)", "CountsWindow",
     "diagnostic_test.html"},
    {"workbook:Analysis/Clinical Epidemiology/Likelihood Ratios (2 by k)", "CountsWindow",
     "likelihood_ratios.html"},
    {"workbook:Analysis/Clinical Epidemiology/Number Needed to Treat", "CountsWindow",
     "number_needed_to_treat.html"},
    {"workbook:Analysis/Clinical Epidemiology/Kappa & Maxwell/Screen Data", "CountsWindow",
     "categorical_agreement.html"},
    {"workbook:Analysis/Clinical Epidemiology/Screening Test Errors", "CountsWindow",
     "false_results.html"},
    {"workbook:Analysis/Distributions/Normal", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Student's t", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/F (Variance Ratio)", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Chi-Square", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Studentized Range (Q)", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Binomial", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Poisson", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Kendall's tau", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Spearman's rho", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Distributions/Non-Central t", "DistributionWindow",
     "probability_distributions.html"},
    {"workbook:Analysis/Sample Size/Paired and 1 sample t", "FormulaWindow",
     "sample_size_means.html"},
    {"workbook:Analysis/Sample Size/Unpaired t", "FormulaWindow", "sample_size_means.html"},
    {"workbook:Analysis/Sample Size/Independent Case-Control", "FormulaWindow",
     "sample_size_proportions.html"},
    {"workbook:Analysis/Sample Size/Independent Cohort", "FormulaWindow",
     "sample_size_proportions.html"},
    {"workbook:Analysis/Sample Size/Matched Case-Control", "FormulaWindow",
     "sample_size_proportions.html"},
    {"workbook:Analysis/Sample Size/Paired Cohort", "FormulaWindow",
     "sample_size_proportions.html"},
    {"workbook:Analysis/Sample Size/Population Survey", "FormulaWindow", "sample_size_survey.html"},
    {"workbook:Analysis/Sample Size/Survival Times", "FormulaWindow", "sample_size_survival.html"},
    {"workbook:Analysis/Sample Size/Correlation", "FormulaWindow", "sample_size_correlation.html"},
    {"workbook:Analysis/Randomization/Series x to y", "FormulaWindow", "randomisation.html"},
    {"workbook:Analysis/Randomization/Intervention-Control Pairs", "FormulaWindow",
     "randomisation.html"},
    {"workbook:Analysis/Randomization/Two Independent Groups", "FormulaWindow",
     "randomisation.html"},
    {"workbook:Analysis/Randomization/Blocks", "FormulaWindow", "randomisation.html"},
    {"workbook:Graphics/Box & Whisker", "BoxWhiskerOptionsForm", "box_whisker_options.html"},
    {"workbook:Graphics/Box & Whisker (Text)", "BoxWhiskerOptionsForm", "box_whisker_options.html"},
    {"workbook:Graphics/Histogram", "HistogramBinForm", "histogram_bins.html"},
    {"workbook:Graphics/Histogram (Text)", "HistogramBinForm", "histogram_bins.html"},
    {"workbook:Graphics/Ladder", "ChartOptionsForm", "ladder_plot.html"},
    {"workbook:Graphics/Plot Function", "FunctionPlotterWindow", "function_plotter.html"},
    {"workbook:Graphics/Spread", "ChartOptionsForm", "spread_plot.html"},
    {"workbook:Graphics/Options...", "GraphicsOptionsForm", "graphics_options.html"},
    {"workbook:Tools/Setup Tools...", "AppsDialog", "setup_tools.html"},
    {"workbook:Help/About Korvane...", "AboutBox", "about.html"},
    {"report:Edit/Find...", "FindDlg", "report_find_print.html"},
    {"report:Edit/Replace...", "FindDlg", "report_find_print.html"},
    {"report:Format/Paragraph...", "ParaDlg", "report_formatting.html#paragraph"},
    {"report:Format/Page Setup...", "PageDlg", "report_formatting.html#page_setup"},
    {"report:Format/Set Page Defaults...", "ReportDefaults",
     "report_formatting.html#page_defaults"},
    {"report:Analysis/Exact/Sign", "CountsWindow", "counts_sign_test.html"},
    {"report:Analysis/Exact/Fisher", "CountsWindow", "counts_fisher_exact.html"},
    {"report:Analysis/Exact/Expanded Fisher", "CountsWindow", "counts_expanded_fisher.html"},
    {"report:Analysis/Exact/r by c Fisher", "CountsWindow", "rxc_table.html"},
    {"report:Analysis/Exact/Matched Pairs", "CountsWindow", "counts_matched_pairs.html"},
    {"report:Analysis/Exact/Odds Ratio CI", "CountsWindow", "counts_odds_ratio_ci.html"},
    {"report:Analysis/Exact/Poisson Rate CI", "CountsWindow", "poisson_rate_ci.html"},
    {"report:Analysis/Chi-square/2 by 2", "CountsWindow", "counts_two_by_two.html"},
    {"report:Analysis/Chi-square/2 by k/Without Trend", "CountsWindow", "counts_two_by_k.html"},
    {"report:Analysis/Chi-square/2 by k/Trend Scores 1 to k", "CountsWindow",
     "counts_two_by_k.html"},
    {"report:Analysis/Chi-square/2 by k/Enter Trend Scores", "CountsWindow",
     "counts_two_by_k.html"},
    {"report:Analysis/Chi-square/r by c", "CountsWindow", "rxc_table.html"},
    {"report:Analysis/Chi-square/McNemar", "CountsWindow", "counts_matched_pairs.html"},
    {"report:Analysis/Chi-square/Mantel-Haenszel", "CountsWindow", "stratified_tables.html"},
    {"report:Analysis/Chi-square/Woolf", "CountsWindow", "woolf_test.html"},
    {"report:Analysis/Chi-square/Maxwell", "CountsWindow", "categorical_agreement.html"},
    {"report:Analysis/Proportions/Single", "CountsWindow", "single_proportion.html"},
    {"report:Analysis/Proportions/Paired", "CountsWindow", "paired_proportions.html"},
    {"report:Analysis/Proportions/Two Independent", "CountsWindow", "two_proportions.html"},
    {"report:Analysis/Rates/Poisson Rate CI", "CountsWindow", "poisson_rate_ci.html"},
    {"report:Analysis/Rates/Compare Two Rates", "CountsWindow", "two_rates.html"},
    {"report:Analysis/Rates/Direct Standardization", "CountsWindow", "direct_standardization.html"},
    {"report:Analysis/Rates/Indirect Standardization & SMR", "CountsWindow",
     "indirect_standardization.html"},
    {"report:Analysis/Distributions/Normal", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Student's t", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/F (Variance Ratio)", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Chi-Square", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Studentized Range (Q)", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Binomial", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Poisson", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Kendall's tau", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Spearman's rho", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Distributions/Non-Central t", "DistributionWindow",
     "probability_distributions.html"},
    {"report:Analysis/Sample Size/Paired and 1 sample t", "FormulaWindow",
     "sample_size_means.html"},
    {"report:Analysis/Sample Size/Unpaired t", "FormulaWindow", "sample_size_means.html"},
    {"report:Analysis/Sample Size/Independent Case-Control", "FormulaWindow",
     "sample_size_proportions.html"},
    {"report:Analysis/Sample Size/Independent Cohort", "FormulaWindow",
     "sample_size_proportions.html"},
    {"report:Analysis/Sample Size/Matched Case-Control", "FormulaWindow",
     "sample_size_proportions.html"},
    {"report:Analysis/Sample Size/Paired Cohort", "FormulaWindow", "sample_size_proportions.html"},
    {"report:Analysis/Sample Size/Population Survey", "FormulaWindow", "sample_size_survey.html"},
    {"report:Analysis/Sample Size/Survival Times", "FormulaWindow", "sample_size_survival.html"},
    {"report:Analysis/Sample Size/Correlation", "FormulaWindow", "sample_size_correlation.html"},
    {"report:Analysis/Randomization/Series x to y", "FormulaWindow", "randomisation.html"},
    {"report:Analysis/Randomization/Intervention-Control Pairs", "FormulaWindow",
     "randomisation.html"},
    {"report:Analysis/Randomization/Two Independent Groups", "FormulaWindow", "randomisation.html"},
    {"report:Analysis/Randomization/Blocks", "FormulaWindow", "randomisation.html"},
    {"report:Analysis/Miscellaneous/Risk (Prospective)", "CountsWindow",
     "counts_prospective_risk.html"},
    {"report:Analysis/Miscellaneous/Risk (Retrospective)", "CountsWindow",
     "retrospective_risk.html"},
    {"report:Analysis/Miscellaneous/Diagnostic Test (2 by 2)", "CountsWindow",
     "diagnostic_test.html"},
    {"report:Analysis/Miscellaneous/Likelihood Ratios (2 by k)", "CountsWindow",
     "likelihood_ratios.html"},
    {"report:Analysis/Miscellaneous/Number Needed to Treat", "CountsWindow",
     "number_needed_to_treat.html"},
    {"report:Analysis/Miscellaneous/Kappa & Maxwell", "CountsWindow", "categorical_agreement.html"},
    {"report:Analysis/Miscellaneous/Screening Test Errors", "CountsWindow", "false_results.html"},
    {"report:Analysis/Summary data t/Single Sample", "SummaryTForm", "single_sample_t.html"},
    {"report:Analysis/Summary data t/Unpaired", "SummaryTForm", "unpaired_t.html"},
    {"report:Tools/Setup Tools...", "AppsDialog", "setup_tools.html"},
    {"report:Help/About Korvane...", "AboutBox", "about.html"},
    {"workbook:Data/Dummy Variables", "DummyForm", "dummy_variables.html"},
    {"workbook:Data/Date & Time Intervals", "DatesForm", "date_intervals.html"},
    {"workbook:Data/Grouping/Categorise", "GrouperForm", "categorise.html"},
    {"workbook:Survival/Cox Regression (options)", "CoxOptionsDialog", "cox_regression.html"},
    {"workbook:Nonparametric/Chi-Square Goodness of Fit", "ChiGF", "goodness_of_fit.html"},
    {"workbook:Nonparametric/ROC Curve Analysis (cut-off)", "Cutfrm", "roc_curves.html"},
    {"workbook:Chi-Square Tests/r by c (trend scores)", "ScoresWindow", "rxc_table.html"},
    {"workbook:Graphics/Chart Maker", "ChartMakerWindow", "chart_maker.html"},
};

// Dialog classes that no menu item opens by itself here, with the test that presses F1 in them:
// the windows started on their own, the option and calculator forms of the launchers, and the
// dialogs the message and input services show (stood in for in the started program).
const struct {
    // Compared with the bare names that DialogClassesOfTheSource returns, so it carries no
    // namespace.
    const char* dialogClass;
    // A path relative to the source folder. The file is opened at the end of the test, so moving
    // or renaming it means changing it here.
    const char* test;
} kElsewhere[] = {
    {"ExtractionForm", "tests/shell/dialog_help_key_test.cpp"},
    {"ImageExportWindow", "tests/shell/dialog_help_key_test.cpp"},
    {"ScaleForm", "tests/shell/dialog_help_key_test.cpp"},
    {"CalculatorWindow", "tests/calculator/calculator_window_test.cpp"},
    {"OpeningDialog", "tests/shell/opening_dialog_test.cpp"},
    {"OptForm", "tests/launch/option_form_test.cpp"},
    {"InputBox", "tests/shell/help_key_test.cpp"},
    {"MessageDialog", "tests/shell/help_key_test.cpp"},
};

// Every class of the source that derives from QDialog, directly or through another.
std::set<QString> DialogClassesOfTheSource() {
    // Captures the class name and the last part of its first base: "class ShowUntilClosed final :
    // public launch::CalculatorShowService" gives "ShowUntilClosed" and "CalculatorShowService".
    // Spaces may include line breaks, so a declaration spread over two lines is found. The base
    // has to be written with the word public, and bases after the first are not read.
    static const QRegularExpression declaration(QStringLiteral(
        R"(class\s+(?:\w+_EXPORT\s+)?(\w+)(?:\s+final)?\s*:\s*public\s+(?:[\w:]+::)?(\w+))"));
    // From each class to its direct base, both as bare names. Classes from all the folders go into
    // one map before any chain is followed, because a class and its base may stand in different
    // files.
    std::map<QString, QString> base;
    // The folders are searched with all their subfolders. A new top-level source folder has to be
    // added to this list before its dialogs are checked.
    for (const char* folder : {"analyses", "calculator", "graphics", "launch", "platform", "report",
                               "reporteditor", "shell", "worksheet", "calcapp", "updater"}) {
        QDirIterator it(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/") + QString::fromLatin1(folder),
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            // A file may declare several classes, so the search goes on through the whole text.
            for (auto m = declaration.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch d = m.next();
                base[d.captured(1)] = d.captured(2);
            }
        }
    }
    std::set<QString> dialogs;
    // Follows each chain of bases upwards. With A derived from B and B from QDialog, up starts as
    // B, moves to QDialog and stops, so A is a dialog; B is one at the first look.
    for (const auto& [name, parent] : base) {
        QString up = parent;
        // The climb ends at QDialog, at a base that the source does not declare, or after ten
        // steps. The limit keeps names that lead back to themselves from looping for ever. The
        // count comes before the lookup on purpose: operator[] on an unknown name would add an
        // entry to the map being walked.
        for (int depth = 0; depth < 10 && up != QStringLiteral("QDialog") && base.count(up);
             ++depth)
            up = base[up];
        if (up == QStringLiteral("QDialog")) dialogs.insert(name);
    }
    return dialogs;
}

// First gathers, then judges. The three menu walks and the directly opened dialogs fill seen_;
// after that each dialog is held against its row, each row against the dialogs that appeared, and
// each dialog class of the source against both the classes seen and kElsewhere.
TEST_F(EveryDialogHelpTest, F1OpensThePageOfEveryDialogTheMenusOpen) {
    // Installed before the first walk, because the menus of the main window already launch
    // analysis windows.
    launch::SetCalculatorShowService(std::make_shared<ShowUntilClosed>());

    Walk(QStringLiteral("main"), main->menuBar());
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    // Figures in the first column, a group of 1 and 2 in the second, a block selected.
    const auto prepare = [book] {
        // The menu commands work on the current window, and the item before may have left another
        // one current.
        book->Activate();
        platform::grid::Workbook& b = book->book();
        // The entry for row 1 is the column title; rows 2 to 9 alternate between the two groups,
        // four rows each.
        const char* group[] = {"g", "1", "2", "1", "2", "1", "2", "1", "2"};
        for (int32_t r = 1; r <= 9; ++r) {
            // Row 1 gets the title and the rows below get figures in steps of 1.5: row 2 holds 5,
            // row 9 holds 15.5. All cells are written again each time, so what an earlier command
            // did to them is undone.
            b.setEntry(r, 1, r == 1 ? QStringLiteral("x") : QString::number(r * 1.5 + 2));
            b.setEntry(r, 2, QString::fromLatin1(group[r - 1]));
        }
        b.setSelection(2, 1, 3, 2);
        // Nothing to paste: Paste Special opens its dialog without first asking whether to
        // replace the selected cells.
        QGuiApplication::clipboard()->clear();
    };
    // The function holds a plain pointer to the book, which relies on Walk leaving out the
    // commands that close the window.
    Walk(QStringLiteral("workbook"), book->menuBar(), prepare);
    // The earlier pointer is not used again, since the commands of the workbook walk may have
    // opened or closed reports. The current report is looked up afresh and a new one is made if
    // there is none.
    report = report::reportTable().currentReport();
    if (report == nullptr) report = NewReport();
    ASSERT_NE(report, nullptr);
    Walk(QStringLiteral("report"), report->menuBar());

    // The dialogs that the menus reach only through an analysis's own steps, opened as their
    // commands open them: the command's help context current, the dialog made and shown.
    namespace tools = worksheet::tools;
    // Each entry does by hand what a menu item does in Walk: it has a name for the table, a help
    // context and a function that shows the dialog and returns when it is closed.
    const struct {
        // Gets "workbook:" put in front before it is compared with the rows of kPages.
        const char* where;
        int32_t command;  // the help context of the command that opens it
        // The dialog lives on the stack of the function. Its exec blocks until the timer in Run
        // rejects it, and it is destroyed on return.
        std::function<void()> open;
    } direct[] = {
        {"Data/Dummy Variables", 140768,
         [] {
             tools::DummyForm form(platform::dialogs::MainWindow());
             // Hands the form the context that the loop below has just made current, 140768 in
             // this case, so that F1 in it leads to the command's page. The three data forms are
             // given it explicitly; the entries after them just open their dialog with that
             // context current.
             form.setHelpContext(platform::help::CurrentHelpContext());
             form.exec();
         }},
        {"Data/Date & Time Intervals", 140707,
         [] {
             tools::DatesForm form(platform::dialogs::MainWindow());
             form.setHelpContext(platform::help::CurrentHelpContext());
             form.exec();
         }},
        {"Data/Grouping/Categorise", 140777,
         [] {
             tools::GrouperForm form({0, 1, 2, 3, 4}, QStringLiteral("x"),
                                     platform::dialogs::MainWindow());
             form.setHelpContext(platform::help::CurrentHelpContext());
             form.exec();
         }},
        {"Survival/Cox Regression (options)", 140605,
         [] {
             analyses::cox::CoxOptionsDialog options;
             options.exec();
         }},
        {"Nonparametric/Chi-Square Goodness of Fit", 140308,
         [] {
             analyses::tables::ChiGF form(platform::dialogs::MainWindow());
             form.exec();
         }},
        {"Nonparametric/ROC Curve Analysis (cut-off)", 151200,
         [] {
             graphics::Cutfrm form(platform::dialogs::MainWindow());
             form.exec();
         }},
        {"Chi-Square Tests/r by c (trend scores)", 1305,
         [] {
             analyses::tables::ScoresWindow form(platform::dialogs::MainWindow());
             form.exec();
         }},
        {"Graphics/Chart Maker", 151150,
         [] {
             graphics::ChartMakerWindow form(platform::dialogs::MainWindow());
             form.exec();
         }},
    };
    for (const auto& d : direct) {
        // Has to come before Run, because the functions read the current context while they make
        // their forms.
        platform::help::SetCurrentHelpContext(d.command);
        Run(QStringLiteral("workbook:") + QString::fromLatin1(d.where), d.open);
    }

    // Prints what was found in the form of table rows, with the title as a trailing comment, so
    // that kPages can be brought up to date from it. Several pages are joined by semicolons and
    // show up as one odd entry. The test then returns, so with this variable set none of the
    // comparisons below are made.
    if (qEnvironmentVariableIsSet("KORVANE_DIALOG_HELP_PRINT")) {
        for (const Seen& seen : seen_)
            std::printf("DIALOG {\"%s\", \"%s\", \"%s\"},  // %s\n", qPrintable(seen.where),
                        qPrintable(seen.dialogClass), qPrintable(seen.pages.join(u';')),
                        qPrintable(seen.title));
        return;
    }
    // Each dialog: one page, its row's, owned by the dialog.
    std::set<const Row*> used;
    // Filled from each dialog seen, also from those without a row, so that a forgotten row is
    // reported once and not a second time as a class never tried.
    std::set<QString> classes;
    for (const Seen& seen : seen_) {
        // Adds the menu path and the title to any failure inside this round of the loop.
        SCOPED_TRACE((seen.where + QStringLiteral(" / ") + seen.title).toStdString());
        classes.insert(seen.dialogClass);
        const Row* row = nullptr;
        // Both the path and the class must agree. The search does not stop at the first match, so
        // of two equal rows the later one is taken and the earlier one is then reported as having
        // no dialog.
        for (const Row& r : kPages)
            if (seen.where == QString::fromUtf8(r.where) &&
                seen.dialogClass == QString::fromLatin1(r.dialogClass))
                row = &r;
        if (row == nullptr) {
            // A failure that does not end the test, so one run lists all the dialogs that lack a
            // row, each with the pages it asked for.
            ADD_FAILURE() << "a dialog without a row: " << seen.dialogClass.toStdString() << " "
                          << seen.pages.join(u';').toStdString();
            continue;
        }
        used.insert(row);
        // Compares whole lists, so exactly one topic must have been asked for. An empty list, a
        // second topic, "no page" or the suffix " (not owned)" each make the lists differ.
        EXPECT_EQ(seen.pages, QStringList{QString::fromLatin1(row->page)});
    }
    // The set holds addresses of rows in the table, so a row counts as used when it was itself the
    // match, whatever other rows say.
    for (const Row& r : kPages)
        if (!used.count(&r)) ADD_FAILURE() << "no dialog for the row " << r.where;

    // Every dialog class of the source was pressed F1 in here, or is by the test named.
    for (const QString& dialog : DialogClassesOfTheSource()) {
        // Both sides are bare class names, so a class met in any of the walks or opened directly
        // needs nothing more.
        if (classes.count(dialog)) continue;
        // The bases of the analysis windows and the graph options, whose kinds were.
        if (dialog == QStringLiteral("ResultBoxWindow") ||
            dialog == QStringLiteral("GraphOptionDialog") ||
            dialog == QStringLiteral("CoxRegressionWindow"))
            continue;
        // Points to the entry for this class, or to the end of the array if there is none.
        const auto* elsewhere =
            std::find_if(std::begin(kElsewhere), std::end(kElsewhere),
                         [&](const auto& e) { return dialog == e.dialogClass; });
        // A dialog class new to the source ends up here until a menu walk or a direct entry opens
        // it, or kElsewhere names the test that covers it.
        if (elsewhere == std::end(kElsewhere)) {
            ADD_FAILURE() << "a dialog class F1 is pressed in nowhere: " << dialog.toStdString();
            continue;
        }
        QFile test(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/") +
                   QString::fromLatin1(elsewhere->test));
        // Ends the test when the named file cannot be opened, since there is then no text to
        // search; the message gives the path from the table.
        ASSERT_TRUE(test.open(QIODevice::ReadOnly)) << elsewhere->test;
        // A search of the text, not a run of that test: it shows that the file still mentions the
        // key, and fails if the key press has been taken out or moved to another file.
        EXPECT_TRUE(test.readAll().contains("Key_F1")) << elsewhere->test;
    }
}

}  // namespace
}  // namespace korvane::testing
