// tab_columns.h: tables set with tab stops, kept with every column under its heading whatever
// the width of their texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_RICHTEXT_TAB_COLUMNS_H
#define KORVANE_PLATFORM_RICHTEXT_TAB_COLUMNS_H

#include <QtGlobal>

class QTextDocument;

namespace korvane::platform::richtext {

// The least room between the end of one column's text and the start of the next, in document
// units (240 twips, a sixth of an inch): less lets a number run into the next.
inline constexpr qreal kTabColumnGap = 16;

// Fits the tables among the paragraphs that hold the positions from..to of the document. A
// table is a run of paragraphs with the same left tab stops, one of them at least holding a tab;
// each line of it is a row and the texts between the tabs are its cells, the first cell
// beginning at the paragraph's indent, cell k at stop k.
//
// Where a cell is wider than the room before the next stop, that stop and the ones after it move
// right, in every paragraph of the table, so that each cell stands under its heading and no tab
// skips a stop. Where the table would then reach past rightEdge (document units from the left
// of the text; 0 sets no limit), the widest cells that have room to break (at a space, or after
// "_") go on over further lines of their row, each piece under its own column, and the stops
// move only as far as the broken cells need. Only the labels (a row's first cell) and the
// heading's cells break: a figure, "P < 0.0001" or "(-1.2 to 3.4)", is never split; nor does a
// relation sign end or begin a line. A fitted table keeps every line whole in the layout (its
// paragraphs' lines do not wrap); one that breaking cannot bring within rightEdge keeps the
// moved stops, unbroken, and wraps as the layout wraps it. A document laid out at a fixed width
// fits within it less its margins, where that is narrower than rightEdge.
//
// A table may be fitted again at another width: a fit starts from the stops of the template and
// the cells as they were before an earlier fit broke them, where the document still holds what
// that fit left (it does not survive a copy through RTF; the text is then fitted as it reads).
void FitTabColumns(QTextDocument* document, int from, int to, qreal rightEdge);

}  // namespace korvane::platform::richtext

#endif  // KORVANE_PLATFORM_RICHTEXT_TAB_COLUMNS_H
