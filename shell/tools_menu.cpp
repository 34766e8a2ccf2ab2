// The Tools menu and its setup dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/tools_menu.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/desktop_programs.h"
#include "platform/runtime/program_version.h"
#include "services/busy_state.h"
#include "services/settings_file.h"
#include "shell/spreadsheet_link.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;

namespace {

// Keeps the user's list of external programs, offers it as items of the Tools menu, runs the one
// picked and lets the list be edited in a dialog. One table is shared by all of this; its slot 0
// is a filler, so slot n, the menu item M_Apps_n and the settings keys numbered n belong together.
// LoadToolsList fills the table, BuildToolsMenu makes actions from it and remembers the menu, and
// RunTool takes the slot number back from the action. The dialog's OK replaces the table first,
// then rebuilds the remembered menus and saves. Functions given to SetToolLaunchers take the place
// of the real program starts.
const QString kTools = QStringLiteral("Tools");
const QString kSetupName = QStringLiteral("M_Setup_Tools");
// Shares its prefix with the tool items, so the sweep in BuildToolsMenu that removes old items has
// to exempt it.
const QString kPlaceholderName = QStringLiteral("M_Apps_0");
constexpr int kMaxStoredTools = 30;
constexpr int kGridRows = 128;

ToolLaunchers& launchers() {
    static ToolLaunchers l;
    return l;
}

// The menus belong to their windows. A QPointer turns null when its menu is destroyed, so a
// rebuild can pass over menus that are gone.
std::vector<QPointer<QMenu>>& builtMenus() {
    static std::vector<QPointer<QMenu>> menus;
    return menus;
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (launchers().startProgram) return launchers().startProgram(program, arguments);
    // The program runs detached and goes on after this one ends. The result tells only whether it
    // could be started, not how it finished.
    return QProcess::startDetached(program, arguments);
}

bool openDocument(const QString& path) {
    if (launchers().openDocument) return launchers().openDocument(path);
    // fromLocalFile keeps characters such as # and % as part of the name; parsed as a URL they
    // would have a meaning of their own.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The running program's own version: nothing sets the application's version text, and a
// stand-in would make every published version look newer.
QString versionText() {
    if (launchers().versionText) return launchers().versionText();
    return platform::runtime::ProgramVersionText();
}

// A command naming an existing file is that file: a program runs, a document opens with its
// default application. Anything else is a program and its arguments, split as a command line
// would be but started without a shell, so no text of the command is ever interpreted.
bool runCommand(const QString& command) {
    // The whole text is tried as a file before it is split, so a path with spaces works without
    // quotes.
    const QFileInfo file(command);
    if (!command.isEmpty() && file.isFile()) {
        if (file.isExecutable()) return startProgram(file.absoluteFilePath(), {});
        return openDocument(file.absoluteFilePath());
    }
    QStringList words = QProcess::splitCommand(command);
    // A blank command gives no words; false makes RunTool report it.
    if (words.isEmpty()) return false;
    const QString program = words.takeFirst();
    return startProgram(program, words);
}

// The program a command runs, as the user knows it: the file it names, else its first word.
QString commandProgram(const QString& command) {
    // The same file test as in runCommand, so the message names what was really tried.
    if (QFileInfo(command).isFile()) return command;
    const QStringList words = QProcess::splitCommand(command);
    return words.isEmpty() ? command : words.first();
}

void reportNotRun(const QString& program) {
    // The busy cursor goes first, since the message waits for the user.
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(QStringLiteral("Could not run external application\r\n") + program,
                             dlg::kStyleOkExclamation);
}

// A new, empty file of the type among the user's documents, where the user will look for the
// text and where it outlives the program; never over a file that is there. Empty when none
// could be made.
QString newDocument(const QString& extension) {
    const QString folder = platform::runtime::UserDocumentsFolder();
    for (int n = 1; n <= 999; ++n) {
        // The first name carries no number: "Korvane document" with the extension, then "Korvane
        // document 2", and so on up to 999.
        const QString path = folder + QStringLiteral("Korvane document") +
                             (n > 1 ? QStringLiteral(" %1").arg(n) : QString()) + extension;
        // O_EXCL makes the test for an existing file and its creation one step, so a file that
        // another program makes in between is not taken over. O_CLOEXEC keeps the descriptor out
        // of programs started meanwhile.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name already taken is worth another number. Other errors, such as a missing
        // folder or no permission to write, end the search at once.
        if (errno != EEXIST) return {};
    }
    return {};
}

// The empty document goes again when the tool never took it.
void removeUnused(const QString& path) {
    // Only an empty file is removed; one the tool has already written to stays. The size of a
    // missing file is also 0, and removing it then simply fails.
    if (QFileInfo(path).size() == 0) QFile::remove(path);
}

// A new file opened in the program of the command (the desktop's opener for its type). The
// opener reports a type nothing on the machine opens only by its exit code, so it is watched
// to its end; a failure is told and the file removed. The watch is never destroyed while the
// opener runs: that would end the opener, and with it the program it started.
void openNewFile(const QString& command, const QString& extension) {
    QStringList words = QProcess::splitCommand(command);
    // Only the first word of the command is used; the path of the new document is passed as the
    // sole argument.
    const QString program = words.isEmpty() ? command : words.takeFirst();
    const QString path = newDocument(extension);
    if (path.isEmpty()) {
        reportNotRun(program);
        return;
    }
    // A launcher that was set answers at once, so its failure is handled here and no process is
    // watched.
    if (launchers().openDocument) {
        if (!launchers().openDocument(path)) {
            removeUnused(path);
            reportNotRun(program);
        }
        return;
    }
    // Made without a parent because it has to outlive this function; the handlers below delete it
    // once it has ended or failed to start.
    auto* opener = new QProcess;
    opener->setProgram(program);
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    const auto failed = [opener, path, program] {
        removeUnused(path);
        reportNotRun(program);
        opener->deleteLater();
    };
    // Only a failed start is handled here, because finished is not emitted for it. A crash raises
    // both signals, and taking it here as well would report it twice.
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) failed();
                     });
    // A crash or an exit code other than 0 counts as a failure; after a normal end with code 0 the
    // document stays and only the watcher is deleted.
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             failed();
                         else
                             opener->deleteLater();
                     });
    // Started after both connections are made, since a failure to start may be signalled before
    // start returns.
    opener->start();
}

