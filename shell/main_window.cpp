// main_window.cpp: the main frame window, its menu table, toolbar and document bar.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/main_window.h"

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/help/help_service.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/help_calls.h"
#include "services/settings.h"
#include "shell/close_down.h"
#include "shell/opening_dialog.h"
#include "shell/shell_utils.h"
#include "shell/startup.h"
#include "shell/tools_menu.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;

// ---- Menu table -------------------------------------------------------------------------

const std::vector<MenuItemRow>& MainMenuTable() {
    // Built on the first call by a lambda run in place; later calls return the same rows. Their
    // order matters, because buildMenus adds the items as they stand here.
    static const std::vector<MenuItemRow> table = [] {
        std::vector<MenuItemRow> t = {
            {"&File", "New &Workbook", 10100, "NewWorkbook"},
            {"&File", "New &Report", 10200, "NewReport"},
            {"&File", "&Open File", 10300, "ShowOpenFileDialog"},
            {"&File", "E&xit", 11000, "Exit"},
        };
        // Adds a calculator's item. One launcher serves several items, and sub, which reaches it
        // as the second argument, tells which of them was chosen.
        auto calc = [&](const char* menu, const char* caption, int help, const char* routine,
                        int sub) {
            t.push_back({menu, caption, help, routine, sub, true});
        };
        // A slash in the menu path opens a submenu, so these items stand in Exact Tests on Counts
        // inside Analysis.
        const char* exact = "&Analysis/&Exact Tests on Counts";
        const char* exactItems[] = {"&Sign",           "&Fisher",        "&Expanded Fisher",
                                    "&r by c Fisher",  "&Matched Pairs", "&Odds Ratio CI",
                                    "&Poisson Rate CI"};
        const int exactHelp[] = {1101, 1102, 1103, 1305, 1104, 1105, 20910};
        for (int i = 0; i < 7; ++i)
            calc(exact, exactItems[i], exactHelp[i], "LaunchExactTestsCalculator", i);
        const char* chi = "&Analysis/C&hi-Square Tests";
        calc(chi, "&2 by 2", 1301, "LaunchChiSquareCalculator", 0);
        const char* chi2k = "&Analysis/C&hi-Square Tests/2 by &k";
        calc(chi2k, "&Without Trend", 1302, "LaunchChiSquareCalculator", 1);
        calc(chi2k, "&Trend Scores 1 to k", 1302, "LaunchChiSquareCalculator", 2);
        calc(chi2k, "&Enter Trend Scores", 1302, "LaunchChiSquareCalculator", 3);
        calc(chi, "&r by c", 1305, "LaunchChiSquareCalculator", 4);
        calc(chi, "&McNemar", 1104, "LaunchChiSquareCalculator", 5);
        // Opens the same calculator, with the same sub-item 5 and help number, as Kappa && Maxwell
        // in the clinical epidemiology menu below.
        calc(chi, "Ma&xwell", 1405, "LaunchClinicalEpiCalculator", 5);
        calc(chi, "Mantel-&Haenszel", 1307, "LaunchChiSquareCalculator", 6);
        calc(chi, "&Woolf", 1308, "LaunchChiSquareCalculator", 7);
        const char* prop = "&Analysis/&Proportions";
        calc(prop, "&Single", 1201, "LaunchProportionsCalculator", 0);
        calc(prop, "&Paired", 1202, "LaunchProportionsCalculator", 1);
        calc(prop, "&Two Independent", 1203, "LaunchProportionsCalculator", 2);
        const char* rate = "&Analysis/&Rates";
        const char* rateItems[] = {"&Poisson Rate CI", "&Compare Two Rates",
                                   "&Direct Standardization", "&Indirect Standardization && SMR"};
        // The help numbers go up by ten: i = 0 gives 20910 and i = 3 gives 20940.
        for (int i = 0; i < 4; ++i)
            calc(rate, rateItems[i], 20910 + 10 * i, "LaunchRatesCalculator", i);
        const char* dist = "&Analysis/&Distributions";
        const char* distItems[] = {"&Normal",       "Student's &t",           "&F (Variance Ratio)",
                                   "&Chi-Square",   "Studentized Range (&Q)", "&Binomial",
                                   "&Poisson",      "&Kendall's tau",         "&Spearman's rho",
                                   "&Non-central t"};
        // The help numbers follow the position in the list, from 5101 for the first item to 5110
        // for the tenth, so a new item in the middle would shift those after it.
        for (int i = 0; i < 10; ++i)
            calc(dist, distItems[i], 5101 + i, "LaunchDistributionCalculator", i);
        const char* sample = "&Analysis/S&ample Size";
        const char* sampleItems[] = {
            "Paired and 1 sample &t", "&Unpaired t",           "&Independent Case-Control",
            "Independent Coho&rt",    "&Matched Case-Control", "&Paired Cohort",
            "Population &Survey",     "Sur&vival Times",       "&Correlation"};
        for (int i = 0; i < 9; ++i)
            calc(sample, sampleItems[i], 2201 + i, "LaunchSampleSizeCalculator", i);
        const char* rnd = "&Analysis/Randomi&zation";
        const char* rndItems[] = {"&Series x to y", "&Intervention-Control Pairs",
                                  "&Two Independent Groups", "&Blocks"};
        const int rndHelp[] = {20701, 20702, 20703, 20709};
        for (int i = 0; i < 4; ++i)
            calc(rnd, rndItems[i], rndHelp[i], "LaunchRandomizationCalculator", i);
        const char* misc = "&Analysis/&Clinical Epidemiology";
        const char* miscItems[] = {"&Risk (Prospective)",       "Risk (R&etrospective)",
                                   "&Diagnostic Test (2 by 2)", "&Likelihood Ratios (2 by k)",
                                   "&Number Needed to Treat",   "&Kappa && Maxwell",
                                   "Screening &Test Errors"};
        const int miscHelp[] = {1401, 1409, 1402, 1403, 1404, 1405, 1406};
        for (int i = 0; i < 7; ++i)
            calc(misc, miscItems[i], miscHelp[i], "LaunchClinicalEpiCalculator", i);
        // The worksheet analyses, offered by the workbook window's menus.
        t.push_back({"&Analysis", "-", 0, ""});
        // Rows with an empty routine name become items that buildMenus leaves disabled, with
        // neither a handler nor the check made when the menu opens.
        t.push_back({"&Analysis", "Descriptive", 140100, ""});
        const char* par = "&Analysis/&Parametric";
        t.push_back({par, "Paired t", 140201, ""});
        t.push_back({par, "Single Sample t", 140202, ""});
        t.push_back({par, "Unpaired t", 140203, ""});
        t.push_back({"&Analysis/&Parametric/Summary Data &t...", "&Single Sample", 140202,
                     "RunSingleSampleTFromSummary"});
        t.push_back({"&Analysis/&Parametric/Summary Data &t...", "&Unpaired", 140203,
                     "RunUnpairedTFromSummary"});
        t.push_back({par, "F (Variance Ratio)", 140204, ""});
        t.push_back({par, "Single Sample Z", 140205, ""});
        t.push_back({par, "Unpaired Z", 140205, ""});
        t.push_back({par, "Shapiro-Wilk", 140206, ""});
        const char* others[] = {"Non-parametric",
                                "Regression && Correlation",
                                "Analysis of Variance",
                                "Agreement",
                                "Survival Analysis",
                                "Meta-Analysis",
                                "Crosstabs",
                                "Frequencies"};
        const int otherHelp[] = {140300, 140500, 140400, 140410, 140600, 140900, 140650, 140780};
        for (int i = 0; i < 8; ++i) t.push_back({"&Analysis", others[i], otherHelp[i], ""});
        t.push_back({"&Analysis", "-", 0, ""});
        t.push_back({"&Analysis", "Options...", 20010, "AnalysisOptionsDialog", 0, true});
        t.push_back({"&Tools", "-", 0, ""});
        t.push_back({"&Tools", "&Setup Tools...", 30400, "SetupTools"});
        t.push_back({"&Help", "&Contents and Index...", 50100, "ShowHelpContents"});
        t.push_back({"&Help", "&Method Selection...", 120999, "ShowMethodSelection"});
        t.push_back({"&Help", "-", 0, ""});
        t.push_back({"&Help", "About Korvane...", 50300, "ShowAboutBox"});
        return t;
    }();
    return table;
}

