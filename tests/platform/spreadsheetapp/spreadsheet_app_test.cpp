// The spreadsheet application's conversion: not available without the converter, its argument
// vector and result file with a stand-in converter, and a real conversion when LibreOffice is
// installed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spreadsheetapp/spreadsheet_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "tests/support/office_suite.h"

using namespace korvane::platform;
using namespace korvane::platform::spreadsheetapp;

namespace {

// Sets PATH for one test and puts it back afterwards.
class PathGuard {
public:
    explicit PathGuard(const QString& path) : m_old(qgetenv("PATH")) {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathGuard() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in "soffice" that records its arguments and writes the source's bytes into a new file
// of the output folder under the converted name (made under the umask, as LibreOffice makes
// it), or fails with the given exit code.
void writeStandIn(const QString& folder, int exitCode) {
    const QString script = folder + "/soffice";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1/arguments\"\n"
                           "out=\"\"; prev=\"\"; for a in \"$@\"; do [ \"$prev\" = --outdir ] && "
                           "out=\"$a\"; prev=\"$a\"; src=\"$a\"; done\n"
                           "[ %2 -ne 0 ] && exit %2\n"
                           "name=$(basename \"$src\"); cat \"$src\" > \"$out/${name%.*}.xls\"\n")
                .arg(folder)
                .arg(exitCode)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

TEST(SpreadsheetApp, WithoutTheConverterTheConversionIsNotAvailable) {
    QTemporaryDir empty;
    PathGuard path(empty.path());
    EXPECT_FALSE(Available());
    const QString target = empty.filePath("~xl2xl5.tmp");
    EXPECT_EQ(ConvertToWorkbook(empty.filePath("book.ods"), target), kAppNotAvailable);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(SpreadsheetApp, RunsTheConverterWithAPrivateProfileAndMovesItsResult) {
    QTemporaryDir bin, data;
    writeStandIn(bin.path(), 0);
    PathGuard path(bin.path() + ":/usr/bin:/bin");
    ASSERT_TRUE(Available());
    // A name with blanks, quotes and a leading dash stays one argument.
    const QString source = data.filePath("-old \"book\"; rm x.wk4");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("converted bytes");
    }
    const QString target = data.filePath("~xl2xl5.tmp");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    ASSERT_EQ(ConvertToWorkbook(source, target), 0);
    EXPECT_EQ(readAll(target), "converted bytes");
    const QStringList args =
        QString::fromUtf8(readAll(bin.filePath("arguments"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 10);
    EXPECT_TRUE(args[0].startsWith("-env:UserInstallation=file:///")) << args[0].toStdString();
    EXPECT_TRUE(args.contains("--headless"));
    EXPECT_EQ(args[args.indexOf("--convert-to") + 1], "xls:MS Excel 97");
    EXPECT_EQ(args.last(), source);
}

TEST(SpreadsheetApp, AFailingConverterLeavesNoTarget) {
    QTemporaryDir bin, data;
    writeStandIn(bin.path(), 3);
    PathGuard path(bin.path() + ":/usr/bin:/bin");
    const QString source = data.filePath("book.wk4");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString target = data.filePath("~xl2xl5.tmp");
    EXPECT_EQ(ConvertToWorkbook(source, target), kConversionFailed);
    EXPECT_FALSE(QFile::exists(target));
}

// The converted file is no more open than its source (0600 with the umask 022 gave the
// converter's 0644), and a link at the target's name is never written through: here a dangling
// one that another user planted in a sticky folder, which a copy would follow to make the file
// it names.
TEST(SpreadsheetApp, TheConvertedFileTakesTheSourcesBitsAndNeverFollowsALink) {
    QTemporaryDir bin, data;
    writeStandIn(bin.path(), 0);
    PathGuard path(bin.path() + ":/usr/bin:/bin");
    const mode_t saved = ::umask(022);
    const QString source = data.filePath("private.wk4");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("private bytes");
    }
    const struct { mode_t source, converted; } cases[] = {{0600, 0600}, {0640, 0640}, {0666, 0644}};
    const QString target = data.filePath("~xl2xl5.tmp");
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.source), 0);
        ASSERT_EQ(ConvertToWorkbook(source, target), 0);
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.converted) << c.source;
        EXPECT_EQ(readAll(target), "private bytes");
    }
    ::umask(saved);

    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString named = data.filePath("made through the link");
    const QString link = shared.filePath("~xl2xl5.tmp");
    ASSERT_TRUE(QFile::link(named, link));
    if (::lchown(QFile::encodeName(link).constData(), 54321, gid_t(-1)) != 0)
        GTEST_SKIP() << "a link of another user needs root (lchown to uid 54321)";
    const int32_t outcome = ConvertToWorkbook(source, link);
    EXPECT_FALSE(QFileInfo::exists(named));
    if (outcome == 0) {
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readAll(link), "private bytes");
    } else {
        EXPECT_EQ(outcome, kConversionFailed);
    }
}

