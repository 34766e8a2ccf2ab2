// anova_routines.h: binds the analysis-of-variance front ends to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::anova {

// The window "VarForm" and its launchers "LaunchOneWayAnova", "LaunchTwoWayAnova",
// "LaunchReplicateTwoWayAnova", "LaunchNestedAnova", "LaunchKruskalWallisTest" and
// "LaunchFriedmanTest"; the
// Latin square, crossover and continuous-agreement analyses "RunLatinSquare", "RunCrossover"
// and "RunContinuousAgreement".
void RegisterAnovaRoutines();

}  // namespace korvane::analyses::anova