// The filler slot is written along with the two tools, so the table has three elements and the
// first tool is number 1.
void defaultTools() {
    const QString program = platform::runtime::ProgramFolder();
    ToolsTable() = {
        ToolEntry{},
        {QStringLiteral("&Calculator"), program + QStringLiteral("/KorvaneCalculator")},
        {QStringLiteral("Korvane &Update"), program + QStringLiteral("/KorvaneUpdater")}};
}

}  // namespace

// Compares only the file name, without regard to case or an .exe ending. For
// "/opt/tools/korvaneupdater.EXE now" the first word is taken, its name is korvaneupdater.EXE, and
// with four characters cut off it matches. A blank command gives an empty name and does not match.
bool IsUpdaterCommand(const QString& command) {
    const QString trimmed = command.trimmed();
    QString program = trimmed;
    if (!QFileInfo(trimmed).isFile()) program = QProcess::splitCommand(trimmed).value(0);
    QString name = QFileInfo(program).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name.compare(QLatin1String("KorvaneUpdater"), Qt::CaseInsensitive) == 0;
}

// Holds the filler from the start, so its size is at least 1. Code that replaces the table has to
// put the filler in again, because SaveToolsList subtracts 1 from the size and the menu counts
// from slot 1.
std::vector<ToolEntry>& ToolsTable() {
    static std::vector<ToolEntry> table{ToolEntry{}};
    return table;
}

void LoadToolsList() {
    std::vector<ToolEntry> table{ToolEntry{}};
    for (int n = 1; n <= kMaxStoredTools; ++n) {
        const QString caption =
            services::ReadIniKeyText(kTools, QStringLiteral("Caption%1").arg(n), QString())
                .trimmed();
        const QString command =
            services::ReadIniKeyText(kTools, QStringLiteral("CommandLine%1").arg(n), QString())
                .trimmed();
        // The first pair without a caption or a command ends the list; keys with higher numbers
        // are not read. SaveToolsList relies on this.
        if (caption.isEmpty() || command.isEmpty()) break;
        table.push_back({caption, command});
    }
    // The size includes the filler, so the test below for fewer than 3 means fewer than two stored
    // tools.
    ToolsTable() = std::move(table);
    // A single stored entry is dropped along with an empty list.
    if (ToolsTable().size() < 3) defaultTools();
}

