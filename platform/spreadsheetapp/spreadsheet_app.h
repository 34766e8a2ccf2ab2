// The spreadsheet application: LibreOffice's headless converter turns workbooks the grid cannot
// read into spreadsheet 8/97 files it can. Without LibreOffice the conversion is not available.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::platform::spreadsheetapp {

// Results of a conversion besides 0 (done).
inline constexpr int32_t kAppNotAvailable = 21001;    // the application cannot be started
inline constexpr int32_t kConversionFailed = 1004;    // it ran but wrote no workbook
inline constexpr int32_t kConversionTimedOut = 1005;  // it was stopped after the time limit

inline constexpr int kDefaultTimeoutMs = 120000;

// True when the converter ("soffice") is found on PATH.
bool Available();

// Converts sourcePath into a spreadsheet 8/97 workbook at targetPath. The converter runs with an
// argument vector (no shell), its own profile folder and working folder inside the private
// temporary folder, and is stopped after timeoutMs. An old file at targetPath is removed once
// the converter is found; on failure nothing is left there. The result is written as a derived
// file (runtime::WriteDerivedFrom): with the source's permission bits, never through a link at
// targetPath. While it waits, the application's
// events other than user input are handled, so its windows repaint.
int32_t ConvertToWorkbook(const QString& sourcePath, const QString& targetPath,
                          int timeoutMs = kDefaultTimeoutMs);

}  // namespace korvane::platform::spreadsheetapp
