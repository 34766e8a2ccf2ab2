// conditional_logistic_window.h: the conditional logistic regression command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::glm {

// "Con&ditional Logistic": stratum, case-control indicator and predictor selections, the
// accuracy option, both fits and the report "clogit.rtf".
void RunConditionalLogisticRegression(int32_t helpContext);

}  // namespace korvane::analyses::glm
