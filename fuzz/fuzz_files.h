// fuzz_files.h: a private folder for the fuzz targets whose readers take a file name, and the
// writing of one input there.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdlib>

namespace korvane::fuzz {

// One folder per process, so parallel fuzzing jobs never share their input files.
inline QString InputFolder() {
    static const QString folder = [] {
        // In memory where there is such a folder: the readers' writes wait for the disk.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        const QString f = base + QStringLiteral("/korvane-fuzz-%1").arg(qint64(::getpid()));
        QDir().mkpath(f);
        // Removed when the process ends normally (a crash keeps it, with the input in it).
        struct Removal {
            QString folder;
            ~Removal() { QDir(folder).removeRecursively(); }
        };
        static const Removal removal{f};
        return f;
    }();
    return folder;
}

// Writes the input as the named file of the folder; aborts when it cannot, as every later
// check would then test nothing.
inline QString WriteInput(const QString& name, const QByteArray& bytes) {
    const QString path = InputFolder() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}

}  // namespace korvane::fuzz
