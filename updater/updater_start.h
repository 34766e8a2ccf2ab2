// updater_start.h: the updater's start: handing over to a running updater, the refusal of an
// empty command line, and the window with the updater's own instance socket.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "updater/updater_window.h"

namespace korvane::updater {

// The updater's own socket, beside the main program's.
QString UpdaterSocketPath();

inline const QString kRefusalText =
    QStringLiteral("This application is not for use outside Korvane software");

// Runs the start with the program's arguments (without the program name): null when another
// updater was brought to the front or the command line was empty (after the refusal); else the
// shown window, which also serves later starts until it is destroyed.
UpdaterWindow* StartUpdater(const QStringList& arguments, UpdaterSetup setup);

}  // namespace korvane::updater
