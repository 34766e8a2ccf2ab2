// startup.cpp: the start-up sequence.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "numeric/numlib_binding.h"
#include "numeric/numlib_routines.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/instance/single_instance.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/private_folder.h"
#include "platform/runtime/program_version.h"
#include "platform/runtime/regional_symbols.h"
#include "services/busy_state.h"
#include "services/regional_check.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "shell/close_down.h"
#include "shell/command_line.h"
#include "shell/document_shell.h"
#include "shell/document_windows.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "shell/program_hosts.h"
#include "shell/program_wiring.h"
#include "shell/shell_utils.h"
#include "shell/termination_close.h"
#include "shell/tools_menu.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

namespace {

const QString kSupportAddress = QStringLiteral("support@korvane.org");

// The splash window: dark blue behind the program's name; a click closes it.
class Splash final : public QWidget {
public:
    Splash()
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("Loader"));
        setAttribute(Qt::WA_DeleteOnClose);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        auto* name = new QLabel(dlg::kProgramTitle, this);
        QFont f = name->font();
        f.setPointSize(28);
        f.setBold(true);
        name->setFont(f);
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        setFixedSize(420, 240);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
};

void CopyIfThere(const QString& from, const QString& to) {
    if (rt::FileExists(from)) QFile::copy(from, to);
}

// A file of the user's that others may read is set to 0600; another owner's stays as it is.
void CloseOwnFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat s = {};
    if (::stat(native.constData(), &s) == 0 && S_ISREG(s.st_mode) && s.st_uid == ::geteuid() &&
        (s.st_mode & 077) != 0)
        ::chmod(native.constData(), 0600);
}

// The settings file the user's settings will be written into: made at 0600 before a byte of
// it is written, so the copy never takes the shipped file's wider mode.
void CopySettingsFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!rt::FileExists(from) || !source.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = source.readAll();
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    QFile target;
    if (!target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    if (target.write(bytes) != bytes.size()) {
        target.close();
        QFile::remove(to);
    }
}

QString ProgramDate() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return QLocale::system().toString(program.lastModified().date(), QLocale::ShortFormat);
}

void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace

bool& SplashWaiting() {
    static bool waiting = false;
    return waiting;
}

QString& VersionTextValue() {
    static QString text;
    return text;
}

QString ThisVersionText() {
    const rt::ProgramVersion v = rt::ThisProgramVersion();
    return VersionText(v.major, v.minor, v.patch, QLocale::system().decimalPoint(), ProgramDate());
}

bool InstallationOk() {
    double answer = 0;
    try {
        const int32_t index = 1;
        answer = numeric::lib::DPMACH(&index);
    } catch (const numeric::NumlibUnavailable&) {
        return false;
    }
    return answer >= 1 && rt::FolderExists(rt::ProgramFolder());
}

QString InstallationMessage() {
    return QStringLiteral(
               "Korvane files are not properly installed, please re-install and report the problem "
               "to ") +
           kSupportAddress + u'.';
}

void SetupStartupFolders() {
    const QString program = rt::ProgramFolder();
    QString folder = rt::DefaultSettingsFolder();
    // The settings name the user's files and folders: other users have no business there,
    // also in a folder an earlier version left open.
    rt::MakeOwnFolderPrivate(folder);
    if (!rt::FolderExists(folder)) folder = program;
    services::SetSettingsFolder(folder);
    QString user =
        services::ReadIniKey(QStringLiteral("PATHS"), QStringLiteral("USER"), folder).trimmed();
    while (user.size() > 1 && user.endsWith(u'/')) user.chop(1);
    if (user.isEmpty()) user = folder;
    // A folder is made only under a parent that exists.
    if (!rt::FolderExists(user) && rt::FolderExists(QFileInfo(user).absolutePath()))
        rt::MakePrivateFolder(user);
    if (!rt::FolderExists(user)) {
        services::SetSettingsFolder(program);
        return;
    }
    services::SetSettingsFolder(user);
    // The copies kept at a logout hold the user's work, and the settings file names the user's
    // files and tools: what an earlier version left open is closed.
    if (rt::FolderExists(RecoveredDocumentsFolder()))
        rt::MakeOwnFolderPrivate(RecoveredDocumentsFolder());
    CloseOwnFile(user + QStringLiteral("/Korvane.ini"));
    if (!rt::FileExists(user + QStringLiteral("/Korvane.ini"))) {
        CopySettingsFile(program + QStringLiteral("/Korvane.ini"),
                         user + QStringLiteral("/Korvane.ini"));
        CopyIfThere(program + QStringLiteral("/Korvane.kvw"),
                    user + QStringLiteral("/Korvane.kvw"));
        QDir().mkdir(user + QStringLiteral("/data"));
        CopyIfThere(program + QStringLiteral("/data/test.kvw"),
                    user + QStringLiteral("/data/test.kvw"));
        platform::profile::ForgetCachedProfile(user + QStringLiteral("/Korvane.ini"));
    }
}