namespace {

// Kept inside a function so that the map exists by its first use, even for a registration made
// during static initialisation.
std::map<QString, MenuRoutine>& Routines() {
    static std::map<QString, MenuRoutine> routines;
    return routines;
}

// The QPointer becomes null by itself when the window is destroyed, so it does not dangle.
QPointer<MainWindow>& TheMainWindow() {
    static QPointer<MainWindow> w;
    return w;
}

// The result of NewDocumentWindow is not needed, as the user has been told of a failure by then.
// EndCalculation must run in that case too, to keep the pair balanced.
void NewDocumentCommand(int16_t kind) {
    services::BeginCalculation();
    NewDocumentWindow(kind);
    services::EndCalculation();
}

void RegisterShellRoutines() {
    static bool done = false;
    // One registration for the whole run: a second main window would otherwise bind these names
    // again, over any routine that had replaced them since.
    if (done) return;
    done = true;
    RegisterMenuRoutine(QStringLiteral("NewWorkbook"), [](int, int) { NewDocumentCommand(0); });
    RegisterMenuRoutine(QStringLiteral("NewReport"), [](int, int) { NewDocumentCommand(1); });
    RegisterMenuRoutine(QStringLiteral("ShowOpenFileDialog"), [](int, int) { OpenFileCommand(); });
    RegisterMenuRoutine(QStringLiteral("Exit"), [](int, int) { ExitProgramCommand(); });
    RegisterMenuRoutine(QStringLiteral("ShowHelpContents"),
                        [](int, int) { services::ShowHelpContents(); });
    RegisterMenuRoutine(QStringLiteral("ShowMethodSelection"),
                        [](int, int) { services::ShowHelpTopic(120999); });
}

// Layout numbers here are in twips, 1440 to the inch. At 15 twips to the pixel, Px(300) gives 20.
int Px(int twips) { return dlg::TwipsToPixels(twips); }

}  // namespace

