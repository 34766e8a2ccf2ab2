// app_folders_test.cpp: settings folder choice and the private temporary folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/app_folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"

namespace rt = korvane::platform::runtime;

namespace {

class EnvGuard {
public:
    explicit EnvGuard(const char* name)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(SettingsFolder, OverrideThenXdgThenHome) {
    EnvGuard a("KORVANE_SETTINGS_DIR"), b("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    qputenv("KORVANE_SETTINGS_DIR", (dir.path() + "/s/").toLocal8Bit());
    EXPECT_EQ(rt::DefaultSettingsFolder(), dir.path() + "/s");
    qunsetenv("KORVANE_SETTINGS_DIR");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(rt::DefaultSettingsFolder(), dir.path() + "/Korvane");
    qputenv("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(rt::DefaultSettingsFolder(), QDir::homePath() + "/.config/Korvane");
}

// The documents folder as the desktop names it, then ~/Documents, then home; a named folder
// that does not exist is passed over.
TEST(DocumentsFolder, UserDirsThenDocumentsThenHome) {
    EnvGuard a("HOME"), b("XDG_CONFIG_HOME"), c("XDG_DOCUMENTS_DIR");
    QTemporaryDir home;
    const QString h = home.path();
    qputenv("HOME", h.toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(rt::UserDocumentsFolder(), h + "/");
    ASSERT_TRUE(QDir(h).mkpath("Documents"));
    EXPECT_EQ(rt::UserDocumentsFolder(), h + "/Documents/");
    ASSERT_TRUE(QDir(h).mkpath(".config"));
    const auto userDirs = [&](const QString& folder, const QByteArray& line) {
        QFile f(folder + "/user-dirs.dirs");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + line);
    };
    userDirs(h + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    EXPECT_EQ(rt::UserDocumentsFolder(), h + "/Documents/");  // Papiere does not exist
    ASSERT_TRUE(QDir(h).mkpath("Papiere"));
    EXPECT_EQ(rt::UserDocumentsFolder(), h + "/Papiere/");
    // XDG_CONFIG_HOME holds the file when it is set; an absolute path stands as it is.
    QTemporaryDir config, elsewhere;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    userDirs(config.path(), "XDG_DOCUMENTS_DIR=\"" + elsewhere.path().toLocal8Bit() + "\"\n");
    EXPECT_EQ(rt::UserDocumentsFolder(), elsewhere.path() + "/");
}

TEST(PrivateTemp, OwnerOnlyFolderUnderTheOverride) {
    EnvGuard g("KORVANE_TEMP_DIR");
    QTemporaryDir base;
    qputenv("KORVANE_TEMP_DIR", base.path().toLocal8Bit());
    rt::RemovePrivateTempDir();
    const QString dir = rt::PrivateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith('/'));
    EXPECT_TRUE(dir.startsWith(base.path() + "/"));
    EXPECT_EQ(rt::PrivateTempDir(), dir);  // one folder per process
    const auto perms = QFileInfo(dir).permissions();
    EXPECT_TRUE(perms & QFileDevice::ExeOwner);
    EXPECT_FALSE(perms &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    QFile f(dir + "~tmp.wmf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    rt::RemovePrivateTempDir();
    EXPECT_FALSE(QFileInfo::exists(dir));
}

// Processes are started and waited for under an application object.
void App() {
    static int argc = 1;
    static char name[] = "platform_runtime_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The id of a process that has ended (started, waited for and reaped).
qint64 EndedProcessId() {
    App();
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted()) return 0;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// A folder as the program makes them: the name, mode 0700 and its owner file.
QString MakeTempFolder(const QString& base, const QString& name, bool ownerFile = true,
                       QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner) {
    const QString path = base + u'/' + name;
    EXPECT_TRUE(QDir().mkpath(path));
    QFile(path + "/~tmp.wmf").open(QIODevice::WriteOnly);
    if (ownerFile) QFile(path + "/.owner").open(QIODevice::WriteOnly);
    QFile::setPermissions(path, mode);
    return path;
}

// The temporary folders of this user's processes that were killed are swept at the next start;
// a folder of a process still running (this one, or any whose owner file is locked), another
// name, a folder open to others, one without an owner file and a link stay, with what they
// lead to.
TEST(PrivateTemp, FoldersOfEndedProcessesAreRemovedAndNoOther) {
    EnvGuard g("KORVANE_TEMP_DIR");
    QTemporaryDir base;
    qputenv("KORVANE_TEMP_DIR", base.path().toLocal8Bit());
    rt::RemovePrivateTempDir();
    const QString own = rt::PrivateTempDir();
    ASSERT_TRUE(own.startsWith(base.path() + QStringLiteral("/korvane-%1-").arg(::getpid())));
    const QString dead = QString::number(EndedProcessId());
    ASSERT_NE(dead, "0");
    const QString ended = MakeTempFolder(base.path(), "korvane-" + dead + "-a1B2c3");
    const QString endedToo = MakeTempFolder(base.path(), "korvane-" + dead + "-zzzzzz");
    const QStringList kept = {
        MakeTempFolder(base.path(), QStringLiteral("korvane-%1-live00").arg(::getpid())),
        MakeTempFolder(base.path(), "korvane-" + dead + "-locked"),
        MakeTempFolder(base.path(), "korvane-" + dead + "-nownr0", false),
        MakeTempFolder(base.path(), "korvane-" + dead + "-opened", true,
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                           QFile::ExeOther),
        MakeTempFolder(base.path(), QStringLiteral("korvane-%1").arg(::getuid())),
        MakeTempFolder(base.path(), "korvane-" + dead + "-toolong7"),
        MakeTempFolder(base.path(), "korvane-convert-" + dead),
    };
    // A process that ended while another (say a converter it started) still holds the lock.
    const int lock = ::open(QFile::encodeName(kept[1] + "/.owner").constData(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // A link of the program's naming to a folder of the user's elsewhere.
    QTemporaryDir elsewhere;
    QFile(elsewhere.filePath(".owner")).open(QIODevice::WriteOnly);
    QFile(elsewhere.filePath("work.kvw")).open(QIODevice::WriteOnly);
    const QString link = base.path() + "/korvane-" + dead + "-linked";
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    EXPECT_EQ(rt::RemoveAbandonedTempDirs(), 2);
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(endedToo));
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("work.kvw")));
    ::close(lock);
    // With the lock let go, that folder's process is gone too.
    EXPECT_EQ(rt::RemoveAbandonedTempDirs(), 1);
    EXPECT_FALSE(QFileInfo::exists(kept[1]));
    for (const QString& path : kept)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    rt::RemovePrivateTempDir();
}

// A process killed with SIGKILL leaves its folder; the next sweep removes it.
TEST(PrivateTemp, ChildThatIsKilled) {
    if (qEnvironmentVariable("KORVANE_TEST_KILLED_CHILD").isEmpty())
        GTEST_SKIP() << "runs only as the child of PrivateTemp.AKilledProcessesFolderIsSwept";
    std::printf("folder:%s\n", rt::PrivateTempDir().toUtf8().constData());
    std::fflush(stdout);
    ::pause();
}

TEST(PrivateTemp, AKilledProcessesFolderIsSwept) {
    App();
    EnvGuard g("KORVANE_TEMP_DIR");
    QTemporaryDir base;
    qputenv("KORVANE_TEMP_DIR", base.path().toLocal8Bit());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_TEST_KILLED_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PrivateTemp.ChildThatIsKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("folder:") || !out.endsWith('\n')) {
        if (!child.waitForReadyRead(30000)) break;
        out += child.readAllStandardOutput();
    }
    const qsizetype at = out.indexOf("folder:");
    ASSERT_GE(at, 0) << out.toStdString();
    const QString folder = QString::fromUtf8(out.mid(at + 7).trimmed());
    ASSERT_TRUE(folder.startsWith(base.path())) << folder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(folder));
    // Alive: kept.
    EXPECT_EQ(rt::RemoveAbandonedTempDirs(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_EQ(rt::RemoveAbandonedTempDirs(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(FileTests, ExistsAndTrailingSlash) {
    QTemporaryDir dir;
    EXPECT_TRUE(rt::FolderExists(dir.path()));
    EXPECT_FALSE(rt::FileExists(dir.path()));
    EXPECT_FALSE(rt::FolderExists(""));
    EXPECT_FALSE(rt::FileExists(dir.path() + "/none"));
    EXPECT_EQ(rt::AddTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(rt::AddTrailingSlash("/a/b/"), "/a/b/");
}

TEST(RegionalSymbols, CurrencyDecimalMustAgree) {
    rt::LocaleSymbols s = rt::CommaDecimalSymbols();
    s.digitGrouping = ".";
    {
        rt::ScopedLocaleProvider scope(s);  // comma and comma: agree
        EXPECT_FALSE(rt::DecimalSymbolsDiffer());
    }
    s.decimal = ".";  // point against a currency comma
    {
        rt::ScopedLocaleProvider scope(s);
        EXPECT_TRUE(rt::DecimalSymbolsDiffer());
        rt::RefreshDecimalSymbol();
        EXPECT_EQ(rt::DecimalSymbol(), ".");
    }
    s.currencyDecimal.clear();  // the C locale has no currency symbol: it passes
    {
        rt::ScopedLocaleProvider scope(s);
        EXPECT_FALSE(rt::DecimalSymbolsDiffer());
    }
}

}  // namespace
