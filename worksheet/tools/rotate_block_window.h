// rotate_block_window.h: Rotate Data Block: the selected block copied with its rows and
// columns exchanged, with its formulas or with their results.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::worksheet::tools {

void RunRotateBlock();

}  // namespace korvane::worksheet::tools
