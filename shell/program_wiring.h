// program_wiring.h: what start-up binds before the main window is built: the routines of the
// menus (tools, About box, options, calculators, analyses), the converter for workbooks the
// grid cannot read, the report engine's messages and number settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::shell {

// Binds every routine that the main window's and the workbook and report windows' menus call
// by name, and the program's settings save behind the graph option dialogs; run before the
// main window is built (the routines are bound once).
void InstallProgramRoutines();

// The number settings (decimal places of statistics and of P values) into the report and
// numeric layers; after the settings are read or changed.
void ApplyNumberSettings();

// The spreadsheet link's start-up step: the link file's folders and the add-in once per user.
void UpdateSpreadsheetLink();

}  // namespace korvane::shell
