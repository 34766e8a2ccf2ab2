// References that follow moved cells, rewritten in the formula's own text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/formula_references.h"

#include <algorithm>

#include "platform/grid/formula.h"

namespace korvane::platform::grid {

// Carries a formula's references along when cells move, by rewriting its source text. The text
// functions hand rewriteReferences a callback that adjusts a reference's corners, or returns false
// when the reference must become #REF!. rangeAfterLineChange holds the arithmetic for a run of
// inserted or deleted lines and also serves FormulaDependencies::shift, so index and text follow
// one rule. It expects a range in order, and on an insertion may leave it altered even when it
// returns false.
bool rangeAfterLineChange(CellRange& range, const LineChange& change) {
    int32_t& along1 = change.rows ? range.row1 : range.column1;
    int32_t& along2 = change.rows ? range.row2 : range.column2;
    const int32_t across1 = change.rows ? range.column1 : range.row1;
    const int32_t across2 = change.rows ? range.column2 : range.row2;
    if (across1 < change.bandFirst || across2 > change.bandLast) return true;
    const int32_t end = change.rows ? kMaxRows : kMaxColumns;
    if (change.insert) {
        // Lines inserted at a range's first line push the whole range on; inside it they
        // widen it.
        if (along1 >= change.first) along1 += change.count;
        if (along2 >= change.first) along2 += change.count;
        if (along1 > end) return false;
        along2 = std::min(along2, end);
        return true;
    }
    const int32_t last = change.first + change.count - 1;
    // Deleting rows 3 and 4 turns A4:A6 into A3:A4: the first corner falls back to row 3 and the
    // last moves up by two. A3:A4 itself gives 3 and 2, the crossed order that means nothing is
    // left.
    const int32_t new1 = along1 > last ? along1 - change.count : std::min(along1, change.first);
    const int32_t new2 = along2 > last ? along2 - change.count
                                       : (along2 >= change.first ? change.first - 1 : along2);
    if (new1 > new2) return false;
    along1 = new1;
    along2 = new2;
    return true;
}

QString formulaAfterLineChange(const QString& source, const LineChange& change) {
    return rewriteReferences(
        source, [&](ReferenceSpan& r) { return rangeAfterLineChange(r.range, change); });
}

QString formulaAfterLinesDeleted(const QString& source, const LinesDeleted& deleted) {
    // Counts the deleted lines before a line, including the line itself on request. The binary
    // search relies on the list being sorted.
    const auto before = [&](int32_t line, bool inclusive) {
        const auto& l = deleted.lines;
        return int32_t((inclusive ? std::upper_bound(l.begin(), l.end(), line)
                                  : std::lower_bound(l.begin(), l.end(), line)) -
                       l.begin());
    };
    return rewriteReferences(source, [&](ReferenceSpan& r) {
        int32_t& along1 = deleted.rows ? r.range.row1 : r.range.column1;
        int32_t& along2 = deleted.rows ? r.range.row2 : r.range.column2;
        const int32_t across1 = deleted.rows ? r.range.column1 : r.range.row1;
        const int32_t across2 = deleted.rows ? r.range.column2 : r.range.row2;
        if (across1 < deleted.bandFirst || across2 > deleted.bandLast) return true;
        // A deleted first line leaves the next one standing in its place, a deleted last line
        // the one before it.
        const int32_t new1 = along1 - before(along1, false);
        // With rows 2 and 5 deleted, rows 2 to 6 become 2 to 4, while row 5 alone gives 4 and 3
        // and is reported as gone.
        const int32_t new2 = along2 - before(along2, true);
        if (new1 > new2) return false;
        along1 = new1;
        along2 = new2;
        return true;
    });
}

QString formulaAfterMove(const QString& source, const BlockMove& move) {
    return rewriteReferences(source, [&](ReferenceSpan& r) {
        const CellRange& b = move.block;
        if (r.range.row1 < b.row1 || r.range.row2 > b.row2 || r.range.column1 < b.column1 ||
            r.range.column2 > b.column2)
            return true;
        r.range.row1 += move.rowOffset;
        r.range.row2 += move.rowOffset;
        r.range.column1 += move.columnOffset;
        r.range.column2 += move.columnOffset;
        // Both corners are tested, as the offset can carry either one over an edge of the sheet.
        return isValidCell(r.range.row1, r.range.column1) &&
               isValidCell(r.range.row2, r.range.column2);
    });
}

}  // namespace korvane::platform::grid
