// frequency_analysis_window.h: frequencies of the values of worksheet columns or groups,
// reported from "freq.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::describe {

// The menu item's routine; one table per selected column (or group) goes into the report.
void RunFrequencyAnalysis(int32_t helpContext);

}  // namespace korvane::analyses::describe
