// survival_routines.h: binds the survival analyses to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::survival {

void RegisterSurvivalRoutines();

}  // namespace korvane::analyses::survival
