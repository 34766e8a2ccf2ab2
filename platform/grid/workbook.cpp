// The workbook model: every change of user data goes through a command, then recalculation and
// change signals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/workbook.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/grid/date_cells.h"
#include "platform/grid/formula.h"
#include "platform/grid/formula_references.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/number_format.h"

namespace korvane::platform::grid {

namespace {

// One interruption check serves the whole program. It lives in a function-local static, so it
// exists from the first call on, whatever order other statics are built in. It starts empty, which
// EditInterrupted reads as "not interrupted".
std::function<bool()>& editInterruption() {
    static std::function<bool()> check;
    return check;
}

}  // namespace

// Passing an empty function takes the check away again. The new check replaces the former one; the
// two are not combined.
void SetEditInterruption(std::function<bool()> check) { editInterruption() = std::move(check); }

// Long loops ask this and stop with a partial result, and the edit that called them asks again
// before it changes the sheet. The check therefore has to go on answering true until that edit has
// returned; otherwise a partial list could be applied as if it were complete.
bool EditInterrupted() {
    const std::function<bool()>& check = editInterruption();
    return check && check();
}

namespace {

// A range as callers give it, with -1 (or 0) for "all", clamped to the sheet.
CellRange clampRange(CellRange r) {
    // Both ends must be 0 or less to mean "all". With only one such end the range is kept and
    // clamped: rows -1 and -1 become 1 to kMaxRows, while rows 0 and 5 become 1 to 5.
    if (r.row1 <= 0 && r.row2 <= 0) {
        r.row1 = 1;
        r.row2 = kMaxRows;
    }
    if (r.column1 <= 0 && r.column2 <= 0) {
        r.column1 = 1;
        r.column2 = kMaxColumns;
    }
    r = r.normalized();
    r.row1 = std::clamp(r.row1, 1, kMaxRows);
    r.row2 = std::clamp(r.row2, 1, kMaxRows);
    r.column1 = std::clamp(r.column1, 1, kMaxColumns);
    r.column2 = std::clamp(r.column2, 1, kMaxColumns);
    return r;
}

// Sort order of a cell: numbers, texts, logicals, errors; empty cells always last.
int sortClass(const CellContent& c) {
    // The numbers are the order of an ascending sort. sortRange tests class 4 by its value and
    // class 1 to compare texts, so renumbering here has to be matched there.
    switch (c.kind) {
        case ValueKind::Number:
            return 0;
        case ValueKind::Text:
            return 1;
        case ValueKind::Logical:
            return 2;
        case ValueKind::Error:
            return 3;
        case ValueKind::Empty:
            return 4;
    }
    // Reached only for a kind outside the enumeration, which then sorts as an empty cell.
    return 4;
}

// A cell with a format and no value. Clearing contents, pasting over formatted cells and
// formatting empty cells store these, so that the format outlives the value.
CellContent styleOnly(uint16_t style) {
    CellContent c;
    c.style = style;
    return c;
}

// One direction of the sheet, down the rows or across the columns: where a range starts and
// ends on it, a cell's place on it and the sheet's end, so row and column operations share one
// body.
struct Axis {
    // Pointers to members, read as `r.*axis.first`: with kDown that is r.row1, with kAcross
    // r.column1. Functions that take two axes get one for the direction of work and the other for
    // the lines beside it.
    int32_t CellRange::*first;
    int32_t CellRange::*last;
    int32_t CellRef::*at;
    int32_t max;
};
// lineChange recognises this constant by its address, so a ShiftedBlock must point at kDown or
// kAcross themselves and not at a copy of them.
constexpr Axis kDown{&CellRange::row1, &CellRange::row2, &CellRef::row, kMaxRows};
constexpr Axis kAcross{&CellRange::column1, &CellRange::column2, &CellRef::column, kMaxColumns};

// The range's first cells along the axis copied over the rest of their lines, formulas shifted.
std::vector<StoredCell> filledCells(const Sheet& sheet, const CellRange& r, const Axis& along,
                                    const Axis& across) {
    // The result lists the source cells as well as their copies, because it stands for the new
    // content of the whole range. It is computed from the sheet before anything is written.
    std::vector<StoredCell> after;
    // An interruption ends the loop with a partial list. changeCells asks again before it executes
    // and refuses, so that list is dropped.
    for (int32_t line = r.*across.first; line <= r.*across.last && !EditInterrupted(); ++line) {
        CellRef source;
        source.*across.at = line;
        source.*along.at = r.*along.first;
        const CellContent first = sheet.content(source.row, source.column);
        // A line whose first cell is blank adds nothing, so the rest of that line is emptied like
        // its source.
        if (first.isBlank()) continue;
        for (int32_t k = r.*along.first; k <= r.*along.last; ++k) {
            CellRef target = source;
            target.*along.at = k;
            // Each copy is shifted from the source cell and not from the copy before it: with the
            // source in row 2, the cell in row 5 gets the source formula shifted by 3 rows. At the
            // source itself the shift is 0.
            CellContent cell = first;
            if (!cell.formula.isEmpty())
                cell.formula = shiftFormula(first.formula, target.row - source.row,
                                            target.column - source.column);
            after.push_back({target, cell});
        }
    }
    return after;
}

// Whole rows or columns become the full-width range, moved the matching way.
void ExpandWholeLines(CellRange& r, ShiftKind& shift) {
    // Both parameters are rewritten. Afterwards the shift is Vertical or Horizontal, so later code
    // has two cases to tell apart. A caller that must still know whether whole lines were meant
    // has to keep its own copy, as deleteRange and insertRange do.
    if (shift == ShiftKind::WholeRows) {
        r.column1 = 1;
        r.column2 = kMaxColumns;
        shift = ShiftKind::Vertical;
    } else if (shift == ShiftKind::WholeColumns) {
        r.row1 = 1;
        r.row2 = kMaxRows;
        shift = ShiftKind::Horizontal;
    }
}

// What deleting or inserting a range moves: the range with whole lines expanded, the axis it
// moves along, its length on it, and the block from it to the sheet's end.
struct ShiftedBlock {
    CellRange range;
    // Points at one of the two constants kDown and kAcross, so it stays valid for as long as the
    // program runs.
    const Axis* axis;
    int32_t length;
    CellRange block;
};

// For B3:C5 moved vertically, the length is 3 and the block is B3 to column C of the last row. The
// locks are tested on that block, since the cells behind the range move too.
ShiftedBlock shiftedBlock(const CellRange& range, ShiftKind shift) {
    CellRange r = clampRange(range);
    ExpandWholeLines(r, shift);
    const Axis& a = shift == ShiftKind::Vertical ? kDown : kAcross;
    CellRange block = r;
    // Only the end along the axis is stretched; across it the block stays as wide as the range.
    block.*a.last = a.max;
    return {r, &a, r.*a.last - r.*a.first + 1, block};
}

// How the references of the sheet follow the cells that deleting or inserting the range moves.
LineChange lineChange(const ShiftedBlock& moved, bool insert) {
    const bool rows = moved.axis == &kDown;
    LineChange change;
    change.rows = rows;
    change.insert = insert;
    // The band is the range's extent across the moving direction. Deleting B3:C5 upward gives
    // first 3, count 3 and the band 2 to 3, so cells in columns A and D stay where they are.
    change.first = rows ? moved.range.row1 : moved.range.column1;
    change.count = moved.length;
    change.bandFirst = rows ? moved.range.column1 : moved.range.row1;
    change.bandLast = rows ? moved.range.column2 : moved.range.row2;
    return change;
}

// A layout keeps only what differs from the default: entries first..last of map are set to
// value, or dropped where drop says value is the default.
template <class T>
void SetOrDrop(QHash<int32_t, T>& map, int32_t first, int32_t last, const T& value, bool drop) {
    // Visits every line of the span, so the cost grows with the span and not with the number of
    // entries in the map.
    for (int32_t i = first; i <= last; ++i) {
        if (drop)
            map.remove(i);
        else
            map.insert(i, value);
    }
}

// Whole lines inserted or deleted take their heights (widths), hidden marks and headings with
// them, as their cells go; those of deleted lines go with the lines.
void MoveLineLayout(SheetLayout& layout, bool rows, int32_t first, int32_t count, bool insert) {
    const int32_t last = rows ? kMaxRows : kMaxColumns;
    // Generic over the value type, so heights, hidden marks and headings share one rule. The
    // entries go into a new map: moved inside the old one, an entry could overwrite a neighbour
    // that had not been moved yet.
    auto move = [&](auto& map) {
        std::remove_reference_t<decltype(map)> moved;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            int32_t at = it.key();
            if (at >= first) {
                if (insert)
                    at += count;
                else if (at < first + count)
                    continue;
                else
                    at -= count;
            }
            // An insertion can push an entry past the sheet's end, and such an entry is dropped
            // along with the cells that stood there.
            if (at <= last) moved.insert(at, it.value());
        }
        map = std::move(moved);
    };
    if (rows) {
        move(layout.rowHeights);
        move(layout.hiddenRows);
        move(layout.rowHeadings);
    } else {
        move(layout.columnWidths);
        move(layout.hiddenColumns);
        move(layout.columnHeadings);
    }
}

}  // namespace

// A workbook starts with one sheet and keeps at least one from then on, which sheet() depends on.
// Text is measured at 7 units a character until setTextMeasure supplies another measure.
Workbook::Workbook(QObject* parent) : QObject(parent) {
    m_sheets.push_back(std::make_unique<Sheet>(QStringLiteral("Sheet1")));
    m_measure = [](const QString& text, const CellStyle&) { return int(text.size()) * 7; };
}

Workbook::~Workbook() = default;

Sheet& Workbook::sheet(int index) {
    // Indices count from 1, the vector from 0. An index outside the sheets gives the nearest
    // sheet, so callers that must reject a wrong index test it first. The clamp needs at least one
    // sheet.
    return *m_sheets[size_t(std::clamp(index, 1, sheetCount()) - 1)];
}

const Sheet& Workbook::sheet(int index) const {
    return *m_sheets[size_t(std::clamp(index, 1, sheetCount()) - 1)];
}

// Switching sheets is not a command and is not recorded for undo. An open bulk run keeps its own
// sheet number, and writeCell closes it at the next bulk write on another sheet.
void Workbook::setCurrentSheet(int index) {
    index = std::clamp(index, 1, sheetCount());
    if (index == m_current) return;
    m_current = index;
    if (m_repaint)
        emit currentSheetChanged(index);
    else
        m_pendingReset = true;
}

// Unlike sheet(), a wrong index is not clamped here but gives an empty name.
QString Workbook::sheetName(int index) const {
    if (index < 1 || index > sheetCount()) return QString();
    return sheet(index).name();
}

