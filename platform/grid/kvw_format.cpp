// The native workbook format (.kvw): a signed, versioned header followed by zlib-compressed
// blocks of records. The layout is described in FORMAT.md beside this file.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "platform/grid/grid_files.h"
#include "platform/grid/little_endian_bytes.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

namespace {

// Turns a workbook into bytes and back. Writer gathers records in a block, compresses it once it
// is large enough and ends the sequence with a block length of zero. Reader unpacks one block at a
// time and throws Damaged at the first value out of place, which loadWorkbookBytes turns into a
// failed result. Each write function has a reading counterpart that must take the same fields in
// the same order, since the bytes carry no field names. Loaded sheets, styles and options are
// built apart and handed to the workbook only after the checks have passed.
constexpr char kMagic[4] = {'K', 'V', 'W', 'B'};
constexpr uint16_t kVersion = 1;
// Four bytes of mark, two of version and ten zero bytes; the first block starts at offset 16.
constexpr qsizetype kHeaderSize = 16;
// The size is tested after a record is complete, so a block can run past this by the length of its
// last record. The reader's limit must therefore stay well above it.
constexpr qsizetype kBlockTarget = 4 << 20;   // raw bytes per block before it is closed
constexpr qsizetype kMaxBlockRaw = 64 << 20;  // a reader refuses larger blocks
constexpr uint32_t kMaxString = 16u << 20;    // bytes
constexpr uint32_t kMaxSelectionRanges = 4096;
constexpr int kCompressionLevel = 3;

// One byte per cell: the low three bits hold the ValueKind, 0x10 says that a style index comes
// before the value and 0x08 that a formula comes after it. The kinds are stored by number, so
// renumbering ValueKind would change what existing files mean, and a kind above 7 would not fit.
enum CellTag : uint8_t { kTagKindMask = 0x07, kTagFormula = 0x08, kTagStyled = 0x10 };

// Caught in loadWorkbookBytes, where the text completes the sentence "The workbook file is
// damaged: ...". It is therefore a clause without a capital or a full stop.
struct Damaged {
    QString what;
};

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

// The bytes appended go into the open block; a full block is compressed onto the file.
class Writer : public LittleEndianBytes {
public:
    // Seven bits go in each byte, the lowest first, with the top bit set while more follow. 300
    // becomes 0xAC 0x02; values below 128 take a single byte.
    void varint(uint32_t v) {
        while (v >= 0x80) {
            u8(uint8_t((v & 0x7F) | 0x80));
            v >>= 7;
        }
        u8(uint8_t(v));
    }
    // The length that goes first counts UTF-8 bytes, not characters: "é" is stored as length 2 and
    // two bytes.
    void string(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        u32(uint32_t(utf8.size()));
        raw(utf8);
    }
    // Blocks end only between records, so a reader never sees a record split in two.
    void endRecord() {
        if (size() >= kBlockTarget) flush();
    }
    // Closes the last block, then writes the zero length that marks the end. The buffer is moved
    // out, so a Writer can be finished only once.
    QByteArray finish() {
        flush();
        QByteArray end(4, '\0');
        m_out.append(end);
        return std::move(m_out);
    }
    // Goes straight to the output, uncompressed, so it must come before any block is flushed. The
    // Writer of the extensions does without it, as its blocks are appended to a file that has its
    // header already.
    void header() {
        m_out.append(kMagic, 4);
        uint16_t v = qToLittleEndian(kVersion);
        m_out.append(reinterpret_cast<const char*>(&v), 2);
        m_out.append(QByteArray(kHeaderSize - 6, '\0'));
    }

private:
    // A block is its compressed length in little-endian order, then the output of qCompress, which
    // itself begins with the raw size in big-endian order. An empty block is not written, as the
    // reader refuses one.
    void flush() {
        if (isEmpty()) return;
        const QByteArray z = qCompress(data(), kCompressionLevel);
        const uint32_t n = qToLittleEndian(uint32_t(z.size()));
        m_out.append(reinterpret_cast<const char*>(&n), 4);
        m_out.append(z);
        clear();
    }
    QByteArray m_out;
};

// Hands out values from the unpacked block and loads the next when that one is used up. A single
// value must lie whole within one block, which holds because the writer closes blocks only between
// records. The file bytes are held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& file, qsizetype from = kHeaderSize)
        : m_file(file), m_filePos(from) {}
    // After the end block: where the extensions begin, and whether there are any.
    qsizetype filePosition() const { return m_filePos; }
    // Meaningful only after atEnd has returned true: that call reads the end marker and moves the
    // file position past it.
    bool hasExtensions() const { return m_ended && m_filePos < m_file.size(); }

