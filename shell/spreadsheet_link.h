// The spreadsheet-application link: the link's values beside the settings file, installing the
// add-in into the application's start-up folder and removing it again.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace korvane::shell {

inline const QString kSpreadsheetAddInFile = QStringLiteral("KorvaneExcelLink.xla");

// The spreadsheet application as the link drives it. The default one is not available: no
// folders, no add-ins.
class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    virtual bool Available() const { return false; }
    // The folder whose add-ins the application opens at its start, and its add-in library.
    virtual QString StartupPath() const { return {}; }
    virtual QString LibraryPath() const { return {}; }
    // The full paths of every add-in the application knows, and stopping it loading one.
    virtual QStringList AddInFullNames() const { return {}; }
    virtual void SetAddInInstalled(const QString& fullName, bool installed) {
        (void)fullName;
        (void)installed;
    }
};

SpreadsheetApplication& spreadsheetApplication();
// nullptr goes back to the default (not available) one.
void SetSpreadsheetApplication(std::shared_ptr<SpreadsheetApplication> application);

// The link's values ([Paths] "Help", "Data", "Ask"): KorvaneLink.ini beside the settings file.
QString LinkSettingsFile();

// Copies the add-in from the source folder into the start-up folder (again when its time
// differs) and removes a library copy. [Excel] "AddIn" records whether the add-in now counts
// as installed, which it cannot without a spreadsheet application; the result says the same.
bool InstallSpreadsheetAddIn(const QString& addInFile, const QString& sourceFolder);
// Deletes both copies and tells the application to stop loading any of the program's add-ins.
void RemoveSpreadsheetAddIn(const QString& addInFile);

// Start-up: writes "Help" and "Data"; installs the add-in once per user ("Ask").
void UpdateSpreadsheetLinkAtStartup(const QString& programFolder, const QString& dataFolder);

}  // namespace korvane::shell