// The sheet at `index` is left out of the comparison, so it may be renamed to its own name in
// other letter case, such as "data" to "Data".
bool Workbook::sheetNameInUse(int index, const QString& name) const {
    for (int i = 1; i <= sheetCount(); ++i)
        if (i != index && sheet(i).name().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Trimming serves only to refuse a name of nothing but spaces; the name is stored as it was given.
// The former name goes into the command so that it can be put back.
bool Workbook::setSheetName(int index, const QString& name) {
    if (index < 1 || index > sheetCount() || name.trimmed().isEmpty()) return false;
    if (sheetNameInUse(index, name)) return false;
    execute(std::make_unique<RenameSheetCommand>(index, sheet(index).name(), name));
    return true;
}

QString Workbook::uniqueSheetName() const {
    // The search starts one past the number of sheets: with Sheet1 and Sheet3 it tries Sheet3,
    // finds it taken and returns Sheet4. It ends because there are finitely many sheets to collide
    // with.
    for (int k = sheetCount() + 1;; ++k) {
        const QString name = QStringLiteral("Sheet%1").arg(k);
        bool taken = false;
        for (const auto& s : m_sheets)
            if (s->name().compare(name, Qt::CaseInsensitive) == 0) taken = true;
        if (!taken) return name;
    }
}

bool Workbook::insertSheets(int position, int count) {
    // A workbook holds at most 255 sheets. Testing the count by itself first keeps the addition
    // after it from overflowing.
    if (count < 1 || count > 255 || sheetCount() + count > 255) return false;
    // A position one past the last sheet is allowed and appends.
    position = std::clamp(position, 1, sheetCount() + 1);
    std::vector<QString> names;
    for (int k = 0; k < count; ++k) {
        // Pick names one after another so none repeats.
        QString name;
        // Names chosen for earlier sheets of this call are not in m_sheets yet, so both lists are
        // searched. Inserting 2 sheets beside Sheet1 gives Sheet2 and then Sheet3.
        for (int n = sheetCount() + 1;; ++n) {
            name = QStringLiteral("Sheet%1").arg(n);
            bool taken = std::find(names.begin(), names.end(), name) != names.end();
            for (const auto& s : m_sheets)
                if (s->name().compare(name, Qt::CaseInsensitive) == 0) taken = true;
            if (!taken) break;
        }
        names.push_back(name);
    }
    execute(std::make_unique<InsertSheetsCommand>(position, std::move(names)));
    return true;
}

bool Workbook::deleteCurrentSheet() {
    // The last sheet stays, since the rest of the class counts on there being a current sheet.
    if (sheetCount() <= 1) return false;
    execute(std::make_unique<DeleteSheetCommand>(m_current));
    return true;
}

// A formula reports the negated kind of its result, so one number tells both the type and whether
// a formula stands behind it.
int16_t Workbook::cellType(int32_t row, int32_t column) const {
    if (!isValidCell(row, column)) return kTypeEmpty;
    const Sheet& s = current();
    const int16_t code = int16_t(s.kind(row, column));
    return s.isFormula(row, column) ? int16_t(-code) : code;
}

// Texts, errors and empty cells read as 0, the same as a cell outside the sheet. A logical gives
// its stored number.
double Workbook::number(int32_t row, int32_t column) const {
    if (!isValidCell(row, column)) return 0;
    const ValueKind k = current().kind(row, column);
    return k == ValueKind::Number || k == ValueKind::Logical ? current().numberAt(row, column)
                                                             : 0.0;
}

// There are two ways in. With repaint off, a plain value over a cell without a formula joins the
// open bulk run and is stored at once. Everything else becomes a command through changeCells,
// which first closes an open run in execute, so the changes keep their order.
bool Workbook::writeCell(int32_t row, int32_t column, CellContent content, const QString& text) {
    if (!isValidCell(row, column)) return false;
    if (!isCellEditable(row, column)) {
        announceRefusal();
        return false;
    }
    // A typed date brings its own date format.
    if (content.style == 0) content.style = current().styleAt(row, column);
    // A formula, or a write over one, goes through a command of its own, which keeps the
    // formula for undo.
    if (!m_repaint && content.formula.isEmpty() && !current().isFormula(row, column)) {
        // A run belongs to one sheet. Closing it resets m_bulk, so the test for sheet 0 below then
        // starts a new run for this one.
        if (m_bulk.sheet != m_current) closeBulkWrite();
        Sheet& s = current();
        if (m_bulk.sheet == 0) {
            // Sheet 0 means that no run is open, which works because sheets count from 1.
            m_bulk.sheet = m_current;
            m_bulk.text = text;
            m_bulk.bounds = CellRange{row, column, row, column};
        } else {
            // The bounds are one rectangle around the cells written: A1 and C3 give A1:C3.
            // closeBulkWrite recalculates from and announces all of it, including the cells
            // between that were not written.
            m_bulk.bounds.row1 = std::min(m_bulk.bounds.row1, row);
            m_bulk.bounds.row2 = std::max(m_bulk.bounds.row2, row);
            m_bulk.bounds.column1 = std::min(m_bulk.bounds.column1, column);
            m_bulk.bounds.column2 = std::max(m_bulk.bounds.column2, column);
        }
        if (m_recording) {
            // The former content has to be read before setContent replaces it. This record stands
            // in for a command per cell.
            CellContent former = s.content(row, column);
            CellListCommand::Written w{CellRef{row, column}, former.number, 0,
                                       former.style,         former.kind,   former.error};
            if (!former.text.isEmpty()) {
                m_bulk.texts.push_back(std::move(former.text));
                // The number is one more than the text's place in the list, because 0 says that
                // the former cell had no text.
                w.text = uint32_t(m_bulk.texts.size());
            }
            m_bulk.written.push_back(w);
        }
        // The value is in the sheet from here on, but formulas that read it keep their old results
        // until closeBulkWrite runs.
        s.setContent(row, column, content);
        return true;
    }
    // A blank content is passed as an empty list: the command's block names the cell, so the cell
    // is cleared.
    return changeCells(text, CellRange{row, column, row, column},
                       content.isBlank()
                           ? std::vector<StoredCell>{}
                           : std::vector<StoredCell>{{CellRef{row, column}, content}});
}

// The style is left at 0, so writeCell fills in the one the cell has already.
bool Workbook::setNumber(int32_t row, int32_t column, double value) {
    CellContent c;
    c.kind = ValueKind::Number;
    c.number = value;
    return writeCell(row, column, c, tr("Number"));
}

QString Workbook::entry(int32_t row, int32_t column) const {
    if (!isValidCell(row, column)) return QString();
    const CellContent c = current().content(row, column);
    // The formula has to be tested first: the kind of such a cell is that of its result, and the
    // switch would return the result. The equals sign is put back because parseEntry strips it
    // before storing.
    if (!c.formula.isEmpty()) return u'=' + c.formula;
    switch (c.kind) {
        case ValueKind::Number:
            // A date reads back as the date text that typing it again gives.
            if (isDateStyle(c.style))
                return formatNumber(c.number, m_styles.at(c.style).numberFormat, m_decimal);
            return generalNumberText(c.number, m_decimal);
        case ValueKind::Logical:
            return c.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ValueKind::Text:
            return c.text;
        case ValueKind::Error:
            return formulaErrorText(c.error);
        case ValueKind::Empty:
            break;
    }
    return QString();
}

// The tests run from the most explicit form to the least: formula, apostrophe, logical, error,
// number, and text for whatever is left. The style is only passed through; the date formats are
// looked at in typedEntry.
CellContent Workbook::parseEntry(const QString& text, QChar decimal, uint16_t style) {
    CellContent c;
    c.style = style;
    if (text.isEmpty()) return c;
    // A lone "=" has no formula behind it and falls through, to end as text.
    if (text.startsWith(u'=') && text.size() > 1) {
        c.formula = text.mid(1);
        c.kind = ValueKind::Number;  // set by recalculation
        return c;
    }
    // The apostrophe forces text and is not stored: '12 gives the text 12. An apostrophe alone
    // gives an empty cell.
    if (text.startsWith(u'\'')) {
        c.kind = ValueKind::Text;
        c.text = text.mid(1);
        if (c.text.isEmpty()) c.kind = ValueKind::Empty;
        return c;
    }
    // Logicals, errors and numbers are read without the spaces around them, but an entry that ends
    // up as text keeps them, as the last lines store `text` and not `t`.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        c.kind = ValueKind::Logical;
        c.number = t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        return c;
    }
    const FormulaError err = formulaErrorFromText(t);
    if (err != FormulaError::None) {
        c.kind = ValueKind::Error;
        c.error = err;
        return c;
    }
    // A percentage is stored as its fraction: 50% is read as 50 and stored as 0.5.
    QString n = t;
    double scale = 1;
    if (n.endsWith(u'%')) {
        n.chop(1);
        scale = 0.01;
    }
    // With a comma as decimal symbol, 1,5 becomes 1.5 for the reading below, while 1.5 is turned
    // into a word that cannot be read as a number and so stays text.
    if (decimal != u'.') {
        // With a comma decimal symbol a point is not a decimal point.
        if (n.contains(u'.')) n = QStringLiteral("x");
        n.replace(decimal, u'.');
    }
    bool ok = false;
    // With nothing left to read, as for an entry of only spaces or a lone percent sign, `ok` stays
    // false and the entry becomes text. The finite test does the same for a word such as inf that
    // would read as infinity.
    const double v = n.isEmpty() ? 0 : QLocale::c().toDouble(n, &ok);
    if (ok && std::isfinite(v)) {
        c.kind = ValueKind::Number;
        c.number = v * scale;
        return c;
    }
    c.kind = ValueKind::Text;
    c.text = text;
    return c;
}

CellContent Workbook::typedEntry(const QString& text, uint16_t style) {
    return typedEntry(text, style, m_decimal);
}

// parseEntry goes first, and a date is looked for only in what it left as text. An entry that
// reads as a number therefore stays a number, and a leading apostrophe keeps a date as text. The
// order of day and month follows the default locale, not the decimal symbol.
CellContent Workbook::typedEntry(const QString& text, uint16_t style, QChar decimal) {
    CellContent c = parseEntry(text, decimal, style);
    DateEntry date;
    if (c.kind != ValueKind::Text || text.startsWith(u'\'') ||
        !readDateEntry(text, QLocale(), date))
        return c;
    c.kind = ValueKind::Number;
    c.text.clear();
    c.number = date.serial;
    // A cell that has a date format already keeps it. Otherwise the entry's own format is merged
    // into the cell's style, so its font or lock stays, and the result is entered in the style
    // table even before a cell uses it.
    if (!isDateStyle(style)) {
        CellStyle dated = m_styles.at(style);
        dated.numberFormat = date.formatCode;
        c.style = m_styles.intern(dated);
    }
    return c;
}

bool Workbook::isDateStyle(uint16_t style) const {
    // Style 0 counts as no date format without a look into the table.
    return style != 0 && isDateFormat(m_styles.at(style).numberFormat);
}

// The cell is tested here as well as in writeCell, because its style is read before writeCell is
// reached.
bool Workbook::setEntry(int32_t row, int32_t column, const QString& text) {
    if (!isValidCell(row, column)) return false;
    return writeCell(row, column, typedEntry(text, current().styleAt(row, column)), tr("Entry"));
}

// Nothing is interpreted: "12" is stored as text, and so is "=A1". An empty string clears the
// value, while writeCell keeps the cell's style.
bool Workbook::setText(int32_t row, int32_t column, const QString& text) {
    CellContent c;
    if (!text.isEmpty()) {
        c.kind = ValueKind::Text;
        c.text = text;
    }
    return writeCell(row, column, c, tr("Text"));
}

// What the cell shows, with its number format applied. Unlike entry(), a formula cell gives its
// result here and not the formula.
QString Workbook::formattedText(int32_t row, int32_t column) const {
    if (!isValidCell(row, column)) return QString();
    const CellContent c = current().content(row, column);
    switch (c.kind) {
        case ValueKind::Number:
            return formatNumber(c.number, m_styles.at(c.style).numberFormat, m_decimal);
        case ValueKind::Logical:
            return c.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ValueKind::Text:
            return c.text;
        case ValueKind::Error:
            return formulaErrorText(c.error);
        case ValueKind::Empty:
            break;
    }
    return QString();
}

bool Workbook::isCellEditable(int32_t row, int32_t column) const {
    if (!isValidCell(row, column)) return false;
    // Both conditions are needed to refuse a cell: the sheet is protected and the cell's style is
    // locked.
    return !isProtected() || !cellStyle(row, column).locked;
}

bool Workbook::isBlockEditable(const CellRange& range) const {
    if (!isProtected()) return true;
    const CellRange block = clampRange(range);
    // Every cell of the block holds a format that unlocks it, or no cell is locked.
    int64_t unlocked = 0;
    bool editable = true;
    // Only stored cells are visited, which keeps a block of whole columns cheap. The first locked
    // one ends the search after its column.
    for (int32_t c = block.column1; c <= block.column2 && editable; ++c)
        current().forEachInColumn(c, block.row1, block.row2, [&](int32_t, const CellContent& cell) {
            if (m_styles.at(cell.style).locked)
                editable = false;
            else
                ++unlocked;
        });
    // Cells that are not stored have style 0. Where that style is locked, an unlocked block must
    // consist of stored cells throughout: 9 cells with 8 unlocked ones found means one bare,
    // locked cell, so the block is refused.
    return editable && (unlocked == block.cellCount() || !m_styles.at(0).locked);
}

// One refusal is announced until the flag is reset, so a tool that writes a thousand locked cells
// raises one message. beginUndoStep, commitUndoStep and refuseChangeOf reset it.
void Workbook::announceRefusal() {
    if (m_refusalAnnounced) return;
    m_refusalAnnounced = true;
    emit changeRefused(
        tr("The sheet is locked: its cells cannot be changed.\r\n\r\nUse Lock "
           "Sheet in the Format menu to unlock it."));
}

// True means refused, the opposite sense of isBlockEditable, and the message has been dealt with
// by then.
bool Workbook::refuseLocked(const CellRange& block) {
    if (isBlockEditable(block)) return false;
    announceRefusal();
    return true;
}

// For a caller that asks before it changes anything: the flag is reset first, so a refusal here is
// announced even if an earlier one was.
bool Workbook::refuseChangeOf(const CellRange& block) {
    m_refusalAnnounced = false;
    return refuseLocked(block);
}

// The lock is tested before the signal, so receivers hear only of edits that may start. They run
// before the cell changes and can still open an undo step. setEntry tests the lock again, in case
// a receiver changed it.
bool Workbook::userEdit(int32_t row, int32_t column, const QString& text) {
    if (!isCellEditable(row, column)) {
        announceRefusal();
        return false;
    }
    emit userEditStarting(row, column);
    return setEntry(row, column, text);
}

QString Workbook::rowHeading(int32_t row) const {
    // A line without an entry gives an empty string, which is why setRowHeading can drop an empty
    // heading.
    return current().layout().rowHeadings.value(row);
}

// Layout setters share one pattern: copy the current layout, change the copy and pass it to
// changeLayout. The true returned says the arguments were valid; if nothing differs, no command
// runs.
bool Workbook::setRowHeading(int32_t row, const QString& text) {
    if (row < 1 || row > kMaxRows) return false;
    SheetLayout after = current().layout();
    SetOrDrop(after.rowHeadings, row, row, text, text.isEmpty());
    changeLayout(tr("Heading"), after);
    return true;
}

QString Workbook::columnHeading(int32_t column) const {
    return current().layout().columnHeadings.value(column);
}

bool Workbook::setColumnHeading(int32_t column, const QString& text) {
    if (column < 1 || column > kMaxColumns) return false;
    SheetLayout after = current().layout();
    SetOrDrop(after.columnHeadings, column, column, text, text.isEmpty());
    changeLayout(tr("Heading"), after);
    return true;
}

// An empty sheet still counts as one row, so ranges cut to the used part keep an upper bound of at
// least 1. The column below follows the same rule.
int32_t Workbook::lastUsedRow() const { return std::max(1, current().lastRow()); }
int32_t Workbook::lastUsedColumn() const { return std::max(1, current().lastColumn()); }

void Workbook::setActiveCell(int32_t row, int32_t column) {
    row = std::clamp(row, 1, kMaxRows);
    column = std::clamp(column, 1, kMaxColumns);
    // Read before the change, to tell whether the cell really moves. The selection signal is sent
    // in either case, because a larger selection may have shrunk to this one cell.
    const CellRef before = current().activeCell();
    current().setActiveCellRef(CellRef{row, column});
    current().setSelectionRanges({CellRange{row, column, row, column}});
    emit selectionChanged();
    if (!(before == CellRef{row, column})) emit activeCellChanged(row, column);
}

void Workbook::setSelection(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    const CellRange r = clampRange(CellRange{row1, column1, row2, column2});
    current().setSelectionRanges({r});
    const CellRef active = current().activeCell();
    // The active cell stays if it lies in the new selection: B2 stays active when A1:C3 is
    // selected. Otherwise the range's top left cell takes over.
    if (!r.contains(active.row, active.column)) {
        current().setActiveCellRef(CellRef{r.row1, r.column1});
        emit activeCellChanged(r.row1, r.column1);
    }
    emit selectionChanged();
}

// Unlike setSelection, this moves the active cell to the new range in every case. Overlapping or
// repeated ranges are kept as they come.
void Workbook::addSelection(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    const CellRange r = clampRange(CellRange{row1, column1, row2, column2});
    std::vector<CellRange> ranges = current().selection();
    ranges.push_back(r);
    current().setSelectionRanges(std::move(ranges));
    current().setActiveCellRef(CellRef{r.row1, r.column1});
    emit activeCellChanged(r.row1, r.column1);
    emit selectionChanged();
}

// This index counts from 0, unlike sheet numbers. Outside the list a default range is returned.
CellRange Workbook::selectionRange(int index) const {
    const auto& ranges = current().selection();
    if (index < 0 || index >= int(ranges.size())) return CellRange{};
    return ranges[size_t(index)];
}

QString Workbook::rangeAddress(const CellRange& r) {
    const QString first = columnLetters(r.column1) + QString::number(r.row1);
    if (r.row1 == r.row2 && r.column1 == r.column2) return first;
    return first + u':' + columnLetters(r.column2) + QString::number(r.row2);
}

// Accepts forms such as "$A$1:B2, C3". Empty text is valid and gives no ranges, which lets
// setPrintArea clear the area. When the result is false, `out` may hold the parts read before the
// wrong one.
bool Workbook::parseAddressList(const QString& text, std::vector<CellRange>& out) {
    out.clear();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return true;
    for (const QString& part : trimmed.split(u',')) {
        const QStringList corners = part.trimmed().remove(u'$').split(u':');
        if (corners.size() > 2) return false;
        CellRange r;
        for (int k = 0; k < corners.size(); ++k) {
            const QString& s = corners[k];
            // The leading letters are the column and the rest must read as a whole number, so "A",
            // "12" and "A1x" are refused. An empty part, as after a trailing comma, fails here
            // too.
            int i = 0;
            while (i < s.size() && s[i].isLetter()) ++i;
            const int32_t column = columnFromLetters(s.left(i));
            bool ok = false;
            const int32_t row = s.mid(i).toInt(&ok);
            if (column < 1 || !ok || row < 1 || row > kMaxRows) return false;
            // The first corner sets the whole range, so an address without a colon is one cell.
            // The second moves only the far corner; normalizing afterwards puts C3:A1 in order.
            if (k == 0)
                r = CellRange{row, column, row, column};
            else {
                r.row2 = row;
                r.column2 = column;
            }
        }
        out.push_back(r.normalized());
    }
    return true;
}

QString Workbook::selectionText() const {
    QStringList parts;
    for (const CellRange& r : current().selection()) parts << rangeAddress(r);
    return parts.join(u',');
}

// Returns only cells that hold something, column after column, as copies that stay valid when the
// sheet changes.
std::vector<StoredCell> Workbook::storedCells(int sheetIndex, const CellRange& block) const {
    std::vector<StoredCell> out;
    const Sheet& s = sheet(sheetIndex);
    // A copy given up part way is not used: the edit that asked for it gives up too.
    for (int32_t c = block.column1; c <= block.column2 && !EditInterrupted(); ++c)
        s.forEachInColumn(c, block.row1, block.row2, [&](int32_t row, const CellContent& content) {
            out.push_back({CellRef{row, c}, content});
        });
    return out;
}

// `after` is the whole new content of the block: cells missing from it end up empty. The former
// cells are copied while the sheet is unchanged. Values of an open bulk run are in the sheet
// already and so in that copy; execute then closes the run, which puts it before this change.
bool Workbook::changeCells(const QString& text, const CellRange& block,
                           std::vector<StoredCell> after) {
    if (refuseLocked(block) || EditInterrupted()) return false;
    execute(std::make_unique<CellBlockCommand>(text, m_current, block,
                                               storedCells(m_current, block), std::move(after)));
    return true;
}

void Workbook::changeLayout(const QString& text, const SheetLayout& after) {
    // An unchanged layout makes no command, so it neither adds to the undo step nor marks the
    // workbook as modified.
    if (after == current().layout()) return;
    execute(std::make_unique<LayoutCommand>(text, m_current, current().layout(), after));
}

// Ends a run of writes collected while repaint was off. It must run before anything that records,
// undoes or recalculates, or the run would be recorded after a later change and its formulas would
// stay stale.
void Workbook::closeBulkWrite() {
    if (m_bulk.sheet == 0) return;
    BulkWrite bulk = std::move(m_bulk);
    // A move leaves plain members such as the sheet number as they were, so the reset is needed.
    // It comes before the signals, so that a receiver that writes again starts a new run and does
    // not enter this one.
    m_bulk = BulkWrite{};
    // The formulas that read the written cells are computed once, for the whole run.
    recalculateFrom(bulk.sheet, {bulk.bounds});
    notifyCells(bulk.sheet, bulk.bounds);
    if (m_recording && !bulk.written.empty()) {
        record(std::make_unique<CellListCommand>(bulk.text, bulk.sheet, bulk.bounds,
                                                 std::move(bulk.written), std::move(bulk.texts)));
        emit undoStepChanged();
    }
    emit modified();
}

void Workbook::restoreCells(int sheetIndex, const std::vector<CellRange>& places,
                            const std::vector<StoredCell>& cells, const CellRange& bounds) {
    Sheet& s = sheet(sheetIndex);
    // All places are cleared before a cell is set, so overlapping places cannot wipe cells just
    // put back. Cells that had been empty are not in the list and stay cleared.
    for (const CellRange& place : places) s.clearBlock(place);
    for (const StoredCell& cell : cells)
        s.setContent(cell.first.row, cell.first.column, cell.second);
    recalculateFrom(sheetIndex, places);
    notifyCells(sheetIndex, bounds);
}

// For a caller that has put the cells back itself; what is left is recalculation and the signal.
void Workbook::cellsRestored(int sheetIndex, const CellRange& bounds) {
    recalculateFrom(sheetIndex, {bounds});
    notifyCells(sheetIndex, bounds);
}

namespace {

// Where a block of cells lay before a structural step: none, one or two blocks (the part before
// the step and the part it moved; lines it inserted held nothing). False for a block the step's
// band holds in part.
bool blocksBeforeStep(const CellRange& block, const LineChange& change,
                      std::vector<CellRange>& out) {
    // "Across" runs along the lines and decides whether the step's band touches the block; "along"
    // runs in the moving direction. A block beside the band did not move and is returned as it is.
    const int32_t across1 = change.rows ? block.column1 : block.row1;
    const int32_t across2 = change.rows ? block.column2 : block.row2;
    if (across2 < change.bandFirst || across1 > change.bandLast) {
        out.push_back(block);
        return true;
    }
    if (across1 < change.bandFirst || across2 > change.bandLast) return false;
    const int32_t along1 = change.rows ? block.row1 : block.column1;
    const int32_t along2 = change.rows ? block.row2 : block.column2;
    const auto part = [&](int32_t from, int32_t to, int32_t by) {
        if (from > to) return;
        CellRange r = block;
        (change.rows ? r.row1 : r.column1) = from + by;
        (change.rows ? r.row2 : r.column2) = to + by;
        out.push_back(r);
    };
    // Block rows 3 to 10, with 2 rows inserted at 5: rows 3 to 4 stay, and 7 to 10 lay in 5 to 8.
    // With 2 rows deleted at 5 instead, rows 5 to 10 lay in 7 to 12. A part whose start lies past
    // its end adds nothing.
    part(along1, std::min(along2, change.first - 1), 0);
    if (change.insert)
        part(std::max(along1, change.first + change.count), along2, -change.count);
    else
        part(std::max(along1, change.first), along2, change.count);
    return true;
}

}  // namespace

// Adds an executed change to the undo step in the cheapest form that can still be undone. Changes
// of cells on one sheet in a row are merged into one run; others are kept as commands in their
// order.
void Workbook::record(std::unique_ptr<GridCommand> command) {
    const int sheetIndex = command->cellSheet();
    // Sheet 0 marks a command that cannot be merged into a run of cells, so it is kept whole.
    if (sheetIndex == 0) {
        m_step.push_back(std::move(command));
        return;
    }
    // A change after structural steps that follow a run of the same sheet: when every cell it
    // changed lay, before those steps, in the run's places (or in a line a step inserted, which
    // the step's undo takes away), the run's copies put it back and the change keeps nothing,
    // so that a tool's steps keep one copy of the cells they reach.
    std::vector<const LineChange*> steps;
    size_t k = m_step.size();
    // Walks back over the structural steps at the end of the list. They are collected newest
    // first, which is the order in which a place has to be traced back through them.
    for (; k > 0; --k) {
        const auto* line = dynamic_cast<const LineStepCommand*>(m_step[k - 1].get());
        if (!line || line->sheet() != sheetIndex) break;
        steps.push_back(&line->change());
    }
    if (!steps.empty() && k > 0 && m_step[k - 1]->cellSheet() == sheetIndex)
        if (const auto* run = dynamic_cast<const CellRunCommand*>(m_step[k - 1].get())) {
            // Takes the former cells out of the command. They are needed in both outcomes below:
            // to test whether the older run holds them, or to become a run of their own.
            FormerCells former = command->takeFormerCells();
            bool held = true;
            for (const CellRange& place : former.places) {
                std::vector<CellRange> blocks{place};
                // Each pass turns places after a step into places before it, and the result is the
                // input for the next older step. At the end the blocks are in the coordinates of
                // the run.
                for (const LineChange* change : steps) {
                    std::vector<CellRange> before;
                    for (const CellRange& b : blocks)
                        held = held && blocksBeforeStep(b, *change, before);
                    blocks = std::move(before);
                }
                // Each traced block must lie in what the run kept. A single miss means that the
                // older copies cannot restore the change.
                for (const CellRange& b : blocks) held = held && run->holds(b);
                if (!held) break;
            }
            if (held) {
                // Nothing is added: undoing the steps moves the cells back, and the run then
                // overwrites them. The last step takes this change's title, so undoText names the
                // latest action.
                m_step.back()->retitle(command->text());
                return;
            }
            // The new run goes after the steps, so undo puts its cells back before it reverses
            // them.
            m_step.push_back(std::make_unique<CellRunCommand>(command->text(), std::move(former)));
            return;
        }
    if (!m_step.empty() && m_step.back()->cellSheet() == sheetIndex)
        if (auto* run = dynamic_cast<CellRunCommand*>(m_step.back().get())) {
            // The last command is a run of the same sheet with nothing in between, so the former
            // cells join it and no new command is added.
            run->join(command->text(), command->takeFormerCells());
            return;
        }
    // Undo is all a recorded change is asked for: its cells after the change go with it.
    m_step.push_back(std::make_unique<CellRunCommand>(command->text(), command->takeFormerCells()));
}

// The number of cell copies the whole step holds, a measure of what undo costs in memory. Cells of
// a bulk run that is still open are not counted.
size_t Workbook::undoStepCells() const {
    size_t cells = 0;
    for (const auto& command : m_step) cells += command->keptCells();
    return cells;
}

// The way by which commands reach the sheet. The open bulk run is closed first, so its record
// comes before this one. record() follows redo because it takes the former cells out of the
// command. When nothing is recorded, the command is dropped after its redo.
void Workbook::execute(std::unique_ptr<GridCommand> command) {
    closeBulkWrite();
    command->redo(*this);
    if (m_recording) {
        record(std::move(command));
        emit undoStepChanged();
    }
    emit modified();
}

void Workbook::applyCells(int sheetIndex, const CellRange& block,
                          const std::vector<StoredCell>& cells) {
    Sheet& s = sheet(sheetIndex);
    s.clearBlock(block);
    // Cells are set in list order, so the last of several entries for one cell wins; pasteText
    // depends on this.
    for (const StoredCell& cell : cells)
        s.setContent(cell.first.row, cell.first.column, cell.second);
    recalculateFrom(sheetIndex, {block});
    notifyCells(sheetIndex, block);
}

void Workbook::applyMovedCells(int sheetIndex, const CellRange& block,
                               const std::vector<StoredCell>& cells,
                               const std::vector<StoredCell>& formulas) {
    Sheet& s = sheet(sheetIndex);
    s.clearBlock(block);
    for (const StoredCell& cell : cells)
        s.setContent(cell.first.row, cell.first.column, cell.second);
    CellRange bounds = block;
    // The block's cells changed, and so did the formulas rewritten outside it: those, and every
    // formula that reads them, are computed again.
    std::vector<CellRange> changed{block};
    changed.reserve(formulas.size() + 1);
    for (const StoredCell& cell : formulas) {
        s.setContent(cell.first.row, cell.first.column, cell.second);
        changed.push_back(
            CellRange{cell.first.row, cell.first.column, cell.first.row, cell.first.column});
        // The signal covers one rectangle around the block and the rewritten formulas: block B2:B9
        // with a formula in D1 gives B1:D9.
        bounds.row1 = std::min(bounds.row1, cell.first.row);
        bounds.row2 = std::max(bounds.row2, cell.first.row);
        bounds.column1 = std::min(bounds.column1, cell.first.column);
        bounds.column2 = std::max(bounds.column2, cell.first.column);
    }
    recalculateFrom(sheetIndex, changed);
    notifyCells(sheetIndex, bounds);
}

// For cells that were written straight into the sheet before this call. `before` holds the former
// content of `block`, and the change is recorded after the fact without running a command.
void Workbook::adoptCells(const CellRange& changed, const CellRange& block,
                          std::vector<StoredCell> before, const QString& text) {
    closeBulkWrite();
    // Written straight into a sheet whose cells are locked: the cells are put back as they were.
    if (refuseLocked(changed)) {
        restoreCells(m_current, {block}, before, block);
        return;
    }
    recalculateFrom(m_current, {changed, block});
    notifyCells(m_current, changed);
    if (m_recording) {
        // Redo is never asked of a recorded command: only undo.
        record(std::make_unique<CellBlockCommand>(text, m_current, block, std::move(before),
                                                  std::vector<StoredCell>{}));
        emit undoStepChanged();
    }
    emit modified();
}

// Replaces the whole layout without recording it. changeLayout is the way in for user changes,
// since it wraps the old and the new layout in a command.
void Workbook::setLayout(int sheetIndex, const SheetLayout& layout) {
    sheet(sheetIndex).layout() = layout;
    if (m_repaint)
        emit layoutChanged(sheetIndex);
    else
        m_pendingReset = true;
}

// Takes over the sheets, which may hold cells already, and makes the first of them current.
void Workbook::insertSheetObjects(int position, std::vector<std::unique_ptr<Sheet>> sheets) {
    position = std::clamp(position, 1, sheetCount() + 1);
    m_sheets.insert(m_sheets.begin() + (position - 1), std::make_move_iterator(sheets.begin()),
                    std::make_move_iterator(sheets.end()));
    m_current = position;
    if (m_repaint) {
        emit sheetsChanged();
        emit currentSheetChanged(m_current);
    } else {
        m_pendingReset = true;
    }
}

// Hands the sheet with all its cells to the caller, which lets a deleted sheet be put back
// unchanged. Null means that the index was wrong or that it is the last sheet.
std::unique_ptr<Sheet> Workbook::takeSheet(int index) {
    if (index < 1 || index > sheetCount() || sheetCount() <= 1) return nullptr;
    std::unique_ptr<Sheet> s = std::move(m_sheets[size_t(index - 1)]);
    m_sheets.erase(m_sheets.begin() + (index - 1));
    // Runs after the erase, so sheetCount() is the new number. With sheet 3 current, taking sheet
    // 1 makes it 2; taking sheet 3 itself, the last of three, is clamped to 2.
    m_current = std::clamp(m_current > index ? m_current - 1 : m_current, 1, sheetCount());
    if (m_repaint) {
        emit sheetsChanged();
        emit currentSheetChanged(m_current);
    } else {
        m_pendingReset = true;
    }
    return s;
}

// Sets the name without testing for duplicates; setSheetName has done that before the command is
// made.
void Workbook::renameSheet(int index, const QString& name) {
    if (index < 1 || index > sheetCount()) return;
    sheet(index).setName(name);
    if (m_repaint)
        emit sheetsChanged();
    else
        m_pendingReset = true;
}

void Workbook::notifyCells(int sheetIndex, const CellRange& range) {
    if (!m_repaint) {
        // While repaint is off the single ranges are not remembered, only that something changed.
        // setRepaint(true) then announces the whole content once.
        m_pendingReset = true;
        return;
    }
    emit cellsChanged(sheetIndex, range);
}

// Recomputes all formulas, as needed after the contents were replaced. Formulas read cells of
// their own sheet, so the sheets can be taken one after another.
void Workbook::recalculate() {
    for (int si = 1; si <= sheetCount(); ++si) {
        Sheet& s = sheet(si);
        if (s.formulaCount() == 0) continue;
        std::vector<uint64_t> keys;
        keys.reserve(s.formulaCount());
        s.forEachFormula([&](const Sheet::FormulaCell& f) {
            // evaluateFormulas expects each key it is given to be marked 1 beforehand, here and in
            // recalculateFrom.
            s.setRecalcState(f.row, f.column, 1);
            keys.push_back(cellKey(f.row, f.column));
        });
        evaluateFormulas(si, keys);
    }
}

void Workbook::recalculateFrom(int si, const std::vector<CellRange>& changed) {
    Sheet& s = sheet(si);
    if (s.formulaCount() == 0) return;
    const FormulaDependencies& index = s.dependencies();
    // The formulas to compute again: those written into the changed cells, and every formula
    // that reads a cell whose value may have changed, followed until none is left.
    std::vector<uint64_t> keys;
    std::vector<CellRange> queue;
    auto mark = [&](uint64_t key) {
        // A key holds the row in the upper 32 bits and the column in the lower, so sorted keys run
        // row by row.
        const int32_t row = int32_t(key >> 32), column = int32_t(key & 0xFFFFFFFF);
        // A marked formula is not queued twice. This also ends the search when formulas refer to
        // each other in a circle.
        if (s.recalcState(row, column) != 0) return;
        s.setRecalcState(row, column, 1);
        keys.push_back(key);
        queue.push_back(CellRange{row, column, row, column});
    };
    for (CellRange block : changed) {
        block = clampRange(block);
        // Computed in 64 bits, since whole rows and columns together can exceed 32.
        const int64_t area =
            (int64_t(block.row2) - block.row1 + 1) * (int64_t(block.column2) - block.column1 + 1);
        // The shorter way is taken: for a block of a million cells on a sheet with 20 formulas,
        // the 20 formulas are tested and not the million cells.
        if (area > int64_t(s.formulaCount())) {
            s.forEachFormula([&](const Sheet::FormulaCell& f) {
                if (block.contains(f.row, f.column)) mark(cellKey(f.row, f.column));
            });
        } else {
            for (int32_t c = block.column1; c <= block.column2; ++c)
                for (int32_t r = block.row1; r <= block.row2; ++r)
                    if (s.isFormula(r, c)) mark(cellKey(r, c));
        }
        // The block itself is queued as well, because readers of its plain values must follow too.
        // If A1 changes, B1 reads A1 and C1 reads B1, the block finds B1, and B1, queued in turn,
        // finds C1.
        queue.push_back(block);
    }
    while (!queue.empty()) {
        const CellRange block = queue.back();
        queue.pop_back();
        index.readersOf(block, [&](uint32_t formula) { mark(s.formulaKey(formula)); });
    }
    if (!keys.empty()) evaluateFormulas(si, keys);
}

void Workbook::evaluateFormulas(int si, const std::vector<uint64_t>& keys) {
    Sheet& s = sheet(si);
    const FormulaDependencies& index = s.dependencies();
    // The sheet marks the formulas to compute: 1 not yet, 2 under way (a second visit is a
    // cycle), 3 done. A formula it does not mark keeps the value it has. Every mark is cleared
    // at the end, whatever happens.
    struct Clear {
        Sheet& s;
        const std::vector<uint64_t>& keys;
        bool done = false;
        void operator()() {
            if (done) return;
            done = true;
            for (const uint64_t key : keys)
                s.setRecalcState(int32_t(key >> 32), int32_t(key & 0xFFFFFFFF), 0);
        }
        ~Clear() { (*this)(); }
    } clear{s, keys};
    // An inside-out rectangle: the first cell touched sets all four sides through min and max. Row
    // 0 at the end says that no result changed.
    CellRange touched{kMaxRows + 1, kMaxColumns + 1, 0, 0};
    const auto stateOf = [&](uint64_t key) {
        return s.recalcState(int32_t(key >> 32), int32_t(key & 0xFFFFFFFF));
    };
    const auto setState = [&](uint64_t key, uint8_t state) {
        s.setRecalcState(int32_t(key >> 32), int32_t(key & 0xFFFFFFFF), state);
    };
    auto pending = [&](uint64_t key) { return stateOf(key) == 1; };
    // The formulas still to compute that a formula reads: through each cell of a small range,
    // through the formulas to compute when the range is larger than their number; appended to
    // `out`.
    auto dependencies = [&](uint64_t key, std::vector<uint64_t>& out) {
        const std::vector<CellRange>* ranges =
            index.references(s.formulaId(int32_t(key >> 32), int32_t(key & 0xFFFFFFFF)));
        if (!ranges) return;
        for (const CellRange& r : *ranges) {
            const int64_t area =
                (int64_t(r.row2) - r.row1 + 1) * (int64_t(r.column2) - r.column1 + 1);
            // The same choice as in recalculateFrom: look at the cells of the range, or test each
            // formula to compute against it, whichever is fewer.
            if (area <= int64_t(keys.size())) {
                for (int32_t c = r.column1; c <= r.column2; ++c)
                    for (int32_t row = r.row1; row <= r.row2; ++row)
                        if (s.recalcState(row, c) == 1) out.push_back(cellKey(row, c));
            } else {
                for (const uint64_t k : keys) {
                    const int32_t row = int32_t(k >> 32), column = int32_t(k & 0xFFFFFFFF);
                    if (r.contains(row, column) && pending(k)) out.push_back(k);
                }
            }
        }
    };
    std::function<void(uint64_t)> evaluate;
    // The way a formula gets at a cell. A cell under way gives the circular error, and one not yet
    // computed is evaluated first, so the value read below is current.
    CellReader read = [&](int32_t row, int32_t column) -> FormulaValue {
        if (!isValidCell(row, column)) return FormulaValue::fromError(FormulaError::Ref);
        const uint8_t state = s.recalcState(row, column);
        if (state == 2) return FormulaValue::fromError(FormulaError::Circular);
        if (state == 1) evaluate(cellKey(row, column));  // a read the references did not name
        FormulaValue v;
        v.kind = s.kind(row, column);
        v.number = s.numberAt(row, column);
        if (v.kind == ValueKind::Text) v.text = s.textAt(row, column);
        v.error = s.errorAt(row, column);
        return v;
    };
    auto compute = [&](uint64_t key) {
        const int32_t row = int32_t(key >> 32), column = int32_t(key & 0xFFFFFFFF);
        const Sheet::FormulaCell* f = s.formulaAt(row, column);
        FormulaValue v = !f || !f->node
                             ? FormulaValue::fromError(FormulaError::Ref)
                             : evaluateFormula(*f->node, read, f->references, row, column);
        // A formula that yields nothing, such as a reference to an empty cell, shows 0.
        if (v.kind == ValueKind::Empty) v = FormulaValue::fromNumber(0);
        // Only a result that differs is stored and widens the announced area, so a recalculation
        // that changes nothing sends no signal.
        if (s.kind(row, column) != v.kind || s.numberAt(row, column) != v.number ||
            s.textAt(row, column) != v.text || s.errorAt(row, column) != v.error) {
            s.setFormulaResult(row, column, v.kind, v.number, v.text, v.error);
            touched.row1 = std::min(touched.row1, row);
            touched.row2 = std::max(touched.row2, row);
            touched.column1 = std::min(touched.column1, column);
            touched.column2 = std::max(touched.column2, column);
        }
    };
    // Each cell is computed after the formula cells it reads, with a stack of its own in place
    // of the call stack: a running total down a column is a chain as long as the column, far
    // deeper than recursion could follow.
    // The reads of the formulas on the stack lie one after another in `reads`, each formula's
    // from `first` on, so that a formula costs no allocation of its own.
    struct Pending {
        uint64_t key;
        // Places in `reads` and not pointers, because `reads` may be reallocated as it grows.
        size_t first;
        size_t next;
    };
    std::vector<Pending> stack;
    std::vector<uint64_t> reads;
    evaluate = [&](uint64_t start) {
        // A read the references did not name starts a run of its own above the current one.
        const size_t base = stack.size();
        auto enter = [&](uint64_t key) {
            // Marked as under way before its reads are followed, so that a chain leading back here
            // is seen as a cycle.
            setState(key, 2);
            const size_t first = reads.size();
            dependencies(key, reads);
            stack.push_back(Pending{key, first, first});
        };
        enter(start);
        while (stack.size() > base) {
            Pending& top = stack.back();
            // The top formula's reads are the last ones.
            if (top.next < reads.size()) {
                // The key is copied and `next` advanced before enter() is called, because enter()
                // grows the stack and `top` may then refer to freed memory.
                const uint64_t key = reads[top.next++];
                // A read that is done or under way is skipped. For A1 = B1 and B1 = A1: A1 enters,
                // then B1; A1 is under way, so B1 is computed and gets the circular error from
                // reading it, and A1 then reads that error from B1.
                if (pending(key)) enter(key);
                continue;
            }
            // Computing may run a nested evaluation, which grows the stack.
            const Pending done = top;
            compute(done.key);
            setState(done.key, 3);
            // Drops this formula's reads, so that those of the formula below it are the last ones
            // again.
            reads.resize(done.first);
            stack.pop_back();
        }
    };
    // In row order, so that a cycle is entered where a reader of the sheet would start.
    std::vector<uint64_t> order = keys;
    std::sort(order.begin(), order.end());
    for (uint64_t key : order)
        if (pending(key)) evaluate(key);
    // Cleared before the signal, whose receivers may change cells again.
    clear();
    if (touched.row2 > 0) notifyCells(si, touched);
}

// For All the list stays empty and the block loses values and formats. Formats keeps the values
// with style 0 and drops cells that had only a format; the remaining kind keeps the formats and
// drops the values.
bool Workbook::clearRange(const CellRange& range, ClearKind kind) {
    const CellRange r = clampRange(range);
    std::vector<StoredCell> after;
    if (kind != ClearKind::All) {
        for (StoredCell cell : storedCells(m_current, r)) {
            if (kind == ClearKind::Formats) {
                cell.second.style = 0;
                if (!cell.second.hasValue()) continue;
            } else {
                if (cell.second.style == 0) continue;
                cell.second = styleOnly(cell.second.style);
            }
            after.push_back(cell);
        }
    }
    return changeCells(tr("Clear"), r, std::move(after));
}

bool Workbook::fillDown(const CellRange& range) {
    const CellRange r = clampRange(range);
    return changeCells(tr("Fill Down"), r, filledCells(current(), r, kDown, kAcross));
}

// The same fill as fillDown with the axes exchanged: the first column is the source and the rows
// are the lines.
bool Workbook::fillRight(const CellRange& range) {
    const CellRange r = clampRange(range);
    return changeCells(tr("Fill Right"), r, filledCells(current(), r, kAcross, kDown));
}

bool Workbook::deleteRange(const CellRange& range, ShiftKind shift) {
    const ShiftedBlock moved = shiftedBlock(range, shift);
    // The test covers everything up to the sheet's end and not just the deleted range, because the
    // cells behind it move.
    if (refuseLocked(moved.block)) return false;
    const LineChange change = lineChange(moved, false);
    execute(std::make_unique<LineStepCommand>(tr("Delete"), m_current, change));
    // Gets the caller's shift and not the expanded one, since the layout follows only when whole
    // lines were asked for. Cells and layout are two commands, with the layout second.
    moveLineLayout(tr("Delete"), shift, change.first, change.count, false);
    return true;
}

bool Workbook::deleteCellsUp(int32_t column, std::vector<int32_t> rows) {
    if (column < 1 || column > kMaxColumns) return false;
    // The rows must be sorted and free of duplicates, since the position found by the binary
    // search below serves as a count of deleted rows.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](int32_t r) { return r < 1 || r > kMaxRows; }),
        rows.end());
    if (rows.empty()) return false;
    LinesDeleted deleted;
    deleted.rows = true;
    deleted.bandFirst = deleted.bandLast = column;
    deleted.lines = std::move(rows);
    const CellRange block{deleted.lines.front(), column, kMaxRows, column};
    std::vector<StoredCell> after;
    for (StoredCell cell : storedCells(m_current, block)) {
        const auto at =
            std::lower_bound(deleted.lines.begin(), deleted.lines.end(), cell.first.row);
        // `at` is the first deleted row not above the cell. A cell in a deleted row goes; others
        // move up by the number of deleted rows above them: with rows 3 and 5 deleted, row 4 goes
        // to 3 and row 6 to 4.
        if (at != deleted.lines.end() && *at == cell.first.row) continue;
        cell.first.row -= int32_t(at - deleted.lines.begin());
        if (!cell.second.formula.isEmpty())
            cell.second.formula = formulaAfterLinesDeleted(cell.second.formula, deleted);
        after.push_back(cell);
    }
    // The block serves as the reach too: formulas elsewhere can be affected only if they name a
    // cell from the first deleted row down in this column.
    return moveAndFollow(
        tr("Delete"), block, std::move(after),
        [&](const QString& formula) { return formulaAfterLinesDeleted(formula, deleted); }, block);
}

