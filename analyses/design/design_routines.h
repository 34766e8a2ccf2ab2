// design_routines.h: binds the sample-size and randomisation calculator to the launchers and
// preference allocation to its menu row.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::design {

// The calculator window "formula" for LaunchSampleSizeCalculator and
// LaunchRandomizationCalculator, and "RunPreferenceAllocation" (help context).
void RegisterDesignRoutines();

}  // namespace korvane::analyses::design
