// menu_walk_test.cpp: every enabled item of the main, workbook and report windows' menus, in
// the started program, does what its row says; an enabled item without an effect fails.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/started_program.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;

// A menu path with the access keys and the shortcut texts taken out: "File/New Workbook".
QString Clean(const QString& caption) {
    // What follows a tab is shortcut text, so only the part before it is kept. A doubled ampersand
    // stands for a real one, and is parked as a control character while the single ones, which
    // only mark access keys, are removed. "&Search && Replace" becomes "Search \x01 Replace"
    // halfway and ends as "Search & Replace". Removing the single ones first would lose the real
    // one too.
    QString c = caption.section(u'\t', 0, 0);
    c.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    c.remove(u'&');
    c.replace(u'\x01', u'&');
    return c;
}

// A leaf item as it stood when the menus were read. The pointer turns null by itself if the action
// is deleted while earlier items of the walk run, and Walk tests for that before it uses the
// action.
struct Item {
    QString path;
    QPointer<QAction> action;
};

// Every leaf item of a menu tree, after each menu has been told it is about to show (which is
// when the windows enable what their routines allow).
void Collect(QMenu* menu, const QString& prefix, std::vector<Item>& out) {
    // The signal has to come before actions() is read, since its handlers may enable, disable or
    // rebuild the entries.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        // Hidden entries are left out because a user could not choose them. Disabled leaf items
        // are still collected here; Walk looks at their state when their turn comes.
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString path = prefix + u'/' + Clean(a->text());
        if (QMenu* sub = a->menu()) {
            // A submenu behind a disabled entry is skipped with all its items, since nobody could
            // open it. An enabled one is read in the same way, and the path grows by one part at
            // each level, as in "Analysis/Survival/Kaplan-Meier".
            if (a->isEnabled()) Collect(sub, path, out);
        } else {
            out.push_back({path, a});
        }
    }
}

// Reads the whole bar once, in menu order. The result is a snapshot: entries that appear in a menu
// later, for instance for windows opened by the items themselves, are not in it.
std::vector<Item> MenuItems(QMenuBar* bar) {
    std::vector<Item> items;
    // A bar entry without a menu of its own, or one that is disabled, gives no items. The entry's
    // cleaned caption is the first part of every path below it, without a leading slash.
    for (QAction* top : bar->actions())
        if (QMenu* m = top->menu(); m && top->isEnabled()) Collect(m, Clean(top->text()), items);
    return items;
}

// What the program did while an item ran, as words: "modal:<class>", "window:<class>",
// "message:<prompt>", "file:<title>", "input:<prompt>", "print", "font", "colour",
// "help:topic <n>", "help:index", "select", "tool:<program>", "calculator:<form>",
// "workbook+", "workbook-", "report+", "report-", "current:<caption>", "book" (the workbook's
// data or layout changed), "text" (the report's text changed), "clipboard", "arranged",
// "maximized", "options:<caption>", "list:<caption>", "target" (the worksheet output chooser).
class Observer {
public:
    // Either window may be null, as in the walk of the main window; what depends on it is then not
    // watched. One observer serves one Run: the events, the visible windows and the geometries are
    // added to and never emptied, so a second Run would report the first one's events again.
    Observer(korvane::testing::StartedProgramTest& p, worksheet::WorksheetForm* book,
             report::ReportForm* report)
        : p_(p), book_(book), report_(report) {}

    // Takes a baseline, triggers the action while a timer closes whatever it opens, and turns the
    // differences into event words. The baseline has to be complete before the trigger, and the
    // timer has to be running by then, because a modal dialog keeps trigger() from returning until
    // it is closed.
    QStringList Run(QAction* action) {
        before();
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            // Every window the item opened: modal ones, and those that wait in a loop of
            // their own until they are hidden.
            for (QWidget* t : QApplication::topLevelWidgets()) {
                // Menus are left alone, and so is any window that was visible before the run. The
                // list holds guarded pointers, so a new window that happens to get the address of
                // a deleted one is not mistaken for it: the old entry is null by then.
                if (!t->isVisible() || qobject_cast<QMenu*>(t) ||
                    std::find(shown_.begin(), shown_.end(), t) != shown_.end())
                    continue;
                // Dialogs are told apart because they are ended by reject(), which makes exec()
                // return as if the user had cancelled; other windows are simply closed.
                auto* d = qobject_cast<QDialog*>(t);
                const bool modal = t->isModal() || (d && d->isModal());
                // The class name comes from the meta-object and includes its namespaces, so
                // AppsDialog leaves "modal:korvane::shell::AppsDialog" while a plain dialog leaves
                // "modal:QDialog". The word is noted before the window is closed. A window still
                // visible at the next tick is noted again, which does no harm, as Walk only asks
                // for one fitting event.
                events_ << (modal ? QStringLiteral("modal:") : QStringLiteral("window:")) +
                               QString::fromLatin1(t->metaObject()->className());
                // Rejecting lets the item's routine go on and return, so a chain of dialogs is
                // closed one after the other, on successive ticks if need be.
                if (d)
                    d->reject();
                else
                    t->close();
            }
        });
        // Started before the trigger: the nested event loop of a modal window still delivers this
        // timer's ticks, and they are what lets the run continue.
        closer.start();
        // The connections are kept so that they can be cut by hand. Their lambdas hold this
        // observer, which lives for one item, while the workbook and the report live on; a
        // connection left in place would call into a destroyed observer at the next change.
        std::vector<QMetaObject::Connection> watches;
        if (book_) {
            // Four signals set one flag, and a changed selection is among them. The word "book"
            // therefore says that the data, the layout, the sheets or the selection changed,
            // without saying which.
            auto note = [this] { bookChanged_ = true; };
            platform::grid::Workbook* b = &book_->book();
            watches.push_back(QObject::connect(b, &platform::grid::Workbook::modified, note));
            watches.push_back(QObject::connect(b, &platform::grid::Workbook::layoutChanged, note));
            watches.push_back(QObject::connect(b, &platform::grid::Workbook::sheetsChanged, note));
            watches.push_back(
                QObject::connect(b, &platform::grid::Workbook::selectionChanged, note));
        }
        // The document that the box holds at this moment is the one watched. Without a report, or
        // without its inner text object, the word "text" cannot appear.
        if (report_ && report_->Out->RTFObj())
            watches.push_back(QObject::connect(report_->Out->RTFObj()->document(),
                                               &QTextDocument::contentsChanged,
                                               [this] { textChanged_ = true; }));
        // Runs the connected routines directly, as a click would. QAction ignores a trigger while
        // it is disabled, so an item that the preparation has disabled leaves no events of its own
        // and fails its row.
        action->trigger();
        // Events are flushed while the timer and the connections are still in place, so that
        // effects the item only posted for later still count as its own.
        FlushEvents();
        closer.stop();
        // Cut before after() runs, because that closes the windows left over and reads the flags
        // only afterwards; changes caused by the closing must not be credited to the item.
        for (const auto& c : watches) QObject::disconnect(c);
        after();
        return events_;
    }

