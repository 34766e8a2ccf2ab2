// standard_messages.cpp: the invalid-input and calculation-error messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/standard_messages.h"

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"

namespace korvane::launch {

namespace dlg = korvane::platform::dialogs;

// Shows one of two fixed texts in a centred box, the invalid-input one optionally followed by a
// reason line that ReasonSentence can build from two fragments.
void ShowInvalidInputError() {
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(kInvalidInputText, dlg::kExclamation | dlg::kHelpButton);
}

// Turns "the Rate box is empty" and "enter a number" into "The Rate box is empty: enter a
// number."; a rule that already ends in a full stop gets no second one.
QString ReasonSentence(const QString& what, const QString& rule) {
    QString s = what + QStringLiteral(": ") + rule;
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    if (!s.endsWith(u'.')) s += u'.';
    return s;
}

void ShowInvalidInputError(const QString& reason, QWidget* owner) {
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(InvalidInputText(reason), dlg::kExclamation | dlg::kHelpButton,
                             std::nullopt, std::nullopt, std::nullopt, owner);
}

void ShowCalculationError() {
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(kCalculationErrorText, dlg::kStyleOkExclamation);
}

}  // namespace korvane::launch
