// command_line_test.cpp: the commands a start takes, the conversion without a window, and two
// processes: a second start handing its path to the running instance, and one that finds
// only a dead socket and runs on its own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/instance/single_instance.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using testing::Flush;

class CommandLineTest : public testing::ShellTest {
protected:
    QString SaveBook(const QString& name, double value) {
        platform::grid::Workbook book;
        book.setNumber(2, 1, value);
        const QString path = Path(name);
        EXPECT_TRUE(platform::grid::saveWorkbookFile(book, path).ok);
        return path;
    }
    QProcessEnvironment ProgramEnvironment(const QString& runtime) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"),
                   dir_.filePath(QStringLiteral("child-settings")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVANE_NUMLIB_DIR"), QStringLiteral(KORVANE_TEST_BIN_DIR));
        return env;
    }
    static QString Program() { return QStringLiteral(KORVANE_TEST_BIN_DIR "/Korvane"); }
};

TEST_F(CommandLineTest, OpenFormsAndTheDataFolder) {
    const QString spaced = SaveBook(QStringLiteral("my trial.kvw"), 7);
    ExecuteCommand(u'"' + spaced + u'"');
    ASSERT_EQ(worksheet::workbookTable().OpenWorkbookCount, 1);
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->Caption(),
              QStringLiteral("my trial.kvw"));

    // A bare name that exists only in the data folder, with or without a leading "/".
    SaveBook(QStringLiteral("indata.kvw"), 8);
    ExecuteCommand(QStringLiteral("indata.kvw"));
    ExecuteCommand(QStringLiteral("/indata.kvw"));
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 3);

    ExecuteCommand(QStringLiteral("fileopen ") + spaced);
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 4);
    // Two characters after the blank open nothing.
    ExecuteCommand(QStringLiteral("FileOpen ab"));
    EXPECT_TRUE(messages_->Shown().empty());
    // A file that is not there is said to be missing, under the name as given.
    for (const QString& command :
         {Path(QStringLiteral("missing.kvw")), QStringLiteral("FileOpen ") + Path("gone.rtf")}) {
        SCOPED_TRACE(command.toStdString());
        messages_->ClearShown();
        ExecuteCommand(command);
        ASSERT_EQ(messages_->Shown().size(), 1u);
        EXPECT_EQ(messages_->Shown()[0].prompt,
                  command.section(u' ', -1) + QStringLiteral(" is not available"));
        EXPECT_EQ(messages_->Shown()[0].caption, QStringLiteral("File Open"));
    }
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 4);
    messages_->ClearShown();

    // A double quote inside a name is part of it.
    const QString quoted = SaveBook(QStringLiteral("q\"x.kvw"), 9);
    ExecuteCommand(quoted);
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 5);
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->Caption(), QStringLiteral("q\"x.kvw"));
    ExecuteCommand(QStringLiteral("FileOpen ") + quoted);
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 6);
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->book().number(2, 1), 9);
    EXPECT_TRUE(messages_->Shown().empty());

    // After a file named like the temporary conversion file, dialogs start in the data folder.
    const QString excel = SaveBook(QStringLiteral("~excel.kvw"), 1);
    ExecuteCommand(QStringLiteral("FileOpen ") + excel);
    EXPECT_EQ(dlg::FileDialogRequest().Folder, dlg::DataFolder());
}

TEST_F(CommandLineTest, ConversionReportsWhatItCouldNotDo) {
    CommandOutcome xls =
        ExecuteCommand(QStringLiteral("FileConvert ") + Path(QStringLiteral("book.xls")));
    EXPECT_TRUE(xls.conversion);
    EXPECT_TRUE(xls.conversionFailed);
    EXPECT_TRUE(xls.closeProgram);
    EXPECT_FALSE(xls.message.isEmpty());

    const CommandOutcome bare = ExecuteCommand(QStringLiteral("FileConvert"));
    EXPECT_TRUE(bare.conversionFailed);
    EXPECT_TRUE(bare.closeProgram);

    // With a document open the program stays.
    ASSERT_TRUE(NewDocumentWindow(0));
    const CommandOutcome missing =
        ExecuteCommand(QStringLiteral("FileConvert ") + Path(QStringLiteral("gone.kvw")));
    EXPECT_TRUE(missing.conversionFailed);
    EXPECT_FALSE(missing.closeProgram);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("gone~fromkv2.xls"))));
}

