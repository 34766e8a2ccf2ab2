// profile_file_test.cpp: read, write, case, defaults, cut and file-keeping semantics.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace pf = korvane::platform::profile;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void Put(const QByteArray& bytes) {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Bytes() {
        QFile f(path_);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir_;
    QString path_ = dir_.path() + "/Korvane.ini";
};

TEST_F(ProfileTest, ReadsWithoutRegardToCaseWithDefaults) {
    Put("; settings\r\n[paths]\r\nData=/home/u/data/\r\n[Analyses]\r\n  DecimalPlaces = 7 \r\n"
        "TitleSize=\r\nQuoted=\" spaced \"\r\nnot a key line\r\n[PATHS]\r\nData=second\r\n");
    const struct {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } rows[] = {
        {"Paths", "Data", "x", "/home/u/data/"},  // "paths" and "PATHS": the first one counts
        {"PATHS", "DATA", "x", "/home/u/data/"},
        {"analyses", "decimalplaces", "6", "7"},  // blanks around key and value dropped
        {"Analyses", "TitleSize", "28", ""},      // present but empty: not the default
        {"Analyses", "Quoted", "", " spaced "},   // one pair of quotes removed
        {"Analyses", "Missing", "95", "95"},
        {"Nowhere", "Data", "def ", "def"},
        {"Analyses", "not a key line", "d", "d"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(pf::ReadProfileString(path_, r.section, r.key, r.def), QString(r.expected))
            << r.section << "/" << r.key;
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(pf::ReadProfileString(dir_.path() + "/none.ini", "Paths", "Data", "d"), "d");
    EXPECT_TRUE(pf::ProfileSectionNames(dir_.path() + "/none.ini").isEmpty());
}

TEST_F(ProfileTest, ValuesAreCutTo511Characters) {
    const QString longValue(600, u'x');
    ASSERT_TRUE(pf::WriteProfileString(path_, "FileHistory", "Path1", longValue));
    EXPECT_EQ(pf::ReadProfileString(path_, "FileHistory", "Path1", "").size(), 511);
    EXPECT_EQ(pf::ReadProfileString(path_, "FileHistory", "Other", longValue).size(), 511);
}

TEST_F(ProfileTest, WritesKeepOtherLinesAndCommentsAndUseCrLf) {
    Put("; my comment\n[Graphics]\nTitleFont=Arial\n; inner "
        "comment\nTitleSize=28\n\n[Chart]\nJoin=False\n");
    ASSERT_TRUE(pf::WriteProfileString(path_, "graphics", "TITLESIZE", "30"));
    ASSERT_TRUE(pf::WriteProfileString(path_, "Graphics", "LabelFont", "Arial"));
    ASSERT_TRUE(pf::WriteProfileString(path_, "MainWindow", "State", "2"));
    EXPECT_EQ(Bytes(),
              QByteArray("; my comment\r\n[Graphics]\r\nTitleFont=Arial\r\n; inner comment\r\n"
                         "TITLESIZE=30\r\nLabelFont=Arial\r\n\r\n[Chart]\r\nJoin=False\r\n"
                         "[MainWindow]\r\nState=2\r\n"));
    EXPECT_EQ(pf::ReadProfileString(path_, "Graphics", "TitleSize", ""), "30");
}

TEST_F(ProfileTest, FirstWriteCreatesFileAndFolder) {
    const QString nested = dir_.path() + "/new/Korvane.ini";
    ASSERT_TRUE(pf::WriteProfileString(nested, "Paths", "Data", "/d/"));
    EXPECT_EQ(pf::ReadProfileString(nested, "paths", "data", ""), "/d/");
}

// The settings name the user's files and tools: whatever the umask, a file written for the
// first time, one an earlier version left at 0644 and the folders made for them are the
// user's alone; a linked file is rewritten where it lives and the link stays.
TEST_F(ProfileTest, WrittenFilesAndTheirNewFoldersAreTheUsersAlone) {
    const auto mode = [](const QString& path) {
        struct stat s = {};
        return ::lstat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_mode & 07777 : 0u;
    };
    const mode_t before = ::umask(022);
    const QString fresh = dir_.path() + "/new/deeper/Korvane.ini";
    const bool freshWritten = pf::WriteProfileString(fresh, "Paths", "Data", "/home/u/data/");
    Put("[Recent]\r\nFile1=/home/u/trial.kvw\r\n");
    ::chmod(QFile::encodeName(path_).constData(), 0644);
    const bool oldWritten = pf::WriteProfileString(path_, "Recent", "File2", "/home/u/b.kvw");
    const QString link = dir_.path() + "/linked.ini";
    QFile::link(path_, link);
    const bool linkWritten = pf::WriteProfileString(link, "Tools", "Command1", "editor %1");
    ::umask(before);
    ASSERT_TRUE(freshWritten && oldWritten && linkWritten);
    EXPECT_EQ(mode(fresh), 0600u);
    EXPECT_EQ(mode(dir_.path() + "/new"), 0700u);
    EXPECT_EQ(mode(dir_.path() + "/new/deeper"), 0700u);
    EXPECT_EQ(mode(path_), 0600u);
    EXPECT_EQ(Bytes(),
              "[Recent]\r\nFile1=/home/u/trial.kvw\r\nFile2=/home/u/b.kvw\r\n"
              "[Tools]\r\nCommand1=editor %1\r\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Nothing is left beside the files.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// In a shared sticky folder (1777) another user links the settings name, or a folder on the way
// to it, to a file or folder of the user's: nothing is written through either link, whatever
// the system's protected_symlinks setting.
TEST_F(ProfileTest, ALinkAnotherUserPlantedIsNeverWrittenThrough) {
    const QString shared = dir_.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    Put("[Own]\r\nk=1\r\n");
    const QString own = dir_.path() + "/private";
    ASSERT_TRUE(QDir().mkpath(own));
    const QString fileLink = shared + "/Korvane.ini";
    const QString folderLink = shared + "/settings";
    ASSERT_TRUE(QFile::link(path_, fileLink));
    ASSERT_TRUE(QFile::link(own, folderLink));
    for (const QString& link : {fileLink, folderLink})
        if (::lchown(QFile::encodeName(link).constData(), 54321, gid_t(-1)) != 0)
            GTEST_SKIP() << "a link of another user needs root (lchown to uid 54321)";
    EXPECT_FALSE(pf::WriteProfileString(fileLink, "Recent", "File1", "/home/u/a.kvw"));
    EXPECT_EQ(Bytes(), QByteArray("[Own]\r\nk=1\r\n"));
    EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
    EXPECT_FALSE(
        pf::WriteProfileString(folderLink + "/Korvane.ini", "Recent", "File1", "/home/u/a.kvw"));
    EXPECT_TRUE(
        QDir(own).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    // A link of the user's own in the same folder is followed, as before.
    const QString ownLink = shared + "/own.ini";
    ASSERT_TRUE(QFile::link(path_, ownLink));
    EXPECT_TRUE(pf::WriteProfileString(ownLink, "Recent", "File1", "/home/u/a.kvw"));
    EXPECT_EQ(Bytes(), QByteArray("[Own]\r\nk=1\r\n[Recent]\r\nFile1=/home/u/a.kvw\r\n"));
}

TEST_F(ProfileTest, LineEndsInsideValuesCannotAddLines) {
    ASSERT_TRUE(pf::WriteProfileString(path_, "Tools", "Caption1", "a\r\n[Evil]\nx=1"));
    EXPECT_EQ(pf::ProfileSectionNames(path_), QStringList{"Tools"});
}

TEST_F(ProfileTest, UnwritablePlaceFailsWithoutHarm) {
    Put("[A]\r\nk=1\r\n");
    // A folder below a plain file cannot exist: the write fails, the file stays as it was.
    EXPECT_FALSE(pf::WriteProfileString(path_ + "/Korvane.ini", "A", "k", "2"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nk=1\r\n"));
    // The target itself a folder.
    EXPECT_FALSE(pf::WriteProfileString(dir_.path(), "A", "k", "2"));
}

TEST_F(ProfileTest, FileAboveTheSizeLimitIsNeitherReadNorChanged) {
    QByteArray big = "[A]\r\nk=1\r\n";
    big += QByteArray(pf::kMaxProfileFileBytes, ';');
    big += "\r\n[B]\r\nz=2\r\n";
    Put(big);
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        std::optional<pf::ScopedProfileCache> cache;
        if (cached) cache.emplace();
        EXPECT_TRUE(pf::ProfileFileTooLarge(path_));
        EXPECT_EQ(pf::ReadProfileString(path_, "A", "k", "def"), "def");
        EXPECT_FALSE(pf::WriteProfileString(path_, "A", "k", "2"));
        EXPECT_FALSE(pf::DeleteProfileKey(path_, "B", "z"));
        EXPECT_FALSE(pf::DeleteProfileSection(path_, "A"));
        EXPECT_EQ(Bytes(), big);
    }
    // At the limit itself the file is still a settings file.
    Put("[A]\r\nk=1\r\n" + QByteArray(pf::kMaxProfileFileBytes - 10, ';'));
    EXPECT_FALSE(pf::ProfileFileTooLarge(path_));
    EXPECT_EQ(pf::ReadProfileString(path_, "A", "k", "def"), "1");
    EXPECT_FALSE(pf::ProfileFileTooLarge(dir_.path() + "/absent.ini"));
}

// With the forcing to the disk deferred, each write still replaces the file at once: a reader
// outside these routines sees every key as written, in nested scopes and after them.
TEST_F(ProfileTest, DeferredSyncLeavesEveryWriteInTheFile) {
    Put("[A]\r\nk=1\r\n");
    {
        const pf::ScopedDeferredSync outer;
        ASSERT_TRUE(pf::WriteProfileString(path_, "A", "k", "2"));
        EXPECT_EQ(Bytes(), "[A]\r\nk=2\r\n");
        {
            const pf::ScopedDeferredSync inner;
            ASSERT_TRUE(pf::WriteProfileString(path_, "B", "x", "3"));
        }
        EXPECT_EQ(Bytes(), "[A]\r\nk=2\r\n[B]\r\nx=3\r\n");
        EXPECT_EQ(QFileInfo(path_).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    }
    ASSERT_TRUE(pf::WriteProfileString(path_, "A", "k", "4"));
    EXPECT_EQ(Bytes(), "[A]\r\nk=4\r\n[B]\r\nx=3\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ProfileTest, DeleteKeyAndSectionAndListNames) {
    Put("[A]\r\nk=1\r\nj=2\r\n[B]\r\nx=3\r\n");
    EXPECT_EQ(pf::ProfileKeyNames(path_, "a"), (QStringList{"k", "j"}));
    ASSERT_TRUE(pf::DeleteProfileKey(path_, "A", "K"));
    EXPECT_EQ(pf::ProfileKeyNames(path_, "A"), QStringList{"j"});
    ASSERT_TRUE(pf::DeleteProfileSection(path_, "b"));
    EXPECT_EQ(pf::ProfileSectionNames(path_), QStringList{"A"});
}

TEST_F(ProfileTest, EightBitFileIsReadByteForByte) {
    Put("[Paths]\r\nData=/home/J\xFCrgen/\r\n");
    EXPECT_EQ(pf::ReadProfileString(path_, "Paths", "Data", ""),
              QString::fromUtf8("/home/Jürgen/"));
    ASSERT_TRUE(pf::WriteProfileString(path_, "Paths", "USER", "u"));
    EXPECT_EQ(pf::ReadProfileString(path_, "Paths", "Data", ""),
              QString::fromUtf8("/home/Jürgen/"));
}

// A file this program wrote (UTF-8) with one line an 8-bit editor added keeps its UTF-8 text,
// and a file saved as UTF-16 with its mark is read: the decoding of every text file.
TEST_F(ProfileTest, OneEightBitLineLeavesTheUtf8OfTheOthers) {
    Put("[Paths]\r\nData=/home/J\xC3\xBCrgen/\r\nCaption=Caf\xE9 \x80\r\n");
    EXPECT_EQ(pf::ReadProfileString(path_, "Paths", "Data", ""),
              QString::fromUtf8("/home/Jürgen/"));
    EXPECT_EQ(pf::ReadProfileString(path_, "Paths", "Caption", ""), QString::fromUtf8("Café €"));
    Put(QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xB1\x03\r\0\n\0", 22));
    EXPECT_EQ(pf::ReadProfileString(path_, "A", "k", ""), QString::fromUtf8("α"));
}

}  // namespace

// Several keys in one rewrite leave the file as the same keys written one at a time, read it
// once and replace it once; a file that cannot be written stays as it was.
TEST_F(ProfileTest, SeveralKeysInOneWriteEqualThemWrittenOneByOne) {
    const std::vector<std::pair<QString, QString>> keys = {
        {"Top", "1440"}, {"left", "720"}, {"Width", "a\r\nb"}, {"Top", "15"}, {"New", ""}};
    const QByteArray starts[] = {
        "",                                                         // no file yet
        "; kept\r\n[Other]\r\nTop=9\r\n",                           // no such section
        "[Analysis]\r\nTOP=1\r\nLeft=2\r\n\r\n[Other]\r\nx=1\r\n",  // keys there, blank after
        "[analysis]\r\nHeight=3\r\n[Analysis]\r\nTop=4\r\n",        // the first of two sections
    };
    const QString single = dir_.path() + "/single.ini";
    for (const QByteArray& start : starts) {
        SCOPED_TRACE(start.constData());
        QFile::remove(path_);
        QFile::remove(single);
        if (!start.isEmpty()) {
            Put(start);
            QFile::copy(path_, single);
        }
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(pf::WriteProfileString(single, "Analysis", key, value));
        const int reads = pf::ProfileFileReads(path_);
        const int writes = pf::ProfileFileWrites(path_);
        ASSERT_TRUE(pf::WriteProfileStrings(path_, "Analysis", keys));
        EXPECT_EQ(pf::ProfileFileReads(path_), reads + 1);
        EXPECT_EQ(pf::ProfileFileWrites(path_), writes + 1);
        QFile f(single);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(Bytes(), f.readAll());
    }

    Put("[A]\r\nk=1\r\n");
    EXPECT_FALSE(pf::WriteProfileStrings(path_ + "/Korvane.ini", "A", keys));
    QByteArray big = "[A]\r\nk=1\r\n" + QByteArray(pf::kMaxProfileFileBytes, ';');
    Put(big);
    EXPECT_FALSE(pf::WriteProfileStrings(path_, "A", keys));
    EXPECT_EQ(Bytes(), big);
}
