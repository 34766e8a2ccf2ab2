// tools_routines.h: binds the Data menu's tools to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::worksheet::tools {

void RegisterDataToolRoutines();

}  // namespace korvane::worksheet::tools
