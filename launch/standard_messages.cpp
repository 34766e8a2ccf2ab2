// standard_messages.cpp: the invalid-input and calculation-error messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/standard_messages.h"

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"

namespace korvane::launch {

namespace dlg = korvane::platform::dialogs;

void ShowInvalidInputError() {
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(kInvalidInputText, dlg::kExclamation | dlg::kHelpButton);
}

void ShowCalculationError() {
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(kCalculationErrorText, dlg::kStyleOkExclamation);
}

}  // namespace korvane::launch
