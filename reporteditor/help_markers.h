// help_markers.h: removal of the hidden help markers from text that leaves the report.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_HELP_MARKERS_H
#define KORVANE_REPORTEDITOR_HELP_MARKERS_H

#include <QString>

#include "reporteditor/korvane_ed_export.h"

namespace korvane::reporteditor {

// Removes every "/h/" ... "/" whose closing "/" lies at most 20 characters after the marker's
// start, ignoring letter case; the hidden-text switches around a marker stay.
KORVANE_ED_EXPORT void StripHelpMarkers(QString& text);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_HELP_MARKERS_H
