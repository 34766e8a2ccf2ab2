// range_window.h: the front ends of the worksheet analyses reference range, Poisson
// confidence interval and Shapiro-Wilk test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

void RunReferenceRange(int32_t helpContext);
void RunPoissonConfidenceInterval(int32_t helpContext);
void RunShapiroWilkTest(int32_t helpContext);

}  // namespace korvane::analyses::describe