    uint8_t u8() { return uint8_t(*take(1)); }
    uint16_t u16() { return get<uint16_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    double f64() {
        const uint64_t bits = get<uint64_t>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    uint32_t varint() {
        uint32_t v = 0;
        // A 32-bit value takes at most five bytes, at shifts 0 to 28; a fifth byte with its top
        // bit still set is refused. 0xAC 0x02 gives 44 + (2 << 7) = 300.
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = u8();
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Damaged{tr("a row number is malformed")};
    }
    QString string() {
        const uint32_t n = u32();
        if (n > kMaxString) throw Damaged{tr("a text is longer than any workbook holds")};
        // Returns before calling take, which at the end of a block would load the next one even
        // for no bytes, and would throw if the end marker stood there.
        if (n == 0) return QString();
        return QString::fromUtf8(take(qsizetype(n)), qsizetype(n));
    }
    // A count that cannot exceed the bytes left in the current block (each item takes one
    // byte at least), so a forged count fails here rather than in an allocation.
    uint32_t count(uint32_t limit, const char* what) {
        const uint32_t n = u32();
        if (n > limit)
            throw Damaged{tr("the number of %1 is out of range").arg(QLatin1String(what))};
        return n;
    }
    // Does more than look: when the block is used up it reads the next length, and so either
    // passes the end marker or loads another block. The answer is true only for the marker; a file
    // that stops without one throws.
    bool atEnd() {
        if (m_pos < m_block.size()) return false;
        return !nextBlock(false);
    }

private:
    template <typename T>
    T get() {
        T v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return qFromLittleEndian(v);
    }
    // The pointer leads into the current block and holds only until another is loaded, so callers
    // copy the bytes at once.
    const char* take(qsizetype n) {
        // The very first read comes through here too, since the block starts out empty.
        if (m_pos == m_block.size()) nextBlock(true);
        if (m_block.size() - m_pos < n) throw Damaged{tr("a record is cut short")};
        const char* p = m_block.constData() + m_pos;
        m_pos += n;
        return p;
    }
    // take passes true, as an end marker in the middle of the content is an error; atEnd passes
    // false, as there the marker is the expected outcome.
    bool nextBlock(bool required) {
        if (m_file.size() - m_filePos < 4) throw Damaged{tr("the file is cut short")};
        uint32_t n;
        std::memcpy(&n, m_file.constData() + m_filePos, 4);
        n = qFromLittleEndian(n);
        m_filePos += 4;
        if (n == 0) {
            m_ended = true;
            if (required) throw Damaged{tr("the file ends inside a record")};
            return false;
        }
        // A block after the end marker is refused, which is why the extensions need a Reader of
        // their own. The length must also lie within the bytes left and cover the four bytes of
        // raw size read next.
        if (m_ended || qsizetype(n) > m_file.size() - m_filePos || n < 4)
            throw Damaged{tr("the file is cut short")};
        const uchar* z = reinterpret_cast<const uchar*>(m_file.constData() + m_filePos);
        // The stated raw size is checked before unpacking, because qUncompress sizes its buffer
        // from it.
        const uint32_t raw = qFromBigEndian<uint32_t>(z);
        if (qsizetype(raw) > kMaxBlockRaw)
            throw Damaged{tr("a block is larger than any workbook writes")};
        m_block = qUncompress(z, qsizetype(n));
        // qUncompress returns an empty array when it fails, so a failure and a block of no bytes
        // are refused alike.
        if (m_block.isEmpty() || m_block.size() != qsizetype(raw))
            throw Damaged{tr("a block does not decompress")};
        m_filePos += n;
        m_pos = 0;
        return true;
    }

    const QByteArray& m_file;
    qsizetype m_filePos;
    QByteArray m_block;
    qsizetype m_pos = 0;
    bool m_ended = false;
};

void writeStyle(Writer& w, const CellStyle& s) {
    w.string(s.numberFormat);
    w.string(s.fontName);
    w.f64(s.fontSize);
    // From the lowest bit: bold 1, italic 2, underline 4, wrap 8, locked 16. A bold, locked style
    // gives 17. readStyle tests the same bits.
    w.u8(uint8_t(s.bold) | uint8_t(s.italic) << 1 | uint8_t(s.underline) << 2 |
         uint8_t(s.wrap) << 3 | uint8_t(s.locked) << 4);
    w.u8(uint8_t(s.horizontal));
    w.u8(uint8_t(s.vertical));
    w.u32(s.textColour);
    w.u32(s.fillColour);
    w.u8(s.borders);
}

CellStyle readStyle(Reader& r) {
    CellStyle s;
    s.numberFormat = r.string();
    s.fontName = r.string();
    s.fontSize = r.f64();
    const uint8_t flags = r.u8();
    s.bold = flags & 1;
    s.italic = flags & 2;
    s.underline = flags & 4;
    s.wrap = flags & 8;
    s.locked = flags & 16;
    const uint8_t h = r.u8(), v = r.u8();
    // Tested before the casts, so that a number outside the range does not become an enum value.
    if (h > 3 || v > 2) throw Damaged{tr("an alignment is out of range")};
    s.horizontal = HorizontalAlignment(h);
    s.vertical = VerticalAlignment(v);
    s.textColour = r.u32();
    s.fillColour = r.u32();
    s.borders = r.u8();
    return s;
}

// Serves the maps of sizes and those of hidden flags; a flag is stored as 0 or 1 in four bytes.
// The whole map is one record, so a block can close only after its last entry.
template <typename Map>
void writeIntMap(Writer& w, const Map& map) {
    w.u32(uint32_t(map.size()));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        w.i32(it.key());
        w.i32(int32_t(it.value()));
    }
    w.endRecord();
}

void writeTextMap(Writer& w, const QHash<int32_t, QString>& map) {
    w.u32(uint32_t(map.size()));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        w.i32(it.key());
        w.string(it.value());
        // Each entry ends a record, so a long run of headings can spread over several blocks. The
        // count written up front tells the reader how many to expect across them.
        w.endRecord();
    }
}

