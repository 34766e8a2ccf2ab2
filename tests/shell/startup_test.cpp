// startup_test.cpp: the interactive start offscreen (opening dialog, a workbook and a report,
// a clean quit), the first-run copies into a new settings folder, and the installation test.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include "analyses/counts/counts_window.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/workbook_table.h"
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
    EXPECT_EQ(mode(settings + QStringLiteral("/Korvane.ini")), 0600u);
}

// A settings folder, its Recovered folder and its Korvane.ini as an earlier version left them,
// open to every user, with the recent files and the tools' command lines in them: the start
// closes all three to the user, and the settings file stays private after it is rewritten.
TEST_F(StartupTest, AnEarlierVersionsOpenSettingsAreClosedToOtherUsers) {
    const QString settings = Path(QStringLiteral("old/Korvane"));
    const QString recovered = settings + QStringLiteral("/Recovered");
    ASSERT_TRUE(QDir().mkpath(recovered));
    const QString ini = settings + QStringLiteral("/Korvane.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Recent]\r\nFile1=/home/u/trial.kvw\r\n[Tools]\r\nCommand1=editor\r\n");
    }
    for (const auto& [path, mode] : {std::pair{settings, 0755}, {recovered, 0755}, {ini, 0644}})
        ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), settings);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVANE_NUMLIB_DIR"), QStringLiteral(KORVANE_TEST_BIN_DIR));
    QProcess program;
    program.setProcessEnvironment(env);
    const mode_t umaskBefore = ::umask(022);
    program.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/Korvane"),
                  {QStringLiteral("FileConvert"), Path("x.txt")});
    ::umask(umaskBefore);
    ASSERT_TRUE(program.waitForFinished(60000));
    const auto mode = [](const QString& path) {
        struct stat s = {};
        return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode(settings), 0700u);
    EXPECT_EQ(mode(recovered), 0700u);
    EXPECT_EQ(mode(ini), 0600u);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    EXPECT_TRUE(kept.contains("File1=/home/u/trial.kvw")) << kept.toStdString();
    // The parent folder is the user's own business.
    EXPECT_EQ(mode(Path(QStringLiteral("old"))) & 0055u, 0055u);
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

// The system ends the program (SIGTERM, as a logout sends) while a question waits, the work in
// a changed workbook: a calculator's own question (Mantel-Haenszel from the workbook's menu,
// two tables typed, Calculate, "Try exact methods?"), and the close-down's own question (File
// > Exit, "Save changes?"). Each takes the answer that keeps things as they are, the code
// under it returns, and the program ends from its own loop with status 0 and the workbook kept
// in Recovered. The program runs in a process of its own (this test program run again for the
// test below), which a crash would end by a signal.
TEST_F(StartupTest, TerminationSignalWithAQuestionOpenEndsNormallyWithTheWorkKept) {
    const struct {
        const char* scene;
        const char* question;
        const char* answer;
    } cases[] = {
        {"calculator", "Try exact methods?", "answered No: Try exact methods?"},
        {"exit", "Save changes to Book 1?", "answered Cancel: Save changes to Book 1?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const QString settings = Path(QString::fromLatin1(c.scene));
        QTemporaryDir runtime;
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), settings);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVANE_TEST_QUESTION_AT_TERMINATION"),
                   QString::fromLatin1(c.scene));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=StartedProcess.QuestionOpenAtTermination")});
        ASSERT_TRUE(program.waitForStarted(60000));
        QByteArray out;
        while (!out.contains("question open") && program.waitForReadyRead(120000))
            out += program.readAllStandardOutput();
        ASSERT_TRUE(out.contains(QByteArray("question open: ") + c.question))
            << out.toStdString() << program.readAllStandardError().toStdString();
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(60000));
        out += program.readAllStandardOutput();
        const QByteArray errors = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.contains("program ended with 0")) << out.toStdString();
        EXPECT_TRUE(errors.contains(c.answer)) << errors.toStdString();
        // Nothing was left running under the close.
        EXPECT_FALSE(errors.contains("still busy")) << errors.toStdString();
        const QDir kept(settings + QStringLiteral("/Recovered"));
        const QStringList books = kept.entryList({QStringLiteral("*.kvw")}, QDir::Files);
        ASSERT_EQ(books.size(), 1) << kept.entryList().join(u',').toStdString();
        platform::grid::Workbook copy;
        ASSERT_TRUE(platform::grid::loadWorkbookFile(copy, kept.filePath(books[0])).ok);
        EXPECT_EQ(copy.entry(1, 1), QStringLiteral("typed, not saved"));
    }
}