bool Workbook::insertRange(const CellRange& range, ShiftKind shift) {
    const ShiftedBlock moved = shiftedBlock(range, shift);
    // As with deletion, the whole block to the sheet's end must be unlocked. Cells pushed past the
    // end leave the sheet, and stepLines keeps them for undo.
    if (refuseLocked(moved.block)) return false;
    const LineChange change = lineChange(moved, true);
    execute(std::make_unique<LineStepCommand>(tr("Insert"), m_current, change));
    moveLineLayout(tr("Insert"), shift, change.first, change.count, true);
    return true;
}

namespace {

// The cells from the step's first line to the sheet's end, in its band: all that it may move.
CellRange steppedBlock(const LineChange& change) {
    return change.rows ? CellRange{change.first, change.bandFirst, kMaxRows, change.bandLast}
                       : CellRange{change.bandFirst, change.first, change.bandLast, kMaxColumns};
}

// The cells a step takes off the sheet: the deleted lines, or those an insert pushes past the
// sheet's end.
CellRange goneBlock(const LineChange& change) {
    const int32_t end = change.rows ? kMaxRows : kMaxColumns;
    // Inserting 3 rows takes off the last 3 rows of the band. If fewer rows than that lie from the
    // insertion on, the loss starts at the insertion itself.
    const int32_t first =
        change.insert ? std::max(change.first, end - change.count + 1) : change.first;
    const int32_t last = change.insert ? end : std::min(end, change.first + change.count - 1);
    return change.rows ? CellRange{first, change.bandFirst, last, change.bandLast}
                       : CellRange{change.bandFirst, first, change.bandLast, last};
}

// Where a cell stands after the step; false when the step takes it off the sheet.
bool cellAfterStep(CellRef& cell, const LineChange& change) {
    // The cell is changed in place through this reference. Beside the band or before the first
    // line it stays put. With 2 rows inserted at 5, row 5 becomes 7 and row 4 stays.
    int32_t& along = change.rows ? cell.row : cell.column;
    const int32_t across = change.rows ? cell.column : cell.row;
    if (across < change.bandFirst || across > change.bandLast || along < change.first) return true;
    if (change.insert) {
        along += change.count;
        return along <= (change.rows ? kMaxRows : kMaxColumns);
    }
    if (along < change.first + change.count) return false;
    along -= change.count;
    return true;
}

}  // namespace