void SaveToolsList() {
    const std::vector<ToolEntry>& table = ToolsTable();
    const size_t n = table.size() - 1;
    services::IniKeyBatch keys;
    for (size_t k = 1; k <= n; ++k) {
        keys.AddText(kTools, QStringLiteral("Caption%1").arg(k), table[k].Caption);
        keys.AddText(kTools, QStringLiteral("CommandLine%1").arg(k), table[k].CommandLine);
    }
    // An empty pair closes the list. When it shrinks from five tools to three, pair 4 is emptied
    // and LoadToolsList stops there, although the old pair 5 may still be stored.
    keys.AddText(kTools, QStringLiteral("Caption%1").arg(n + 1), QString());
    keys.AddText(kTools, QStringLiteral("CommandLine%1").arg(n + 1), QString());
    keys.Write();
}

// May be called again for the same menu: the placeholder and the setup item are found by object
// name and made only when missing, while the tool items are made anew each time.
void BuildToolsMenu(QMenu& menu, const QString& placeholderCaption) {
    QAction* placeholder = nullptr;
    QAction* setup = nullptr;
    for (QAction* a : menu.actions()) {
        if (a->objectName() == kPlaceholderName) placeholder = a;
        if (a->objectName() == kSetupName) setup = a;
    }
    if (!placeholder) {
        placeholder = new QAction(placeholderCaption, &menu);
        placeholder->setObjectName(kPlaceholderName);
        // For an empty menu value(0) is null, and insertAction then appends.
        menu.insertAction(menu.actions().value(0), placeholder);
    }
    if (!setup) {
        menu.addSeparator();
        setup = menu.addAction(QStringLiteral("&Setup Tools..."));
        setup->setObjectName(kSetupName);
        QObject::connect(setup, &QAction::triggered, &menu, [] { ShowSetupToolsDialog(); });
    }
    placeholder->setVisible(true);
    // actions() returns a list of its own, so removing actions from the menu does not disturb the
    // loop. deleteLater keeps a removed action alive until control is back in the event loop, in
    // case a caller further up still uses it.
    for (QAction* a : menu.actions())
        if (a->objectName().startsWith(QLatin1String("M_Apps_")) && a != placeholder) {
            menu.removeAction(a);
            a->deleteLater();
        }
    // The items go after the placeholder, in front of the separator.
    const QList<QAction*> actions = menu.actions();
    // Looked up after the old items are gone, as their removal shifts the positions. Each new item
    // goes in front of the same following action, which keeps the order of the table; when nothing
    // follows, before is null and the items are appended.
    const qsizetype at = actions.indexOf(placeholder) + 1;
    QAction* before = actions.value(at);
    const std::vector<ToolEntry>& table = ToolsTable();
    for (size_t k = 1; k < table.size(); ++k) {
        auto* item = new QAction(table[k].Caption, &menu);
        item->setObjectName(QStringLiteral("M_Apps_%1").arg(k));
        const auto index = int16_t(k);
        // The action holds the slot number, not the command, and RunTool looks the command up when
        // it is clicked. A change of the table therefore needs a rebuild of the menus, or a
        // caption could run another slot's command.
        QObject::connect(item, &QAction::triggered, &menu, [index] { RunTool(index); });
        menu.insertAction(before, item);
    }
    // The placeholder shows only while there are no tools. It is hidden rather than removed,
    // because the next rebuild uses it to find the place for the items.
    if (table.size() > 1) placeholder->setVisible(false);

    std::vector<QPointer<QMenu>>& menus = builtMenus();
    // Menus destroyed since the last call are dropped, and a menu is entered only once, so a
    // rebuild does not treat it twice.
    std::erase_if(menus, [](const QPointer<QMenu>& m) { return m.isNull(); });
    if (std::find(menus.begin(), menus.end(), &menu) == menus.end()) menus.emplace_back(&menu);
}