private:
    void before() {
        auto& d = p_;
        messages_ = d.messages->Shown().size();
        files_ = d.files->Shown().size();
        inputs_ = d.inputs->Shown().size();
        prints_ = d.prints->Shown().size();
        fonts_ = d.fonts->FontsShown().size();
        colours_ = d.fonts->ColoursShown().size();
        help_ = d.help->Calls().size();
        prompts_ = worksheet::selectionScript().prompts.size();
        tools_ = d.toolsStarted.size();
        calculators_ = d.calculators->Shown().size();
        options_ = d.options->Shown().size();
        lists_ = d.listChooser->shown.size();
        targets_ = d.outputChooser->shown.size();
        // The document counts are compared in both directions afterwards, so opening and closing
        // can be told apart. An item that opens one workbook and closes another leaves the count
        // as it was and gives neither word.
        workbooks_ = worksheet::workbookTable().OpenWorkbookCount;
        reports_ = report::reportTable().OpenReportCount;
        current_ = CurrentDocumentWindow();
        // The windows that are visible now belong to the walk itself; both the timer and after()
        // spare them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) shown_.push_back(w);
        // A known text makes any change of the clipboard visible, also a second copy of the same
        // cells by the next item. It also gives the Paste items something to paste, whatever was
        // copied earlier in the walk.
        QApplication::clipboard()->setText(QStringLiteral("clipboard before"));
        // Taken after the preparation has run, so windows that a row minimized or moved on purpose
        // start from their new places, and only what the item does to them counts.
        for (QMdiSubWindow* s : p_.main->MdiArea()->subWindowList())
            geometry_.push_back({s, s->geometry()});
        // An already maximized window must not pass for the effect of the item, so after() looks
        // for the change from not maximized to maximized.
        maximized_ = book_ && book_->isMaximized();
        reportMaximized_ = report_ && report_->isMaximized();
    }

    // Adds the events of the run by comparing everything with the baseline. The order of the words
    // has no meaning beyond their grouping by kind; Walk searches the whole list.
    void after() {
        auto& d = p_;
        // Each new message gives a word of its own with its full prompt, since one item may show
        // several. The rows usually hold just the beginning of the prompt.
        for (size_t i = messages_; i < d.messages->Shown().size(); ++i)
            events_ << QStringLiteral("message:") + d.messages->Shown()[i].prompt;
        for (size_t i = files_; i < d.files->Shown().size(); ++i)
            events_ << QStringLiteral("file:") + d.files->Shown()[i].title;
        for (size_t i = inputs_; i < d.inputs->Shown().size(); ++i)
            events_ << QStringLiteral("input:") + d.inputs->Shown()[i].prompt;
        // For printing, fonts and colours it is enough that the service was called; there is one
        // word however often that happened.
        if (d.prints->Shown().size() > prints_) events_ << QStringLiteral("print");
        if (d.fonts->FontsShown().size() > fonts_) events_ << QStringLiteral("font");
        if (d.fonts->ColoursShown().size() > colours_) events_ << QStringLiteral("colour");
        for (size_t i = help_; i < d.help->Calls().size(); ++i) {
            const auto& c = d.help->Calls()[i];
            using Kind = platform::help::RecordingHelpService::Kind;
            // Topic calls carry their context number, so a row can ask for one page, as in
            // "help:topic 120999". Calls of a kind other than these two leave no word.
            if (c.kind == Kind::Topic)
                events_ << QStringLiteral("help:topic %1").arg(c.context);
            else if (c.kind == Kind::Index)
                events_ << QStringLiteral("help:index");
        }
        // A selection prompt leaves only the word "select", without its text, so rows for such
        // items prove that the routine reached a selection and not which one.
        if (worksheet::selectionScript().prompts.size() > prompts_)
            events_ << QStringLiteral("select");
        for (qsizetype i = tools_; i < d.toolsStarted.size(); ++i)
            events_ << QStringLiteral("tool:") + d.toolsStarted[i];
        for (size_t i = calculators_; i < d.calculators->Shown().size(); ++i)
            events_ << QStringLiteral("calculator:") + d.calculators->Shown()[i].formName;
        for (size_t i = lists_; i < d.listChooser->shown.size(); ++i)
            events_ << QStringLiteral("list:") + d.listChooser->shown[i].caption;
        if (d.outputChooser->shown.size() > targets_) events_ << QStringLiteral("target");
        for (size_t i = options_; i < d.options->Shown().size(); ++i)
            events_ << QStringLiteral("options:") + d.options->Shown()[i].caption;
        // Read only now, after the flush in Run, so that windows opened or closed by posted events
        // are included.
        const int32_t books = worksheet::workbookTable().OpenWorkbookCount;
        const int32_t reports = report::reportTable().OpenReportCount;
        if (books > workbooks_) events_ << QStringLiteral("workbook+");
        if (books < workbooks_) events_ << QStringLiteral("workbook-");
        if (reports > reports_) events_ << QStringLiteral("report+");
        if (reports < reports_) events_ << QStringLiteral("report-");
        // Gives a word only if some document is current and it is another one than before. The old
        // pointer is merely compared and never followed, so it does not matter if that window is
        // gone.
        if (QWidget* now = CurrentDocumentWindow(); now && now != current_)
            events_ << QStringLiteral("current:") + now->windowTitle();
        // Catches the windows the timer did not get to, for example one that was opened during the
        // last flush. What the timer has already closed is no longer visible and is not noted
        // twice.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || std::find(shown_.begin(), shown_.end(), w) != shown_.end())
                continue;
            events_ << QStringLiteral("window:") +
                           QString::fromLatin1(w->metaObject()->className());
            // Closed here so that the next item does not find it among the windows that were
            // visible before its own run.
            w->close();
        }
        if (bookChanged_) events_ << QStringLiteral("book");
        if (textChanged_) events_ << QStringLiteral("text");
        // Only the text is compared. An item that puts something without text on the clipboard is
        // noticed as well, because the known text is then gone.
        if (QApplication::clipboard()->text() != QStringLiteral("clipboard before"))
            events_ << QStringLiteral("clipboard");
        // Only windows that existed before the run are compared, and those deleted since are
        // passed over. One moved or resized window is enough, hence the early end of the loop; a
        // window newly opened by the item does not count in itself.
        for (const auto& [sub, rect] : geometry_)
            if (sub && sub->geometry() != rect) {
                events_ << QStringLiteral("arranged");
                break;
            }
        // Reads the two windows after the item has run, so they must still exist. That holds as
        // long as items that close a window carry the effect "ends" and never reach an observer.
        if ((book_ && book_->isMaximized() && !maximized_) ||
            (report_ && report_->isMaximized() && !reportMaximized_))
            events_ << QStringLiteral("maximized");
        // Lets the closings requested above take effect before the next item takes its baseline.
        FlushEvents();
    }

    korvane::testing::StartedProgramTest& p_;
    // Not owned and not guarded: both windows must outlive the run, or be null.
    worksheet::WorksheetForm* book_;
    report::ReportForm* report_;
    QStringList events_;
    // Sizes of the recorders' lists before the run. Each is the index of the first entry that
    // belongs to the item.
    size_t messages_ = 0, files_ = 0, inputs_ = 0, prints_ = 0, fonts_ = 0, colours_ = 0, help_ = 0,
           prompts_ = 0, calculators_ = 0, options_ = 0, lists_ = 0;
    size_t targets_ = 0;
    // Signed, unlike the sizes above, because the started tools are kept in a Qt list, whose size
    // and index are signed.
    qsizetype tools_ = 0;
    int32_t workbooks_ = 0, reports_ = 0;
    QWidget* current_ = nullptr;
    std::vector<QPointer<QWidget>> shown_;
    // The pointers are guarded because an item may close a window whose old place is stored here.
    std::vector<std::pair<QPointer<QMdiSubWindow>, QRect>> geometry_;
    bool bookChanged_ = false, textChanged_ = false, maximized_ = false, reportMaximized_ = false;
};

