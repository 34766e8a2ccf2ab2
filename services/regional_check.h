// regional_check.h: the program refuses to run, and warns at every output, while the number
// and currency decimal symbols of the regional settings differ.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::services {

// Refreshes DecimalSymbol; True when the symbols agree, else shows the warning and False.
bool CheckRegionalSettings();

// The start-up form: shows the critical message and returns False when the program must end.
bool StartupRegionalCheck();

// The message texts, lines joined by CR LF.
QString RegionalWarningText();
QString RegionalStartupText();

}  // namespace korvane::services