void RegisterMenuRoutine(const QString& name, MenuRoutine routine) {
    // An empty routine unbinds the name, so its items show disabled again.
    if (routine)
        Routines()[name] = std::move(routine);
    else
        Routines().erase(name);
}

// The pointer stays good until the name is unbound, because entries of a std::map do not move when
// others are added. The menu code asks again at each use and does not keep it.
const MenuRoutine* FindMenuRoutine(const QString& name) {
    auto it = Routines().find(name);
    return it == Routines().end() ? nullptr : &it->second;
}

// ---- Main window ------------------------------------------------------------------------

MainWindow::MainWindow() {
    // Comes before buildMenus, which enables an item at once only if its routine can already be
    // found.
    RegisterShellRoutines();
    TheMainWindow() = this;
    setObjectName(QStringLiteral("MD1"));
    setWindowTitle(dlg::kProgramTitle);
    // F1 with no document, or where no document control takes it: the page on documents and
    // their windows.
    setProperty("HelpContextID", 10000);
    resize(Px(10200), Px(6885));
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new DocumentBar(this);
    mdi_ = new QMdiArea(centre);
    mdi_->setBackground(palette().brush(QPalette::Dark));
    layout->addWidget(bar_);
    // The stretch factor gives the MDI area all the height that the document bar does not take,
    // and the whole height while the bar is hidden.
    layout->addWidget(mdi_, 1);
    setCentralWidget(centre);
    bar_->setVisible(false);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MainWindow::onSubWindowActivated);
    // A click or the keyboard in a document window that is already the active one makes it
    // the current document too.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    buildMenus();
}

MainWindow::~MainWindow() {
    // The children go after this body, while the MDI area still reports activations and the
    // application focus changes: no slot of this window may run on it then.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(mdi_, nullptr, this, nullptr);
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (QWidget* w = sub->widget()) w->removeEventFilter(this);
    // Another frame may have been installed in the meantime, and that one must stay.
    if (CurrentShellFrame() == this) SetShellFrame(nullptr);
}

void MainWindow::buildMenus() {
    std::map<QString, QMenu*> menus;
    // Walks the path one title at a time and creates the levels that do not exist yet. Menus are
    // keyed by the whole path so far, not by the title, so equal titles under different parents
    // stay apart. For "&Analysis/C&hi-Square Tests/2 by &k" the first two levels are found and the
    // third is added to the second.
    auto menuFor = [&](const QString& path) {
        QMenu* parent = nullptr;
        QString sofar;
        for (const QString& title : path.split(u'/')) {
            sofar = sofar.isEmpty() ? title : sofar + u'/' + title;
            auto it = menus.find(sofar);
            if (it == menus.end()) {
                QMenu* m = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
                it = menus.emplace(sofar, m).first;
            }
            parent = it->second;
        }
        return parent;
    };
    // The menu titles in their order, with the Tools and Help menus last.
    for (const char* title : {"&File", "&Analysis", "&Tools", "&Help"})
        menuFor(QString::fromUtf8(title));
    // Kept because RecentFilesChanged fills this menu again whenever the list changes.
    fileMenu_ = menus[QStringLiteral("&File")];
    for (const MenuItemRow& row : MainMenuTable()) {
        QMenu* menu = menuFor(QString::fromUtf8(row.menu));
        const QString caption = QString::fromUtf8(row.caption);
        if (caption == QStringLiteral("-")) {
            menu->addSeparator();
            continue;
        }
        if (caption == QStringLiteral("E&xit")) {
            // The recent files go between the Open command and Exit.
            QAction* end = menu->addSeparator();
            end->setProperty("recentFilesEnd", true);
        }
        QAction* action = menu->addAction(caption);
        action->setProperty("HelpContextID", row.helpContext);
        const QString routine = QString::fromUtf8(row.routine);
        // The state at build time; the check on the menu's opening, below, keeps it up to date.
        const bool built = !routine.isEmpty() && FindMenuRoutine(routine) != nullptr;
        action->setEnabled(built);
        if (caption == QStringLiteral("&Open File"))
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        // The Tools menu's own items are rebuilt around this one.
        if (routine == QStringLiteral("SetupTools"))
            action->setObjectName(QStringLiteral("M_Setup_Tools"));
        if (!routine.isEmpty()) {
            // The row's values are copied into the handler, which may run long after this loop.
            const int help = row.helpContext, sub = row.subItem;
            const bool store = row.storesHelpContext;
            connect(action, &QAction::triggered, this, [routine, help, sub, store] {
                // Stored before the routine starts, so that it is already in place for whatever
                // the routine opens.
                if (store) platform::help::SetCurrentHelpContext(help);
                // Looked up at the click and not at build time, so a routine bound again later is
                // the one that runs, and a name unbound since then does nothing.
                if (const MenuRoutine* r = FindMenuRoutine(routine)) (*r)(help, sub);
            });
            // Routines bound after the window was built are picked up when the menu opens.
            connect(menu, &QMenu::aboutToShow, action,
                    [action, routine] { action->setEnabled(FindMenuRoutine(routine) != nullptr); });
        }
        // Two keys lead to an action. The full key names the menu as well; for the bare caption,
        // emplace keeps the first row that used it. "&Poisson Rate CI" alone thus finds the item
        // in Exact Tests on Counts, and the one in Rates needs "&Analysis/&Rates|&Poisson Rate
        // CI".
        actions_[QString::fromUtf8(row.menu) + u'|' + caption] = action;
        actions_.emplace(caption, action);
    }
    // Both calls need the finished menus: this one puts its entries before the separator marked in
    // the loop, and the next rebuilds the Tools menu around the Setup Tools item.
    CopyRecentFilesMenu(fileMenu_);
    BuildToolsMenu(*menus[QStringLiteral("&Tools")]);
}

