// page_room.h: the least room for text that page margins must leave on the paper, and the
// message that names margins leaving less; shared by the report's and the worksheet's pages.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

class QPrinter;

namespace korvane::platform::dialogs {

// The least room for text the margins leave across and down the paper: 1 cm. With less the
// layout puts a letter, a line or a cell on each page and makes pages without end.
inline constexpr int32_t kMinTextRoomTwips = 567;

// Why margins (twips, from the paper's edges) leave no room for text on paper of the size
// given (twips), naming the margins and the paper in centimetres or inches; empty when there
// is room.
QString PageRoomProblem(int32_t paperWidth, int32_t paperHeight, int32_t left, int32_t right,
                        int32_t top, int32_t bottom, bool inches);

// Why indents (twips, from the margins) leave less than the same least room for text on a text
// width of textWidth twips between the margins: the left indent of first lines or the position
// of the following lines (the hanging indent), whichever is further right, and the right
// indent. The message names the boxes, "Left" or "Hanging" first; empty when there is room.
QString IndentRoomProblem(int32_t textWidth, int32_t left, int32_t hanging, int32_t right,
                          bool inches);

// The same for the paper and margins of a printer's page layout.
QString PrinterPageRoomProblem(const QPrinter& printer, bool inches);

}  // namespace korvane::platform::dialogs
