// calculator_routines.h: the probability distribution window registered with its launcher,
// and the main program's calculator window, one instance, opened modeless.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calculator/calculator_window.h"

namespace korvane::calculator {

// The "&Distributions" items open the window once it is registered here.
void RegisterCalculatorRoutines();

// The toolbar's "Calculator" button and the Tools entries that name KorvaneCalculator: placed
// where it was left, Tag "*", shown modeless; its saved results go to a chosen report.
void OpenCalculatorWindow();
// The open instance, or null.
CalculatorWindow* OpenedCalculatorWindow();
CalculatorServices MainProgramCalculatorServices();

}  // namespace korvane::calculator