void MainWindow::ArrangeWindows(int mode) {
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    switch (mode) {
        case 0: {
            // Qt's own cascade gives each window its size hint, which for a document window is
            // little more than a title bar: each keeps most of the area here instead. The front
            // window stays in front, at the end of the cascade.
            QList<QMdiSubWindow*> shown;
            // Stacking order runs from the back window to the front one, so placing and raising
            // them in this order ends with the front window on top.
            for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::StackingOrder))
                if (sub->isVisible() && !sub->isMinimized()) shown << sub;
            if (shown.isEmpty()) break;
            // Restored first, so that the geometry set below applies to a normal window and not to
            // a maximised one.
            for (QMdiSubWindow* sub : shown)
                if (sub->isMaximized()) sub->showNormal();
            // A title bar with the frame above it: where a window's contents begin.
            QMdiSubWindow* first = shown.front();
            int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
            // The larger of the two measures is used, so that a title bar is not covered by the
            // next window. With a title bar of 24 pixels and contents starting at 28, the step is
            // 28.
            if (first->widget() != nullptr) step = std::max(step, first->widget()->y());
            const std::vector<QRect> places =
                CascadeGeometry(mdi_->viewport()->rect(), int(shown.size()), step);
            // Relies on CascadeGeometry giving at least one rectangle for each window passed in
            // its count.
            for (qsizetype i = 0; i < shown.size(); ++i) {
                shown[i]->setGeometry(places[size_t(i)]);
                shown[i]->raise();
            }
            break;
        }
        case 1:
        case 2: {
            // Side by side in one row (vertical tiles) or one column (horizontal tiles).
            QList<QMdiSubWindow*> shown;
            for (QMdiSubWindow* sub : subs)
                if (sub->isVisible() && !sub->isMinimized()) shown << sub;
            if (shown.isEmpty()) break;
            const QRect area = mdi_->viewport()->rect();
            const int n = int(shown.size());
            // Edges are multiplied before they are divided, and a size is the difference of two
            // edges, so rounding leaves no gap. A height of 100 for three windows gives tops 0, 33
            // and 66 and heights 33, 33 and 34.
            for (int i = 0; i < n; ++i) {
                QMdiSubWindow* sub = shown[i];
                if (sub->isMaximized()) sub->showNormal();
                if (mode == 1)
                    sub->setGeometry(0, area.height() * i / n, area.width(),
                                     area.height() * (i + 1) / n - area.height() * i / n);
                else
                    sub->setGeometry(area.width() * i / n, 0,
                                     area.width() * (i + 1) / n - area.width() * i / n,
                                     area.height());
            }
            break;
        }
        default: {
            // Minimised windows in a row along the bottom.
            int x = 0;
            for (QMdiSubWindow* sub : subs)
                if (sub->isMinimized()) {
                    sub->move(x, mdi_->viewport()->height() - sub->height());
                    x += sub->width();
                }
            break;
        }
    }
}

// Takes either form of key stored by buildMenus, and gives null for one that the table does not
// have.
QAction* MainWindow::MenuAction(const QString& caption) const {
    auto it = actions_.find(caption);
    return it == actions_.end() ? nullptr : it->second;
}

QToolBar* MainWindow::Toolbar() const { return bar_->Toolbar(); }
worksheet::SelectionPanel* MainWindow::Panel() { return bar_->Panel(); }