TEST_F(CommandLineTest, ProgramConvertsWithoutAWindowAndExits) {
    const QString source = SaveBook(QStringLiteral("study.kvw"), 3.5);
    QTemporaryDir runtime;
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(runtime.path()));
    program.start(Program(), {QStringLiteral("FileConvert"), source});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString target = Path(QStringLiteral("study~fromkv2.xls"));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(target));
    platform::grid::Workbook back;
    int16_t type = 0;
    ASSERT_TRUE(platform::grid::readGridFile(back, target, type).ok);
    EXPECT_EQ(back.number(2, 1), 3.5);
}

// The converted copy takes the source's permission bits under the umask: a private workbook
// (0600) gives a private copy where the umask 022 alone gave 0644, whether the program converts
// at its start or the command is run in it, and a copy already there is replaced with them.
TEST_F(CommandLineTest, AConvertedCopyIsNoMoreOpenThanItsSource) {
    const mode_t saved = ::umask(022);
    const struct {
        mode_t source, umask, copy;
    } cases[] = {{0600, 022, 0600},
                 {0640, 022, 0640},
                 {0664, 022, 0644},
                 {0644, 077, 0600},
                 {0755, 022, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = SaveBook(QStringLiteral("priv.kvw"), 2.5);
        const QString target = Path(QStringLiteral("priv~fromkv2.xls"));
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.source), 0);
        ::umask(c.umask);
        const CommandOutcome outcome = ExecuteCommand(QStringLiteral("FileConvert ") + source);
        ASSERT_FALSE(outcome.conversionFailed) << outcome.message.toStdString();
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.copy);
    }
    ::umask(022);
    // The program's own start, with the copy of the last case there already.
    const QString source = Path(QStringLiteral("priv.kvw"));
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0600), 0);
    QTemporaryDir runtime;
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(runtime.path()));
    program.start(Program(), {QStringLiteral("FileConvert"), source});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(Path(QStringLiteral("priv~fromkv2.xls"))).constData(), &st),
              0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(saved);
}

// In a shared sticky folder (1777) another user makes the conversion's name a link to a file
// of the user's: the conversion writes a new file at the name, and the user's file stays as it
// was (as root the link itself is replaced; another user's process is refused).
TEST_F(CommandLineTest, ConversionNeverWritesThroughALinkAtItsName) {
    const QString shared = dir_.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString own = Path(QStringLiteral("thesis.txt"));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    platform::grid::Workbook book;
    book.setNumber(2, 1, 4.5);
    const QString source = shared + QStringLiteral("/survey.kvw");
    ASSERT_TRUE(platform::grid::saveWorkbookFile(book, source).ok);
    const QString link = shared + QStringLiteral("/survey~fromkv2.xls");
    ASSERT_TRUE(QFile::link(own, link));
    if (::lchown(QFile::encodeName(link).constData(), 54321, gid_t(-1)) != 0)
        GTEST_SKIP() << "a link of another user needs root (lchown to uid 54321)";
    QTemporaryDir runtime;
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(runtime.path()));
    program.start(Program(), {QStringLiteral("FileConvert"), source});
    ASSERT_TRUE(program.waitForFinished(60000));
    QFile check(own);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "the user's own file");
    if (program.exitCode() == 0) {
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        platform::grid::Workbook back;
        int16_t type = 0;
        ASSERT_TRUE(platform::grid::readGridFile(back, link, type).ok);
        EXPECT_EQ(back.number(2, 1), 4.5);
    } else {
        EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError()).contains(link));
    }
}