void Workbook::stepLines(int sheetIndex, const LineChange& change, std::vector<StoredCell>& gone,
                         std::vector<Sheet::FormerReferences>& former) {
    Sheet& s = sheet(sheetIndex);
    // Only the cells the step takes off are kept; the rest move in place.
    gone = storedCells(sheetIndex, goneBlock(change));
    former.clear();
    std::vector<CellRef> mayChange;
    s.shiftLines(change, mayChange, &former);
    std::vector<CellRange> changed;
    changed.reserve(mayChange.size());
    for (const CellRef& cell : mayChange)
        changed.push_back(CellRange{cell.row, cell.column, cell.row, cell.column});
    recalculateFrom(sheetIndex, changed);
    notifyCells(sheetIndex, steppedBlock(change));
}

void Workbook::unstepLines(int sheetIndex, const LineChange& change,
                           const std::vector<StoredCell>& gone,
                           const std::vector<Sheet::FormerReferences>& former) {
    Sheet& s = sheet(sheetIndex);
    LineChange inverse = change;
    // Deleting what was inserted, or inserting what was deleted, on the same lines and band, moves
    // the remaining cells back to their places.
    inverse.insert = !change.insert;
    std::vector<CellRef> mayChange;
    s.shiftLines(inverse, mayChange, nullptr);
    std::vector<CellRange> changed;
    changed.reserve(mayChange.size() + former.size() + 1);
    // The references the step changed, as they were: a reference made #REF!, or a range the
    // step grew or shrank, is not put back by the inverse step alone.
    for (const Sheet::FormerReferences& f : former) {
        // `f.cell` is where the formula stands after the step, so it is first moved through the
        // inverse to its place before it.
        CellRef at = f.cell;
        cellAfterStep(at, inverse);
        if (s.setFormulaReferences(at.row, at.column, f))
            changed.push_back(CellRange{at.row, at.column, at.row, at.column});
    }
    for (const StoredCell& cell : gone)
        s.setContent(cell.first.row, cell.first.column, cell.second);
    for (const CellRef& cell : mayChange)
        changed.push_back(CellRange{cell.row, cell.column, cell.row, cell.column});
    // The restored cells need recalculation too, both for formulas among them and for those that
    // read them.
    if (!gone.empty()) changed.push_back(goneBlock(change));
    recalculateFrom(sheetIndex, changed);
    notifyCells(sheetIndex, steppedBlock(change));
}