// Rows and columns are numbered from 1, so 0 is refused along with negative numbers and those
// above the limit.
int32_t readIndex(Reader& r, int32_t limit, const char* what) {
    const int32_t v = r.i32();
    if (v < 1 || v > limit)
        throw Damaged{tr("a %1 number is out of range").arg(QLatin1String(what))};
    return v;
}

// Writes the name, layout and selection, then the cells column by column. Counts stand before the
// items they count, so a column with cells is walked three times: to find that it has some, to
// count them and to write them.
void writeSheet(Writer& w, const Sheet& sheet) {
    w.u8('S');
    w.string(sheet.name());
    const SheetLayout& l = sheet.layout();
    writeIntMap(w, l.columnWidths);
    writeIntMap(w, l.rowHeights);
    writeIntMap(w, l.hiddenRows);
    writeIntMap(w, l.hiddenColumns);
    writeTextMap(w, l.rowHeadings);
    writeTextMap(w, l.columnHeadings);
    w.i32(l.frozenRows);
    w.i32(l.frozenColumns);
    w.u8(l.isProtected);
    w.string(l.printArea);
    w.u32(uint32_t(sheet.selection().size()));
    for (const CellRange& r : sheet.selection()) {
        w.i32(r.row1);
        w.i32(r.column1);
        w.i32(r.row2);
        w.i32(r.column2);
    }
    w.i32(sheet.activeCell().row);
    w.i32(sheet.activeCell().column);
    w.endRecord();

    std::vector<int32_t> columns;
    for (int32_t c = 1; c <= kMaxColumns; ++c) {
        bool any = false;
        sheet.forEachInColumn(c, [&](int32_t, const CellContent&) { any = true; });
        if (any) columns.push_back(c);
    }
    w.u32(uint32_t(columns.size()));
    for (int32_t c : columns) {
        uint32_t n = 0;
        sheet.forEachInColumn(c, [&](int32_t, const CellContent&) { ++n; });
        w.i32(c);
        w.u32(n);
        w.endRecord();
        int32_t previous = 0;
        sheet.forEachInColumn(c, [&](int32_t row, const CellContent& cell) {
            // A row is stored as its distance from the previous cell's row, starting from 0: rows
            // 3, 4 and 10 become 3, 1 and 6. This relies on forEachInColumn giving the rows in
            // rising order, as the reader refuses a distance of 0.
            w.varint(uint32_t(row - previous));
            previous = row;
            uint8_t tag = uint8_t(cell.kind);
            if (!cell.formula.isEmpty()) tag |= kTagFormula;
            if (cell.style) tag |= kTagStyled;
            w.u8(tag);
            // Style 0 is not written; without the flag the reader leaves the cell at its initial
            // style. An empty cell that has a style is stored as just its row distance, tag and
            // style index.
            if (cell.style) w.u16(cell.style);
            switch (cell.kind) {
                case ValueKind::Number:
                    w.f64(cell.number);
                    break;
                case ValueKind::Text:
                    w.string(cell.text);
                    break;
                case ValueKind::Logical:
                    w.u8(cell.number != 0);
                    break;
                case ValueKind::Error:
                    w.u8(uint8_t(cell.error));
                    break;
                case ValueKind::Empty:
                    break;
            }
            // The formula follows its last result, so a load brings back both.
            if (!cell.formula.isEmpty()) w.string(cell.formula);
            w.endRecord();
        });
    }
}

