// text_canvas.h: the character canvas of text graphs: clearing, marking points with counts,
// and writing into its lines in place.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::graphics {

// Lines 0..n of 85 blanks each; a negative n leaves the canvas as it was.
void ClearTextCanvas(int32_t n);
// " " becomes "*", "*" "2", a digit the next one, "9" "X"; anything else stays.
void MarkTextCanvasPoint(int32_t column, int32_t line);
// Replaces characters of a line from a column (from 1) on, never changing the line's length;
// a line or column outside the canvas is ignored.
void WriteTextCanvas(int32_t line, int32_t column, const QString& text);

}  // namespace korvane::graphics
