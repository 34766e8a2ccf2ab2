// graph_option_routines.h: binds the graph options' menu routine.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// "ShowGraphOptions": the workbook window's Graphics "&Options..." opens Graphics Options.
void RegisterGraphOptionRoutines();

}  // namespace korvane::graphics