// A row: the item's path and the word (or the beginning of the word) its effect leaves.
// "*" in a path stands for the dynamic part of an item (a recent file, a window).
struct Row {
    const char* path;
    // Compared as a beginning, so "message:" accepts any message and "calculator:Analysis" any
    // form whose name starts so. Two words are special: "ends" means the item is looked up but not
    // run, and "own window" is added by Walk and not by the observer.
    const char* effect;
    // Readies the item's case, when it needs more than the walk's common state.
    std::function<void()> prepare = {};
};

// Holds the table-driven walk that the tests below share. The fixture underneath starts the
// program and supplies the recording services the observer reads, so no dialog, print job or tool
// waits for a person.
class MenuWalkTest : public korvane::testing::StartedProgramTest {
protected:
    // Walks the menus of bar: each enabled item needs a row, and its run must leave the row's
    // effect. Items that end the window or the program are walked by their own tests.
    void Walk(const QString& window, QMenuBar* bar, const std::vector<Row>& rows,
              worksheet::WorksheetForm* book, report::ReportForm* report,
              const std::function<void()>& prepare = {}) {
        // Rows are struck off this copy as items are found for them. What remains at the end names
        // items that have vanished, are disabled or are caught by an earlier row, so the table and
        // the menus are checked against each other in both directions.
        std::vector<Row> unused = rows;
        for (const Item& item : MenuItems(bar)) {
            // The state is read at the item's turn and not when the menus were collected, since
            // items run earlier may have deleted or disabled it. A skipped item does not strike
            // off its row.
            if (!item.action || !item.action->isEnabled()) continue;
            const Row* row = nullptr;
            for (const Row& r : rows) {
                const QString pattern = QString::fromUtf8(r.path);
                // The star is cut off and the rest compared as a beginning: "File/1 *" becomes
                // "File/1 " and fits the first recent file whatever its name is.
                const bool match = pattern.endsWith(u'*') ? item.path.startsWith(pattern.chopped(1))
                                                          : item.path == pattern;
                if (match) {
                    row = &r;
                    break;
                }
            }
            // With this variable set, the walk prints the events each item leaves instead of
            // comparing them, which helps when rows are written. Items with Exit or Close in their
            // path are kept out, since running them would end the window or the program under the
            // walk.
            if (qEnvironmentVariableIsSet("KORVANE_WALK_PRINT") &&
                !item.path.contains(QStringLiteral("Exit")) &&
                !item.path.contains(QStringLiteral("Close"))) {
                // Only the common preparation is made here; a row's own preparation is not, so
                // such an item may print other events than it leaves in the normal walk.
                if (prepare) prepare();
                Observer observer(*this, book, report);
                const QStringList events = observer.Run(item.action);
                std::printf("WALK %s | %s | %s\n", qPrintable(window), qPrintable(item.path),
                            qPrintable(events.join(QStringLiteral(" | "))));
                continue;
            }
            if (row == nullptr) {
                // Does not stop the test: the walk goes on, and one run names every item that
                // still needs a row.
                ADD_FAILURE() << window.toStdString()
                              << ": enabled item without a row: " << item.path.toStdString();
                continue;
            }
            // This compares the pointers and not the characters, which works because the copy took
            // its pointers from the same rows. A starred row may fit many items; after the first
            // there is nothing left to remove.
            std::erase_if(unused, [&](const Row& r) { return r.path == row->path; });
            // While printing, only the items kept out above come this far, and they must not be
            // run.
            if (qEnvironmentVariableIsSet("KORVANE_WALK_PRINT")) continue;
            const QString effect = QString::fromUtf8(row->effect);
            // The row was struck off before this point, so the item is still proved to be present
            // and enabled, though it is never triggered.
            if (effect == QStringLiteral("ends")) continue;
            // Earlier items have changed data, selection and current window, so the common state
            // is set up again for every item. The row's own preparation comes second and builds on
            // it. Both run before the observer takes its baseline and connects its watches, so
            // their changes are not counted as effects.
            if (prepare) prepare();
            if (row->prepare) row->prepare();
            // The window's own entry in its Window list, checked: it stays the current one.
            const bool own = item.action->isCheckable() && item.action->isChecked() && book &&
                             CurrentDocumentWindow() == book;
            // A fresh observer for each item, as its lists and flags start empty only once.
            Observer observer(*this, book, report);
            QStringList events = observer.Run(item.action);
            // Choosing the entry of the window that is already current changes nothing an observer
            // could see. The word is therefore added by hand, and only if the workbook was current
            // before and still is.
            if (own && CurrentDocumentWindow() == book) events << QStringLiteral("own window");
            // "a||b": either effect will do.
            const QStringList wanted = effect.split(QStringLiteral("||"));
            // One fitting event is enough, and further events do not matter. For
            // "modal:QDialog||message:The cell" the two words are tried in turn, so an item that
            // first asks about replacing cells passes with its message alone.
            const bool seen = std::any_of(events.begin(), events.end(), [&](const QString& e) {
                return std::any_of(wanted.begin(), wanted.end(),
                                   [&](const QString& w) { return e.startsWith(w); });
            });
            EXPECT_TRUE(seen) << window.toStdString() << ": " << item.path.toStdString()
                              << " should leave " << effect.toStdString()
                              << ", left: " << events.join(QStringLiteral(" | ")).toStdString();
        }
        // Reports each leftover row by its path, which also shows a row that can never be reached
        // because a starred one above it takes its items.
        for (const Row& r : unused)
            ADD_FAILURE() << window.toStdString() << ": no enabled item for the row " << r.path;
    }
};