namespace {

// One icon for the frames of all document windows, made once for the program's life: the
// toolkit keeps the pixmaps it draws of an icon by the icon, so each frame's own would leave
// them behind when the frame goes. Held until the application ends, which its pixmaps may not
// outlive.
const QIcon& DocumentWindowIcon(const QStyle* style) {
    static QIcon* icon = nullptr;
    if (!icon) {
        icon = new QIcon(style->standardIcon(QStyle::SP_TitleBarMenuButton));
        // Runs while the application object is being destroyed. Clearing the pointer lets a later
        // application in the same process make a new icon.
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}

// What a closed window's parts gave back to the heap goes back to the system once the close is
// over: freed pieces amid the heap would otherwise stay with the process.
void TrimHeapSoon() {
    // Set while a trim is waiting, so that several windows closed in one go lead to a single trim.
    static bool pending = false;
    if (pending) return;
    pending = true;
    // A zero timer fires once control is back in the event loop, after the code that is destroying
    // the frame has returned.
    QTimer::singleShot(0, qApp, [] {
        pending = false;
        malloc_trim(0);
    });
}

}  // namespace

void MainWindow::AddDocumentWindow(QWidget* window) {
    // A window that already has a frame is shown and activated; adding it again would connect and
    // filter it twice.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() == window) {
            sub->show();
            mdi_->setActiveSubWindow(sub);
            return;
        }
    QMdiSubWindow* sub = mdi_->addSubWindow(window);
    sub->setWindowIcon(DocumentWindowIcon(style()));
    // Without this, closing a frame would merely hide it and leave it in the MDI area's list.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The application is the context, not this window, so the connection does not depend on the
    // main window's slots, which its destructor cuts off.
    connect(sub, &QObject::destroyed, qApp, [] { TrimHeapSoon(); });
    // Lets eventFilter see the window hide itself.
    window->installEventFilter(this);
    // A window that unloads itself takes its frame with it.
    connect(window, &QObject::destroyed, sub, [sub] { sub->deleteLater(); });
    // Each new window a little below and right of the one before, as a cascade.
    const int step = Px(300) * int(mdi_->subWindowList().size() - 1);
    sub->resize(mdi_->size() * 0.75);
    // The list already holds the new frame, so the first window gets step 0. The offsets wrap at a
    // quarter of the area, which keeps a frame of three quarters inside it: at 20 pixels a window
    // and a width of 200, the fourth has step 60 and stands at x = 10. The max guards against
    // dividing by zero in a tiny area.
    sub->move(step % std::max(1, mdi_->width() / 4), step % std::max(1, mdi_->height() / 4));
    sub->show();
}

namespace {

// A document window whose slot has been given back (it is closing or closed).
bool Released(QWidget* w) {
    // A window counts as released when the table no longer holds it in its own slot, which covers
    // both an empty slot and one already given to another window. Widgets of other kinds, and
    // null, count as not released.
    if (auto* form = qobject_cast<worksheet::WorksheetForm*>(w))
        return worksheet::workbookTable().form(form->Tag.toInt()) != form;
    if (auto* report = qobject_cast<report::ReportForm*>(w))
        return report::reportTable().form(report->Slot()) != report;
    return false;
}

}  // namespace

void MainWindow::onSubWindowActivated(QMdiSubWindow* sub) {
    // Qt reports null when no document window is active any more, and the current document is then
    // kept. A closing window is passed over, so that Activate does not make it current again.
    if (sub == nullptr || Released(sub->widget())) return;
    QWidget* w = sub->widget();
    if (auto* form = qobject_cast<worksheet::WorksheetForm*>(w))
        form->Activate();
    else if (auto* report = qobject_cast<report::ReportForm*>(w))
        report->Activate();
}

void MainWindow::onFocusChanged(QWidget* now) {
    // The focus widget is null when the focus leaves the program. While a calculation runs, focus
    // moves must not change the current document.
    if (now == nullptr || services::CalculationRunning()) return;
    // Climbs from the focused control to the document window around it, and gives up at the main
    // window, so the toolbar and the tabs do not change the current document.
    for (QWidget* w = now; w != nullptr && w != this; w = w->parentWidget()) {
        auto* form = qobject_cast<worksheet::WorksheetForm*>(w);
        auto* report = qobject_cast<report::ReportForm*>(w);
        if (form == nullptr && report == nullptr) continue;
        // A closing document, or one outside the MDI area, ends the search without being
        // activated.
        if (Released(w) || !mdi_->isAncestorOf(w)) return;
        const worksheet::WorkbookTable& books = worksheet::workbookTable();
        // Activate runs when the tables name another window, and is spared for focus moves within
        // the current document. A workbook is current with kind 0 and the slot in its Tag, a
        // report with kind 1 and its own Slot().
        if (form &&
            !(books.CurrentWindowKind == 0 && books.CurrentWindowIndex == form->Tag.toInt()))
            form->Activate();
        else if (report &&
                 !(books.CurrentWindowKind == 1 && books.CurrentWindowIndex == report->Slot()))
            report->Activate();
        return;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A document window that unloads itself hides; its MDI frame goes with it.
    if (event->type() == QEvent::Hide) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && Released(w))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                // The window is still handling its own hide event, so the frame is removed from
                // the event loop later. It may have been deleted some other way before the timer
                // fires, hence the guarded pointer.
                QPointer<QMdiSubWindow> guard(sub);
                QTimer::singleShot(0, this, [guard] {
                    if (guard) guard->deleteLater();
                });
            }
    }
    // The hide event is watched and not consumed, so the window still handles it.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::SetTabBarVisible(bool visible) {
    if (visible) {
        // High enough for both rows: the toolbar starts at 405 twips and is 330 high, which ends
        // at 735 of the 750.
        bar_->setFixedHeight(Px(750));
        bar_->setVisible(true);
        bar_->update();
    } else {
        bar_->setVisible(false);
    }
}