// A workbook read only in part is no source for a conversion: the program says why and exits
// with a failure, writing nothing.
TEST_F(CommandLineTest, ConversionOfAWorkbookReadInPartFails) {
    const QString source = Path(QStringLiteral("visits.kvw"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/damaged_300_rows.xls"),
        source));
    QTemporaryDir runtime;
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(runtime.path()));
    program.start(Program(), {QStringLiteral("FileConvert"), source});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("visits~fromkv2.xls"))));

    const CommandOutcome outcome = ExecuteCommand(QStringLiteral("FileConvert ") + source);
    EXPECT_TRUE(outcome.conversionFailed);
    EXPECT_TRUE(
        outcome.message.startsWith(QStringLiteral("Cannot read ") + source +
                                   QStringLiteral(": The spreadsheet workbook is damaged: ")))
        << outcome.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("visits~fromkv2.xls"))));

    // Nor is one whose only sheet the sheet list does not lead to (found in the order of the
    // sheets), or one with a cell record retyped as CONTINUE: neither is a good read.
    for (const char* fixture : {"damaged_sheet_offset", "damaged_continue_cell"}) {
        SCOPED_TRACE(fixture);
        const QString name = QString::fromLatin1(fixture);
        const QString damaged = Path(name + QStringLiteral(".kvw"));
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/") + name + ".xls",
            damaged));
        const CommandOutcome failed = ExecuteCommand(QStringLiteral("FileConvert ") + damaged);
        EXPECT_TRUE(failed.conversionFailed);
        EXPECT_TRUE(
            failed.message.contains(QStringLiteral("The spreadsheet workbook is damaged: ")))
            << failed.message.toStdString();
        EXPECT_TRUE(failed.message.contains(QStringLiteral("the sheet \"lo_data\"")))
            << failed.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path(name + QStringLiteral("~fromkv2.xls"))));
    }
}

// A conversion handed to a running instance ends with the status and message of its own
// result in the start that asked for it, as it does without an instance: a failure exits 1
// with the reason on standard error, a success 0 with the file written.
TEST_F(CommandLineTest, ConversionHandedToTheRunningInstanceReportsItsOwnResult) {
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QString socket = runtime.filePath(QStringLiteral("Korvane-KorvaneDDE"));
    std::unique_ptr<platform::instance::InstanceServer> server(
        StartInstanceServer(socket, nullptr, nullptr));
    ASSERT_NE(server, nullptr);
    const QString lost = Path(QStringLiteral("lost.kvw"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/damaged_sheet_offset.xls"),
        lost));
    const QString good = SaveBook(QStringLiteral("handed.kvw"), 4.5);
    const QString notes = Path(QStringLiteral("notes.txt"));
    const struct {
        QString source;
        int exitCode;
        QString error;
    } cases[] = {
        {lost, 1,
         QStringLiteral("Korvane: Cannot read ") + lost +
             QStringLiteral(": The spreadsheet workbook is damaged: its sheet list does not lead "
                            "to the records of the sheet \"lo_data\", which were found in the "
                            "order of the sheets.\n")},
        {notes, 1, QStringLiteral("Korvane: ") + notes + " is not a Korvane workbook (.kvw)\n"},
        {good, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment(runtime.path()));
        QEventLoop loop;
        QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // This process is the running instance: it converts while the second start waits.
        second.start(Program(), {QStringLiteral("FileConvert"), c.source});
        loop.exec();
        ASSERT_EQ(second.state(), QProcess::NotRunning);
        EXPECT_EQ(second.exitCode(), c.exitCode);
        EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()), c.error);
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("lost~fromkv2.xls"))));
    platform::grid::Workbook back;
    int16_t type = 0;
    ASSERT_TRUE(
        platform::grid::readGridFile(back, Path(QStringLiteral("handed~fromkv2.xls")), type).ok);
    EXPECT_EQ(back.number(2, 1), 4.5);
}