// Fills a new sheet, which is discarded when a Damaged is thrown on the way. styleCount includes
// style 0, so the highest index a cell may use is styleCount - 1.
std::unique_ptr<Sheet> readSheet(Reader& r, size_t styleCount) {
    if (r.u8() != 'S') throw Damaged{tr("a sheet record is missing")};
    auto sheet = std::make_unique<Sheet>(r.string());
    if (sheet->name().isEmpty()) throw Damaged{tr("a sheet has no name")};
    SheetLayout& l = sheet->layout();
    // One loop reads both maps, in the order writeSheet wrote them; the map's address tells which
    // limit and which word for the message apply.
    for (auto* map : {&l.columnWidths, &l.rowHeights}) {
        const bool columns = map == &l.columnWidths;
        const uint32_t n = r.count(columns ? kMaxColumns : kMaxRows, "widths and heights");
        // Entries are inserted one by one with nothing reserved for the count, so a count larger
        // than the data fails when the bytes run out.
        for (uint32_t k = 0; k < n; ++k) {
            const int32_t index =
                readIndex(r, columns ? kMaxColumns : kMaxRows, columns ? "column" : "row");
            const int32_t size = r.i32();
            if (size < 0 || size > 4000) throw Damaged{tr("a width or height is out of range")};
            map->insert(index, size);
        }
    }
    for (auto* map : {&l.hiddenRows, &l.hiddenColumns}) {
        const bool columns = map == &l.hiddenColumns;
        const uint32_t n = r.count(columns ? kMaxColumns : kMaxRows, "hidden rows and columns");
        for (uint32_t k = 0; k < n; ++k) {
            const int32_t index =
                readIndex(r, columns ? kMaxColumns : kMaxRows, columns ? "column" : "row");
            map->insert(index, r.i32() != 0);
        }
    }
    for (auto* map : {&l.rowHeadings, &l.columnHeadings}) {
        const bool columns = map == &l.columnHeadings;
        const uint32_t n = r.count(columns ? kMaxColumns : kMaxRows, "headings");
        for (uint32_t k = 0; k < n; ++k) {
            const int32_t index =
                readIndex(r, columns ? kMaxColumns : kMaxRows, columns ? "column" : "row");
            map->insert(index, r.string());
        }
    }
    l.frozenRows = r.i32();
    l.frozenColumns = r.i32();
    if (l.frozenRows < 0 || l.frozenRows > kMaxRows || l.frozenColumns < 0 ||
        l.frozenColumns > kMaxColumns)
        throw Damaged{tr("the frozen panes are out of range")};
    l.isProtected = r.u8() != 0;
    l.printArea = r.string();
    std::vector<CellRange> probe;
    // A print area that does not parse is dropped and the rest of the sheet still loads. The
    // ranges put in probe are not used.
    if (!Workbook::parseAddressList(l.printArea, probe)) l.printArea.clear();
    const uint32_t ranges = r.count(kMaxSelectionRanges, "selected ranges");
    std::vector<CellRange> selection;
    for (uint32_t k = 0; k < ranges; ++k) {
        CellRange range;
        range.row1 = readIndex(r, kMaxRows, "row");
        range.column1 = readIndex(r, kMaxColumns, "column");
        range.row2 = readIndex(r, kMaxRows, "row");
        range.column2 = readIndex(r, kMaxColumns, "column");
        selection.push_back(range.normalized());
    }
    // A sheet stored without a selection gets one default range, so the list handed on is not
    // empty.
    if (selection.empty()) selection.push_back(CellRange{});
    sheet->setSelectionRanges(std::move(selection));
    CellRef active;
    active.row = readIndex(r, kMaxRows, "row");
    active.column = readIndex(r, kMaxColumns, "column");
    sheet->setActiveCellRef(active);

    const uint32_t columnCount = r.count(kMaxColumns, "columns");
    int32_t previousColumn = 0;
    for (uint32_t k = 0; k < columnCount; ++k) {
        const int32_t column = readIndex(r, kMaxColumns, "column");
        // Demanding a strictly rising order also refuses a column that is stored twice.
        if (column <= previousColumn) throw Damaged{tr("the columns are out of order")};
        previousColumn = column;
        const uint32_t cells = r.count(kMaxRows, "cells");
        // Kept in 64 bits because a distance can be as large as 4294967295: from row 5 the sum
        // 4294967300 is held exactly and fails the test below, where 32 bits would overflow.
        int64_t row = 0;
        for (uint32_t i = 0; i < cells; ++i) {
            const uint32_t delta = r.varint();
            row += delta;
            if (delta == 0 || row > kMaxRows) throw Damaged{tr("a row number is out of range")};
            const uint8_t tag = r.u8();
            CellContent cell;
            const uint8_t kind = tag & kTagKindMask;
            // The three kind bits can hold numbers beyond the last ValueKind, and the top three
            // bits of the tag have no meaning in this version; either one refuses the file.
            if (kind > uint8_t(ValueKind::Error) || (tag & ~uint8_t(0x1F)))
                throw Damaged{tr("a cell has an unknown type")};
            cell.kind = ValueKind(kind);
            if (tag & kTagStyled) {
                cell.style = r.u16();
                if (cell.style >= styleCount)
                    throw Damaged{tr("a cell refers to a format that does not exist")};
            }
            switch (cell.kind) {
                case ValueKind::Number:
                    cell.number = r.f64();
                    break;
                case ValueKind::Text:
                    cell.text = r.string();
                    break;
                case ValueKind::Logical:
                    cell.number = r.u8() ? 1 : 0;
                    break;
                case ValueKind::Error: {
                    const uint8_t e = r.u8();
                    // A cell of the error kind must name an error, so 0 is refused as well as
                    // numbers beyond Circular.
                    if (e == 0 || e > uint8_t(FormulaError::Circular))
                        throw Damaged{tr("a cell has an unknown error value")};
                    cell.error = FormulaError(e);
                    break;
                }
                case ValueKind::Empty:
                    break;
            }
            if (tag & kTagFormula) {
                cell.formula = r.string();
                // The writer sets the formula flag only when there is formula text, so an empty
                // one is a sign of damage.
                if (cell.formula.isEmpty()) throw Damaged{tr("a formula is empty")};
            }
            sheet->setContent(int32_t(row), column, cell);
        }
    }
    return sheet;
}

