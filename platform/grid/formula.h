// The formula engine of the grid: parsing and evaluating cell formulas such as "=SUM(A1:A3)/2".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/grid/grid_types.h"

namespace korvane::platform::grid {

struct FormulaValue {
    ValueKind kind = ValueKind::Empty;
    double number = 0;
    QString text;
    FormulaError error = FormulaError::None;

    static FormulaValue fromNumber(double v) {
        return {ValueKind::Number, v, {}, FormulaError::None};
    }
    static FormulaValue fromText(QString t) {
        return {ValueKind::Text, 0, std::move(t), FormulaError::None};
    }
    static FormulaValue fromLogical(bool b) {
        return {ValueKind::Logical, b ? 1.0 : 0.0, {}, FormulaError::None};
    }
    static FormulaValue fromError(FormulaError e) { return {ValueKind::Error, 0, {}, e}; }
};

struct FormulaNode {
    enum class Kind {
        Number,
        Text,
        Logical,
        Error,
        Reference,
        Range,
        Negate,
        Percent,
        Chain,
        Function
    };
    Kind kind = Kind::Number;
    double number = 0;
    QString text;  // text constant or function name
    FormulaError error = FormulaError::None;
    CellRange range;  // a reference uses row1/column1
    // Which parts of the reference or range carry a "$", by corner of range.
    bool absRow1 = false, absColumn1 = false, absRow2 = false, absColumn2 = false;
    std::vector<std::shared_ptr<const FormulaNode>> children;
    // A chain holds the operands of one precedence level, worked left to right:
    // operators[i] joins children[i] and children[i + 1].
    std::vector<QString> operators;
    int32_t depth = 1;  // levels from this node down to its deepest leaf
    // A reference's place among the source's references (as referenceSpans lists them), by
    // which an evaluation at a cell finds where it stands now; -1 for any other node.
    int32_t referenceIndex = -1;
};

// A formula's reference as its cell holds it: the relative parts of each corner as offsets from
// the formula's own cell, the "$" parts as the row or column itself, so that a formula moved with
// the cells it names is left as it was. `entered` is the range its source names, whose text is
// kept while the reference names those cells.
struct FormulaReference {
    int32_t row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    bool absRow1 = false, absColumn1 = false, absRow2 = false, absColumn2 = false;
    bool isRange = false;
    bool deleted = false;  // its cells were deleted: #REF!
    CellRange entered;
    // The cells it names from a formula at the cell.
    CellRange at(int32_t row, int32_t column) const {
        return CellRange{absRow1 ? row1 : row + row1, absColumn1 ? column1 : column + column1,
                         absRow2 ? row2 : row + row2, absColumn2 ? column2 : column + column2};
    }
    // Makes it name the range from a formula at the cell.
    void place(const CellRange& range, int32_t row, int32_t column) {
        row1 = absRow1 ? range.row1 : range.row1 - row;
        column1 = absColumn1 ? range.column1 : range.column1 - column;
        row2 = absRow2 ? range.row2 : range.row2 - row;
        column2 = absColumn2 ? range.column2 : range.column2 - column;
    }
    friend bool operator==(const FormulaReference&, const FormulaReference&) = default;
};

// Parsing and evaluation recurse once per level, so a formula nested deeper than this (in
// parentheses, signs, function calls or precedence levels) is refused with #VALUE! rather than
// exhausting the stack. A run of operators of one level, such as a long sum, is one level.
inline constexpr int32_t kMaxFormulaDepth = 256;

// Parses a formula source (without the leading "="); a syntax error gives an error node, so a
// bad formula shows an error value rather than failing the edit. A formula deeper than
// kMaxFormulaDepth gives #VALUE!.
std::shared_ptr<const FormulaNode> parseFormula(const QString& source);

// Reads the current value of a cell for the evaluator.
using CellReader = std::function<FormulaValue(int32_t row, int32_t column)>;

FormulaValue evaluateFormula(const FormulaNode& node, const CellReader& read);
// The formula held at the cell with its references where `references` (one for each reference of
// its source) places them.
FormulaValue evaluateFormula(const FormulaNode& node, const CellReader& read,
                             const std::vector<FormulaReference>& references, int32_t row,
                             int32_t column);

// True when the source parsed whole into parts the evaluator knows: its functions, and error
// values the source states (a name it does not know also parses as an error value). A formula
// of another program is taken as a formula only then.
bool formulaIsKnown(const FormulaNode& node, const QString& source);

// The source with its relative references moved by the given offsets, as fill and copy do; a
// reference or range moved off the sheet becomes #REF!.
QString shiftFormula(const QString& source, int32_t rowOffset, int32_t columnOffset);

// A cell reference or a range ("B2", "$A$1:B7") as it stands in a formula's source: where it
// lies in the text, the cells it names and which parts carry a "$", by corner of the range.
struct ReferenceSpan {
    int start = 0;
    int length = 0;
    CellRange range;  // normalised
    bool absRow1 = false, absColumn1 = false, absRow2 = false, absColumn2 = false;
    bool isRange = false;
};
// The references of a source in the order they stand, read as the parser reads them.
std::vector<ReferenceSpan> referenceSpans(const QString& source);
// A reference's text: "B7", "$B$7", "A1:$C$5"; a range keeps its range form for one cell.
QString referenceText(const ReferenceSpan& reference);
// The source with each reference as `change` leaves it: `change` may move the reference's
// corners (its text is then written anew, corners in order), or return false for a reference
// that no longer names cells of the sheet, which becomes #REF!. A reference it leaves as it was
// keeps its text, and the rest of the source is kept as written.
QString rewriteReferences(const QString& source,
                          const std::function<bool(ReferenceSpan& reference)>& change);

// The references of a source entered at the cell, as the cell holds them.
std::vector<FormulaReference> heldReferences(const QString& source, int32_t row, int32_t column);
std::vector<FormulaReference> heldReferences(const std::vector<ReferenceSpan>& spans, int32_t row,
                                             int32_t column);
// The source with each reference (its spans) written as a mark of its kind, a single cell or a
// range: sources of one shape parse into the same nodes but for the cells their references
// name, which an evaluation with held references does not read from the nodes.
QString formulaShape(const QString& source, const std::vector<ReferenceSpan>& spans);
// The source of a formula held at the cell: each reference that names other cells than its text
// written anew (#REF! when deleted), the rest as entered.
QString heldFormulaText(const QString& source, const std::vector<FormulaReference>& references,
                        int32_t row, int32_t column);

// Every cell range the formula reads (single references as one-cell ranges).
std::vector<CellRange> formulaReferences(const FormulaNode& node);

QString formulaErrorText(FormulaError error);
FormulaError formulaErrorFromText(const QString& text);

// Column letters: 1 -> "A", 27 -> "AA"; and back (0 when the text is not letters in range).
QString columnLetters(int32_t column);
int32_t columnFromLetters(const QString& letters);

}  // namespace korvane::platform::grid
