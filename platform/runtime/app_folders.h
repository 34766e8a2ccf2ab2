// app_folders.h: the settings folder, the program folder, the private temporary folder and
// small file and folder tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::platform::runtime {

// KORVANE_SETTINGS_DIR when set, else $XDG_CONFIG_HOME/Korvane, else ~/.config/Korvane;
// never the working directory. No trailing "/". Read afresh at every call.
QString DefaultSettingsFolder();

// The folder of the running program file, no trailing "/".
QString ProgramFolder();

// The user's documents folder, with a trailing "/": XDG_DOCUMENTS_DIR of the user's
// user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config) or of the environment, else ~/Documents,
// else the home folder; only a folder that exists counts. Read afresh at every call.
QString UserDocumentsFolder();

// A folder private to this process (mode 0700) under KORVANE_TEMP_DIR or the system
// temporary folder, made on first use and removed at exit; ends with "/". Empty when it
// cannot be made.
QString PrivateTempDir();
// Removes the private folder and its files now (close-down); the next call makes a new one.
void RemovePrivateTempDir();
// Removes the private folders that processes of this user left under the same temporary
// folder when they ended without their close-down (killed, or timed out): a folder of the
// program's own naming (korvane-<process id>-XXXXXX), owned by this user and closed to others,
// whose process is gone and whose owner file no process holds locked. Any other folder stays,
// that of a running instance above all. Answers how many were removed.
int RemoveAbandonedTempDirs();

bool FileExists(const QString& path);
bool FolderExists(const QString& path);
// The path with one "/" at its end.
QString AddTrailingSlash(const QString& path);

}  // namespace korvane::platform::runtime
