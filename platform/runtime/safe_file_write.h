// safe_file_write.h: the one way the program writes a file of the user's: whole or not at all,
// and never through a symbolic link that another user planted in a folder open to everyone.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace korvane::platform::runtime {

// Why path may not be written through: a symbolic link on the way to its file lies in a sticky
// folder that others may write, and belongs neither to the user nor to the folder's owner (the
// rule of the kernel's protected_symlinks, kept whatever the system's setting). Empty when the
// write may go ahead.
QString SymlinkWriteRefusal(const QString& path);

enum class WriteTarget {
    // A file the user named: written beside its file and renamed over it, so that a failed
    // write keeps the old file; a link the rule allows leads to its file; a device or pipe is
    // written in place.
    Named,
    // A name the program made beside another file (a conversion): the bytes go into a new file
    // made with O_CREAT | O_EXCL | O_NOFOLLOW and renamed over the name, so that a link at the
    // name is replaced, or refused, never followed.
    Derived,
    // A new file of the user's alone (0600), made with O_CREAT | O_EXCL | O_NOFOLLOW: a file or
    // link already at the name is an error.
    New,
};

struct FileWriteOutcome {
    bool ok = true;
    int error = 0;   // errno of the failure
    QString reason;  // the system's reason, or the refusal naming the link
};

FileWriteOutcome WriteFileSafely(const QString& path, const QByteArray& bytes, WriteTarget target);

// A Derived file made from `source`: it takes the source's read and write bits (the umask
// applied), so that the copy of a private file is no more open than the file itself.
FileWriteOutcome WriteDerivedFrom(const QString& path, const QByteArray& bytes,
                                  const QString& source);

// A file of the user's alone (0600 at most, whatever the old file's mode): made beside the file
// the path leads to and renamed over it. A link the rule allows leads to its file, which is
// rewritten where it lives, the link kept; one it forbids, at the name or on the way, is refused.
// Without `sync` the bytes are not made durable here (the caller syncs `written`, the file the
// path led to, later).
FileWriteOutcome WritePrivateFile(const QString& path, const QByteArray& bytes, bool sync = true,
                                  QString* written = nullptr);

}  // namespace korvane::platform::runtime
