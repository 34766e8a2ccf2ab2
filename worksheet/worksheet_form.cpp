// The workbook window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/private_folder.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_commands.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::worksheet {

using namespace platform::dialogs;

// Builds the window in dependency order: workbook, grid, layout and menu bar, then the menus, then
// the signal connections. The workbook and the grid are children of the window, so Qt deletes them
// with it and nothing here deletes them by hand. The menus must come after menuBar_, which
// buildMenus fills.
WorksheetForm::WorksheetForm(QWidget* parent) : QWidget(parent) {
    book_ = new platform::grid::Workbook(this);
    grid_ = new platform::grid::GridWidget(book_, this);
    grid_->setObjectName(QStringLiteral("inp"));
    // F1 in the grid opens the page on document windows, unless a selection step gives the
    // grid its analysis's topic for the while.
    grid_->setHelpContextId(kWorkbookGridHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(grid_);
    // Focus given to the window (after a file is read, after a selection) goes to the grid.
    setFocusProxy(grid_);

    buildMenus();
    // The pop-up is run through a replaceable function. This default blocks in exec until the menu
    // closes, which is why onRightClick can look at the outcome straight after the call; an empty
    // function makes onRightClick show nothing.
    showPopup = [](QMenu& menu, QPoint at) { return menu.exec(at); };

    connect(grid_, &platform::grid::GridWidget::cellEdited, this, &WorksheetForm::onCellEdit);
    connect(grid_, &platform::grid::GridWidget::rightClicked, this, &WorksheetForm::onRightClick);
    // Focus returning to the grid puts pointer 0 back, ending a pointer 11 that an earlier
    // operation left on it.
    connect(grid_, &platform::grid::GridWidget::gotFocus, this,
            [this] { grid_->setMousePointer(0); });
    // The key code is passed by reference, so the handlers can set it to 0 to keep the grid from
    // acting on a key they have dealt with.
    grid_->table()->keyDown = [this](int& key, int shift) { onKeyDown(key, shift); };
    grid_->table()->keyUp = [this](int& key, int shift) { onKeyUp(key, shift); };
    // Every change of the workbook's data marks it changed, whoever made it.
    connect(book_, &platform::grid::Workbook::modified, this, [this] {
        // record() is null while the window owns no slot in the workbook table, as after Unload,
        // and a change then has no record to mark.
        if (WindowRecord* r = record()) r->Changed = true;
    });
    // A cut can join a later paste only until the undo step changes: with the remembered text
    // gone, takeCutFor answers false.
    connect(book_, &platform::grid::Workbook::undoStepChanged, this,
            [this] { pendingCut_.clear(); });
    // A locked sheet's refusal is said, whichever command or tool asked for the change.
    connect(book_, &platform::grid::Workbook::changeRefused, this, [this](const QString& message) {
        ShowCenteredMessage(message, kExclamation, QStringLiteral("Korvane Workbook"), std::nullopt,
                            std::nullopt, this);
    });
}

// Defined in this file, where QPrinter is a complete type, because the unique_ptr that holds the
// printer needs that to delete it.
WorksheetForm::~WorksheetForm() = default;

namespace {

// Adds an item named after its menu control (and index), with its help topic and shortcut.
QAction* AddItem(QMenu* menu, const QString& control, int index, const QString& caption,
                 int32_t help, std::function<void()> handler, const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(caption);
    // Index 7 of M_Edit gives the name M_Edit_7, while -1 leaves a name such as M_Save bare. Index
    // 0 counts as an index, so the first arrangement item is M_Arrange_0. menuAction finds items
    // by these names.
    a->setObjectName(index >= 0 ? control + u'_' + QString::number(index) : control);
    a->setProperty("helpContext", help);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    // The command's help context is the current one while it runs: the dialogs it opens
    // without a context of their own answer F1 with its page.
    QObject::connect(a, &QAction::triggered, a, [help, handler = std::move(handler)] {
        // The context stays set after the handler returns; a help number of 0 or less leaves the
        // previous one in force.
        if (help > 0) platform::help::SetCurrentHelpContext(help);
        handler();
    });
    return a;
}

}  // namespace

// Creates the menus, fills them, adds the pop-up and last goes through the finished menu bar to
// scope the shortcuts, so an item added after that pass would keep Qt's default shortcut context.
// Handlers that need the host ask for it when they are triggered.
void WorksheetForm::buildMenus() {
    WorksheetHost& host = worksheetHost();
    (void)host;
    H_File = menuBar_->addMenu(tr("&File"));
    H_Edit = menuBar_->addMenu(tr("&Edit"));
    H_Insert = menuBar_->addMenu(tr("&Insert"));
    H_Format = menuBar_->addMenu(tr("F&ormat"));
    H_Manipulation = menuBar_->addMenu(tr("&Data"));
    H_Analysis = menuBar_->addMenu(tr("&Analysis"));
    H_Graphics = menuBar_->addMenu(tr("&Graphics"));
    H_Tools = menuBar_->addMenu(tr("&Tools"));
    H_Window = menuBar_->addMenu(tr("&Window"));
    H_Help = menuBar_->addMenu(tr("&Help"));
    H_Help->menuAction()->setProperty("helpContext", 50000);

    // File.
    AddItem(H_File, QStringLiteral("M_File"), 1, tr("New &Workbook"), 10100, [] {
        WorksheetHost& h = worksheetHost();
        h.BeginCalculation();
        // The argument picks the kind of document: 0 is a workbook here, 1 is a report in the next
        // item.
        h.NewDocumentWindow(0);
        h.EndCalculation();
    });
    AddItem(H_File, QStringLiteral("M_File"), 2, tr("New &Report"), 10200, [] {
        WorksheetHost& h = worksheetHost();
        h.BeginCalculation();
        h.NewDocumentWindow(1);
        h.EndCalculation();
    });
    // Ctrl+O belongs to the main window's Open File, which stays reachable from every document
    // window inside it; the key is only named here.
    AddItem(H_File, QStringLiteral("M_File"), 3, tr("&Open File") + QStringLiteral("\tCtrl+O"),
            10300, [this] { worksheetHost().ShowOpenFileDialog(*this); });
    AddItem(H_File, QStringLiteral("M_File"), 4, tr("&Close Workbook"), 110400,
            [this] { closeWithQuestion(0); });
    H_File->addSeparator();
    AddItem(
        H_File, QStringLiteral("M_Save"), -1, tr("&Save Workbook"), 110500,
        [this] {
            // The host saves whichever document is current, so this window claims that place
            // first. Without it, a save chosen here could go to another document when the
            // activation had not been reported.
            MakeCurrent();
            worksheetHost().SaveDocument();
        },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    AddItem(H_File, QStringLiteral("M_SaveAs"), -1, tr("Save Workbook &As..."), 11600, [this] {
        platform::help::SetCurrentHelpContext(11600);
        MakeCurrent();
        worksheetHost().SaveDocumentAs();
    });
    M_Save_Template = AddItem(H_File, QStringLiteral("M_Save_Template"), -1,
                              tr("Save Workbook &Template"), 110700, [this] {
                                  platform::help::SetCurrentHelpContext(110700);
                                  SaveWorkbookTemplate();
                              });
    H_File->addSeparator();
    // The row order is the command order: row i becomes item i + 1 and is passed to PrintCommand
    // as i + 1. Moving a row without changing PrintCommand would put a caption on the wrong
    // command.
    const struct {
        const char* caption;
        int32_t help;
    } prints[] = {{"&Page Setup...", 130300},
                  {"S&et Print Area", 110800},
                  {"&Print", 110900},
                  {"Print Pre&view", 110950},
                  {"Printer Set&up", 210800}};
    // Row 2 is Print, so it becomes M_Print_3, calls PrintCommand with 3 and is the one row given
    // Ctrl+P.
    for (int i = 0; i < 5; ++i)
        AddItem(
            H_File, QStringLiteral("M_Print"), i + 1, tr(prints[i].caption), prints[i].help,
            [this, i] { PrintCommand(*this, int16_t(i + 1)); },
            i == 2 ? QKeySequence(Qt::CTRL | Qt::Key_P) : QKeySequence());
    H_File->addSeparator();
    AddItem(H_File, QStringLiteral("M_Import"), -1, tr("I&mport Data"), 11200,
            [] { worksheetHost().ImportTextData(); });
    AddItem(H_File, QStringLiteral("M_Export"), -1, tr("Export &Data"), 11100,
            [this] { ExportCommand(*this); });
    // The recent files go between this separator and Exit. It takes the name with index 0 because
    // SetRecentFiles numbers its items from 1.
    M_OpenList_Separator = H_File->addSeparator();
    M_OpenList_Separator->setObjectName(QStringLiteral("M_OpenList_0"));
    M_Exit = AddItem(H_File, QStringLiteral("M_Exit"), -1, tr("E&xit"), 11000,
                     [] { worksheetHost().ExitProgram(); });

    // Edit.
    const struct {
        const char* caption;
        int32_t help;
        QKeySequence key;
    } edits[] = {
        {"Cu&t", 120100, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"&Copy", 120200, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"&Paste", 120300, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Paste &Special...", 120310, QKeySequence()},
        {"Fill &Down", 120440, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Fill &Right", 120450, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"&Undo Last", 300150, QKeySequence(Qt::CTRL | Qt::Key_Z)},
    };
    // The loop variable is captured by value, since the handler runs long after the loop has
    // ended. Row 6, passed to EditCommand as 7, is Undo Last, and its action is kept in
    // M_UndoLast.
    for (int i = 0; i < 7; ++i) {
        QAction* a = AddItem(
            H_Edit, QStringLiteral("M_Edit"), i + 1, tr(edits[i].caption), edits[i].help,
            [this, i] { EditCommand(*this, int16_t(i + 1)); }, edits[i].key);
        if (i == 6) M_UndoLast = a;
    }
    H_Edit->addSeparator();
    const struct {
        const char* caption;
        int32_t help;
        QKeySequence key;
    } searches[] = {
        {"&Find...", 120470, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"&Replace...", 120475, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"&Goto Cell...", 120480, QKeySequence(Qt::CTRL | Qt::Key_G)},
    };
    for (int i = 0; i < 3; ++i)
        AddItem(
            H_Edit, QStringLiteral("M_Edit_Search"), i + 1, tr(searches[i].caption),
            searches[i].help, [this, i] { SearchCommand(*this, int16_t(i + 1)); }, searches[i].key);
    H_Edit->addSeparator();
    const struct {
        const char* caption;
        int32_t help;
    } deletes[] = {{"Cle&ar Selection...", 120400},
                   {"Delete S&pecial...", 120650},
                   {"Delete Ro&w", 120600},
                   {"Delete Colu&mn", 120500},
                   {"Delete She&et", 120960}};
    // The Delete key belongs to row 0, Clear Selection. onKeyDown zeroes the same key for the
    // grid, so that one press does not also start the grid's own clearing.
    for (int i = 0; i < 5; ++i)
        AddItem(
            H_Edit, QStringLiteral("M_Delete"), i + 1, tr(deletes[i].caption), deletes[i].help,
            [this, i] { DeleteCommand(*this, int16_t(i + 1)); },
            i == 0 ? QKeySequence(Qt::Key_Delete) : QKeySequence());
    H_Edit->addSeparator();
    M_Summary_Edit = AddItem(
        H_Edit, QStringLiteral("M_Summary_Edit"), -1, tr("Describe Col&umn Data"), 140101,
        [this] { DescribeColumnCommand(*this); }, QKeySequence(Qt::Key_F9));
    // Asked at each opening of the menu rather than once here, so a routine registered after the
    // window was built is noticed.
    connect(H_Edit, &QMenu::aboutToShow, this, [this] {
        M_Summary_Edit->setEnabled(IsMenuRoutineRegistered(QStringLiteral("ShowQuickSummary")));
    });

    // Insert.
    const struct {
        const char* caption;
        int32_t help;
    } inserts[] = {
        {"C&ells...", 120950}, {"&Row", 120800}, {"&Column", 120700}, {"&Sheet", 120900}};
    for (int i = 0; i < 4; ++i)
        AddItem(H_Insert, QStringLiteral("M_Insert"), i + 1, tr(inserts[i].caption),
                inserts[i].help, [this, i] { InsertCommand(*this, int16_t(i + 1)); });

    // Format.
    AddItem(H_Format, QStringLiteral("M_Format_Cells"), -1, tr("&Cells..."), 130100,
            [this] { FormatCellsCommand(*this); });
    QMenu* rowMenu = H_Format->addMenu(tr("&Row"));
    const struct {
        const char* caption;
        int32_t help;
    } rows[] = {{"&Hide", 130250},
                {"&Unhide", 130260},
                {"Heigh&t...", 130270},
                {"&Default Height...", 130280}};
    for (int i = 0; i < 4; ++i)
        AddItem(rowMenu, QStringLiteral("M_Format_Row"), i + 1, tr(rows[i].caption), rows[i].help,
                [this, i] { FormatRowCommand(*this, int16_t(i + 1)); });
    QMenu* columnMenu = H_Format->addMenu(tr("&Column"));
    const struct {
        const char* caption;
        int32_t help;
    } columns[] = {{"&Hide", 130350},
                   {"&Unhide", 130360},
                   {"&Width...", 130370},
                   {"&Default Width...", 130380},
                   {"&Auto-Fit Width", 130400}};
    for (int i = 0; i < 5; ++i)
        AddItem(columnMenu, QStringLiteral("M_Format_Column"), i + 1, tr(columns[i].caption),
                columns[i].help, [this, i] { FormatColumnCommand(*this, int16_t(i + 1)); });
    AddItem(H_Format, QStringLiteral("M_Freeze_Panes"), -1, tr("&Freeze Panes"), 130770,
            [this] { FreezePanesCommand(*this); });
    AddItem(H_Format, QStringLiteral("M_Format_Default_Font"), -1, tr("&Default Font..."), 130800,
            [this] { DefaultFontCommand(*this); });
    AddItem(H_Format, QStringLiteral("M_Format_Colour_Palette"), -1, tr("Colour &Palette..."),
            130850, [this] { ColourPaletteCommand(*this); });
    M_Lock = AddItem(H_Format, QStringLiteral("M_Lock"), -1, tr("&Lock Sheet"), 130900,
                     [this] { LockSheetCommand(*this); });
    // Qt flips the mark of a checkable item on a click before the command runs. The mark can
    // therefore differ from the sheet's real state until refreshLockMark sets it from the
    // workbook.
    M_Lock->setCheckable(true);
    AddItem(H_Format, QStringLiteral("M_Options"), -1, tr("&Sheet Settings..."), 130450,
            [this] { SheetSettingsCommand(*this); });
    AddItem(H_Format, QStringLiteral("M_WKBK_Options"), -1, tr("&Workbook Options..."), 130460,
            [this] { WorkbookOptionsCommand(*this); });

    // Data: the table's items, with the Sort submenu after Transformations.
    BuildTableMenu(*H_Manipulation, QStringLiteral("Data"));
    // Created with a parent but not yet placed: addMenu with a caption would put it at the end,
    // and its place depends on the items that BuildTableMenu has just added.
    QMenu* sortMenu = new QMenu(tr("&Sort"), H_Manipulation);
    const QList<QAction*> dataItems = H_Manipulation->actions();
    // Inserting before the second item puts Sort directly after the first. With no item or just
    // one there is no second to insert before, so the submenu goes at the end.
    if (dataItems.size() > 1)
        H_Manipulation->insertMenu(dataItems[1], sortMenu);
    else
        H_Manipulation->addMenu(sortMenu);
    AddItem(sortMenu, QStringLiteral("M_Sort_New"), -1, tr("&Create Sorted Columns"), 140730,
            [this] { SortedColumnsCommand(*this); });
    AddItem(sortMenu, QStringLiteral("M_Sort_Manip"), -1, tr("&Manipulate Worksheet"), 140731,
            [this] { SortInPlaceCommand(*this); });

    // Analysis and Graphics.
    BuildTableMenu(*H_Analysis, QStringLiteral("Analysis"));
    H_Analysis->addSeparator();
    AddItem(H_Analysis, QStringLiteral("M_AnalOptions"), -1, tr("Options..."), 20010, [] {
        platform::help::SetCurrentHelpContext(20010);
        // The routine is called by its name, and the same name is looked up when the menu opens to
        // decide whether the item is enabled. The two spellings must stay equal.
        CallMenuRoutine(QStringLiteral("AnalysisOptionsDialog"), MenuCall{20010, 0});
    });
    AddItem(H_Graphics, QStringLiteral("M_Chart_Designer"), -1, tr("&Chart Maker"), 151150, [] {
        platform::help::SetCurrentHelpContext(151150);
        CallMenuRoutine(QStringLiteral("LaunchChartMaker"), MenuCall{151150, 0});
    });
    H_Graphics->addSeparator();
    BuildTableMenu(*H_Graphics, QStringLiteral("Graphics"));
    H_Graphics->addSeparator();
    AddItem(H_Graphics, QStringLiteral("M_GraphOptions"), -1, tr("&Options..."), 15200, [] {
        CallMenuRoutine(QStringLiteral("ShowGraphOptions"), MenuCall{15200, 0});
    });
    // The option items outside the table are enabled when their routines are bound.
    for (QMenu* menu : {H_Manipulation, H_Analysis, H_Graphics})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // One handler serves three menus and goes through all four items whichever menu opens,
            // which costs little and gives the same result. M_Sort_New runs SortedColumnsCommand,
            // yet its state follows the registration of RunSortColumns. Names that menuAction does
            // not find are skipped.
            const struct {
                const char* item;
                const char* routine;
            } extras[] = {{"M_Sort_New", "RunSortColumns"},
                          {"M_AnalOptions", "AnalysisOptionsDialog"},
                          {"M_Chart_Designer", "LaunchChartMaker"},
                          {"M_GraphOptions", "ShowGraphOptions"}};
            for (const auto& e : extras)
                if (QAction* a = menuAction(QString::fromLatin1(e.item)))
                    a->setEnabled(IsMenuRoutineRegistered(QString::fromLatin1(e.routine)));
        });

    // Tools.
    QAction* toolsPlaceholder = H_Tools->addAction(QString());
    // A hidden item that holds the name with index 0; the tools that SetToolItems adds are
    // numbered from 1.
    toolsPlaceholder->setObjectName(QStringLiteral("M_Apps_0"));
    toolsPlaceholder->setVisible(false);
    M_Tools_Separator = H_Tools->addSeparator();
    M_Setup_Tools = AddItem(H_Tools, QStringLiteral("M_Setup_Tools"), -1, tr("&Setup Tools..."),
                            30400, [] { worksheetHost().ShowToolsSetup(); });

    // Window.
    const struct {
        const char* caption;
        int32_t help;
    } arrangements[] = {{"&Cascade", 40100},
                        {"Tile &Horizontally", 40330},
                        {"Tile &Vertically", 40350},
                        {"&Arrange Icons", 40400}};
    // Unlike the other item tables, this one is numbered from 0: Cascade is M_Arrange_0 and
    // reaches ArrangeWindows as 0.
    for (int i = 0; i < 4; ++i)
        AddItem(H_Window, QStringLiteral("M_Arrange"), i, tr(arrangements[i].caption),
                arrangements[i].help, [i] { worksheetHost().ArrangeWindows(int16_t(i)); });
    AddItem(H_Window, QStringLiteral("M_Maximise"), -1, tr("&Maximize"), 40450,
            [this] { showMaximized(); });
    // The open workbook windows follow, rebuilt on every opening.
    connect(H_Window, &QMenu::aboutToShow, this, [this] {
        // Deleting an action also takes it out of the menu, so the list is rebuilt from nothing
        // and no closed window stays in it. The separator is in windowItems_ too and goes the same
        // way.
        for (QAction* a : windowItems_) delete a;
        windowItems_.clear();
        WorkbookTable& table = workbookTable();
        for (size_t i = 0; i < table.Forms.size(); ++i) {
            WorksheetForm* other = table.Forms[i];
            // Forms and WorkbookRecords run in parallel by slot, and a closed window can leave a
            // gap between two open ones. Such a slot has a null form and a record not in use.
            if (!other || !table.WorkbookRecords[i].InUse) continue;
            // The separator is added with the first window found, so the menu does not end in a
            // bare line. It also takes element 0 of windowItems_, which makes the size the right
            // number for the next caption: with slots 0 and 2 in use the items read 1 and 2, not 1
            // and 3.
            if (windowItems_.empty()) windowItems_.push_back(H_Window->addSeparator());
            QAction* a = H_Window->addAction(
                QStringLiteral("&%1 %2").arg(windowItems_.size()).arg(other->Caption()));
            a->setCheckable(true);
            a->setChecked(other == this);
            // The item can outlive the window it names, because the list is rebuilt at the next
            // opening of the menu. The guarded pointer turns null when the window is deleted, and
            // the click then does nothing.
            connect(a, &QAction::triggered, this, [guard = QPointer<WorksheetForm>(other)] {
                if (!guard) return;
                // Inside the main window the window's MDI frame is what comes to the front.
                if (auto* sub = qobject_cast<QMdiSubWindow*>(guard->parentWidget());
                    sub && sub->mdiArea())
                    sub->mdiArea()->setActiveSubWindow(sub);
                guard->raise();
                guard->activateWindow();
                // Activation is not always reported (offscreen, some window managers).
                guard->Activate();
            });
            windowItems_.push_back(a);
        }
    });

    // Help.
    AddItem(H_Help, QStringLiteral("M_HelpContents"), -1, tr("&Contents and Index..."), 50100,
            [] { worksheetHost().ShowHelpContents(); });
    AddItem(H_Help, QStringLiteral("M_Help_Selection"), -1, tr("&Method Selection..."), 120999,
            [] { worksheetHost().ShowHelpTopic(120999); });
    H_Help->addSeparator();
    AddItem(H_Help, QStringLiteral("M_About"), -1, tr("&About Korvane..."), 50300,
            [] { worksheetHost().ShowAboutBox(); });

    // The pop-up menu forwards to the File menu's commands.
    Popup = new QMenu(this);
    P_Print = AddItem(Popup, QStringLiteral("P_Print"), -1, tr("&Print..."), 110900,
                      [this] { PrintCommand(*this, 3); });
    // There is no MakeCurrent here, unlike the File menu's Save: onRightClick shows the pop-up of
    // the current workbook when there is one, so the current document is already the one meant.
    P_Save = AddItem(Popup, QStringLiteral("P_Save"), -1, tr("&Save"), 110500,
                     [] { worksheetHost().SaveDocument(); });
    P_SaveAs = AddItem(Popup, QStringLiteral("P_SaveAs"), -1, tr("Save &As..."), 11600, [] {
        platform::help::SetCurrentHelpContext(11600);
        worksheetHost().SaveDocumentAs();
    });
    Popup->addSeparator();
    P_Import = AddItem(Popup, QStringLiteral("P_Import"), -1, tr("&Import..."), 11200,
                       [] { worksheetHost().ImportTextData(); });
    P_Export = AddItem(Popup, QStringLiteral("P_Export"), -1, tr("&Export..."), 11100,
                       [this] { ExportCommand(*this); });
    Popup->addSeparator();
    // Close only asks; whoever showed the menu unloads the window afterwards.
    P_Close = AddItem(Popup, QStringLiteral("P_Close"), -1, tr("&Close"), 110400,
                      [] { workbookTable().CurrentWindowKind = -1; });

    // Every workbook window inside the main window has the same keys: each window's own apply
    // while the keyboard is in it, so that two windows never claim one key.
    for (QAction* a : menuBar_->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) {
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // With this context Qt looks for the keyboard in the widgets an action has been added
            // to and in their children. The action must therefore be added to the window itself;
            // attached to the menu alone, its key would not work while the grid has the focus.
            addAction(a);
        }
}

// Makes this window the target of commands that act on the current document. Index and kind belong
// together: the index is a workbook slot only while the kind is 0. Tag must hold the slot number
// as text.
void WorksheetForm::MakeCurrent() {
    WorkbookTable& table = workbookTable();
    table.CurrentWindowIndex = Tag.toInt();
    table.CurrentWindowKind = 0;
}

// Searches all descendants, so items of submenus and of the pop-up are found as well. Gives null
// for an unknown name, and the first match where a name occurs twice.
QAction* WorksheetForm::menuAction(const QString& name) const {
    const QList<QAction*> all = findChildren<QAction*>(name);
    return all.isEmpty() ? nullptr : all.front();
}

// Replaces the recent files in the File menu. The earlier items are deleted first, so the call can
// be repeated with a new list, and an empty list just clears it.
void WorksheetForm::SetRecentFiles(const QStringList& captions) {
    for (QAction* a : recentItems_) delete a;
    recentItems_.clear();
    // At most five entries are shown: seven captions give M_OpenList_1 to M_OpenList_5 and the
    // last two are dropped. Each is inserted directly before Exit, which keeps them in the order
    // of the list.
    for (int i = 0; i < captions.size() && i < 5; ++i) {
        auto* a = new QAction(captions[i], H_File);
        a->setObjectName(QStringLiteral("M_OpenList_%1").arg(i + 1));
        a->setProperty("helpContext", 10350);
        // The host is told the position in the list, counted from 1, and not the file name. The
        // captions must therefore be in the same order as the host's own list.
        connect(a, &QAction::triggered, this,
                [this, i] { worksheetHost().OpenRecentFile(int16_t(i + 1), *this); });
        H_File->insertAction(M_Exit, a);
        recentItems_.push_back(a);
    }
    if (!recentItems_.empty()) {
        // The list closes with a separator before Exit.
        QAction* sep = new QAction(H_File);
        sep->setSeparator(true);
        H_File->insertAction(M_Exit, sep);
        // Kept with the items so that the next call deletes it too; otherwise each refresh would
        // leave one more separator before Exit.
        recentItems_.push_back(sep);
    }
}

// Replaces the tool items in the same way as the recent files, but without a limit on their
// number. They go before the separator above Setup Tools, and each passes its position, counted
// from 1, to RunTool.
void WorksheetForm::SetToolItems(const QStringList& captions) {
    for (QAction* a : toolItems_) delete a;
    toolItems_.clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto* a = new QAction(captions[i], H_Tools);
        a->setObjectName(QStringLiteral("M_Apps_%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [i] { worksheetHost().RunTool(int16_t(i + 1)); });
        H_Tools->insertAction(M_Tools_Separator, a);
        toolItems_.push_back(a);
    }
}

// Created at the first request and then kept for the life of the window, so settings made on it at
// one command are still there at the next.
QPrinter& WorksheetForm::printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void WorksheetForm::applyDisplaySettings() {
    grid_->table()->setShowGrid(book_->options().showGridLines);
    ResizeGrid();
}

// The window's entry in the workbook table, or null when Tag is not a number or the slot belongs
// to another form. Callers must test for null: Unload empties the slot, while the window itself
// lives on until Qt deletes it.
WindowRecord* WorksheetForm::record() const {
    bool ok = false;
    const int index = Tag.toInt(&ok);
    if (!ok) return nullptr;
    WorkbookTable& table = workbookTable();
    // Only the window that owns the slot may touch its record.
    return table.form(index) == this ? table.record(index) : nullptr;
}

void WorksheetForm::Load() {
    worksheetHost().CopyRecentFilesMenu(*this);
    worksheetHost().BuildToolsMenu(*this);
    book_->options().defaultCharSet = 255;
}

// Makes this the current workbook and brings the tab bar and the grid into line with it. It can
// run twice for one switch, since the Window menu calls it directly besides the activation event,
// so its steps must bear repeating.
void WorksheetForm::Activate() {
    SetScreenPointer(11);
    WorkbookTable& table = workbookTable();
    table.CurrentWindowIndex = Tag.toInt();
    table.CurrentWindowKind = 0;
    worksheetHost().ShowTabBar();
    worksheetHost().SelectWindowTab(Caption());
    // Sheets are counted from 1, so a lower number means that none has been chosen yet and the
    // first is taken.
    if (book_->currentSheet() < 1) book_->setCurrentSheet(1);
    // Done at the first activation only. Repeating it would begin another undo step each time the
    // user merely came back to the window.
    if (!activatedOnce_) {
        book_->beginUndoStep();
        activatedOnce_ = true;
    }
    ResizeGrid();
    grid_->setVisible(true);
    WorksheetState& state = worksheetState();
    // Unload sets this flag when a workbook window closes. The next window to become active
    // repaints its grid once and clears the flag.
    if (state.WorkbookWindowClosed) {
        grid_->update();
        state.WorkbookWindowClosed = false;
    }
    SetScreenPointer(0);
    // Closing sets this flag, which makes resizeEvent skip its work. Activation is where it is
    // cleared after a close that went through without a question.
    state.WindowsChanging = false;
}

// Applies the layout at once instead of at the next pass of the event loop, so the grid has its
// final size when the caller goes on.
void WorksheetForm::ResizeGrid() {
    // The layout keeps the grid on the whole client area.
    if (layout()) layout()->activate();
}

// Decides whether the window may close; true means that it must stay open. It may save the
// workbook but releases nothing, which is left to Unload.
bool WorksheetForm::QueryUnload(int unloadMode) {
    WorksheetHost& host = worksheetHost();
    WorksheetState& state = worksheetState();
    const QString closeTitle = QStringLiteral("Korvane Close-Down");
    // Either answer keeps the window open. Yes only cancels the calculation, and the window has to
    // be closed again once that has stopped.
    if (unloadMode == 0 && host.ProgressShown()) {
        const int answer = ShowCenteredMessage(
            QStringLiteral("A calculation is running, are you sure you want to quit?"),
            kStyleYesNoQuestionNoDefault, closeTitle);
        if (answer == kResultYes) host.CancelProgress();
        return true;
    }
    state.WindowsChanging = true;
    WindowRecord* rec = record();
    // Without a record or without changes there is nothing to save and the window may close.
    // WindowsChanging stays set on this path, and Unload sets it again in any case.
    if (!rec || !rec->Changed) return false;
    ClearBusyCursor();
    const int answer = ShowCenteredMessage(QStringLiteral("Save changes to ") + rec->Caption + u'?',
                                           kStyleYesNoCancelQuestion, closeTitle, std::nullopt,
                                           std::nullopt, this);
    // This value stands for the answer No: the window closes and its changes are dropped.
    bool cancel = false;
    if (answer == kResultCancel) {
        cancel = true;
        grid_->table()->setFocus();
    } else if (answer == kResultYes) {
        // The save acts on the current document: make it this window for the save.
        WorkbookTable& table = workbookTable();
        // Remembered and put back after the save, so that closing a window in the background does
        // not change which document is current.
        const int32_t kind = table.CurrentWindowKind, index = table.CurrentWindowIndex;
        table.CurrentWindowKind = 0;
        table.CurrentWindowIndex = Tag.toInt();
        // A save that reports false keeps the window open, so changes that were not written are
        // not lost with it.
        cancel = !host.SaveDocument();
        table.CurrentWindowKind = kind;
        table.CurrentWindowIndex = index;
    }
    state.WindowsChanging = false;
    return cancel;
}

// Takes the window out of the workbook table and the tab bar and leaves its deletion to Qt. It
// asks nothing, so changes must have been settled by QueryUnload before.
void WorksheetForm::Unload() {
    if (unloaded_) return;
    // Set before anything else, so that a close or an activation arriving during the steps below
    // finds the window already unloaded and does not run them again.
    unloaded_ = true;
    WorksheetState& state = worksheetState();
    WorkbookTable& table = workbookTable();
    state.WindowsChanging = true;
    hide();
    // Taken now because the record's caption is cleared below, while the tab is removed by this
    // caption at the very end.
    const QString caption = Caption();
    const int32_t slot = Tag.toInt();
    if (WindowRecord* rec = record()) {
        rec->InUse = false;
        rec->Caption.clear();
        --table.OpenWorkbookCount;
        // From here on record() gives null for this window, so late change signals cannot touch a
        // slot that another workbook may take over.
        table.Forms[size_t(slot)] = nullptr;
        // If this window was the current document, nothing is current any more. A close of another
        // window leaves the current one alone.
        if (table.CurrentWindowIndex == slot && table.CurrentWindowKind == 0) {
            table.CurrentWindowIndex = -1;
            table.CurrentWindowKind = -1;
        }
        size_t firstFree = 0;
        while (firstFree < table.WorkbookRecords.size() && table.WorkbookRecords[firstFree].InUse)
            ++firstFree;
        // The table shrinks only when its first free slot is also its last: with slots 0 and 1 in
        // use and 2 just freed, slot 2 is dropped. A gap in the middle is left, because moving the
        // later windows would make their Tag numbers wrong. Slot 0 is never dropped.
        if (firstFree + 1 == table.WorkbookRecords.size() && firstFree > 0) {
            table.WorkbookRecords.pop_back();
            table.Forms.pop_back();
        }
    }
    worksheetHost().HideTabBarWhenEmpty();
    worksheetHost().RemoveWindowTab(caption);
    state.WorkbookWindowClosed = true;
    // Code that used this window may still be on the stack.
    deleteLater();
}

// Asks and then unloads. True means that the window is closed or was closed before, false that it
// stays, which is the opposite sense of QueryUnload.
bool WorksheetForm::closeWithQuestion(int unloadMode) {
    if (unloaded_) return true;
    if (QueryUnload(unloadMode)) return false;
    Unload();
    return true;
}

// By the time the event is accepted, Unload has already hidden the window and scheduled its
// deletion. Ignoring the event is what keeps the window open after a cancelled question.
void WorksheetForm::closeEvent(QCloseEvent* event) {
    if (unloaded_ || closeWithQuestion(0))
        event->accept();
    else
        event->ignore();
}

void WorksheetForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While windows are being opened or closed the layout is left alone; Activate calls ResizeGrid
    // itself when it has finished.
    if (isMinimized() || worksheetState().WindowsChanging) return;
    ResizeGrid();
}

void WorksheetForm::paintEvent(QPaintEvent* event) {
    ClearBusyCursor();
    QWidget::paintEvent(event);
}

bool WorksheetForm::event(QEvent* event) {
    // Inside the main window every document window hears the main window's activation (as
    // when a dialog closes); only the MDI area's active window is the current document, or a
    // report chosen for output would lose its place to a workbook.
    if (event->type() == QEvent::WindowActivate && !unloaded_) {
        // A window without an MDI frame becomes current whenever it is activated. One already
        // unloaded is passed over, or it would make its freed slot current again while waiting for
        // deletion.
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub) Activate();
    }
    return QWidget::event(event);
}

// Runs after the user has edited a cell. The edit is booked to the current workbook, with this
// window as the fallback when none is current.
void WorksheetForm::onCellEdit() {
    WorksheetForm* current = workbookTable().currentWorkbook();
    if (!current) current = this;
    current->inp()->setMousePointer(11);
    if (WindowRecord* rec = current->record()) rec->Changed = true;
    // A user edit starts a fresh undo step of its own, so Undo Last takes back this edit.
    current->book().commitUndoStep();
    // Opens the step that takes the changes made after this edit. It must follow the commit, which
    // closes the step holding the edit itself.
    current->book().beginUndoStep();
    current->inp()->setMousePointer(0);
}

void WorksheetForm::onRightClick(QPoint globalPosition) {
    SelectionPanel& panel = worksheetHost().Panel();
    // While the selection panel is open a right click confirms the selection, and no menu is
    // shown.
    if (panel.isVisible()) {
        panel.setOutcomeTag(QStringLiteral("OK"));
        return;
    }
    WorkbookTable& table = workbookTable();
    WorksheetForm* current = table.currentWorkbook();
    if (!current) current = this;
    // The chosen command may close the window, and it can be deleted while the menu's own event
    // loop is still running, so the pointer is checked before each later use.
    QPointer<WorksheetForm> guard(current);
    // The menu runs the item chosen, once: what it returns was triggered already.
    if (current->showPopup) current->showPopup(*current->Popup, globalPosition);
    // Kind -1 is the mark left by the pop-up's Close. It is also what Unload leaves when the
    // command has already closed the window; closeWithQuestion then returns true at once and
    // nothing is closed twice.
    if (guard && table.CurrentWindowKind == -1) {
        // The close item asks for the unload; a window kept open stays the current one.
        if (!guard->closeWithQuestion(0) && guard) {
            // Close had overwritten the kind with -1, so a window that stays open must be made
            // current again or later commands would find no current document.
            table.CurrentWindowKind = 0;
            table.CurrentWindowIndex = guard->Tag.toInt();
        }
    }
}

void WorksheetForm::onKeyDown(int& key, int shift) {
    (void)shift;
    // The tag Sel, in upper or lower case, means that a selection step is waiting for its answer.
    // Outside that state keys 13 and 27 are left to the grid.
    const bool waiting =
        worksheetState().MainWindowTag.compare(QLatin1String("Sel"), Qt::CaseInsensitive) == 0;
    if (key == 13 && waiting)
        worksheetHost().Panel().setOutcomeTag(QStringLiteral("OK"));
    else if (key == 27 && waiting)
        worksheetHost().Panel().setOutcomeTag(QStringLiteral("Cancel"));
    else if (key == 46 || key == 112)
        key = 0;  // clearing is the Edit menu's, never the grid's own; F1 answers on release
}

void WorksheetForm::onKeyUp(int& key, int shift) {
    // Bit 1 is Shift and bit 2 is Ctrl, so a value of 3 means both. Key 45 with both held copies
    // and then pastes, in that order.
    const bool shiftHeld = shift & 1, ctrlHeld = shift & 2;
    if (key == 45 && (ctrlHeld || shiftHeld)) {
        if (ctrlHeld) EditCommand(*this, 2);
        if (shiftHeld) EditCommand(*this, 3);
        key = 0;
    } else if (key == 46 && shiftHeld) {
        // The second way to reach Cut, next to Ctrl+X. The plain key without Shift is not handled
        // on release.
        EditCommand(*this, 1);
        key = 0;
    } else if (key == 112) {
        // The topic is read from the grid at this moment, so F1 during a selection step opens the
        // page of the analysis that is asking.
        worksheetHost().ShowHelpTopic(grid_->helpContextId());
        key = 0;
    }
}

void WorksheetForm::SaveWorkbookTemplate() {
    const int answer = ShowCenteredMessage(
        QStringLiteral(
            "Do you wish to save this workbook as a template for all new workbooks?\r\n\r\n"
            "If you save this workbook as a template then all new workbooks that you create will "
            "be an "
            "exact copy of this one until you save another template.  All of the contents and "
            "settings "
            "of the workbook are saved in the template."),
        kYesNo | kQuestion | kHelpButton, QStringLiteral("Workbook Template"), std::nullopt,
        platform::help::CurrentHelpContext());
    if (answer != kResultYes) return;
    // Ends an edit still open in the grid first, so that the text being typed goes into the
    // template as well.
    grid_->commitEdit();
    SetBusyCursor();
    WorksheetForm* current = workbookTable().currentWorkbook();
    if (!current) current = this;
    const QString folder = worksheetHost().SettingsFolder();
    // The folder is made before the save, which writes into it and could not create its file
    // without it. The file name is fixed, so each new template replaces the one before.
    platform::runtime::MakePrivateFolder(folder);
    const platform::grid::FileResult r =
        platform::grid::saveWorkbookFile(current->book(), folder + QStringLiteral("/Korvane.kvw"));
    ClearBusyCursor();
    // A failure is told with the reason the save returned; success passes without a message.
    if (!r.ok) {
        ClearBusyCursor();
        ShowCenteredMessage(QStringLiteral("Error saving template workbook\r\n") + r.error,
                            kExclamation, QStringLiteral("Save Template"), std::nullopt,
                            platform::help::CurrentHelpContext());
    }
}

void WorksheetForm::UndoLast() { EditCommand(*this, 7); }

// Setting the mark from code does not trigger the action, so this cannot start the lock command
// again.
void WorksheetForm::refreshLockMark() { M_Lock->setChecked(book_->isProtected()); }

// Remembers the text a cut put on the clipboard, so that takeCutFor can recognise the paste
// belonging to it. An empty text never matches.
void WorksheetForm::noteCut(const QString& clipboardText) { pendingCut_ = clipboardText; }

// Tells whether a paste belongs to the last cut, by comparing the clipboard with the text
// remembered then. The text is forgotten whatever the answer: after a cut of "12" the first paste
// of "12" gives true and a second one false, and a paste of other text also ends the wait.
bool WorksheetForm::takeCutFor(const QString& clipboardText) {
    const bool joins = !pendingCut_.isEmpty() && pendingCut_ == clipboardText;
    pendingCut_.clear();
    return joins;
}

}  // namespace korvane::worksheet
