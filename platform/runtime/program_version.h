// program_version.h: the version of this build of Korvane and the maker's web site, which the
// About box, the Tools menu's updater and the updater itself share.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::platform::runtime {

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The project's version, as the build was configured.
ProgramVersion ThisProgramVersion();
// The same as "major.minor.patch", the form the updater compares: "0.1.0".
QString ProgramVersionText();

// The maker's web site: the About box's link and the server the updater asks by default.
inline const QString kMakerWebAddress = QStringLiteral("https://www.korvane.org");

}  // namespace korvane::platform::runtime
