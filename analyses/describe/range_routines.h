// range_routines.h: the worksheet analyses reference range, Poisson confidence interval and
// Shapiro-Wilk test, and their registration with the workbook window's menus.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

void RunReferenceRange(int32_t helpContext);
void RunPoissonConfidenceInterval(int32_t helpContext);
void RunShapiroWilkTest(int32_t helpContext);

// Binds "RunReferenceRange", "RunPoissonConfidenceInterval" and "RunShapiroWilkTest".
void RegisterRangeRoutines();

}  // namespace korvane::analyses::describe
