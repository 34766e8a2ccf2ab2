// Printing a sheet's print area (or its used area) on a printer or PDF, page after page.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/grid/grid_types.h"

class QPrinter;

namespace korvane::platform::grid {

class Workbook;

// The blocks that printing covers: the print area's ranges, else the used area.
std::vector<CellRange> printRanges(const Workbook& book);

// Prints the current sheet; false when the printer could not start, nothing is to print or
// the page's margins leave less than 1 cm across or down (nothing is drawn then).
bool printWorkbook(const Workbook& book, QPrinter& printer);

}  // namespace korvane::platform::grid