// The main window's menu, with no document open.
TEST_F(MenuWalkTest, MainWindowItemsDoWhatTheirRowsSay) {
    // The paths are those of the main window's own menu, which differ in places from the other
    // windows' menus: "Summary Data t..." has dots here and none in the workbook's menu.
    const std::vector<Row> rows = {
        {"File/New Workbook", "workbook+"},
        {"File/New Report", "report+"},
        {"File/Open File", "file:Open File"},
        // The shipped first entry names a file of the data folder; without one it is reported.
        {"File/1 *", "workbook+||message:"},
        {"File/Exit", "ends"},
        {"Analysis/Parametric/Summary Data t.../Single Sample", "modal:"},
        {"Analysis/Parametric/Summary Data t.../Unpaired", "modal:"},
        {"Analysis/Options...", "options:Analysis Options"},
        {"Analysis/Sample Size/*", "calculator:formula"},
        {"Analysis/Randomization/*", "calculator:formula"},
        {"Tools/Calculator", "tool:"},
        {"Analysis/Distributions/*", "calculator:pdf"},
        {"Analysis/Proportions/*", "calculator:Analysis"},
        {"Analysis/Rates/*", "calculator:Analysis"},
        {"Tools/Korvane Update", "tool:"},
        {"Tools/Notepad", "tool:"},
        {"Tools/Wordpad", "tool:"},
        {"Tools/Setup Tools...", "modal:korvane::shell::AppsDialog"},
        {"Help/Contents and Index...", "help:index"},
        {"Help/Method Selection...", "help:topic 120999"},
        {"Help/About Korvane...", "modal:"},
        // The counts calculator opens at the section and test of the item.
        {"Analysis/Exact Tests on Counts/*", "calculator:Analysis"},
        {"Analysis/Chi-Square Tests/*", "calculator:Analysis"},
        {"Analysis/Clinical Epidemiology/*", "calculator:Analysis"},
    };
    // No window is passed, so the words "book", "text" and "maximized" cannot arise, and no row
    // here asks for them. There is no common preparation either.
    Walk(QStringLiteral("main"), main->menuBar(), rows, nullptr, nullptr);
}

