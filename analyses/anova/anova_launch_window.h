// anova_launch_window.h: the worksheet front ends of the analysis-of-variance window: each
// selects the data in the shape its mode needs, opens the window modally with its mode word
// and releases the data when the window closes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::anova {

void LaunchOneWayAnova(int32_t helpContext);
void LaunchKruskalWallisTest(int32_t helpContext);
void LaunchTwoWayAnova(int32_t helpContext);
void LaunchFriedmanTest(int32_t helpContext);
void LaunchReplicateTwoWayAnova(int32_t helpContext);
void LaunchNestedAnova(int32_t helpContext);

}  // namespace korvane::analyses::anova