MainWindow* StartProgram(QApplication& app, const QStringList& arguments, int& exitCode) {
    (void)app;
    exitCode = 0;
    const QString commandLine = CommandLineText(arguments);
    const ParsedCommand command = ParseCommandText(commandLine);
    const QString socketPath = platform::instance::InstanceSocketPath();
    if (!commandLine.trimmed().isEmpty()) {
        // A refused command (not one of the forms) runs here instead. A conversion ends with
        // the status and message of its own result, also when the running instance does it.
        const bool conversion = command.form == CommandForm::FileConvert;
        platform::instance::CommandResult result;
        if (platform::instance::HandOverCommand(commandLine, socketPath,
                                                conversion ? &result : nullptr) ==
            platform::instance::HandOverResult::Delivered) {
            if (!conversion) return nullptr;
            if (!result.received) {
                result.status = 1;
                result.message = QStringLiteral(
                    "The running Korvane ended before it reported how the conversion went");
            }
            if (result.status != 0)
                std::fprintf(stderr, "Korvane: %s\n", qPrintable(result.message));
            exitCode = result.status;
            return nullptr;
        }
    }
    QCoreApplication::setApplicationName(dlg::kProgramTitle);
    services::SetSettingsFolder(rt::ProgramFolder());
    // The start reads the settings key by key: the file is read once and parsed once. It
    // writes them key by key too (all of them on the first start): the file is forced to the
    // disk once, when the settings are in, not at every key.
    auto settingsCache = std::make_unique<platform::profile::ScopedProfileCache>();
    auto settingsSync = std::make_unique<platform::profile::ScopedDeferredSync>();

    // A conversion shows no window: its start-up failures go to standard error only.
    const bool converting = command.form == CommandForm::FileConvert;
    if (!InstallationOk()) {
        if (!converting)
            dlg::ShowCenteredMessage(InstallationMessage(), dlg::kCritical | dlg::kOkOnly,
                                     QStringLiteral("Loading Korvane"));
        std::fprintf(stderr, "%s\n", qPrintable(InstallationMessage()));
        exitCode = 1;
        return nullptr;
    }
    if (converting ? rt::DecimalSymbolsDiffer() : !services::StartupRegionalCheck()) {
        if (converting) std::fprintf(stderr, "%s\n", qPrintable(services::RegionalStartupText()));
        exitCode = 1;
        return nullptr;
    }

    VersionTextValue() = ThisVersionText();
    SetupStartupFolders();
    // The private temporary folders of this user's starts that were killed are swept.
    rt::RemoveAbandonedTempDirs();
    services::WriteDefaultSettings();
    dlg::SetScreenPointer(11);

    QPointer<Splash> splash;
    if (commandLine.trimmed().isEmpty()) {
        splash = new Splash;
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->geometry()
                                 : QRect();
        splash->move(screen.center() - splash->rect().center());
        splash->show();
        Yield();
    }
    SplashWaiting() = true;

    InstallProgramRoutines();
    // F1 in any window with a help context opens its page.
    platform::help::InstallHelpKeyFallback();
    // From here a SIGTERM closes the program as File > Exit does, once the start is over.
    SetTerminationCloseReady(false);
    InstallTerminationClose();
    auto* main = new MainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg::SetMainWindow(main);
    SetShellFrame(main);
    InstallShellHost();
    // Opening, importing and saving by file type, and the report side of the file routines.
    InstallShellDocuments();
    InstallProgramHosts();
    services::SetSettingsMainWindow(main);
    services::SetMeasureUnitTwips(
        QLocale::system().measurementSystem() == QLocale::MetricSystem ? 567.0 : 1440.0);
    services::LoadSettings();
    ApplyNumberSettings();
    if (!converting) UpdateSpreadsheetLink();
    settingsSync.reset();
    settingsCache.reset();
    // The menus were built before the settings were read.
    RebuildToolsMenus();
    main->RecentFilesChanged();
    main->SetTabBarVisible(false);
    main->setWindowTitle(dlg::kProgramTitle);
    worksheet::worksheetState().MainWindowTag.clear();

    // A second full instance (started without a command line) leaves the first one the socket;
    // commands from later starts run also while the opening dialog is up.
    QPointer<platform::instance::InstanceServer> server =
        StartInstanceServer(socketPath, main, [main](const CommandOutcome& outcome) {
            if (outcome.closeProgram) main->CloseProgram(0);
        });

    if (!converting) {
        main->show();
        dlg::SetScreenPointer(0);
        // Every report window asks for the printers; the first ask loads the system's printer
        // support (several milliseconds), which is done here while the start waits anyway.
        QTimer::singleShot(0, main, [] { (void)QPrinterInfo::availablePrinterNames(); });
    }

    SetCommandHooks({[] {
                         if (OpeningDialog* d = CurrentOpeningDialog()) d->done(0);
                     },
                     nullptr});

    if (!commandLine.trimmed().isEmpty()) {
        if (splash) splash->close();
        const CommandOutcome outcome = ExecuteCommand(commandLine);
        if (outcome.conversion && outcome.conversionFailed)
            std::fprintf(stderr, "Korvane: %s\n", qPrintable(outcome.message));
        if (outcome.closeProgram) {
            QueryCloseDown();
            FinishCloseDown();
            delete main;
            exitCode = outcome.conversionFailed ? 1 : 0;
            return nullptr;
        }
    } else {
        QElapsedTimer clock;
        clock.start();
        do {
            Yield();
        } while (clock.elapsed() <= 3000 && SplashWaiting());
        if (splash) splash->close();
        Yield();
        ShowOpeningDialog(main, 5);
    }
    services::ClearBusyCursor();
    SetTerminationCloseReady(true);
    // Close requests are served once the start is over: a close while it still runs would
    // leave it going on with the main window gone.
    if (server)
        server->SetCloseHandler(
            [main = QPointer<MainWindow>(main)](std::function<void(bool)> answer) {
                answer(main && CloseProgramOnRequest(*main));
            });
    return main;
}

int RunProgram(QApplication& app, const QStringList& arguments) {
    int code = 0;
    MainWindow* main = StartProgram(app, arguments, code);
    if (main == nullptr) return code;
    code = QApplication::exec();
    delete main;
    return code;
}

}  // namespace korvane::shell