void MainWindow::TabsChanged() { bar_->Relayout(); }
void MainWindow::RecentFilesChanged() { CopyRecentFilesMenu(fileMenu_); }

void MainWindow::SetDocumentBarEnabled(bool enabled) {
    // The toolbar and the tabs are switched one by one, because disabling the bar itself would
    // also disable the selection panel, which is its child and is needed during a selection.
    bar_->Toolbar()->setEnabled(enabled);
    bar_->SetTabsEnabled(enabled);
    // The other document windows wait too; the current workbook stays usable for a selection.
    QWidget* keep = worksheet::workbookTable().currentWorkbook();
    // With two workbooks and a report open and enabled false, just the frame of the current
    // workbook stays usable.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        sub->setEnabled(enabled || sub->widget() == keep);
}

void MainWindow::ToolbarCommand(const QString& word) {
    const worksheet::WorkbookTable& books = worksheet::workbookTable();
    const bool workbook = books.CurrentWindowKind == 0;
    worksheet::WorksheetForm* form = books.currentWorkbook();
    // Null while a workbook is current, so a non-null report below means that the command is for
    // the report.
    report::ReportForm* report =
        workbook ? nullptr : report::reportTable().form(books.CurrentWindowIndex);
    // Compares without regard to case, so the words need not match the button labels in their
    // capitals.
    auto is = [&](const char* w) {
        return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    if (is("New") || is("Open")) {
        ShowOpeningDialog(this, 4);
    } else if (is("Save")) {
        SaveCurrentDocument();
    } else if (is("Print")) {
        if (form) form->inp()->printWithDialog();
        services::FocusDocumentControl();
    } else if (is("Copy") || is("Cut") || is("Paste") || is("Undo")) {
        // With neither a workbook nor a report to act on, nothing is edited and the focus still
        // goes to the document control.
        if (workbook && form) {
            if (is("Copy"))
                form->inp()->copy();
            else if (is("Cut"))
                form->inp()->cut();
            else if (is("Paste"))
                form->inp()->paste();
            else
                form->UndoLast();
        } else if (report) {
            if (is("Copy"))
                report->Out->Copy();
            else if (is("Cut"))
                report->Out->Cut();
            else if (is("Paste"))
                report->Out->Paste();
            else
                report->Out->Undo();
        }
        services::FocusDocumentControl();
    } else if (is("Calculator")) {
        // The calculator window is the fallback for when OpenProgramCalculator answers false.
        if (!OpenProgramCalculator()) ShowCalculatorWindow();
    } else if (is("Help")) {
        // A report gets the help for its own text control; with a workbook or no document, the
        // contents page is shown.
        if (report)
            services::ShowHelpForControl(report->Out);
        else
            services::ShowHelpContents();
    }
}

void MainWindow::CloseProgram(int exitCode) {
    // Stored before close(), because closeEvent passes it on to QCoreApplication::exit.
    exitCode_ = exitCode;
    // closeEvent can turn the close down, and the program then goes on running.
    if (!close()) return;
    QCoreApplication::exit(exitCode_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // True means that the program has to stay open. It is asked before anything is taken down,
    // because FinishCloseDown comes after the last point at which the close can be refused.
    if (QueryCloseDown()) {
        event->ignore();
        return;
    }
    FinishCloseDown();
    event->accept();
    QCoreApplication::exit(exitCode_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // SplashWaiting() returns a reference, so this changes the shared flag itself.
    SplashWaiting() = false;
}

// ---- Document bar -----------------------------------------------------------------------

namespace {

// The word is the button's label, its tool tip, its data and the command given to ToolbarCommand.
// A new word needs a branch there, or its button does nothing.
struct ToolButtonSpec {
    const char* word;
    QStyle::StandardPixmap icon;
};
const ToolButtonSpec kToolButtons[] = {
    {"New", QStyle::SP_FileIcon},
    {"Open", QStyle::SP_DialogOpenButton},
    {"Save", QStyle::SP_DialogSaveButton},
    {"Print", QStyle::SP_ComputerIcon},
    {"Copy", QStyle::SP_FileLinkIcon},
    {"Cut", QStyle::SP_TrashIcon},
    {"Paste", QStyle::SP_DialogApplyButton},
    {"Undo", QStyle::SP_ArrowBack},
    {"Calculator", QStyle::SP_DesktopIcon},
    {"Help", QStyle::SP_DialogHelpButton},
};

// Twips from the top of the bar. The scroll bar and the tabs start at 75, the scroll bar ends at
// 375, and the toolbar begins 30 twips below that.
constexpr int kTabRowTop = 45;
constexpr int kScrollTop = 75;
constexpr int kScrollHeight = 300;
constexpr int kToolbarTop = 405;
constexpr int kChamfer = 80;

}  // namespace

DocumentBar::DocumentBar(MainWindow* main) : QWidget(main), main_(main) {
    setObjectName(QStringLiteral("Btn_Bar"));
    // Without tracking, Qt reports mouse moves only while a button is held, and the tool tips set
    // in mouseMoveEvent would not follow the pointer.
    setMouseTracking(true);
    setAutoFillBackground(true);
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("TabScroll"));
    scroll_->setGeometry(Px(15), Px(kScrollTop), Px(1200), Px(kScrollHeight));
    scroll_->setVisible(false);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        // syncScroll changes the scroll bar from the model; without this test, those changes would
        // be written back into the model.
        if (syncing_) return;
        WindowTabs().SetScrollValue(v);
        update();
    });
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(16, 16));
    for (const ToolButtonSpec& b : kToolButtons) {
        const QString word = QString::fromUtf8(b.word);
        QAction* a = toolbar_->addAction(style()->standardIcon(b.icon), word);
        a->setData(word);
        a->setToolTip(word);
        connect(a, &QAction::triggered, main_, [this, word] { main_->ToolbarCommand(word); });
    }
    // Made after the scroll bar and the toolbar, so it lies above them when it is shown.
    panel_ = new worksheet::SelectionPanel(this);
    panel_->setObjectName(QStringLiteral("Btn_Multi"));
    panel_->setVisible(false);
    // The model measures in twips, so these are not turned into pixels; the scroll bar above has
    // the same 1200 twips for its width.
    WindowTabs().tabWidth = 1200;
    WindowTabs().scrollWidth = 1200;
    // Three pixels in twips, which is 45 at 15 twips to the pixel.
    WindowTabs().threePixels = int(std::lround(dlg::TwipsPerPixel() * 3));
}

