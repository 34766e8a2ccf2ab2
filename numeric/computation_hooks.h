// computation_hooks.h: what the long or failing numeric computations need of the windows:
// the progress window with its Cancel button, the busy cursor and the standard error messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::numeric {

// The program installs one that reaches the shell's progress window and message boxes; the
// default does nothing and never cancels, so the numerics run headless.
class ComputationHooks {
public:
    virtual ~ComputationHooks() = default;
    // An empty text closes the window.
    virtual void ShowProgress(const QString& text) { (void)text; }
    // True when the user cancelled.
    virtual bool UpdateProgress(double fraction) {
        (void)fraction;
        return false;
    }
    virtual void SetBusyCursor() {}
    virtual void ClearBusyCursor() {}
    // "Error: invalid data input."
    virtual void ShowInvalidInputError() {}
    virtual void ShowCalculationError(const QString& text) { (void)text; }
};

ComputationHooks& computationHooks();
// Null restores the silent default.
void SetComputationHooks(ComputationHooks* hooks);

// The numeric layer back to its start-up state: the silent hooks, the calculator's last
// result and the default seed provider.
void ResetState();

}  // namespace korvane::numeric