// A workbook window with data in its first columns and a report beside it.
TEST_F(MenuWalkTest, WorkbookWindowItemsDoWhatTheirRowsSay) {
    // The order of opening matters to the rows. The other workbook becomes Book 1 and the walked
    // one Book 2, which is what "Window/1 Book 1", "Window/2 Book 2" and the answer "New Sheet in
    // Book 2" rely on.
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    worksheet::WorksheetForm* other = NewWorkbook();
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_TRUE(other && book);
    // Arranging icons shows an effect only if a minimized window is out of its place. The other
    // workbook is used, so the walked one stays as it is.
    auto minimizeOther = [other] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(other->parentWidget())) {
            sub->showMinimized();
            // Moved after it was minimized, so that it is the icon that lies out of place. The
            // observer stores this position, and the item must then change it.
            sub->move(7, 7);
        }
    };
    // Many effects follow from the selection made in the preparation below, which spans two
    // columns: items that need a single column answer "Error: you must select 1", and the Apply
    // Function prompt lists V1 and V2. Changing that selection changes these rows.
    const std::vector<Row> rows = {
        {"File/New Workbook", "workbook+"},
        {"File/New Report", "report+"},
        {"File/Open File", "file:Open File"},
        {"File/Close Workbook", "ends"},
        // No file yet: Save asks for one.
        {"File/Save Workbook", "file:Save Workbook As"},
        {"File/Save Workbook As...", "file:Save Workbook As"},
        {"File/Save Workbook Template", "message:Do you wish to save this workbook as a template"},
        {"File/Page Setup...", "modal:QPageSetupDialog"},
        {"File/Set Print Area", "book"},
        {"File/Print", "print"},
        {"File/Print Preview", "modal:QPrintPreviewDialog"},
        // The printer settings through the print service, confirmed with "OK".
        {"File/Printer Setup", "print"},
        {"File/Import Data", "file:Import worksheet data"},
        {"File/Export Data", "file:Export Data"},
        {"File/1 *", "workbook+||message:"},
        {"File/Exit", "ends"},
        {"Edit/Cut", "clipboard"},
        {"Edit/Copy", "clipboard"},
        // Over the walk's own data the paste first asks before replacing it.
        {"Edit/Paste", "book||message:The cell"},
        {"Edit/Paste Special...", "modal:QDialog||message:The cell"},
        {"Edit/Fill Down", "book"},
        {"Edit/Fill Right", "book"},
        {"Edit/Undo Last", "book"},
        {"Edit/Find...", "modal:QDialog"},
        {"Edit/Replace...", "modal:QDialog"},
        {"Edit/Goto Cell...", "modal:QDialog"},
        {"Edit/Clear Selection...", "modal:QDialog"},
        {"Edit/Delete Special...", "modal:QDialog"},
        {"Edit/Delete Row", "book"},
        {"Edit/Delete Column", "book"},
        // The workbook's only sheet stays.
        {"Edit/Delete Sheet", "message:Could not delete sheet."},
        {"Edit/Describe Column Data", "modal:korvane::analyses::describe::SumStats"},
        {"Insert/Cells...", "modal:QDialog"},
        {"Insert/Row", "book"},
        {"Insert/Column", "book"},
        {"Insert/Sheet", "book"},
        {"Format/Cells...", "modal:QDialog"},
        {"Format/Row/Hide", "book"},
        {"Format/Row/Unhide", "book"},
        {"Format/Row/Height...", "modal:QDialog"},
        {"Format/Row/Default Height...", "modal:QDialog"},
        {"Format/Column/Hide", "book"},
        {"Format/Column/Unhide", "book"},
        {"Format/Column/Width...", "modal:QDialog"},
        {"Format/Column/Default Width...", "modal:QDialog"},
        {"Format/Column/Auto-Fit Width", "book"},
        // The selection is a block, not one cell.
        {"Format/Freeze Panes", "message:Can not fix cells or freeze panes"},
        {"Format/Default Font...", "font"},
        {"Format/Colour Palette...", "colour"},
        {"Format/Lock Sheet", "book"},
        {"Format/Sheet Settings...", "modal:QDialog"},
        {"Format/Workbook Options...", "modal:QDialog"},
        {"Data/Sort/Manipulate Worksheet", "modal:QDialog"},
        {"Data/Transformations/Log (Natural)", "select"},
        {"Data/Transformations/Log (Base 10)", "select"},
        {"Data/Transformations/Logit", "select"},
        {"Data/Transformations/Probit", "select"},
        {"Data/Transformations/Angular", "select"},
        {"Data/Transformations/Cumulative", "select"},
        {"Data/Transformations/Ladder of Powers", "select"},
        {"Data/Sort/Create Sorted Columns", "select"},
        {"Data/Normal Scores", "options:Select score method"},
        {"Data/Rank", "select"},
        {"Data/Standardization", "options:Select standardization method"},
        {"Data/Apply Function", "input:V1: c1\r\nV2: c2\r\nEnter an expression using V1 etc."},
        {"Data/Fill Series", "modal:korvane::worksheet::tools::FillSeriesForm"},
        {"Data/Clear Missing Data", "modal:korvane::worksheet::tools::ClearMissForm"},
        {"Data/Search & Replace", "modal:korvane::worksheet::tools::SearchForm"},
        {"Data/Random Numbers/*", "input:How many columns to fill? (Max 50)"},
        {"Data/Grouping/Combine", "target"},
        {"Data/Grouping/Split", "select"},
        {"Data/Grouping/Extract", "select"},
        {"Data/Grouping/Categorise", "select"},
        {"Data/Date & Time Intervals", "select"},
        {"Data/Rotate Data Block", "options:Select what happens to formulae"},
        {"Data/Dummy Variables", "select"},
        {"Data/Pairwise/*", "select"},
        {"Data/Text to Numbers", "message:Does the top row of your selection contain titles?"},
        {"Data/Grouping/Tabulate", "select"},
        // The preset block is a table of counts; its rows go to a new sheet.
        {"Data/Grouping/Detabulate", "book",
         [this] { outputChooser->answers = {QStringLiteral("New Sheet in Book 2")}; }},
        {"Analysis/Descriptive/Univariate Summary", "options:Select the results to include"},
        {"Analysis/Descriptive/Weighted Univariate Summary", "select"},
        {"Analysis/Descriptive/Quick Univariate Summary", "message:Error: you must select 1"},
        {"Analysis/Descriptive/Frequencies", "message:Does the top row of your selection"},
        {"Analysis/Parametric/Paired t", "options:Paired t test options"},
        {"Analysis/Parametric/Single Sample t", "message:Error: you must select 1"},
        {"Analysis/Parametric/Unpaired t", "list:"},
        {"Analysis/Parametric/F (Variance Ratio)", "list:"},
        {"Analysis/Parametric/Single Sample z", "message:Error: you must select 1"},
        {"Analysis/Parametric/Unpaired z", "list:"},
        {"Analysis/Parametric/Reference Range", "message:Error: you must select 1"},
        {"Analysis/Parametric/Poisson Confidence Interval", "options:Select the type of"},
        {"Analysis/Parametric/Shapiro-Wilk", "message:Error: you must select 1"},
        {"Analysis/Parametric/Summary Data t/Single Sample",
         "modal:korvane::analyses::describe::SummaryTForm"},
        {"Analysis/Parametric/Summary Data t/Unpaired",
         "modal:korvane::analyses::describe::SummaryTForm"},
        {"Analysis/Survival/Kaplan-Meier", "select"},
        {"Analysis/Survival/Follow-Up Life Table", "select"},
        {"Analysis/Survival/Abridged Life Table", "select"},
        {"Analysis/Survival/Log-Rank & Wilcoxon", "select"},
        {"Analysis/Survival/Wei-Lachin", "select"},
        {"Analysis/Meta-Analysis/Odds Ratio", "select"},
        {"Analysis/Chi-Square Tests/Mantel-Haenszel/Worksheet Data", "select"},
        {"Analysis/Meta-Analysis/Peto Odds Ratio", "select"},
        {"Analysis/Meta-Analysis/Relative Risk", "select"},
        {"Analysis/Meta-Analysis/Risk Difference", "select"},
        {"Analysis/Meta-Analysis/Incidence Rate/Ratio", "select"},
        {"Analysis/Meta-Analysis/Incidence Rate/Difference", "select"},
        {"Analysis/Meta-Analysis/Summary", "options:Select type of summary statistic"},
        {"Analysis/Meta-Analysis/Proportion", "select"},
        {"Analysis/Meta-Analysis/Effect Size", "options:Which type of effect size meta-analysis?"},
        {"Analysis/Meta-Analysis/Calculation Options...",
         "options:Meta-Analysis Calculation Options"},
        {"Analysis/Meta-Analysis/Plot Options...",
         "options:Vertical Axis in Meta-Analysis Bias Plot"},
        {"Analysis/Rates/Standardize & Compare Two Rates", "select"},
        {"Analysis/Rates/Direct Standardization/Worksheet Data", "select"},
        {"Analysis/Rates/Indirect Standardization (SMR)/Worksheet Data", "select"},
        {"Analysis/Nonparametric/Mann-Whitney", "list:Select report for output"},
        {"Analysis/Nonparametric/Wilcoxon Signed Ranks", "list:Select report for output"},
        {"Analysis/Nonparametric/Kendall Rank Correlation", "list:Select report for output"},
        {"Analysis/Nonparametric/Spearman Rank Correlation", "list:Select report for output"},
        {"Analysis/Nonparametric/Nonparametric Linear Regression", "select"},
        {"Analysis/Nonparametric/Cuzick Trend Test", "list:Select report for output"},
        {"Analysis/Nonparametric/Smirnov Two Sample", "list:Select report for output"},
        {"Analysis/Nonparametric/Quantile Confidence Interval",
         "options:Quantile Confidence Interval"},
        {"Analysis/Nonparametric/Gini Coefficient of Inequality",
         "input:How many bootstrap iterations?"},
        {"Analysis/Nonparametric/Diversity of Classes", "input:How many bootstrap iterations?"},
        {"Analysis/Regression & Correlation/Nonparametric/Kendall Rank Correlation",
         "list:Select report for output"},
        {"Analysis/Regression & Correlation/Nonparametric/Spearman Rank Correlation",
         "list:Select report for output"},
        {"Analysis/Regression & Correlation/Nonparametric/Nonparametric Linear Regression",
         "select"},
        {"Analysis/Nonparametric/ROC Curve Analysis", "input:How many series to plot? (Max 9)"},
        {"Analysis/Regression & Correlation/Simple Linear & Correlation...", "select"},
        {"Analysis/Regression & Correlation/Multiple Linear...",
         "options:Multiple Linear Regression Options"},
        {"Analysis/Regression & Correlation/Logistic...", "calculator:logistic"},
        {"Analysis/Regression & Correlation/Poisson", "calculator:logistic"},
        {"Analysis/Regression & Correlation/Polynomial...", "select"},
        {"Analysis/Regression & Correlation/Linearized Estimates...", "select"},
        {"Analysis/Regression & Correlation/Conditional Logistic", "select"},
        {"Analysis/Regression & Correlation/Grouped Linear/Linearity", "select"},
        {"Analysis/Regression & Correlation/Grouped Linear/Covariance", "select"},
        {"Analysis/Regression & Correlation/Probit Analysis/*", "select"},
        {"Analysis/Regression & Correlation/Principal Components/*", "calculator:Regress"},
        {"Analysis/Agreement/Reliability & Reducibility (Alpha...)", "calculator:Regress"},
        {"Analysis/Analysis of Variance/One Way...", "calculator:VarForm"},
        {"Analysis/Analysis of Variance/Two Way...", "calculator:VarForm"},
        {"Analysis/Analysis of Variance/Replicate Two Way...", "input:Number of repeats"},
        {"Analysis/Analysis of Variance/Fully Nested...", "input:Number of groups"},
        {"Analysis/Analysis of Variance/Latin Square...", "select"},
        {"Analysis/Analysis of Variance/Crossover...", "select"},
        {"Analysis/Analysis of Variance/Agreement", "list:"},
        {"Analysis/Agreement/Continuous (Intra-Class...)", "list:"},
        {"Analysis/Analysis of Variance/Friedman...", "calculator:VarForm"},
        {"Analysis/Nonparametric/Friedman...", "calculator:VarForm"},
        {"Analysis/Analysis of Variance/Kruskal-Wallis...", "calculator:VarForm"},
        {"Analysis/Nonparametric/Kruskal-Wallis...", "calculator:VarForm"},
        {"Analysis/Survival/Cox Regression", "select"},
        {"Analysis/Regression & Correlation/Nonparametric/Cox Regression", "select"},
        // Any block of columns would do, so the selection left standing is shown for OK.
        {"Analysis/Chi-Square Tests/r by c/Worksheet Data", "select"},
        {"Analysis/Descriptive/Crosstabs", "select"},
        {"Analysis/Nonparametric/Chi-Square Goodness of Fit", "message:Error: you must select 1"},
        {"Analysis/Chi-Square Tests/Woolf/Worksheet Data", "select"},
        {"Analysis/Chi-Square Tests/Maxwell/Worksheet Data",
         "options:Select method for weighted kappa"},
        {"Analysis/Clinical Epidemiology/Kappa & Maxwell/Worksheet Data",
         "options:Select method for weighted kappa"},
        {"Analysis/Agreement/Categorical (Kappa...)", "options:Select method for weighted kappa"},
        {"Analysis/Options...", "options:Analysis Options"},
        {"Analysis/Sample Size/*", "calculator:formula"},
        {"Analysis/Randomization/Preference Allocation", "input:Seed for random number generator"},
        {"Analysis/Randomization/*", "calculator:formula"},
        {"Graphics/Chart Maker", "select"},
        {"Graphics/Plot Function", "calculator:PlotFunc"},
        {"Graphics/Control", "select"},
        {"Graphics/Forest (Meta-Analysis)", "select"},
        {"Graphics/Population Pyramid", "select"},
        {"Graphics/ROC", "input:How many series to plot? (Max 9)"},
        {"Graphics/Spread", "modal:korvane::graphics::ChartOptionsForm"},
        {"Graphics/Survival", "input:How many groups? (Max 10)"},
        {"Graphics/Box & Whisker", "modal:korvane::graphics::BoxWhiskerOptionsForm"},
        {"Graphics/Box & Whisker (Text)", "modal:korvane::graphics::BoxWhiskerOptionsForm"},
        {"Graphics/Error Bar", "input:How many XY series to plot on graph? (Max =10)"},
        {"Graphics/Histogram", "modal:korvane::graphics::HistogramBinForm"},
        {"Graphics/Histogram (Text)", "modal:korvane::graphics::HistogramBinForm"},
        {"Graphics/Ladder", "modal:korvane::graphics::ChartOptionsForm"},
        {"Graphics/Normal", "options:Select score method"},
        {"Graphics/Scatter", "input:How many XY series to plot on graph? (Max=10)"},
        {"Graphics/Scatter (Text)", "select"},
        {"Graphics/Options...", "modal:korvane::graphics::GraphicsOptionsForm"},
        {"Tools/Calculator", "tool:"},
        {"Analysis/Distributions/*", "calculator:pdf"},
        {"Analysis/Proportions/*", "calculator:Analysis"},
        {"Analysis/Rates/Poisson Rate CI", "calculator:Analysis"},
        {"Analysis/Rates/Compare Two Crude Rates", "calculator:Analysis"},
        {"Analysis/Rates/Direct Standardization/Screen Data", "calculator:Analysis"},
        {"Analysis/Rates/Indirect Standardization (SMR)/Screen Data", "calculator:Analysis"},
        {"Tools/Korvane Update", "tool:"},
        {"Tools/Notepad", "tool:"},
        {"Tools/Wordpad", "tool:"},
        {"Tools/Setup Tools...", "modal:korvane::shell::AppsDialog"},
        {"Window/Cascade", "arranged"},
        {"Window/Tile Horizontally", "arranged"},
        {"Window/Tile Vertically", "arranged"},
        {"Window/Arrange Icons", "arranged", minimizeOther},
        {"Window/Maximize", "maximized"},
        {"Window/1 Book 1", "current:Book 1"},
        {"Window/2 Book 2", "own window"},
        {"Help/Contents and Index...", "help:index"},
        {"Help/Method Selection...", "help:topic 120999"},
        {"Help/About Korvane...", "modal:korvane::shell::AboutBox"},
        // The counts calculator opens at the section and test of the item.
        {"Analysis/Exact Tests/*", "calculator:Analysis"},
        {"Analysis/Chi-Square Tests/*", "calculator:Analysis"},
        {"Analysis/Clinical Epidemiology/*", "calculator:Analysis"},
    };
    // Brings the walked workbook to the front first, because items such as New Workbook leave
    // another window current, and then restores its data and selection.
    auto prepare = [book] {
        book->Activate();
        platform::grid::Workbook& b = book->book();
        // Row 1 gets the titles c1 to c3 and the rows below it the product of row and column: 2,
        // 4, 6, then 3, 6, 9, then 4, 8, 12. Only these twelve cells are written again; whatever
        // earlier items left elsewhere on the sheet stays.
        for (int32_t r = 1; r <= 4; ++r)
            for (int32_t c = 1; c <= 3; ++c)
                b.setEntry(r, c, r == 1 ? QStringLiteral("c%1").arg(c) : QString::number(r * c));
        // Selects rows 2 to 3 of columns 1 to 2, the values 2, 4 and 3, 6. The titles lie just
        // above the block, and the third column stays outside it.
        b.setSelection(2, 1, 3, 2);
    };
    // The report is passed too, though the workbook's menu is walked, so that text an item writes
    // into it is seen as well.
    Walk(QStringLiteral("workbook"), book->menuBar(), rows, book, report, prepare);
}

