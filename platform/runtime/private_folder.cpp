// private_folder.cpp: folders for the user alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane::platform::runtime {

bool MakePrivateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(target).isDir()) return true;
    const QString parent = QFileInfo(target).absolutePath();
    if (parent != target && !MakePrivateFolder(parent)) return false;
    // The mode holds the owner's bits only, so no umask can widen it.
    QDir().mkdir(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(target).isDir();
}

bool MakeOwnFolderPrivate(const QString& path) {
    if (!MakePrivateFolder(path)) return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath()));
    struct stat s = {};
    if (::stat(native.constData(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() &&
        (s.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    return true;
}

}  // namespace korvane::platform::runtime
