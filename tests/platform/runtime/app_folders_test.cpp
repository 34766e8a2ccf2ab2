// app_folders_test.cpp: settings folder choice and the private temporary folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/app_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