// A report window with text in it, a workbook beside it.
TEST_F(MenuWalkTest, ReportWindowItemsDoWhatTheirRowsSay) {
    // The workbook is there as a second document, so that the Window items have more than one
    // window to arrange and the icon row has one to minimize.
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    // Plays the part that the other workbook has in the walk above: the report must stay open as
    // the window under test, so the workbook becomes the misplaced icon.
    auto minimizeBook = [book] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(book->parentWidget())) {
            sub->showMinimized();
            sub->move(7, 7);
        }
    };
    // The rows tell "modal:" from "window:" on purpose. The find dialog and the preview are shown
    // without being modal, so a change to a modal call, or the reverse, fails their rows even
    // though the same class appears.
    const std::vector<Row> rows = {
        {"File/New Workbook", "workbook+"},
        {"File/New Report", "report+"},
        {"File/Open File...", "file:Open File"},
        {"File/Close Report", "ends"},
        // No file yet: Save asks for one.
        {"File/Save Report", "file:Save Report As"},
        {"File/Save Report As...", "file:Save Report As"},
        {"File/Import Text...", "file:Import Text"},
        {"File/Export Text...", "file:Export Text"},
        {"File/Print...", "print"},
        // Offscreen there is no printer: the preview lays the pages out for a PDF file.
        {"File/Print Preview", "window:korvane::reporteditor::ViewFrm"},
        {"File/Printer Setup...", "print"},
        {"File/1 *", "workbook+||message:"},
        {"File/Exit", "ends"},
        {"Edit/Undo Last", "text"},
        {"Edit/Cut", "clipboard"},
        {"Edit/Copy", "clipboard"},
        {"Edit/Paste", "text"},
        {"Edit/Delete", "text"},
        {"Edit/Find...", "window:korvane::reporteditor::FindDlg"},
        {"Edit/Replace...", "window:korvane::reporteditor::FindDlg"},
        {"Insert/Date and Time", "text"},
        {"Insert/Picture...", "file:Insert picture file"},
        {"Format/Font...", "font"},
        {"Format/Paragraph...", "modal:korvane::reporteditor::ParaDlg"},
        {"Format/Page Setup...", "modal:korvane::reporteditor::PageDlg"},
        {"Format/Set Page Defaults...", "modal:korvane::report::ReportDefaults"},
        {"Analysis/Summary data t/Single Sample",
         "modal:korvane::analyses::describe::SummaryTForm"},
        {"Analysis/Summary data t/Unpaired", "modal:korvane::analyses::describe::SummaryTForm"},
        {"Analysis/Options...", "options:Analysis Options"},
        {"Analysis/Sample Size/*", "calculator:formula"},
        {"Analysis/Randomization/*", "calculator:formula"},
        {"Tools/Calculator", "tool:"},
        {"Analysis/Distributions/*", "calculator:pdf"},
        {"Analysis/Proportions/*", "calculator:Analysis"},
        {"Analysis/Rates/*", "calculator:Analysis"},
        {"Tools/Korvane Update", "tool:"},
        {"Tools/Notepad", "tool:"},
        {"Tools/Wordpad", "tool:"},
        {"Tools/Setup Tools...", "modal:korvane::shell::AppsDialog"},
        {"Window/Cascade", "arranged"},
        {"Window/Tile Horizontally", "arranged"},
        {"Window/Tile Vertically", "arranged"},
        {"Window/Arrange Icons", "arranged", minimizeBook},
        {"Window/Maximize", "maximized"},
        {"Help/Contents and Index...", "help:index"},
        {"Help/Method Selection...", "help:topic 120999"},
        {"Help/About Korvane...", "modal:korvane::shell::AboutBox"},
        // The counts calculator opens at the section and test of the item.
        {"Analysis/Exact/*", "calculator:Analysis"},
        {"Analysis/Chi-square/*", "calculator:Analysis"},
        {"Analysis/Miscellaneous/*", "calculator:Analysis"},
    };
    // Run before each item, after which the report is the current document again and has both text
    // and a selection.
    auto prepare = [report] {
        report->Activate();
        QString text = QStringLiteral("Some results\rMore results");
        QString none;
        // The text is added at the end, so it piles up over the walk and there is always some,
        // even after Cut or Delete has taken a part away.
        report->Out->CursorEnd();
        report->Out->InsertStringText(text, none);
        // Selects from position 0 to 4, in a fresh report the word "Some". Cut, Copy and Delete
        // need a selection to have an effect. In later runs the same positions hold whatever the
        // earlier items left at the start.
        int32_t start = 0, finish = 4;
        report->Out->SelectText(start, finish);
    };
    // The workbook is passed along, so changes to it are noted too, but the "own window" word
    // stays out of play as long as the report is the current document.
    Walk(QStringLiteral("report"), report->menuBar(), rows, book, report, prepare);
}

}  // namespace
}  // namespace korvane::shell
