// grouping_window.h: the Grouping submenu's Combine and Split.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::worksheet::tools {

void RunCombineColumns();
void RunSplitByGroup();

}  // namespace korvane::worksheet::tools
