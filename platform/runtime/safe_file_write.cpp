// safe_file_write.cpp: whole-file writes that keep the old file on failure and follow no link
// another user planted.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/safe_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvane::platform::runtime {

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

FileWriteOutcome Failure(int error, const QString& reason = QString()) {
    FileWriteOutcome out;
    out.ok = false;
    out.error = error;
    out.reason = reason.isEmpty() ? SystemReason(error) : reason;
    return out;
}

QString Folder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Qt's text when it has one, else errno's: QSaveFile::commit can leave Qt's at "Unknown error".
QString QtReason(const QFileDevice& file, int error) {
    if (file.error() != QFileDevice::NoError &&
        file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    return error != 0 ? SystemReason(error) : file.errorString();
}

// Writes all of bytes to fd and, with `sync`, makes them durable; errno on failure.
int WriteAll(int fd, const QByteArray& bytes, bool sync = true) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    if (sync && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

// A new file made for this write alone: never an existing file, never through a link.
FileWriteOutcome WriteNew(const QString& path, const QByteArray& bytes, mode_t mode,
                          bool sync = true) {
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return Failure(errno);
    int error = WriteAll(fd, bytes, sync);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(native.constData());
        return Failure(error);
    }
    return {};
}

FileWriteOutcome WriteDerived(const QString& path, const QByteArray& bytes, mode_t mode,
                              bool sync = true) {
    const QByteArray native = QFile::encodeName(path);
    struct stat s = {};
    if (::lstat(native.constData(), &s) == 0 && S_ISDIR(s.st_mode)) return Failure(EISDIR);
    // Made beside the name, so that the rename stays in one folder (and one file system).
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp =
            path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QLatin1Char('0'));
        FileWriteOutcome made = WriteNew(temp, bytes, mode, sync);
        if (!made.ok && made.error == EEXIST) continue;
        if (!made.ok) return made;
        // rename replaces a link at the name itself; in a sticky folder another user's entry
        // cannot be replaced, and the write fails rather than touching what it points to.
        if (::rename(QFile::encodeName(temp).constData(), native.constData()) != 0) {
            const int error = errno;
            ::unlink(QFile::encodeName(temp).constData());
            if (error == EPERM || error == EACCES)
                return Failure(error, QStringLiteral("%1 belongs to another user in a folder open "
                                                     "to everyone and is not replaced")
                                          .arg(path));
            return Failure(error);
        }
        return {};
    }
    return Failure(EEXIST);
}

// Whether the rule of the kernel's protected_symlinks forbids following the link `link` (its
// lstat) in the folder `folder`: the folder is sticky and open to everyone, and the link
// belongs neither to the user nor to the folder's owner.
bool ForbiddenLink(const struct stat& link, const QString& folder) {
    struct stat dir = {};
    return ::stat(QFile::encodeName(folder).constData(), &dir) == 0 &&
           (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0 &&
           link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

QString Joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The path with every link on the way to it resolved, as the kernel resolves it, or the refusal
// of a link the rule forbids: each link met is checked, those of the folders as well as one at
// the file's own name, whatever the system's setting (which, off, lets the kernel follow a
// folder link that another user planted in a sticky folder). Names past a missing folder are
// kept as they are, for the write to fail on.
bool Resolve(const QString& path, QString& file, QString& refusal) {
    const QString absolute = path.startsWith(u'/') ? path : Joined(QDir::currentPath(), path);
    QStringList pending = absolute.split(u'/', Qt::SkipEmptyParts);
    QString done = QStringLiteral("/");  // resolved so far: no link in it
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String(".")) continue;
        if (name == QLatin1String("..")) {
            done = Folder(done);
            continue;
        }
        const QString at = Joined(done, name);
        const QByteArray native = QFile::encodeName(at);
        struct stat link = {};
        if (::lstat(native.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            done = at;
            continue;
        }
        if (++links > 40) {
            refusal = QStringLiteral("%1: %2").arg(path, SystemReason(ELOOP));
            return false;
        }
        if (ForbiddenLink(link, done)) {
            refusal = pending.isEmpty()
                          ? QStringLiteral(
                                "%1 is a symbolic link that another user made in a "
                                "folder open to everyone; the file it leads to is not "
                                "written")
                                .arg(at)
                          : QStringLiteral(
                                "%1 is a symbolic link that another user made in a "
                                "folder open to everyone; %2 is not written through it")
                                .arg(at, path);
            return false;
        }
        char target[4096];
        const ssize_t n = ::readlink(native.constData(), target, sizeof target - 1);
        if (n <= 0) {
            done = at;
            continue;
        }
        const QString next = QFile::decodeName(QByteArray(target, int(n)));
        if (next.startsWith(u'/')) done = QStringLiteral("/");
        pending = next.split(u'/', Qt::SkipEmptyParts) + pending;
    }
    file = done;
    return true;
}

// The path with its folder resolved by Resolve and its own name kept: a link at the name is
// the write's to replace or refuse.
bool ResolveFolder(const QString& path, QString& file, QString& refusal) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        file = path;  // no file's name: the write fails on it
        return true;
    }
    QString folder;
    if (!Resolve(slash < 0 ? QStringLiteral(".") : path.left(std::max<qsizetype>(slash, 1)), folder,
                 refusal))
        return false;
    file = Joined(folder, name);
    return true;
}

