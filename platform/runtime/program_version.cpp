// program_version.cpp: the version of this build, from the project's version in CMakeLists.txt.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/program_version.h"

namespace korvane::platform::runtime {

ProgramVersion ThisProgramVersion() {
    return {KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH};
}

QString ProgramVersionText() {
    const ProgramVersion v = ThisProgramVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
}

}  // namespace korvane::platform::runtime
