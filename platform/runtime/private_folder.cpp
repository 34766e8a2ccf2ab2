// private_folder.cpp: folders for the user alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/private_folder.h"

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

}  // namespace korvane::platform::runtime