// A start removes the temporary folders that starts of this user left when they were killed,
// and leaves those of processes still running.
TEST_F(CommandLineTest, AStartSweepsTheTemporaryFoldersOfKilledStarts) {
    QTemporaryDir temp, runtime;
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 dead = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    auto folder = [&](const QString& name) {
        const QString path = temp.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        QFile(path + QStringLiteral("/.owner")).open(QIODevice::WriteOnly);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString killed = folder(QStringLiteral("korvane-%1-k1ll3d").arg(dead));
    const QString running = folder(QStringLiteral("korvane-%1-runnin").arg(::getpid()));
    const QString source = SaveBook(QStringLiteral("swept.kvw"), 1);
    QProcess program;
    QProcessEnvironment env = ProgramEnvironment(runtime.path());
    env.insert(QStringLiteral("KORVANE_TEMP_DIR"), temp.path());
    program.setProcessEnvironment(env);
    program.start(Program(), {QStringLiteral("FileConvert"), source});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running));
}

TEST_F(CommandLineTest, SecondStartHandsItsPathToTheRunningInstance) {
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QString socket = runtime.filePath(QStringLiteral("Korvane-KorvaneDDE"));
    // This process is the running instance.
    std::unique_ptr<platform::instance::InstanceServer> server(
        StartInstanceServer(socket, nullptr, nullptr));
    ASSERT_NE(server, nullptr);
    // Each start hands over its path, every character of it, and the instance opens it.
    const struct {
        const char* name;
        double value;
    } starts[] = {{"handed over.kvw", 11}, {"q\"x.kvw", 12}, {"it's \"quoted\".kvw", 13}};
    int opened = 0;
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        const QString path = SaveBook(QString::fromUtf8(start.name), start.value);
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment(runtime.path()));
        QEventLoop loop;
        QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        second.start(Program(), {path});
        loop.exec();
        ASSERT_EQ(second.state(), QProcess::NotRunning);
        EXPECT_EQ(second.exitCode(), 0);
        Flush();
        ASSERT_EQ(worksheet::workbookTable().OpenWorkbookCount, ++opened);
        worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QString::fromUtf8(start.name));
        EXPECT_EQ(form->book().number(2, 1), start.value);
    }
    EXPECT_TRUE(messages_->Shown().empty());
}

// A crafted .xls handed over by a second start, as a double-click does: the running instance
// reads it with its own reader; the work it holds stays open.
TEST_F(CommandLineTest, ACraftedWorkbookHandedOverLeavesTheRunningInstanceWithItsWork) {
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QString socket = runtime.filePath(QStringLiteral("Korvane-KorvaneDDE"));
    std::unique_ptr<platform::instance::InstanceServer> server(
        StartInstanceServer(socket, nullptr, nullptr));
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(NewDocumentWindow(0));
    worksheet::WorksheetForm* work = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(work, nullptr);
    work->book().setNumber(1, 1, 42);
    const QString path = Path(QStringLiteral("received.xls"));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/crafted_double_free.xls"),
        path));
    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment(runtime.path()));
    QEventLoop loop;
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    second.start(Program(), {path});
    loop.exec();
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    Flush();
    // The instance read the file (what it says about it is HostileInput's to check) and
    // holds both windows.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 2);
    EXPECT_EQ(work->book().number(1, 1), 42);
}

TEST_F(CommandLineTest, SecondStartWithADeadSocketRunsOnItsOwn) {
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QString socket = runtime.filePath(QStringLiteral("Korvane-KorvaneDDE"));
    // A socket file left by an instance that died.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", QFile::encodeName(socket).constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);

    // The command is not swallowed: the second start runs it itself (and says why the
    // conversion of a non-workbook fails).
    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment(runtime.path()));
    second.start(Program(), {QStringLiteral("FileConvert"), Path(QStringLiteral("notes.txt"))});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("is not a Korvane workbook"));
}

}  // namespace
}  // namespace korvane::shell
