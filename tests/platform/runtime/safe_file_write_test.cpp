// safe_file_write_test.cpp: whole-file writes in a shared sticky folder (mode 1777) where
// another user planted a symbolic link to a file of the user's: the link is followed only when
// its owner is the user or the folder's owner, as the kernel's protected_symlinks rule says.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/safe_file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace rt = korvane::platform::runtime;

namespace {

// A uid no account on a test machine has: the other user.
constexpr uid_t kOtherUser = 54321;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid() && shared_.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(shared_.path()).constData(), 01777), 0);
        own_ = home_.filePath(QStringLiteral("results.xls"));
        Put(own_, "the user's own file");
    }
    // A link at name in the shared folder to the user's file, owned by uid; false when this
    // process may not give a link away (it is not root), which the test skips.
    bool Plant(const QString& name, uid_t uid, QString& link) {
        link = shared_.filePath(name);
        if (!QFile::link(own_, link)) return false;
        return ::lchown(QFile::encodeName(link).constData(), uid, gid_t(-1)) == 0;
    }
    QTemporaryDir home_, shared_;
    QString own_;
};

#define PLANT_OR_SKIP(name, uid, link)                                                       \
    if (!Plant(name, uid, link))                                                             \
        GTEST_SKIP() << "a link of another user needs root (lchown to uid " << (uid) << ")"; \
    static_assert(true)

}  // namespace

TEST_F(SharedFolder, AnotherUsersLinkIsNotWrittenThrough) {
    QString link;
    PLANT_OR_SKIP(QStringLiteral("survey~fromkv2.xls"), kOtherUser, link);
    EXPECT_EQ(rt::SymlinkWriteRefusal(link),
              link + QStringLiteral(" is a symbolic link that another user made in a folder open "
                                    "to everyone; the file it leads to is not written"));
    const rt::FileWriteOutcome named =
        rt::WriteFileSafely(link, "overwritten", rt::WriteTarget::Named);
    EXPECT_FALSE(named.ok);
    EXPECT_TRUE(named.reason.contains(link)) << named.reason.toStdString();
    EXPECT_EQ(Bytes(own_), "the user's own file");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // A new file never takes the name of a link.
    const rt::FileWriteOutcome fresh =
        rt::WriteFileSafely(link, "overwritten", rt::WriteTarget::New);
    EXPECT_FALSE(fresh.ok);
    EXPECT_EQ(fresh.error, EEXIST);
    EXPECT_EQ(Bytes(own_), "the user's own file");

    // A derived name is replaced, never followed: the user's file stays as it was, whether the
    // link could be replaced (root may) or the write was refused.
    const rt::FileWriteOutcome derived =
        rt::WriteFileSafely(link, "converted", rt::WriteTarget::Derived);
    EXPECT_EQ(Bytes(own_), "the user's own file");
    if (derived.ok) {
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(Bytes(link), "converted");
    } else {
        EXPECT_TRUE(derived.reason.contains(link));
    }
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(shared_.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("survey~fromkv2.xls")});
}

TEST_F(SharedFolder, LinksTheRuleAllowsAreFollowed) {
    // The user's own link, in the shared folder.
    QString mine;
    PLANT_OR_SKIP(QStringLiteral("mine.xls"), ::geteuid(), mine);
    EXPECT_TRUE(rt::SymlinkWriteRefusal(mine).isEmpty());
    ASSERT_TRUE(rt::WriteFileSafely(mine, "through my link", rt::WriteTarget::Named).ok);
    EXPECT_EQ(Bytes(own_), "through my link");
    EXPECT_TRUE(QFileInfo(mine).isSymLink());

    // A link of the folder's owner.
    QString owners;
    ASSERT_TRUE(Plant(QStringLiteral("owners.xls"), kOtherUser, owners));
    ASSERT_EQ(::chown(QFile::encodeName(shared_.path()).constData(), kOtherUser, gid_t(-1)), 0);
    EXPECT_TRUE(rt::SymlinkWriteRefusal(owners).isEmpty());
    ASSERT_TRUE(rt::WriteFileSafely(owners, "through the owner's link", rt::WriteTarget::Named).ok);
    EXPECT_EQ(Bytes(own_), "through the owner's link");
    ASSERT_EQ(::chown(QFile::encodeName(shared_.path()).constData(), ::geteuid(), gid_t(-1)), 0);

    // Another user's link in a folder that is not sticky.
    ASSERT_EQ(::chmod(QFile::encodeName(shared_.path()).constData(), 0777), 0);
    QString plain;
    ASSERT_TRUE(Plant(QStringLiteral("plain.xls"), kOtherUser, plain));
    EXPECT_TRUE(rt::SymlinkWriteRefusal(plain).isEmpty());
    ASSERT_TRUE(rt::WriteFileSafely(plain, "not sticky", rt::WriteTarget::Named).ok);
    EXPECT_EQ(Bytes(own_), "not sticky");
}

TEST(SafeFileWrite, FilesAreWrittenWholeAndNewOnesAreTheUsersAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.kvw"));
    Put(path, "old");
    ASSERT_TRUE(rt::WriteFileSafely(path, "new", rt::WriteTarget::Named).ok);
    EXPECT_EQ(Bytes(path), "new");
    ASSERT_TRUE(rt::WriteFileSafely(path, "derived", rt::WriteTarget::Derived).ok);
    EXPECT_EQ(Bytes(path), "derived");

    const QString copy = dir.filePath(QStringLiteral("kept.kvw"));
    ASSERT_TRUE(rt::WriteFileSafely(copy, "kept", rt::WriteTarget::New).ok);
    struct stat s = {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_EQ(rt::WriteFileSafely(copy, "again", rt::WriteTarget::New).error, EEXIST);
    EXPECT_EQ(Bytes(copy), "kept");

    // A folder that is not there: the system's reason, and nothing made.
    const rt::FileWriteOutcome missing = rt::WriteFileSafely(
        dir.filePath(QStringLiteral("gone/x.kvw")), "x", rt::WriteTarget::Named);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.reason.isEmpty());
    // A device is written in place.
    EXPECT_TRUE(rt::WriteFileSafely(QStringLiteral("/dev/null"), "x", rt::WriteTarget::Named).ok);
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());
}