void RebuildToolsMenus() {
    // Works on a copy because BuildToolsMenu erases from and adds to the shared list, which would
    // invalidate the iterators of this loop.
    std::vector<QPointer<QMenu>> menus = builtMenus();
    for (const QPointer<QMenu>& menu : menus) {
        if (!menu) continue;
        QString placeholderCaption;
        for (QAction* a : menu->actions())
            if (a->objectName() == kPlaceholderName) placeholderCaption = a->text();
        BuildToolsMenu(*menu, placeholderCaption);
    }
}

// Replaces the whole set at once; a function left empty falls back to the built-in way.
void SetToolLaunchers(ToolLaunchers l) { launchers() = std::move(l); }

namespace {
std::function<void()>& calculatorOpener() {
    static std::function<void()> opener;
    return opener;
}
}  // namespace

void SetCalculatorOpener(std::function<void()> opener) { calculatorOpener() = std::move(opener); }

// Returns false and does nothing while no opener has been set.
bool OpenProgramCalculator() {
    if (!calculatorOpener()) return false;
    calculatorOpener()();
    return true;
}

void ShowCalculatorWindow() {
    if (launchers().showCalculator)
        launchers().showCalculator();
    else
        OpenProgramCalculator();
}

void RunTool(int16_t index) {
    const std::vector<ToolEntry>& table = ToolsTable();
    // Slot 0 is the filler and is refused like a number beyond the end. The test for less than 1
    // comes first, so a negative number never reaches the conversion to size_t, where it would
    // become huge.
    if (index < 1 || size_t(index) >= table.size()) return;
    const QString command = table[size_t(index)].CommandLine.trimmed();
    // Any command that contains this name, in whatever path or case, opens the calculator window
    // instead of starting a program. The special commands have to be tested before runCommand,
    // which would treat them as ordinary ones.
    if (command.contains(QLatin1String("KorvaneCalculator"), Qt::CaseInsensitive)) {
        services::ClearBusyCursor();
        ShowCalculatorWindow();
        return;
    }
    if (IsUpdaterCommand(command)) {
        // The updater is started from the program's own folder with the version as its only
        // argument; a path or arguments in the stored command are not used.
        if (!startProgram(platform::runtime::ProgramFolder() + QStringLiteral("/KorvaneUpdater"),
                          {versionText()})) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(QStringLiteral("Could not run updater"),
                                     dlg::kStyleOkExclamation);
        }
        return;
    }
    const QString extension = platform::runtime::NewFileCommandExtension(command);
    if (!extension.isEmpty()) {
        openNewFile(command, extension);
        return;
    }
    if (!runCommand(command)) reportNotRun(commandProgram(command));
}

void ShowSetupToolsDialog() {
    AppsDialog dialog(dlg::MainWindow());
    dlg::CenterFormOnParent(&dialog, dlg::MainWindow());
    QCoreApplication::processEvents();
    dialog.exec();
}

AppsDialog::AppsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup Tools Menu"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setFixedSize(dlg::TwipsToPixels(10410), dlg::TwipsToPixels(5535));
    m_book = new grid::Workbook(this);
    m_book->options().defaultCharSet = 1;
    m_grid = new grid::GridWidget(m_book, this);
    m_grid->setHelpContextId(30400);
    // The modifiers are compared for equality: Ctrl+Insert copies, Shift+Insert pastes and
    // Shift+Delete cuts, while Ctrl+Shift+Insert passes through. Writing 0 to key, which is a
    // reference, takes the key away from the caller.
    m_grid->table()->keyDown = [this](int& key, int shift) {
        constexpr int kInsert = 45, kDelete = 46, kShift = 1, kCtrl = 2;
        if (key == kInsert && shift == kCtrl) {
            m_grid->copy();
            key = 0;
        } else if (key == kInsert && shift == kShift) {
            m_grid->paste();
            key = 0;
        } else if (key == kDelete && shift == kShift) {
            m_grid->cut();
            key = 0;
        } else if (key == kDelete) {
            // Delete with any modifiers but Shift alone ends here and changes nothing. This branch
            // has to stay behind the one for Shift+Delete, or cutting would never be reached.
            key = 0;
        }
    };

    auto* link = new QLabel(QStringLiteral("Excel Link:"), this);
    xlon = new QRadioButton(QStringLiteral("On"), this);
    xloff = new QRadioButton(QStringLiteral("Off"), this);
    // clicked is emitted for the user's action but not for setChecked, so marking a button from
    // Activate or switchLink does not start the switch again.
    connect(xlon, &QRadioButton::clicked, this, [this] { switchLink(true); });
    connect(xloff, &QRadioButton::clicked, this, [this] { switchLink(false); });
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &AppsDialog::OK);
    connect(cancel, &QPushButton::clicked, this, &AppsDialog::Cancel);
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, 30400); });

    auto* top = new QHBoxLayout;
    top->addWidget(link);
    top->addWidget(xlon);
    top->addWidget(xloff);
    top->addStretch();
    top->addWidget(ok);
    top->addWidget(cancel);
    top->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
}