void Workbook::moveLineLayout(const QString& text, ShiftKind shift, int32_t first, int32_t count,
                              bool insert) {
    // When only part of the lines moves, the lines themselves stay, and so do their heights,
    // widths and headings.
    if (shift != ShiftKind::WholeRows && shift != ShiftKind::WholeColumns) return;
    SheetLayout after = current().layout();
    MoveLineLayout(after, shift == ShiftKind::WholeRows, first, count, insert);
    changeLayout(text, after);
}

// Sorts the rows of the block, or its columns when byRows is false. Keys are row or column numbers
// of the sheet, not offsets in the block, and must lie in its used part. Line numbers are sorted
// first; the cells are put together from them afterwards.
bool Workbook::sortRange(const CellRange& range, const std::vector<SortKey>& keys, bool byRows) {
    CellRange r = clampRange(range);
    if (keys.empty()) return false;
    // Sorting whole rows or columns only needs the used part.
    r.row2 = std::min(r.row2, lastUsedRow());
    r.column2 = std::min(r.column2, lastUsedColumn());
    if (r.row1 > r.row2 || r.column1 > r.column2) return false;
    for (const SortKey& k : keys) {
        if (byRows && (k.index < r.column1 || k.index > r.column2)) return false;
        if (!byRows && (k.index < r.row1 || k.index > r.row2)) return false;
    }
    // Each line (a row when sorting rows) with its cells across the block.
    const int32_t lines = byRows ? r.rowCount() : r.columnCount();
    const int32_t width = byRows ? r.columnCount() : r.rowCount();
    // One slot for each cell, stored or not, so that empty cells take part in the comparison.
    std::vector<std::vector<CellContent>> data(
        static_cast<size_t>(lines), std::vector<CellContent>(static_cast<size_t>(width)));
    for (const StoredCell& cell : storedCells(m_current, r)) {
        const int32_t line = byRows ? cell.first.row - r.row1 : cell.first.column - r.column1;
        const int32_t pos = byRows ? cell.first.column - r.column1 : cell.first.row - r.row1;
        data[size_t(line)][size_t(pos)] = cell.second;
    }
    if (EditInterrupted()) return false;
    std::vector<int32_t> order(static_cast<size_t>(lines));
    for (int32_t i = 0; i < lines; ++i) order[size_t(i)] = i;
    const int32_t origin = byRows ? r.column1 : r.row1;
    // A sort of a million lines looks at the interruption now and then; given up, it orders
    // nothing more and changes nothing.
    size_t comparisons = 0;
    bool interrupted = false;
    // A stable sort keeps lines that are equal on all keys in their former order.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if ((++comparisons & 0xFFFF) == 0 && !interrupted) interrupted = EditInterrupted();
        if (interrupted) return false;
        for (const SortKey& k : keys) {
            const CellContent& x = data[size_t(a)][size_t(k.index - origin)];
            const CellContent& y = data[size_t(b)][size_t(k.index - origin)];
            const int cx = sortClass(x), cy = sortClass(y);
            // Two empty cells leave the decision to the next key. One empty cell goes last without
            // a look at the direction, so a descending sort does not bring the gaps to the top.
            if (cx == 4 || cy == 4) {
                if (cx == cy) continue;
                return cy == 4;  // empty cells last in either direction
            }
            int cmp = 0;
            if (cx != cy)
                cmp = cx < cy ? -1 : 1;
            else if (cx == 1)
                cmp = QString::compare(x.text, y.text, Qt::CaseInsensitive);
            else if (x.number != y.number)
                cmp = x.number < y.number ? -1 : 1;
            // The direction turns the class order round as well: descending puts errors first,
            // then logicals, texts and numbers.
            if (cmp != 0) return k.ascending ? cmp < 0 : cmp > 0;
        }
        return false;
    });
    if (interrupted) return false;
    std::vector<StoredCell> after;
    for (int32_t line = 0; line < lines; ++line) {
        const auto& src = data[size_t(order[size_t(line)])];
        for (int32_t pos = 0; pos < width; ++pos) {
            if (src[size_t(pos)].isBlank()) continue;
            const CellRef ref = byRows ? CellRef{r.row1 + line, r.column1 + pos}
                                       : CellRef{r.row1 + pos, r.column1 + line};
            CellContent cell = src[size_t(pos)];
            // A formula moves with its line and keeps the offsets of its relative references,
            // as a fill would give it there.
            const int32_t moved = line - order[size_t(line)];
            if (!cell.formula.isEmpty() && moved != 0)
                cell.formula = shiftFormula(cell.formula, byRows ? moved : 0, byRows ? 0 : moved);
            after.push_back({ref, cell});
        }
    }
    return changeCells(tr("Sort"), r, std::move(after));
}

