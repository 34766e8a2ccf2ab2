// startup.h: the program's start: hand-over to a running instance, the installation and
// regional tests, the settings folder and its first-run copies, the main window, then the
// command line or the "Open or Create File" dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QApplication;

namespace korvane::shell {
class MainWindow;
}

namespace korvane::shell {

// True from before the window tables are made until the main window is first sized.
bool& SplashWaiting();
// The version text of the About box, built at start-up.
QString& VersionTextValue();
// That text as this build gives it: "0.1.0 (" and the program file's date in the system's
// short date form, then ")".
QString ThisVersionText();

// The numeric library answers DPMACH(1) >= 1 and the program folder is there.
bool InstallationOk();
QString InstallationMessage();

// Chooses the settings folder: the per-user folder, or the folder its [PATHS] USER names
// (made when its parent exists), else the program folder; a new folder gets copies of the
// shipped Korvane.ini, Korvane.kvw and data/test.kvw.
void SetupStartupFolders();

// The start up to the event loop: every host, hook and routine installed, the main window up,
// the command line run or the "Open or Create File" dialog answered. Null when the program
// has already ended (a hand-over, a failed test, a command that closes it), with exitCode set.
MainWindow* StartProgram(QApplication& app, const QStringList& arguments, int& exitCode);

// The whole start, then the event loop; the program's exit code.
int RunProgram(QApplication& app, const QStringList& arguments);

}  // namespace korvane::shell
