// glm_routines.h: binds the logistic and Poisson regression commands to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::glm {

// "LaunchLogisticRegression" and "LaunchPoissonRegression".
void RegisterGlmRoutines();

}  // namespace korvane::analyses::glm