AppsDialog::~AppsDialog() = default;

// Takes effect at once, not at OK, and Cancel does not take it back. When the installation fails,
// checking Off also clears On, since radio buttons with the same parent exclude each other.
void AppsDialog::switchLink(bool on) {
    if (on) {
        // Without a spreadsheet application nothing is installed, and the switch shows it.
        if (!InstallSpreadsheetAddIn(kSpreadsheetAddInFile, platform::runtime::ProgramFolder()))
            xloff->setChecked(true);
    } else {
        RemoveSpreadsheetAddIn(kSpreadsheetAddInFile);
        services::WriteIniKey(QStringLiteral("Excel"), QStringLiteral("AddIn"), false);
    }
}

void AppsDialog::Activate() {
    // A stored value that cannot be read as a yes or no counts as off.
    const bool addIn = services::IniToBool(services::ReadIniKey(QStringLiteral("Excel"),
                                                                QStringLiteral("AddIn"), false))
                           .value_or(false);
    (addIn ? xlon : xloff)->setChecked(true);
    // The stored state is applied again, not just displayed, so opening the dialog installs or
    // removes the add-in accordingly.
    switchLink(addIn);
    // Reads the settings into the shared table, replacing what it held, so the grid starts from
    // the stored list or the default tools.
    LoadToolsList();
    m_book->clearAll();
    const std::vector<ToolEntry>& table = ToolsTable();
    // Grid row k shows slot k, with the caption in column 1 and the command in column 2; the
    // filler is not shown.
    for (size_t k = 1; k < table.size(); ++k) {
        m_book->setText(int32_t(k), 1, table[k].Caption);
        m_book->setText(int32_t(k), 2, table[k].CommandLine);
    }
    m_book->setColumnHeading(1, QStringLiteral("Menu Entry"));
    m_book->setColumnHeading(2, QStringLiteral("Command Line"));
    m_grid->setFocus();
}

void AppsDialog::OK() {
    m_grid->setFocus();
    // Takes over text still being typed in a cell; without this the last edit would be missing
    // from the rows read below.
    m_grid->commitEdit();
    int32_t n = 0;
    // The number of captions in column 1 gives the number of rows taken, counted from row 1. Three
    // captions in rows 1 to 3 make a table of four elements with the filler.
    for (int32_t row = 1; row <= kGridRows; ++row)
        if (!m_book->text(row, 1).isEmpty()) ++n;
    // A grid without captions leaves the table, the menus and the settings as they are; the dialog
    // still closes.
    if (n > 0) {
        std::vector<ToolEntry> table{ToolEntry{}};
        for (int32_t row = 1; row <= n; ++row)
            table.push_back({m_book->text(row, 1), m_book->text(row, 2)});
        // The table has to be replaced before the two calls that follow, as both read it.
        ToolsTable() = std::move(table);
        RebuildToolsMenus();
        SaveToolsList();
    }
    accept();
}

void AppsDialog::Cancel() { reject(); }

void AppsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The contents are loaded when the dialog is shown, not when it is constructed, so they come
    // from the settings as they are at that moment.
    Activate();
    services::ClearBusyCursor();
}

void AppsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        platform::help::ShowHelpForWindow(this, 30400);
        event->accept();
        return;
    }
    // The other keys go to QDialog, which closes the dialog on Escape and presses the default
    // button on Enter.
    QDialog::keyPressEvent(event);
}

}  // namespace korvane::shell