QString Workbook::copyText(const CellRange& range) const {
    CellRange r = clampRange(range);
    // Cuts a whole-column copy to the used rows but keeps at least the first row of the range, so
    // a range beyond the used part gives one row of empty fields.
    r.row2 = std::min(r.row2, std::max(r.row1, lastUsedRow()));
    r.column2 = std::min(r.column2, std::max(r.column1, lastUsedColumn()));
    std::vector<QStringList> rows;
    rows.reserve(size_t(r.rowCount()));
    for (int32_t row = r.row1; row <= r.row2; ++row) {
        QStringList fields;
        for (int32_t c = r.column1; c <= r.column2; ++c) {
            // A date goes out in a form no program reads as another date.
            const CellContent cell = current().content(row, c);
            const QString iso = cell.kind == ValueKind::Number && isDateStyle(cell.style)
                                    ? isoDateText(cell.number, m_styles.at(cell.style).numberFormat)
                                    : QString();
            // An empty ISO text means the cell is no date or has no such form; it then goes out as
            // it is shown.
            fields << (iso.isEmpty() ? formattedText(row, c) : iso);
        }
        rows.push_back(fields);
    }
    return formatDelimited(rows, u'\t');
}

bool Workbook::pasteText(int32_t row, int32_t column, const QString& text) {
    if (!isValidCell(row, column)) return false;
    // The object characters rich text leaves where its pictures stand are nothing in a cell.
    QString clean = text;
    clean.remove(QChar::ObjectReplacementCharacter);
    const std::vector<QStringList> rows = parseDelimited(clean, u'\t');
    if (rows.empty()) return false;
    int32_t width = 0;
    // The block is as wide as the longest row. For rows of 2 and 1 fields it is 2 by 2, and the
    // cell without a field loses its value.
    for (const QStringList& fields : rows) width = std::max(width, int32_t(fields.size()));
    CellRange block{row, column, std::min<int32_t>(kMaxRows, row + int32_t(rows.size()) - 1),
                    std::min<int32_t>(kMaxColumns, column + width - 1)};
    std::vector<StoredCell> after;
    // Cells of the block keep their formats.
    for (const StoredCell& cell : storedCells(m_current, block))
        if (cell.second.style != 0) after.push_back({cell.first, styleOnly(cell.second.style)});
    std::vector<StoredCell> values;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t r = row + int32_t(i);
        // Rows past the sheet's end are dropped. The interruption is looked at once in 4096 rows;
        // after such a break changeCells refuses the partial list.
        if (r > kMaxRows || ((i & 4095) == 0 && EditInterrupted())) break;
        for (int j = 0; j < rows[i].size(); ++j) {
            const int32_t c = column + j;
            if (c > kMaxColumns) break;
            CellContent cell = typedEntry(rows[i][j], current().styleAt(r, c));
            // An empty field over a cell without a format adds nothing, so that cell is simply
            // cleared.
            if (!cell.isBlank()) values.push_back({CellRef{r, c}, cell});
        }
    }
    // Later entries for the same cell win when applied, so values follow the kept formats.
    after.insert(after.end(), values.begin(), values.end());
    return changeCells(tr("Paste"), block, std::move(after));
}