TEST(SpreadsheetApp, TheProgramHandlesItsEventsWhileTheConverterWorks) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "spreadsheetapp_tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    QTemporaryDir bin, data;
    const QString script = bin.filePath("soffice");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nsleep 1\nexit 3\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PathGuard path(bin.path() + ":/usr/bin:/bin");
    // A window's repaint is an event like this timer's: it runs while the conversion waits.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    EXPECT_EQ(ConvertToWorkbook(data.filePath("book.wk4"), data.filePath("out.tmp")),
              kConversionFailed);
    EXPECT_GT(ticks, 0);
}

TEST(SpreadsheetApp, AConverterPastTheTimeLimitIsStoppedWithItsChildren) {
    // Like the office launcher, the stand-in runs the real work as a child process.
    QTemporaryDir bin, data;
    const QString script = bin.filePath("soffice");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nsleep 60 &\necho $! > \"%1/child\"\nwait\n")
                .arg(bin.path())
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathGuard path(bin.path() + ":/usr/bin:/bin");
    const QString source = data.filePath("book.wk4");
    QFile book(source);
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.write("x");
    book.close();
    // The limit leaves a loaded machine time to start the script and its child.
    EXPECT_EQ(ConvertToWorkbook(source, data.filePath("out.tmp"), 3000), kConversionTimedOut);
    const QByteArray child = readAll(bin.filePath("child")).trimmed();
    ASSERT_FALSE(child.isEmpty());
    // Gone, or at most a zombie waiting for whoever adopted it. A killed process takes a moment
    // to die, so its state is read until it settles.
    const QString statPath = "/proc/" + QString::fromLatin1(child) + "/stat";
    QByteArray state;
    QElapsedTimer clock;
    clock.start();
    do {
        QFile stat(statPath);
        if (!stat.open(QIODevice::ReadOnly)) {
            state = "gone";
            break;
        }
        const QByteArray fields = stat.readAll();
        state = fields.mid(fields.lastIndexOf(')') + 2, 1);
        if (state == "Z") break;
        QThread::msleep(20);
    } while (clock.elapsed() < 10000);
    EXPECT_TRUE(state == "Z" || state == "gone") << state.toStdString();
}

TEST(SpreadsheetApp, LibreOfficeOpensAWrittenWorkbookWithTheSameValues) {
    const std::string missing = korvane::testing::MissingOfficePrograms({"soffice"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    QTemporaryDir data;
    grid::Workbook book;
    book.setEntry(1, 1, "Weight");
    book.setNumber(2, 1, 71.25);
    book.setNumber(3, 1, -3.5);
    const QString source = data.filePath("written.xls");
    ASSERT_TRUE(grid::writeGridFile(book, source, grid::kFileXls5).ok);
    const QString target = data.filePath("converted.tmp");
    ASSERT_EQ(ConvertToWorkbook(source, target), 0);
    grid::Workbook read;
    int16_t type = 0;
    ASSERT_TRUE(grid::readGridFile(read, target, type).ok);
    EXPECT_EQ(type, grid::kFileXls8);
    EXPECT_EQ(read.entry(1, 1), "Weight");
    EXPECT_EQ(read.number(2, 1), 71.25);
    EXPECT_EQ(read.number(3, 1), -3.5);
}
