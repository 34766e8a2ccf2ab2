// standard_messages.h: the program's standard answers to unusable input and to a failed
// computation; the calling window stays open.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace korvane::launch {

inline const QString kInvalidInputText = QStringLiteral("Error: invalid data input.");
inline const QString kCalculationErrorText =
    QStringLiteral("Error in calculation, report invalid.");

// Both restore the normal pointer first, then show the message centred on the main window
// with the program title and CurrentHelpContext.
void ShowInvalidInputError();  // OK and Help, exclamation icon
void ShowCalculationError();   // OK, exclamation icon

// The invalid-input message with its reason on the line below: which box or cell, what it
// holds, and the rule it breaks ("The Rate box holds "0": a rate must be a number above 0.").
inline QString InvalidInputText(const QString& reason) {
    return reason.isEmpty() ? kInvalidInputText : kInvalidInputText + u'\n' + reason;
}
// What a typed box holds, for a reason that names it: "the Rate box holds "0"".
inline QString BoxHolding(const QString& box, const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("the %1 box is empty").arg(box);
    return QStringLiteral("the %1 box holds \"%2\"").arg(box, text);
}
// A reason as a sentence: its first letter capitalised, a full stop at its end.
QString ReasonSentence(const QString& what, const QString& rule);
// As ShowInvalidInputError, with the reason below the message; over owner when given.
void ShowInvalidInputError(const QString& reason, QWidget* owner = nullptr);

}  // namespace korvane::launch
