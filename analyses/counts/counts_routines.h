// counts_routines.h: registers the counts calculator window with the launchers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::counts {

void RegisterCountsRoutines();

}  // namespace korvane::analyses::counts
