// private_folder.h: folders for the user alone, for settings and kept copies of the user's work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::platform::runtime {

// Makes the folder and any missing folder above it readable by the user alone (mode 0700);
// folders already there keep their mode. True when the folder exists afterwards.
bool MakePrivateFolder(const QString& path);

}  // namespace korvane::platform::runtime
