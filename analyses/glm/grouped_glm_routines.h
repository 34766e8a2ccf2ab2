// grouped_glm_routines.h: the menu bindings of the conditional logistic regression and the
// grouped linear analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::glm {

void RegisterGroupedGlmRoutines();

}  // namespace korvane::analyses::glm