FileWriteOutcome WriteNamed(const QString& path, const QByteArray& bytes) {
    QString file, refusal;
    if (!Resolve(path, file, refusal)) return Failure(EACCES, refusal);
    const QFileInfo target(file);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // A device or pipe is written in place: a rename would put a plain file where it was.
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return Failure(errno);
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        int error = 0;
        while (left > 0 && error == 0) {
            const ssize_t n = ::write(fd, data, size_t(left));
            if (n < 0 && errno != EINTR) error = errno;
            if (n > 0) {
                data += n;
                left -= n;
            }
        }
        ::close(fd);
        return error == 0 ? FileWriteOutcome{} : Failure(error);
    }
    QSaveFile out(file);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly)) {
        const int error = errno;
        return Failure(error != 0 ? error : EIO, QtReason(out, error));
    }
    errno = 0;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const int error = errno;
        const QString reason = QtReason(out, error);
        out.cancelWriting();
        return Failure(error != 0 ? error : EIO, reason);
    }
    errno = 0;
    if (!out.commit()) {
        const int error = errno;
        return Failure(error != 0 ? error : EIO, QtReason(out, error));
    }
    return {};
}

}  // namespace

QString SymlinkWriteRefusal(const QString& path) {
    QString file, refusal;
    Resolve(path, file, refusal);
    return refusal;
}

FileWriteOutcome WriteFileSafely(const QString& path, const QByteArray& bytes, WriteTarget target) {
    if (path.isEmpty()) return Failure(ENOENT);
    if (target == WriteTarget::Named) return WriteNamed(path, bytes);
    // A derived or new file is made in the folder the path names, reached by no link that the
    // rule forbids.
    QString file, refusal;
    if (!ResolveFolder(path, file, refusal)) return Failure(EACCES, refusal);
    switch (target) {
        case WriteTarget::Derived:
            return WriteDerived(file, bytes, 0666);
        case WriteTarget::New:
            return WriteNew(file, bytes, 0600);
        case WriteTarget::Named:
            break;
    }
    return Failure(EINVAL);
}

FileWriteOutcome WriteDerivedFrom(const QString& path, const QByteArray& bytes,
                                  const QString& source) {
    if (path.isEmpty()) return Failure(ENOENT);
    struct stat s = {};
    const mode_t mode =
        ::stat(QFile::encodeName(source).constData(), &s) == 0 ? (s.st_mode & 0666) : mode_t(0666);
    QString file, refusal;
    if (!ResolveFolder(path, file, refusal)) return Failure(EACCES, refusal);
    return WriteDerived(file, bytes, mode);
}

FileWriteOutcome WritePrivateFile(const QString& path, const QByteArray& bytes, bool sync,
                                  QString* written) {
    if (path.isEmpty()) return Failure(ENOENT);
    QString file, refusal;
    if (!Resolve(path, file, refusal)) return Failure(EACCES, refusal);
    if (written) *written = file;
    return WriteDerived(file, bytes, 0600, sync);
}

}  // namespace korvane::platform::runtime
