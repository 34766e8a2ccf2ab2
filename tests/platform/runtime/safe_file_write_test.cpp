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

// Another user's link to a private folder of the user's, planted in the shared folder: no save
// to a file in it goes through, whatever the system's protected_symlinks says (the rule covers
// every link the path meets), nor one whose path reaches the link through a link of the
// user's own or through a sticky folder within. The user's own folder link, and the folder
// owner's, are followed.
TEST_F(SharedFolder, AnotherUsersFolderLinkIsNotWrittenThrough) {
    const QString secret = home_.filePath(QStringLiteral("secretdir"));
    ASSERT_TRUE(QDir().mkdir(secret));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0700), 0);
    Put(secret + QStringLiteral("/out.kvw"), "the user's private file");
    const QString dirlink = shared_.filePath(QStringLiteral("dirlink"));
    ASSERT_TRUE(QFile::link(secret, dirlink));
    if (::lchown(QFile::encodeName(dirlink).constData(), kOtherUser, gid_t(-1)) != 0)
        GTEST_SKIP() << "a link of another user needs root (lchown to uid " << kOtherUser << ")";
    // The user's own link to the shared folder, and a sticky folder of the user's inside it
    // holding another link of the other user's.
    const QString toShared = home_.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QFile::link(shared_.path(), toShared));
    const QString inner = shared_.filePath(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkdir(inner));
    ASSERT_EQ(::chmod(QFile::encodeName(inner).constData(), 01777), 0);
    const QString innerLink = inner + QStringLiteral("/up");
    ASSERT_TRUE(QFile::link(QStringLiteral("../dirlink"), innerLink));
    ASSERT_EQ(::lchown(QFile::encodeName(innerLink).constData(), kOtherUser, gid_t(-1)), 0);

    const struct {
        QString path, link;
    } routes[] = {
        {dirlink + QStringLiteral("/out.kvw"), dirlink},
        {toShared + QStringLiteral("/dirlink/out.kvw"), dirlink},
        {dirlink + QStringLiteral("/../secretdir/out.kvw"), dirlink},
        {innerLink + QStringLiteral("/out.kvw"), innerLink},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.path.toStdString());
        const QString refusal = rt::SymlinkWriteRefusal(route.path);
        EXPECT_TRUE(refusal.startsWith(route.link + QStringLiteral(" is a symbolic link that "
                                                                   "another user made")))
            << refusal.toStdString();
        for (const rt::WriteTarget target :
             {rt::WriteTarget::Named, rt::WriteTarget::Derived, rt::WriteTarget::New}) {
            const rt::FileWriteOutcome written = rt::WriteFileSafely(route.path, "planted", target);
            EXPECT_FALSE(written.ok);
            EXPECT_TRUE(written.reason.contains(route.link)) << written.reason.toStdString();
        }
        const QString fresh = QFileInfo(route.path).path() + QStringLiteral("/new.kvw");
        EXPECT_FALSE(rt::WriteFileSafely(fresh, "planted", rt::WriteTarget::New).ok);
    }
    EXPECT_EQ(Bytes(secret + QStringLiteral("/out.kvw")), "the user's private file");
    EXPECT_EQ(QDir(secret).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.kvw")});

    // The user's own folder link in the shared folder, and one of the folder's owner.
    const QString mine = shared_.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QFile::link(secret, mine));
    EXPECT_TRUE(rt::SymlinkWriteRefusal(mine + QStringLiteral("/out.kvw")).isEmpty());
    ASSERT_TRUE(
        rt::WriteFileSafely(mine + QStringLiteral("/out.kvw"), "mine", rt::WriteTarget::Named).ok);
    EXPECT_EQ(Bytes(secret + QStringLiteral("/out.kvw")), "mine");
    ASSERT_EQ(::chown(QFile::encodeName(shared_.path()).constData(), kOtherUser, gid_t(-1)), 0);
    EXPECT_TRUE(rt::SymlinkWriteRefusal(dirlink + QStringLiteral("/out.kvw")).isEmpty());
    ASSERT_TRUE(
        rt::WriteFileSafely(dirlink + QStringLiteral("/made.kvw"), "owner's", rt::WriteTarget::New)
            .ok);
    EXPECT_EQ(Bytes(secret + QStringLiteral("/made.kvw")), "owner's");
    ASSERT_EQ(::chown(QFile::encodeName(shared_.path()).constData(), ::geteuid(), gid_t(-1)), 0);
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
