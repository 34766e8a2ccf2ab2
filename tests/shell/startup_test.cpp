// startup_test.cpp: the interactive start offscreen (opening dialog, a workbook and a report,
// a clean quit), the first-run copies into a new settings folder, and the installation test.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "platform/dialogs/dialog_context.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using testing::Flush;

class StartupTest : public testing::ShellTest {};

TEST_F(StartupTest, InteractiveStartShowsTheOpeningDialogThenQuitsCleanly) {
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());

    QString dialogTitle;
    int booksAfterDialog = -1;
    bool barShown = false;
    korvane::testing::WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<OpeningDialog*>(w);
        ASSERT_NE(d, nullptr);
        dialogTitle = d->windowTitle();
        QTest::mouseDClick(d->NewWorkbookOption(), Qt::LeftButton);
        // Once the dialog has gone: a report beside the workbook, then Exit.
        QTimer::singleShot(0, [&] {
            booksAfterDialog = worksheet::workbookTable().OpenWorkbookCount;
            NewDocumentWindow(1);
            Flush();
            auto* main = qobject_cast<MainWindow*>(dlg::MainWindow());
            ASSERT_NE(main, nullptr);
            barShown = main->Bar()->isVisible();
            main->MenuAction(QStringLiteral("E&xit"))->trigger();
        });
    });
    const int code = RunProgram(*qApp, {});
    dlg::SetMainWindow(nullptr);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    Flush();
    // The close-down's request to end the application, made again once its loop had ended,
    // would end every later modal loop of this process at once: a loop of its own takes it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(dialogTitle, QStringLiteral("Open or Create File"));
    EXPECT_EQ(booksAfterDialog, 1);
    EXPECT_TRUE(barShown);
    // Nothing had changed, so nothing was asked, and every window went.
    EXPECT_TRUE(messages_->Shown().empty());
    EXPECT_TRUE(OpenDocumentWindows().empty());
    EXPECT_EQ(CurrentShellFrame(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Korvane.ini"))));
}

TEST_F(StartupTest, FirstRunCopiesTheShippedFilesIntoANewSettingsFolder) {
    const QString settings = Path(QStringLiteral("fresh"));
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), settings);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVANE_NUMLIB_DIR"), QStringLiteral(KORVANE_TEST_BIN_DIR));
    QProcess program;
    program.setProcessEnvironment(env);
    // A conversion that cannot be done ends the program at once, after the start-up steps.
    program.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/Korvane"),
                  {QStringLiteral("FileConvert"), Path("x.txt")});
    ASSERT_TRUE(program.waitForFinished(60000));
    for (const char* name : {"Korvane.ini", "Korvane.kvw", "data/test.kvw"})
        EXPECT_TRUE(QFileInfo(settings + u'/' + QString::fromUtf8(name)).isFile()) << name;
    // The first-run defaults went into the copied settings file.
    QFile ini(settings + QStringLiteral("/Korvane.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("test.kvw"));
}

// The settings folder names the user's files and folders: the first start makes it, and the
// folders above it that were missing, for the user alone under the usual umask.
TEST_F(StartupTest, FirstRunMakesTheSettingsFolderTheUsersAlone) {
    const QString settings = Path(QStringLiteral("config/Korvane"));
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), settings);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVANE_NUMLIB_DIR"), QStringLiteral(KORVANE_TEST_BIN_DIR));
    QProcess program;
    program.setProcessEnvironment(env);
    const mode_t umaskBefore = ::umask(022);  // the started program inherits it
    program.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/Korvane"),
                  {QStringLiteral("FileConvert"), Path("x.txt")});
    ::umask(umaskBefore);
    ASSERT_TRUE(program.waitForFinished(60000));
    const auto mode = [](const QString& path) {
        struct stat s = {};
        return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode(settings), 0700u);
    EXPECT_EQ(mode(Path(QStringLiteral("config"))), 0700u);
    EXPECT_TRUE(QFileInfo(settings + QStringLiteral("/Korvane.ini")).isFile());
}

// The program itself, sent SIGTERM while its opening dialog waits: it closes as File > Exit
// does, without a question, and ends normally with the settings written.
TEST_F(StartupTest, TerminationSignalClosesTheRunningProgram) {
    const QString settings = Path(QStringLiteral("term"));
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), settings);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVANE_NUMLIB_DIR"), QStringLiteral(KORVANE_TEST_BIN_DIR));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/Korvane"), QStringList{});
    ASSERT_TRUE(program.waitForStarted(60000));
    // The single-instance socket is made after the handler is in place.
    const QDir folder(runtime.path());
    for (int i = 0;
         i < 1200 && program.state() == QProcess::Running &&
         folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty();
         ++i)
        program.waitForFinished(50);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray errors = program.readAllStandardError();
    EXPECT_FALSE(errors.contains("not asked")) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(settings + QStringLiteral("/Korvane.ini")).isFile());
}

TEST_F(StartupTest, MissingNumericLibraryFailsTheInstallationTest) {
    QTemporaryDir runtime, empty;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), Path(QStringLiteral("s")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVANE_NUMLIB_DIR"), empty.path());
    QProcess program;
    program.setProcessEnvironment(env);
    // A conversion shows no window, so the message goes to standard error only.
    program.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/Korvane"),
                  {QStringLiteral("FileConvert"), Path("x.kvw")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_TRUE(
        program.readAllStandardError().contains("Korvane files are not properly installed"));
}

}  // namespace
}  // namespace korvane::shell
