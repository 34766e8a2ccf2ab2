// graph_settings.h: the graph settings in the sections "Graphics" and "Chart" of the settings
// file: reading them into the drawing state and writing them back, in their fixed key order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace korvane::graphics {

// Reads the fonts, the graph flags, the chart flags and series styles 0-9 of the given settings
// file into Graph(). A missing file or key gives the key's default; a stored text that does not
// convert leaves its field as it was. BoxIn follows BoxAxes and RotateY follows RotateAllY;
// series style 10 is set to black, dotted, width 1 whatever the file holds.
void LoadGraphSettings(const QString& settingsFile);

// Writes the same keys in the same order; then BoxIn = BoxAxes and RotateY = RotateAllY.
void SaveGraphSettings(const QString& settingsFile);

// Korvane.ini in the default settings folder.
QString DefaultGraphSettingsFile();

// What the option dialogs call to store the settings (the program's SaveSettings). Until the
// program installs its own, the graph settings go to DefaultGraphSettingsFile(). An empty
// handler goes back to that default.
void SetSaveSettingsHandler(std::function<void()> handler);
void CallSaveSettings();

}  // namespace korvane::graphics
