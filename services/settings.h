// settings.h: the program-wide settings records and the procedures that move them between
// the settings file and memory: LoadSettings, SaveSettings, WriteDefaultSettings.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace korvane::services {

struct MetaOptions {
    double ContinuityCorrection = 0;
    bool DelayedCorrection = false;
    bool ExactMethods = false;
    int32_t BiasPlotAxis = 0;
    bool BiasPlotCI = false;
};

// Lengths in the unit MeasureUnitTwips names.
struct ReportPageSettings {
    float PrintMarginTop = 0;
    float PrintMarginBottom = 0;
    float PrintMarginLeft = 0;
    float PrintMarginRight = 0;
    float PageIndentLeft = 0;
    float PageIndentHanging = 0;
    float PageIndentRight = 0;
};

// The main window's stored place: State 0 normal, 1 minimised, 2 maximised; twips.
struct MainWindowPlacement {
    int32_t State = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// One item of the main window's recent-file menu array; the last one is the "-" separator
// with an empty path.
struct RecentFileItem {
    QString Caption;
    QString Path;  // the item's Tag
};

struct ProgramSettings {
    QString DecimalSeparator;
    int32_t DefaultConfidence = 0;
    bool UseGroupID = false;
    int32_t DecimalPlaces = 0;
    int32_t DecimalPlacesP = 0;
    MetaOptions Meta;
    ReportPageSettings Page;
    MainWindowPlacement MainWindow;
    std::vector<RecentFileItem> RecentFiles;  // menu items 1.. (index 0 of the menu is not kept)
    QStringList OpeningRecentList;            // the opening dialog's recent-files list
};

// The settings in memory, one instance.
ProgramSettings& Settings();
// Back to the program's initial values (zero, False, empty).
void ResetSettings();

// The main window the load moves and the save reads (may be null: the record alone).
void SetSettingsMainWindow(QWidget* window);

// Called at the end of LoadSettings to load the tools list and rebuild the Tools menu.
void SetToolsLoader(std::function<void()> loader);
// The graph sections ("Graphics", "Chart") belong to the drawing state, which the option
// dialogs edit: LoadSettings reads them into it and SaveSettings writes them from it.
void LoadSettings();
void SaveSettings();
// Writes the first-run defaults when [MainWindow] R1 asks for them. False (nothing written)
// when R1 holds text that is no Boolean.
bool WriteDefaultSettings();

}  // namespace korvane::services