// Cells are stored relative to the block's corner and with the style itself in place of its index,
// so the clip does not depend on the style table of the moment and can be pasted after that
// changes.
CellClip Workbook::copyCells(const CellRange& range) const {
    CellRange r = clampRange(range);
    r.row2 = std::min(r.row2, std::max(r.row1, lastUsedRow()));
    r.column2 = std::min(r.column2, std::max(r.column1, lastUsedColumn()));
    CellClip clip;
    // The cut range, not the one asked for, is the size that a paste covers. Empty cells are not
    // listed, but they lie in this range and so clear their targets.
    clip.source = r;
    for (const StoredCell& cell : storedCells(m_current, r)) {
        CellClip::Cell copied;
        copied.row = cell.first.row - r.row1;
        copied.column = cell.first.column - r.column1;
        copied.content = cell.second;
        copied.content.style = 0;
        copied.style = m_styles.at(cell.second.style);
        clip.cells.push_back(std::move(copied));
    }
    return clip;
}

// The clip's cells with its block's corner at the cell, as far as the sheet goes: values and
// formats as copied, each formula as `formula` rewrites it.
std::vector<StoredCell> Workbook::placedCells(int32_t row, int32_t column, const CellClip& clip,
                                              const std::function<QString(const QString&)>& formula,
                                              CellRange& block) {
    // `block` is a result: the target area, cut at the sheet's end. A clip of 3 rows placed in the
    // row before the last covers 2 rows, and the cells of the third are skipped below.
    block = CellRange{row, column, std::min(kMaxRows, row + clip.source.rowCount() - 1),
                      std::min(kMaxColumns, column + clip.source.columnCount() - 1)};
    std::vector<StoredCell> after;
    for (const CellClip::Cell& cell : clip.cells) {
        const CellRef at{row + cell.row, column + cell.column};
        if (!block.contains(at.row, at.column)) continue;
        CellContent content = cell.content;
        content.style = m_styles.intern(cell.style);
        if (!content.formula.isEmpty()) content.formula = formula(content.formula);
        after.push_back({at, content});
    }
    return after;
}

bool Workbook::pasteCells(int32_t row, int32_t column, const CellClip& clip) {
    if (!isValidCell(row, column)) return false;
    // Relative references move by the distance between the corners: a formula copied from row 2 to
    // row 5 is shifted by 3 rows.
    const int32_t rowOffset = row - clip.source.row1, columnOffset = column - clip.source.column1;
    CellRange block;
    std::vector<StoredCell> after = placedCells(
        row, column, clip,
        [&](const QString& formula) { return shiftFormula(formula, rowOffset, columnOffset); },
        block);
    return changeCells(tr("Paste"), block, std::move(after));
}

// Unlike a paste, a move keeps formulas pointing at the same data. The moved formulas and those
// elsewhere that name cells of the source go through the same rewriting, hence one `follow` for
// both.
bool Workbook::moveCells(int32_t row, int32_t column, const CellClip& clip) {
    if (!isValidCell(row, column)) return false;
    const BlockMove move{clip.source, row - clip.source.row1, column - clip.source.column1};
    const auto follow = [&](const QString& formula) { return formulaAfterMove(formula, move); };
    CellRange block;
    std::vector<StoredCell> after = placedCells(row, column, clip, follow, block);
    return moveAndFollow(tr("Paste"), block, std::move(after), follow, clip.source);
}

bool Workbook::moveAndFollow(const QString& text, const CellRange& block,
                             std::vector<StoredCell> after,
                             const std::function<QString(const QString&)>& follow,
                             const CellRange& reach) {
    // Both areas must be unlocked: the one that is written and the one whose cells are moved.
    if (refuseLocked(block) || refuseLocked(reach) || EditInterrupted()) return false;
    // The formulas outside the block whose references follow the moved cells: only those that
    // name a cell of the reach can, so the index names the few to look at, in row order.
    std::vector<StoredCell> formulasBefore, formulasAfter;
    std::vector<uint64_t> keys;
    current().dependencies().mayName(
        reach, [&](uint32_t formula) { keys.push_back(current().formulaKey(formula)); });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const uint64_t key : keys) {
        const CellRef at{int32_t(key >> 32), int32_t(key & 0xFFFFFFFF)};
        // Formulas inside the block are replaced by `after`, whose entries have been rewritten by
        // the caller.
        if (block.contains(at.row, at.column)) continue;
        CellContent cell = current().content(at.row, at.column);
        const QString followed = follow(cell.formula);
        // A formula that the rewriting leaves as it was is not stored, so undo keeps no copy of
        // it.
        if (followed == cell.formula) continue;
        formulasBefore.push_back({at, cell});
        cell.formula = followed;
        formulasAfter.push_back({at, std::move(cell)});
    }
    execute(std::make_unique<CellMoveCommand>(text, m_current, block, storedCells(m_current, block),
                                              std::move(after), std::move(formulasBefore),
                                              std::move(formulasAfter)));
    return true;
}

// The cell is not tested here; callers that may get a cell outside the sheet check it first, as
// isCellEditable does.
const CellStyle& Workbook::cellStyle(int32_t row, int32_t column) const {
    return m_styles.at(current().styleAt(row, column));
}

bool Workbook::applyStyle(const CellRange& range, const CellStyle& style, uint32_t fields) {
    CellRange r = clampRange(range);
    // A whole-column or whole-row format applies to the used part of the sheet.
    if (r.row1 == 1 && r.row2 == kMaxRows) r.row2 = lastUsedRow();
    if (r.column1 == 1 && r.column2 == kMaxColumns) r.column2 = lastUsedColumn();
    // Cells share few styles, so the result for each former style is remembered and the merging is
    // done once per style.
    QHash<uint16_t, uint16_t> mapped;
    auto restyle = [&](uint16_t old) {
        auto it = mapped.constFind(old);
        if (it != mapped.constEnd()) return it.value();
        CellStyle s = m_styles.at(old);
        mergeStyle(s, style, fields);
        const uint16_t index = m_styles.intern(s);
        mapped.insert(old, index);
        return index;
    };
    std::vector<StoredCell> after;
    QHash<uint64_t, bool> seen;
    for (StoredCell cell : storedCells(m_current, r)) {
        seen.insert(cellKey(cell.first.row, cell.first.column), true);
        cell.second.style = restyle(cell.second.style);
        if (!cell.second.isBlank()) after.push_back(cell);
    }
    // Cells that are not stored have style 0, so this is the style they would get. If it is 0
    // again, there is nothing to store for them.
    const uint16_t fresh = restyle(0);
    // Above 4,000,000 cells only the stored cells get the format, since each empty one would
    // otherwise become a stored cell.
    if (fresh != 0 && r.cellCount() <= 4'000'000) {
        for (int32_t c = r.column1; c <= r.column2 && !EditInterrupted(); ++c)
            for (int32_t row = r.row1; row <= r.row2; ++row)
                if (!seen.contains(cellKey(row, c)))
                    after.push_back({CellRef{row, c}, styleOnly(fresh)});
    }
    return changeCells(tr("Format"), r, std::move(after));
}

bool Workbook::setNumberFormat(const CellRange& range, const QString& code) {
    CellStyle s;
    s.numberFormat = code;
    // The other members of `s` are defaults; the mask makes the merge take just the number format
    // and leave the rest of each cell's style.
    return applyStyle(range, s, kStyleNumberFormat);
}

