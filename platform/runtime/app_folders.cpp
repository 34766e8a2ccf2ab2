// app_folders.cpp: settings, program and private temporary folders.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/app_folders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

namespace korvane::platform::runtime {

namespace {

QString EnvPath(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

std::mutex& TempMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<QTemporaryDir>& TempSlot() {
    // Destroyed at exit, which removes the folder and its files.
    static std::unique_ptr<QTemporaryDir> slot;
    return slot;
}

// The lock on the private folder's owner file, held while the process lives: the system lets
// it go however the process ends, also by kill -9.
int& TempLock() {
    static int fd = -1;
    return fd;
}

const QString kOwnerFile = QStringLiteral(".owner");

QString TempBase() {
    QString base = EnvPath("KORVANE_TEMP_DIR");
    if (base.isEmpty()) base = QDir::tempPath();
    return base;
}

// The value of XDG_DOCUMENTS_DIR as user-dirs.dirs writes it: a quoted path, absolute or
// starting with "$HOME/". Empty when the file does not name one.
QString DocumentsDirFromUserDirs() {
    QString config = EnvPath("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    static const QRegularExpression line(
        QStringLiteral("^\\s*XDG_DOCUMENTS_DIR\\s*=\\s*\"([^\"]*)\"\\s*$"));
    QString found;
    while (!file.atEnd()) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(file.readLine()).trimmed());
        if (m.hasMatch()) found = m.captured(1);  // the last setting wins, as the shell reads it
    }
    return found;
}

QString ExpandHome(QString path) {
    if (path == QLatin1String("$HOME") || path.startsWith(QLatin1String("$HOME/")))
        path.replace(0, 5, QDir::homePath());
    return path;
}

}  // namespace

QString DefaultSettingsFolder() {
    QString dir = EnvPath("KORVANE_SETTINGS_DIR");
    if (dir.isEmpty()) {
        QString base = EnvPath("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is invalid by the base-directory rules; ignore it.
        if (base.isEmpty() || QDir::isRelativePath(base))
            base = QDir::homePath() + QStringLiteral("/.config");
        dir = base + QStringLiteral("/Korvane");
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
    return dir;
}

QString ProgramFolder() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.symLinkTarget().isEmpty() ? QDir::currentPath()
                                         : QFileInfo(exe.symLinkTarget()).absolutePath();
}

QString PrivateTempDir() {
    std::lock_guard lock(TempMutex());
    auto& slot = TempSlot();
    if (!slot || !slot->isValid()) {
        const QString base = TempBase();
        QDir().mkpath(base);
        // QTemporaryDir makes the folder with mode 0700. The process id in its name and the
        // lock on its owner file tell a later start whether its process is gone.
        slot = std::make_unique<QTemporaryDir>(
            base + QStringLiteral("/korvane-%1-XXXXXX").arg(qint64(::getpid())));
        if (!slot->isValid()) {
            slot.reset();
            return {};
        }
        int& fd = TempLock();
        if (fd >= 0) ::close(fd);
        fd = ::open(QFile::encodeName(slot->filePath(kOwnerFile)).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    return AddTrailingSlash(slot->path());
}

void RemovePrivateTempDir() {
    std::lock_guard lock(TempMutex());
    TempSlot().reset();
    int& fd = TempLock();
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int RemoveAbandonedTempDirs() {
    static const QRegularExpression pattern(
        QStringLiteral("^korvane-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QDir base(TempBase());
    int removed = 0;
    for (const QString& name : base.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        const QString path = base.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        // Only a real folder of this user, closed to others, as the program makes them.
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
            continue;
        // Its process is gone: no process has that id (one that has it may be another that
        // took the id over: the folder waits), and nobody holds the lock on its owner file.
        if (pid == ::getpid() || pid > std::numeric_limits<pid_t>::max()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        const int fd = ::open(QFile::encodeName(path + u'/' + kOwnerFile).constData(),
                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat owner {};
        const bool free = ::fstat(fd, &owner) == 0 && S_ISREG(owner.st_mode) &&
                          owner.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free) {
            // Links inside are removed, never followed.
            std::error_code error;
            std::filesystem::remove_all(std::filesystem::path(native.constData()), error);
            if (!error) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

bool FolderExists(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isDir();
}

QString UserDocumentsFolder() {
    for (const QString& candidate :
         {ExpandHome(DocumentsDirFromUserDirs()), ExpandHome(EnvPath("XDG_DOCUMENTS_DIR")),
          QDir::homePath() + QStringLiteral("/Documents")}) {
        if (candidate.isEmpty() || QDir::isRelativePath(candidate)) continue;
        if (QFileInfo(candidate).isDir()) return AddTrailingSlash(QDir::cleanPath(candidate));
    }
    return AddTrailingSlash(QDir::homePath());
}

QString AddTrailingSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

}  // namespace korvane::platform::runtime