// The extensions: records of a tag and their fields, in blocks as the payload's, ended by
// 'E'. A tag this reader does not know ends the reading of them (what it holds is a later
// version's): the workbook is read as far as this version knows it.
void readExtensions(Reader r, GridOptions& options) {
    // A second font record would replace the first. A fault in here fails the whole load, since
    // this runs before the workbook is changed.
    for (;;) {
        const uint8_t tag = r.u8();
        if (tag == 'E') return;
        if (tag != 'F') return;
        const QString family = r.string();
        const double size = r.f64();
        const uint8_t flags = r.u8();
        // The finite test is needed because a NaN would slip through both comparisons.
        if (!std::isfinite(size) || size < 0 || size > 409)
            throw Damaged{tr("the default font's size is out of range")};
        options.defaultFontFamily = family;
        options.defaultFontSize = size;
        options.defaultFontBold = flags & 1;
        options.defaultFontItalic = flags & 2;
        options.defaultFontUnderline = flags & 4;
    }
}

}  // namespace

FileResult saveWorkbookBytes(const Workbook& book, QByteArray& out) {
    Writer w;
    w.header();
    w.u8('W');
    const GridOptions& o = book.options();
    w.string(o.title);
    w.u8(o.enterMovesDown);
    w.u8(o.showGridLines);
    w.u8(o.showHeadings);
    w.i32(o.defaultCharSet);
    // The count includes style 0, which is not itself written: with three styles the file says 3
    // and holds records for 1 and 2. The loader starts at 1 in the same way.
    w.u32(uint32_t(book.styles().size()));
    for (size_t k = 1; k < book.styles().size(); ++k) {
        writeStyle(w, book.styles().at(uint16_t(k)));
        w.endRecord();
    }
    w.u32(uint32_t(book.sheetCount()));
    w.u32(uint32_t(book.currentSheet()));
    w.endRecord();
    for (int s = 1; s <= book.sheetCount(); ++s) writeSheet(w, book.sheet(s));
    w.u8('E');
    out = w.finish();
    // The extensions follow the end block, where readers of the first files stop.
    if (!o.defaultFontFamily.isEmpty()) {
        // A second Writer gives the extensions their own blocks and end marker. The size and the
        // flags are stored only along with a family name; without one the loader leaves the
        // default font options at their initial values.
        Writer x;
        x.u8('F');
        x.string(o.defaultFontFamily);
        x.f64(o.defaultFontSize);
        x.u8(uint8_t((o.defaultFontBold ? 1 : 0) | (o.defaultFontItalic ? 2 : 0) |
                     (o.defaultFontUnderline ? 4 : 0)));
        x.u8('E');
        out += x.finish();
    }
    return {};
}

