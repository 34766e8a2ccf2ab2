// t_test_window.h: the t and z test routines of the Parametric menus: selection, options,
// template and report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

void RunUnpairedTTest(int32_t helpContext);
void RunUnpairedTFromSummary(int32_t helpContext);
void RunSingleSampleTTest(int32_t helpContext);
void RunSingleSampleTFromSummary(int32_t helpContext);
void RunPairedTTest(int32_t helpContext);
// mode 2 the unpaired z test, any other the single-sample one.
void RunZTest(int32_t mode, int32_t helpContext);

}  // namespace korvane::analyses::describe
