// LibreOffice's headless converter as the spreadsheet application.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spreadsheetapp/spreadsheet_app.h"

#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <csignal>

#include "platform/runtime/app_folders.h"
#include "platform/runtime/safe_file_write.h"

namespace korvane::platform::spreadsheetapp {

namespace {

QString converterProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// A conversion takes seconds: the program's windows go on repainting while it runs, and input
// waits until it is over, so nothing the user does starts in the middle of it.
bool waitForConverter(QProcess& process, int timeoutMs) {
    if (QCoreApplication::instance() == nullptr) return process.waitForFinished(timeoutMs);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.state() == QProcess::NotRunning;
}

}  // namespace

bool Available() { return !converterProgram().isEmpty(); }

int32_t ConvertToWorkbook(const QString& sourcePath, const QString& targetPath, int timeoutMs) {
    const QString program = converterProgram();
    if (program.isEmpty()) return kAppNotAvailable;
    if (QFileInfo::exists(targetPath)) QFile::remove(targetPath);

    const QString privateFolder = runtime::PrivateTempDir();
    QTemporaryDir work(privateFolder.isEmpty()
                           ? QDir::tempPath() + QStringLiteral("/korvane-convert-XXXXXX")
                           : privateFolder + QStringLiteral("convert-XXXXXX"));
    if (!work.isValid()) return kAppNotAvailable;
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outFolder = work.filePath(QStringLiteral("out"));
    if (!QDir().mkpath(profile) || !QDir().mkpath(outFolder)) return kAppNotAvailable;

    // An absolute source path never reads as an option.
    const QStringList arguments = {
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--convert-to"),
        QStringLiteral("xls:MS Excel 97"),
        QStringLiteral("--outdir"),
        outFolder,
        QFileInfo(sourcePath).absoluteFilePath(),
    };
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // A process group of its own: the launcher runs the office process as a child, which a
    // kill of the launcher alone would leave running after a timeout.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) return kAppNotAvailable;
    const auto group = static_cast<pid_t>(process.processId());
    const bool finished = waitForConverter(process, timeoutMs);
    ::kill(-group, SIGKILL);
    if (!finished) {
        process.waitForFinished(5000);
        return kConversionTimedOut;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return kConversionFailed;
    const QStringList written = QDir(outFolder).entryList({QStringLiteral("*.xls")}, QDir::Files);
    if (written.size() != 1) return kConversionFailed;
    // The converter's file, made under its umask, goes to the target as every derived file: with
    // the source's permission bits, and never through a link at the target's name.
    QFile result(QDir(outFolder).filePath(written.first()));
    if (!result.open(QIODevice::ReadOnly)) return kConversionFailed;
    const QByteArray bytes = result.readAll();
    if (result.error() != QFileDevice::NoError) return kConversionFailed;
    if (!runtime::WriteDerivedFrom(targetPath, bytes, sourcePath).ok) return kConversionFailed;
    return 0;
}

}  // namespace korvane::platform::spreadsheetapp
