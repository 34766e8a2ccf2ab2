// private_folder.h: folders for the user alone, for settings and kept copies of the user's work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::platform::runtime {

// Makes the folder and any missing folder above it readable by the user alone (mode 0700);
// folders already there keep their mode. True when the folder exists afterwards.
bool MakePrivateFolder(const QString& path);

// MakePrivateFolder for a folder that is the user's alone by its purpose (the settings folder,
// the kept copies): one already there, owned by the user and open to others, as earlier
// versions left it, is closed to 0700. A folder of another owner keeps its mode.
bool MakeOwnFolderPrivate(const QString& path);

}  // namespace korvane::platform::runtime
