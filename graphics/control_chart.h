// control_chart.h: the Graphics menu's control chart: a process variable against its sample
// number or date, joined in sequence order, with the mean and standard-deviation lines or the
// user's warning and control limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::graphics {

// Asks for the Y (process) and X (sequence) columns and the chart options, then draws; true
// when the chart was drawn and the graph closed, false after a cancel or when the graph could
// not be opened. Rows with a missing value in either column are left out of the points and the
// statistics; their other value still widens the axis.
bool PlotControlChart();

}  // namespace korvane::graphics