// The program of the test above, as main() runs it with its own dialogs and windows.
TEST(StartedProcess, QuestionOpenAtTermination) {
    const QString scene = qEnvironmentVariable("KORVANE_TEST_QUESTION_AT_TERMINATION");
    if (scene.isEmpty())
        GTEST_SKIP() << "the program that TerminationSignalWithAQuestionOpen... starts";
    korvane::testing::EnsureApp();
    // Polls until the active modal window passes the test, then acts on it.
    const auto whenModal = [](std::function<bool(QWidget*)> wanted,
                              std::function<void(QWidget*)> action) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [=] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != nullptr && w->isVisible() && wanted(w)) {
                action(w);
                *poll = nullptr;
            } else {
                QTimer::singleShot(5, *poll);
            }
        };
        QTimer::singleShot(5, *poll);
    };
    // The parent sends the signal once a message box is up over the window `under`.
    const auto tellWhenAsked = [whenModal](QWidget* under) {
        whenModal([under](QWidget* q) { return q != under && q->findChild<QLabel*>("prompt"); },
                  [](QWidget* q) {
                      std::printf("question open: %s\n",
                                  qPrintable(q->findChild<QLabel*>("prompt")->text()));
                      std::fflush(stdout);
                  });
    };
    const auto typeAndCalculate = [tellWhenAsked](QWidget* w) {
        auto* counts = qobject_cast<analyses::counts::CountsWindow*>(w);
        // Table 1: 10, 20 / 5, 25; table 2: 8, 12 / 4, 16.
        const double cells[2][4] = {{10, 20, 5, 25}, {8, 12, 4, 16}};
        for (int t = 0; t < 2; ++t) {
            const int r = 3 * t + 2;
            counts->DatBook()->setNumber(r, 1, cells[t][0]);
            counts->DatBook()->setNumber(r, 2, cells[t][1]);
            counts->DatBook()->setNumber(r + 1, 1, cells[t][2]);
            counts->DatBook()->setNumber(r + 1, 2, cells[t][3]);
        }
        tellWhenAsked(counts);
        counts->CalcButton()->click();
    };
    whenModal([](QWidget* w) { return qobject_cast<OpeningDialog*>(w) != nullptr; },
              [=](QWidget* w) {
                  QTest::mouseDClick(static_cast<OpeningDialog*>(w)->NewWorkbookOption(),
                                     Qt::LeftButton);
                  QTimer::singleShot(0, [=] {
                      worksheet::WorksheetForm* book = worksheet::workbookTable().currentWorkbook();
                      ASSERT_NE(book, nullptr);
                      book->book().setEntry(1, 1, QStringLiteral("typed, not saved"));
                      book->record()->Changed = true;
                      if (scene == QStringLiteral("exit")) {
                          auto* main = qobject_cast<MainWindow*>(dlg::MainWindow());
                          ASSERT_NE(main, nullptr);
                          tellWhenAsked(nullptr);
                          main->MenuAction(QStringLiteral("E&xit"))->trigger();
                          return;
                      }
                      whenModal(
                          [](QWidget* m) {
                              return qobject_cast<analyses::counts::CountsWindow*>(m) != nullptr;
                          },
                          typeAndCalculate);
                      for (QMenu* m : book->menuBar()->findChildren<QMenu*>())
                          emit m->aboutToShow();
                      book->menuAction(QStringLiteral("M_chi_mh_screen"))->trigger();
                  });
              });
    const int code = RunProgram(*qApp, {});
    std::printf("program ended with %d\n", code);
    std::fflush(stdout);
    EXPECT_EQ(code, 0);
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
