// The error numbers of a failed grid file read.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/grid/grid_files.h"

namespace korvane::platform::grid {

// File-system failures stay at or below 300; a file that was read but not understood is above
// 300, so a conversion by the spreadsheet application may still read it.
inline constexpr int32_t kReadErrorNotFound = 53;
inline constexpr int32_t kReadErrorAccess = 75;
inline constexpr int32_t kReadErrorFormat = 321;
// A file the grid recognised and refused for a reason of its own (a damaged workbook or
// spreadsheet file under its own name, a text file that is empty or not text): the reason is the
// message, and no conversion is tried.
inline constexpr int32_t kReadErrorRefused = 322;

// readGridFile with the error number of a failure (0 on success).
FileResult readGridFile(Workbook& book, const QString& path, int16_t& fileType,
                        int32_t& errorNumber);

}  // namespace korvane::platform::grid
