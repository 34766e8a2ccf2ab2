// app_folders.cpp: settings, program and private temporary folders.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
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
        QString base = EnvPath("KORVANE_TEMP_DIR");
        if (base.isEmpty()) base = QDir::tempPath();
        QDir().mkpath(base);
        // QTemporaryDir makes the folder with mode 0700.
        slot = std::make_unique<QTemporaryDir>(base + QStringLiteral("/korvane-XXXXXX"));
        if (!slot->isValid()) {
            slot.reset();
            return {};
        }
    }
    return AddTrailingSlash(slot->path());
}

void RemovePrivateTempDir() {
    std::lock_guard lock(TempMutex());
    TempSlot().reset();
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