FileResult loadWorkbookBytes(Workbook& book, const QByteArray& bytes) {
    // The length test comes first, as it also covers the mark compared here and the version read
    // at offset 4.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        return FileResult::failure(tr("The file is not a Korvane workbook."));
    const uint16_t version = qFromLittleEndian<uint16_t>(bytes.constData() + 4);
    if (version == 0)
        return FileResult::failure(tr("The workbook file is damaged: its version is 0."));
    if (version > kVersion)
        return FileResult::failure(tr("The workbook was written by a newer version of Korvane "
                                      "(format %1) and cannot be read.")
                                       .arg(version));
    try {
        Reader r(bytes);
        if (r.u8() != 'W') throw Damaged{tr("the workbook record is missing")};
        GridOptions options;
        options.title = r.string();
        options.enterMovesDown = r.u8() != 0;
        options.showGridLines = r.u8() != 0;
        options.showHeadings = r.u8() != 0;
        options.defaultCharSet = r.i32();
        const uint32_t styleCount = r.count(0xFFFF, "formats");
        if (styleCount < 1) throw Damaged{tr("the format table is empty")};
        StyleTable styles;
        for (uint32_t k = 1; k < styleCount; ++k) {
            // The writer stores each format once, so a repeated one means a forged table.
            if (styles.intern(readStyle(r)) != k)
                throw Damaged{tr("the format table repeats a format")};
        }
        const uint32_t sheetCount = r.count(255, "sheets");
        const uint32_t current = r.u32();
        if (sheetCount < 1 || current < 1 || current > sheetCount)
            throw Damaged{tr("the sheet count is out of range")};
        std::vector<std::unique_ptr<Sheet>> sheets;
        for (uint32_t s = 0; s < sheetCount; ++s) sheets.push_back(readSheet(r, styleCount));
        if (r.u8() != 'E') throw Damaged{tr("the end record is missing")};
        // This call also reads the end marker, which the test for extensions on the next line
        // depends on.
        if (!r.atEnd()) throw Damaged{tr("data follows the end record")};
        if (r.hasExtensions()) readExtensions(Reader(bytes, r.filePosition()), options);
        // The options first: the view applies them as the new contents arrive.
        book.options() = options;
        book.resetContents(std::move(sheets), std::move(styles), int(current));
        return {};
    } catch (const Damaged& d) {
        return FileResult::failure(tr("The workbook file is damaged: %1.").arg(d.what));
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to read the workbook."));
    }
}

FileResult saveWorkbookFile(const Workbook& book, const QString& path) {
    QByteArray bytes;
    FileResult r = saveWorkbookBytes(book, bytes);
    if (!r.ok) return r;
    // Disk writing starts only once the bytes are complete in memory, so a failure while building
    // them leaves the file at the path alone.
    return writeFileAtomically(path, bytes);
}

FileResult loadWorkbookFile(Workbook& book, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::failure(tr("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it has got even when reading fails, so the error is tested before
    // parsing; otherwise a read failure would be reported as a damaged workbook.
    if (file.error() != QFileDevice::NoError)
        return FileResult::failure(tr("Cannot read %1: %2").arg(path, file.errorString()));
    return loadWorkbookBytes(book, bytes);
}

}  // namespace korvane::platform::grid
