// startup.h: the program's start: hand-over to a running instance, the installation and
// regional tests, the settings folder and its first-run copies, the main window, then the
// command line or the "Open or Create File" dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QApplication;

namespace korvane::shell {

// True from before the window tables are made until the main window is first sized.
bool& SplashWaiting();
// The version text of the About box, built at start-up.
QString& VersionTextValue();

// The numeric library answers DPMACH(1) >= 1 and the program folder is there.
bool InstallationOk();
QString InstallationMessage();

// Chooses the settings folder: the per-user folder, or the folder its [PATHS] USER names
// (made when its parent exists), else the program folder; a new folder gets copies of the
// shipped Korvane.ini, Korvane.kvw and data/test.kvw.
void SetupStartupFolders();

// The whole start; the program's exit code.
int RunProgram(QApplication& app, const QStringList& arguments);

}  // namespace korvane::shell