void DocumentBar::SetTabsEnabled(bool enabled) {
    // The tabs are painted and are not widgets, so a flag holds their state: paintEvent draws them
    // in grey and Press ignores clicks on them.
    tabsEnabled_ = enabled;
    scroll_->setEnabled(enabled);
    update();
}

bool DocumentBar::InTabRow(int yTwips, int heightTwips) {
    (void)heightTwips;
    // Both ends are left out, so the row takes 46 to 344 twips.
    return yTwips > kTabRowTop && yTwips < kTabRowTop + kScrollHeight;
}

void DocumentBar::syncScroll() {
    const TabBarModel& tabs = WindowTabs();
    // setRange may clamp the old value and send valueChanged before setValue has run. The flag
    // keeps that passing value out of the model.
    syncing_ = true;
    scroll_->setVisible(tabs.ScrollVisible());
    scroll_->setRange(0, tabs.ScrollMax());
    // The model may say that no tab fits in a narrow bar, and the page step must still be at least
    // 1.
    scroll_->setPageStep(std::max(1, tabs.TabsFitting()));
    scroll_->setValue(tabs.ScrollValue());
    syncing_ = false;
}

void DocumentBar::Relayout() {
    TabBarModel& tabs = WindowTabs();
    // Set before Layout, so that it works with the present width, in twips like tabWidth.
    // syncScroll comes after it, as the scroll bar has to show the new layout.
    tabs.barWidth = int(std::lround(dlg::PixelsToTwips(width())));
    tabs.Layout();
    syncScroll();
    update();
}

void DocumentBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Covers the tab row and most of the toolbar while the panel is shown, as it goes down to 720
    // twips from the top.
    panel_->setGeometry(0, 0, width(), Px(720));
    toolbar_->setGeometry(0, Px(kToolbarTop), width(), Px(330));
    Relayout();
}

void DocumentBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    const TabBarModel& tabs = WindowTabs();
    const double tpp = dlg::TwipsPerPixel();
    auto px = [tpp](double twips) { return int(std::lround(twips / tpp)); };
    // The foot of the tabs, one pixel above the toolbar. At 15 twips to the pixel, base is 26,
    // height 21, the cut corner 5 and the tab width 80, so the tabs run from y = 5 to y = 26.
    const int base = px(kToolbarTop - tpp);
    const int height = px(kToolbarTop - kScrollTop - tpp);
    const int c = px(kChamfer);
    const int w = px(tabs.tabWidth);
    p.setPen(tabsEnabled_ ? Qt::black : Qt::gray);
    QFont font = p.font();
    const int v = tabs.ScrollValue();
    // Once scrolled, the tab to the left of the first visible one is drawn too. With 5 tabs and a
    // scroll value of 2, i runs from -1 to 2 and tabs 1 to 4 are drawn; Qt clips what falls
    // outside the bar.
    const int first = v > 0 ? -1 : 0;
    const int last = tabs.Count() - v;
    for (int i = first; i < last; ++i) {
        const int x = px(double(i) * tabs.tabWidth + tabs.TabLeft());
        const QPoint outline[] = {{x, base},
                                  {x, base - height + c},
                                  {x + c, base - height},
                                  {x + w - c, base - height},
                                  {x + w, base - height + c},
                                  {x + w, base}};
        p.drawPolyline(outline, 6);
        QString label = FileBaseName(tabs.Caption(v + i));
        // The width between the cut corners is what a label may take; a longer one is cut to ten
        // characters and two dots.
        if (p.fontMetrics().horizontalAdvance(label) > w - 2 * c)
            label = label.left(10) + QStringLiteral("..");
        p.drawText(QRect(x, base - height, w, height), Qt::AlignCenter, label);
    }
    // Drawn last and filled with white, so that it covers the plain drawing of the same tab made
    // in the loop.
    if (tabs.Count() > 0) {
        const int x = px(double(tabs.Selected() - v) * tabs.tabWidth + tabs.TabLeft());
        const QPoint shape[] = {{x, base},
                                {x, base - height + c},
                                {x + c, base - height},
                                {x + w - c, base - height},
                                {x + w, base - height + c},
                                {x + w, base}};
        p.setBrush(Qt::white);
        p.drawPolygon(shape, 6);
        QString label = FileBaseName(tabs.Caption(tabs.Selected()));
        if (p.fontMetrics().horizontalAdvance(label) > w - 2 * c)
            label = label.left(8) + QStringLiteral("..");
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(x, base - height, w, height), Qt::AlignCenter, label);
    }
    // Comes after the tabs, so both lines run unbroken across their feet.
    p.setPen(Qt::black);
    p.drawLine(0, base, width(), base);
    p.setPen(Qt::white);
    p.drawLine(0, base - 1, width(), base - 1);
}

void DocumentBar::Press(QPoint at, Qt::MouseButton button) {
    // Nothing returns early from here to the end, where the flag is cleared. A return added in
    // between has to clear it as well.
    DocumentResizeSuppressed() = true;
    const double tpp = dlg::TwipsPerPixel();
    const int x = int(std::lround(at.x() * tpp)), y = int(std::lround(at.y() * tpp));
    if (InTabRow(y, 0)) {
        if (tabsEnabled_ && at.x() > 0 && at.x() < width()) {
            // Either button selects the tab first, so that a right click opens the menu of the
            // window clicked and not of the one that was current before.
            ClickWindowTab(WindowTabs().SlotAt(x));
            // Lets the activation take effect before the tables are read for the pop-up menu.
            QCoreApplication::processEvents();
            if (button == Qt::RightButton) {
                worksheet::WorkbookTable& books = worksheet::workbookTable();
                // CurrentWindowKind also carries a close request out of the pop-up: -1 for a
                // workbook and -2 for a report. It is therefore read again once the menu has
                // returned.
                if (books.CurrentWindowKind == 0) {
                    if (worksheet::WorksheetForm* form = books.currentWorkbook()) {
                        // The item chosen in the menu may delete the window, so the form is
                        // reached through the guard afterwards.
                        QPointer<worksheet::WorksheetForm> guard(form);
                        // The menu runs the item chosen, once.
                        if (form->showPopup) form->showPopup(*form->Popup, mapToGlobal(at));
                        // The pop-up's Close only asks for the unload.
                        if (guard && books.CurrentWindowKind == -1) guard->closeWithQuestion(0);
                    }
                } else if (books.CurrentWindowKind == 1) {
                    if (report::ReportForm* form =
                            report::reportTable().form(books.CurrentWindowIndex)) {
                        QPointer<report::ReportForm> guard(form);
                        if (form->showPopup) form->showPopup(*form->PopUp, mapToGlobal(at));
                        // The pop-up's Close only asks for the unload.
                        if (guard && books.CurrentWindowKind == -2) {
                            // When the close is refused, the request is taken back and the report
                            // is current again. The guard is tested a second time because the
                            // close may have deleted the report.
                            if (!guard->closeWithQuestion() && guard) books.CurrentWindowKind = 1;
                        }
                    }
                }
            }
        }
    } else {
        // A press outside the tab row gives the focus back to the document.
        services::FocusCurrentDocument();
    }
    DocumentResizeSuppressed() = false;
}

void DocumentBar::mousePressEvent(QMouseEvent* event) {
    Press(event->position().toPoint(), event->button());
}

void DocumentBar::mouseMoveEvent(QMouseEvent* event) {
    const double tpp = dlg::TwipsPerPixel();
    const QPoint at = event->position().toPoint();
    if (InTabRow(int(std::lround(at.y() * tpp)), 0)) {
        // The position goes from pixels to twips, then to a slot and then to a tab, with a
        // negative number where the slot holds none. The tip shows the tab's target, as the label
        // has just a shortened base name.
        const int t = WindowTabs().TabInSlot(WindowTabs().SlotAt(int(std::lround(at.x() * tpp))));
        if (t >= 0) setToolTip(WindowTabs().Target(t));
    } else {
        setToolTip(QString());
    }
}

}  // namespace korvane::shell
