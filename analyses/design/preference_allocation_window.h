// preference_allocation_window.h: the "Preference Allocation" command of the workbook
// window's Randomization menu: seed, capacity and preference selections, the report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::design {

void RunPreferenceAllocation(int32_t helpContext);

}  // namespace korvane::analyses::design
