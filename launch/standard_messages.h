// standard_messages.h: the program's standard answers to unusable input and to a failed
// computation; the calling window stays open.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::launch {

inline const QString kInvalidInputText = QStringLiteral("Error: invalid data input.");
inline const QString kCalculationErrorText =
    QStringLiteral("Error in calculation, report invalid.");

// Both restore the normal pointer first, then show the message centred on the main window
// with the program title and CurrentHelpContext.
void ShowInvalidInputError();  // OK and Help, exclamation icon
void ShowCalculationError();   // OK, exclamation icon

}  // namespace korvane::launch
