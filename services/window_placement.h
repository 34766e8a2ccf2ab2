// window_placement.h: analysis and tool windows reopen where the user left them, kept on the
// screen: RestoreFormPlacement, SaveFormPlacement, WriteWindowDefaults.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class QWidget;

namespace korvane::services {

// A place in twips with its window state (0 normal, 1 minimised, 2 maximised).
struct StoredPlacement {
    int32_t Top = 0, Left = 0, Width = 0, Height = 0;
    int32_t WindowState = 0;
};

struct PlacementResult {
    bool centreOnMain = false;  // nothing stored: centre over the main window instead
    QRect rect;                 // left, top, width, height in twips (when not centring)
    bool maximise = false;
};

// The arithmetic of the restore: stored against the window's current place (twips), the
// screen size in twips, and whether the window keeps its designed size.
PlacementResult PlaceFromStored(const StoredPlacement& stored, const QRect& current, QSize screen,
                                bool keepSize);

// Reads the window's section (named after the window's objectName) and places it.
void RestoreFormPlacement(QWidget* window, bool keepSize);
// Stores the window's place (only in the normal state) and its state.
void SaveFormPlacement(QWidget* window);
// The first-run place of one window section.
void WriteWindowDefaults(const QString& section);

}  // namespace korvane::services