int32_t Workbook::columnWidth(int32_t column) const {
    return current().layout().columnWidths.value(column, kDefaultColumnWidth);
}

bool Workbook::setColumnWidth(int32_t column1, int32_t column2, int32_t width) {
    if (column1 > column2) std::swap(column1, column2);
    // A width of 0 is allowed. The default width is stored as no entry, so setting it restores the
    // column to its initial state.
    if (column1 < 1 || column2 > kMaxColumns || width < 0 || width > 4000) return false;
    SheetLayout after = current().layout();
    SetOrDrop(after.columnWidths, column1, column2, width, width == kDefaultColumnWidth);
    changeLayout(tr("Column Width"), after);
    return true;
}

int32_t Workbook::rowHeight(int32_t row) const {
    return current().layout().rowHeights.value(row, kDefaultRowHeight);
}

bool Workbook::setRowHeight(int32_t row1, int32_t row2, int32_t height) {
    if (row1 > row2) std::swap(row1, row2);
    // The span is limited because SetOrDrop visits each row of it.
    if (row1 < 1 || row2 > kMaxRows || height < 0 || height > 2000 || row2 - row1 > 100000)
        return false;
    SheetLayout after = current().layout();
    SetOrDrop(after.rowHeights, row1, row2, height, height == kDefaultRowHeight);
    changeLayout(tr("Row Height"), after);
    return true;
}

void Workbook::setTextMeasure(std::function<int(const QString&, const CellStyle&)> measure) {
    // An empty function is ignored, so m_measure can be called without a test.
    if (measure) m_measure = std::move(measure);
}

bool Workbook::fitColumnWidths(const CellRange& range) {
    CellRange r = clampRange(range);
    r.row2 = std::min(r.row2, lastUsedRow());
    SheetLayout after = current().layout();
    for (int32_t c = r.column1; c <= r.column2; ++c) {
        int widest = 0;
        current().forEachInColumn(c, r.row1, r.row2, [&](int32_t row, const CellContent& cell) {
            if (!cell.hasValue()) return;
            widest = std::max(widest, m_measure(formattedText(row, c), m_styles.at(cell.style)));
        });
        // A column without a value in the range keeps its width. Otherwise the column gets its
        // widest text plus 8, so 50 gives 58, with 4000 as the upper limit that setColumnWidth has
        // too.
        if (widest == 0) continue;
        after.columnWidths.insert(c, std::min(widest + 8, 4000));
    }
    changeLayout(tr("Column Width"), after);
    return true;
}

// Changes nothing here: it returns a copy of the layout in which columns too narrow for their
// dates are widened. The sheet and its styles are parameters, so they need not belong to this
// workbook.
SheetLayout Workbook::layoutFittingDates(const Sheet& sheet, const StyleTable& styles,
                                         int32_t column1, int32_t column2) const {
    SheetLayout layout = sheet.layout();
    // Without a date format among the styles no column is widened: the cells need no visit.
    bool dated = false;
    for (size_t k = 0; k < styles.size() && !dated; ++k)
        dated = isDateFormat(styles.at(uint16_t(k)).numberFormat);
    if (!dated) return layout;
    // The widest text of a date format: a week of every month (every month and weekday name)
    // before and after noon; the digits of a year are as wide in one year as in another.
    std::map<uint16_t, int> widest;
    // Measured once per style and remembered, as it takes 12 months times 7 days times 2 hours,
    // that is 168 texts. Styles without a date format get width 0.
    auto widestOf = [&](uint16_t style) {
        auto it = widest.find(style);
        if (it != widest.end()) return it->second;
        int width = 0;
        const CellStyle& cellStyle = styles.at(style);
        if (isDateFormat(cellStyle.numberFormat))
            for (int month = 1; month <= 12; ++month)
                for (int day = 22; day <= 28; ++day)
                    for (int hour : {10, 22}) {
                        // The 22nd to 28th are seven days in a row, so each weekday occurs, with
                        // two digits for the day. The hours 10 and 22 have two digits on a 12-hour
                        // clock as well.
                        const double serial =
                            dateSerial(QDate(2000, month, day), QTime(hour, 59, 59));
                        width = std::max(
                            width,
                            m_measure(formatNumber(serial, cellStyle.numberFormat, m_decimal),
                                      cellStyle));
                    }
        widest.emplace(style, width);
        return width;
    };
    const int32_t last = std::min(column2, sheet.lastColumn());
    for (int32_t c = std::max(column1, 1); c <= last; ++c) {
        const int32_t now = layout.columnWidths.value(c, kDefaultColumnWidth);
        // Columns hidden by a mark or by width 0 stay as they are. The rest are only ever widened:
        // a column of 64 with dates 70 wide becomes 78, while one of 80 stays.
        if (now == 0 || layout.hiddenColumns.contains(c)) continue;
        int width = 0;
        for (uint16_t style : sheet.numberStylesInColumn(c))
            width = std::max(width, widestOf(style));
        // The room of a fitted column: the text and the cell's margins.
        if (width > 0 && width + 8 > now) layout.columnWidths.insert(c, std::min(width + 8, 4000));
    }
    return layout;
}

bool Workbook::setRowsHidden(int32_t row1, int32_t row2, bool hidden) {
    if (row1 > row2) std::swap(row1, row2);
    if (row1 < 1 || row2 > kMaxRows || row2 - row1 > 100000) return false;
    SheetLayout after = current().layout();
    // The entry's presence is the mark, as isRowHidden asks only whether one exists. Showing a row
    // therefore removes it and does not store false.
    SetOrDrop(after.hiddenRows, row1, row2, true, !hidden);
    changeLayout(tr("Hide"), after);
    return true;
}

bool Workbook::setColumnsHidden(int32_t column1, int32_t column2, bool hidden) {
    if (column1 > column2) std::swap(column1, column2);
    if (column1 < 1 || column2 > kMaxColumns) return false;
    SheetLayout after = current().layout();
    SetOrDrop(after.hiddenColumns, column1, column2, true, !hidden);
    changeLayout(tr("Hide"), after);
    return true;
}

bool Workbook::isRowHidden(int32_t row) const {
    return current().layout().hiddenRows.contains(row);
}
bool Workbook::isColumnHidden(int32_t column) const {
    return current().layout().hiddenColumns.contains(column);
}

// The counts run from the top and left edges; 0 freezes nothing in that direction.
bool Workbook::setFrozen(int32_t rows, int32_t columns) {
    if (rows < 0 || columns < 0 || rows > kMaxRows || columns > kMaxColumns) return false;
    SheetLayout after = current().layout();
    after.frozenRows = rows;
    after.frozenColumns = columns;
    changeLayout(tr("Freeze"), after);
    return true;
}

// Protection is part of the layout, so it is undone like a width. No lock is tested on the way, so
// a protected sheet can be unprotected.
bool Workbook::setProtected(bool on) {
    SheetLayout after = current().layout();
    after.isProtected = on;
    changeLayout(tr("Protection"), after);
    return true;
}

bool Workbook::setPrintArea(const QString& area) {
    std::vector<CellRange> ranges;
    // A text that cannot be read leaves the former area in place. A readable one is written back
    // in one form: "$C$3:A1" is stored as "A1:C3", and empty text clears the area.
    if (!parseAddressList(area, ranges)) return false;
    QStringList parts;
    for (const CellRange& r : ranges) parts << rangeAddress(r);
    SheetLayout after = current().layout();
    after.printArea = parts.join(u',');
    changeLayout(tr("Print Area"), after);
    return true;
}

void Workbook::setPrintAreaFromSelection() { setPrintArea(selectionText()); }

// There is one undo step at a time: what an earlier one recorded is dropped here. An open bulk run
// is closed first, so it belongs to the time before the step and is dropped with it.
void Workbook::beginUndoStep() {
    closeBulkWrite();
    m_refusalAnnounced = false;
    m_step.clear();
    m_recording = true;
    emit undoStepChanged();
}

// Accepts the changes for good: the recorded copies are dropped and recording stops. undo() has
// nothing to take back until the next beginUndoStep.
void Workbook::commitUndoStep() {
    closeBulkWrite();
    m_refusalAnnounced = false;
    m_step.clear();
    m_recording = false;
    emit undoStepChanged();
}

bool Workbook::undo() {
    closeBulkWrite();
    if (m_step.empty()) return false;
    // The list is emptied before the commands run, so that receivers of their signals find no step
    // to undo a second time.
    std::vector<std::unique_ptr<GridCommand>> step = std::move(m_step);
    m_step.clear();
    // Newest first, because each command's copies fit the sheet as it stood right after that
    // command.
    for (auto it = step.rbegin(); it != step.rend(); ++it) (*it)->undo(*this);
    emit undoStepChanged();
    emit modified();
    return true;
}

QString Workbook::undoText() const {
    // An open run has not been recorded yet but is the latest change, and undo() would close it
    // first and so take it back.
    if (m_bulk.sheet != 0 && !m_bulk.written.empty()) return m_bulk.text;
    return m_step.empty() ? QString() : m_step.back()->text();
}

void Workbook::setRepaint(bool on) {
    // Closed while repaint still counts as off, so that its change is folded into the one reset
    // below and not announced on its own.
    if (on) closeBulkWrite();
    m_repaint = on;
    if (on && m_pendingReset) {
        // The flag goes down before the signals, so a receiver that calls setRepaint(true) does
        // not send them again.
        m_pendingReset = false;
        emit sheetsChanged();
        emit currentSheetChanged(m_current);
    }
    if (on && m_pendingReplaced) {
        m_pendingReplaced = false;
        emit contentsReplaced();
    }
}

// Stored numbers do not change; the symbol matters when entries are read and numbers are shown, so
// views only need to draw again.
void Workbook::setDecimalSeparator(QChar c) {
    m_decimal = c;
    if (m_repaint) emit sheetsChanged();
}

void Workbook::resetContents(std::vector<std::unique_ptr<Sheet>> sheets, StyleTable styles,
                             int currentSheet) {
    // Keeps the rule that there is at least one sheet.
    if (sheets.empty()) sheets.push_back(std::make_unique<Sheet>(QStringLiteral("Sheet1")));
    m_sheets = std::move(sheets);
    m_styles = std::move(styles);
    m_current = std::clamp(currentSheet, 1, sheetCount());
    // The undo commands and the bulk run refer to the sheets just replaced, so both are dropped.
    // The run is deliberately not closed, which would recalculate and record on the new sheets.
    m_step.clear();
    m_bulk = BulkWrite{};
    // Done before the signals, so that receivers read computed results.
    recalculate();
    emit undoStepChanged();
    if (m_repaint) {
        emit sheetsChanged();
        emit currentSheetChanged(m_current);
        emit contentsReplaced();
    } else {
        m_pendingReset = true;
        m_pendingReplaced = true;
    }
}

// Goes through resetContents and not through commands, so it cannot be undone and also removes the
// styles.
void Workbook::clearAll() {
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::make_unique<Sheet>(QStringLiteral("Sheet1")));
    resetContents(std::move(sheets), StyleTable{}, 1);
}

}  // namespace korvane::platform::grid
