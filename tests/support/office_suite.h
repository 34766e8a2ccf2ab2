// office_suite.h: running the office suite's converter from tests: the programs found or
// reported missing (a failure in CI, a skip elsewhere), one start converting several files in a
// private profile, a timeout, and no office process left behind.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_OFFICE_SUITE_H
#define KORVANE_TESTS_SUPPORT_OFFICE_SUITE_H

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace korvane::testing {

// CI sets CI=true; there the office suite is installed by ./test.sh and must be found.
inline bool RunningInCi() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

// Empty when every program is on the PATH, else why the test cannot run, for GTEST_SKIP. In CI a
// missing program is also recorded as a failure, so the skip cannot hide it.
inline std::string MissingOfficePrograms(const QStringList& programs) {
    QStringList missing;
    for (const QString& p : programs)
        if (QStandardPaths::findExecutable(p).isEmpty()) missing << p;
    if (missing.isEmpty()) return {};
    const std::string why = missing.join(QStringLiteral(", ")).toStdString() + " not installed";
    if (RunningInCi())
        ADD_FAILURE() << why << ": CI runs the office checks (./test.sh installs them)";
    return why + ": the office check is skipped";
}

struct OfficeRun {
    bool finished = false;  // within the timeout, with exit code 0
    QString output;         // what the converter wrote, for a failure message
};

// Converts files to format (for example "pdf") into outFolder with one start of the office
// suite, in a fresh profile of its own so no running or earlier instance interferes; options
// (such as "--infilter=...") go before the files.
inline OfficeRun ConvertWithOffice(const QStringList& files, const QString& format,
                                   const QString& outFolder, int timeoutMs = 180000,
                                   const QStringList& options = {}) {
    OfficeRun run;
    QTemporaryDir profile;
    if (!profile.isValid()) return run;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.setStandardInputFile(QProcess::nullDevice());
    // A group of its own: the launcher starts the office process as a child, and ending the
    // group ends both, also after a timeout.
    office.setChildProcessModifier([] { ::setpgid(0, 0); });
    QStringList arguments = {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--convert-to"),
        format,
        QStringLiteral("--outdir"),
        outFolder};
    arguments += options;
    arguments += files;
    office.start(QStandardPaths::findExecutable(QStringLiteral("soffice")), arguments);
    if (!office.waitForStarted(30000)) return run;
    const auto group = static_cast<pid_t>(office.processId());
    const bool done = office.waitForFinished(timeoutMs);
    ::kill(-group, SIGKILL);
    if (!done) office.waitForFinished(10000);
    run.finished = done && office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0;
    run.output = QString::fromLocal8Bit(office.readAll());
    if (!done) run.output += QStringLiteral("\n(timed out after %1 ms)").arg(timeoutMs);
    return run;
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_OFFICE_SUITE_H
