// forest_command.h: the Graphics menu's forest plot from worksheet columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// Asks, one column each, for the estimates, the lower and upper confidence limits, the weights
// (cancel: every weight 10) and the pooling indicators (cancel: every row a study row), then the
// row labels (cancel, or a column that does not match the rows: "stratum 1", "stratum 2" ...)
// and the title, and draws the forest plot; the user chooses the axis type and, with a pooled
// row, types the axis label. Every column is read with its rows in place, so a row keeps its
// own values and label; a row without an estimate is not drawn. True when the plot was drawn
// and closed for the menu handler to send (which then restores the standard canvas); false
// after a cancel, a pooling indicator other than 0, 1 or -1 (after its message), or when no
// row has an estimate.
bool PlotForestFromWorksheet();

}  // namespace korvane::graphics
