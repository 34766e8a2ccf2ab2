// Writing BIFF 5 and BIFF 8 workbook streams. The records written are described in FORMAT.md.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/xls_writer.h"

#include <QCoreApplication>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/grid/formula.h"
#include "platform/grid/little_endian_bytes.h"
#include "platform/grid/ole2_writer.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

namespace {

// Record types, written by Stream::record as the first two bytes of a record. Both versions share
// the list, but sheetStream and xlsWorkbookStream use kLabelSst, kSst and kExtSst for version 8
// alone and kLabel for version 5 alone.
enum Record : uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kExtSst = 0x00FF,
    kContinue = 0x003C,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kLabelSst = 0x00FD,
    kBoolErr = 0x0205,
    kBlank = 0x0201,
    kFormula = 0x0006,
    kString = 0x0207,
    kWindow2 = 0x023E,
};

// Number formats with an index below this are known to the reading program by number and need no
// FORMAT record; builtInFormat gives those indexes.
constexpr int kFirstCustomFormat = 164;
// An XF record is known by its place in the file, so this number must equal the count of XF
// records that xlsWorkbookStream writes ahead of Formats::xfs: 15 style formats and one cell
// format.
constexpr int kFirstCellXf = 16;  // 0-14 are style formats, 15 the default cell format
constexpr int kDefaultCellXf = 15;
// Bound on XF indexes, the 16 fixed ones included, so collectFormats makes at most 3984 cell
// formats and the highest index is 3999.
constexpr int kMaxXfs = 4000;
// Counted in UTF-16 units, as QString counts. The cut keeps a text's length within the 16-bit
// length field.
constexpr qsizetype kMaxBiff8Text = 32767;
constexpr qsizetype kMaxBiff5Text = 255;
// 1 GiB, far enough below 4 GiB that the 32-bit sheet positions in the BOUNDSHEET records cannot
// overflow.
constexpr qsizetype kMaxStream = qsizetype(1) << 30;
constexpr int kPixelsPerCharacter = 7;

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

using Bytes = LittleEndianBytes;

// Windows-1252 for BIFF 5 texts; characters outside the code page become "?".
QByteArray toCodePage1252(const QString& text) {
    // The characters of bytes 0x80 to 0x9F in byte order: the place in the table plus 0x80 is the
    // byte, so place 0 gives 0x80 and place 31 gives 0x9F. Reordering the entries changes the
    // output.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        const char16_t* hit = std::find(std::begin(high), std::end(high), u);
        out.append(hit != std::end(high) ? char(0x80 + (hit - high)) : '?');
    }
    return out;
}

// True for an empty text. The test is for Latin-1, not Windows-1252, so a euro sign makes a BIFF 8
// text wide although BIFF 5 can store it in one byte.
bool fitsLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Characters of a BIFF 8 string: one byte each when all fit, else UTF-16.
void putChars(Bytes& b, const QString& text, bool wide) {
    // With wide false the upper byte of a character is dropped, so callers pass false only after
    // fitsLatin1 has agreed.
    for (QChar c : text) {
        if (wide)
            b.u16(c.unicode());
        else
            b.u8(uint8_t(c.unicode()));
    }
}

// Collects the records of one substream in memory. The version is fixed at construction and
// decides how texts are laid out; the other differences between the versions are handled where the
// records are built.
class Stream {
public:
    explicit Stream(int version) : m_version(version) {}
    // A record is a 4-byte header, type and payload size, and then the payload. The size field has
    // 16 bits and nothing is split here, so the caller keeps the payload within the format's
    // limit; StringTable::write does its own splitting for that reason.
    void record(uint16_t type, const Bytes& payload) {
        m_out.u16(type);
        m_out.u16(uint16_t(payload.size()));
        m_out.raw(payload.data());
    }
    qsizetype size() const { return m_out.size(); }
    // Write access to records already appended. xlsWorkbookStream needs it to set the sheet
    // positions, which are unknown while the BOUNDSHEET records are being built.
    QByteArray& bytes() { return const_cast<QByteArray&>(m_out.data()); }
    const QByteArray& data() const { return m_out.data(); }
    int version() const { return m_version; }

    // A string with an 8-bit or a 16-bit length; BIFF 8 adds the flags byte and may store
    // UTF-16, BIFF 5 stores Windows-1252.
    void text8(Bytes& b, const QString& s) const { text(b, s, false); }
    void text16(Bytes& b, const QString& s) const { text(b, s, true); }

private:
    // The length counts characters, not bytes, and leaves out the flags byte. "Arial" through
    // text8 takes 7 bytes in version 8 (05, 00, five letters) and 6 in version 5 (05, five
    // letters). The length is narrowed without a check, so callers cut the text first where it may
    // be too long.
    void text(Bytes& b, const QString& s, bool longLength) const {
        auto length = [&](qsizetype n) {
            if (longLength)
                b.u16(uint16_t(n));
            else
                b.u8(uint8_t(n));
        };
        if (m_version == 8) {
            const bool wide = !fitsLatin1(s);
            length(s.size());
            b.u8(wide ? 1 : 0);
            putChars(b, s, wide);
        } else {
            const QByteArray a = toCodePage1252(s);
            length(a.size());
            b.raw(a);
        }
    }

    int m_version;
    Bytes m_out;
};

// Opens a substream; kind is 0x0005 for the workbook globals and 0x0010 for a worksheet. The
// payload is 8 bytes in version 5 and 16 in version 8, and eof must close what this opens.
void bof(Stream& s, uint16_t kind) {
    Bytes b;
    b.u16(s.version() == 8 ? 0x0600 : 0x0500);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    if (s.version() == 8) {
        b.u32(0);
        b.u32(0x00000006);
    }
    s.record(kBof, b);
}

void eof(Stream& s) { s.record(kEof, Bytes{}); }

// Index of a number format that needs no FORMAT record, or -1 when the code must be written out.
// Codes are compared exactly, apart from "General", whose case is ignored; an empty code counts as
// General.
int builtInFormat(const QString& code) {
    static const QHash<QString, int> known = {
        {QStringLiteral("0"), 1},         {QStringLiteral("0.00"), 2},
        {QStringLiteral("#,##0"), 3},     {QStringLiteral("#,##0.00"), 4},
        {QStringLiteral("0%"), 9},        {QStringLiteral("0.00%"), 10},
        {QStringLiteral("0.00E+00"), 11},
    };
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return 0;
    return known.value(code, -1);
}

// The cell formats the file needs: number format, alignment, wrapping and protection.
struct XfKey {
    // The defaults describe the format that xlsWorkbookStream writes at kDefaultCellXf.
    // collectFormats relies on that: a key equal to XfKey{} gets no record of its own.
    int format = 0;
    int horizontal = 0;
    int vertical = 2;  // bottom
    bool wrap = false;
    bool locked = true;
    // Both comparisons go through this tuple. A field added to the struct but not here would let
    // formats that differ in it share one XF record.
    auto tie() const { return std::tie(format, horizontal, vertical, wrap, locked); }
    bool operator<(const XfKey& o) const { return tie() < o.tie(); }
    bool operator==(const XfKey& o) const { return tie() == o.tie(); }
};

// Result of collectFormats, read by sheetStream for the XF index of a cell and by
// xlsWorkbookStream for the FORMAT and XF records. The order of xfs is part of the data: entry 0
// is XF 16, entry 1 is XF 17.
struct Formats {
    std::vector<std::pair<int, QString>> custom;  // format index, code
    std::vector<XfKey> xfs;                       // from kFirstCellXf on
    std::vector<uint16_t> xfOfStyle;              // grid style index -> XF index
};

// Reduces the grid's styles to the distinct formats the file can state. Styles that differ only in
// something XfKey does not hold end up with the same XF index.
Formats collectFormats(const Workbook& book) {
    Formats f;
    QHash<QString, int> customIndex;
    std::map<XfKey, int> xfIndex;
    const StyleTable& styles = book.styles();
    f.xfOfStyle.assign(styles.size(), kDefaultCellXf);
    // Style 0 is the grid's default and keeps kDefaultCellXf from the assign above.
    for (size_t k = 1; k < styles.size(); ++k) {
        const CellStyle& s = styles.at(uint16_t(k));
        XfKey key;
        key.format = builtInFormat(s.numberFormat);
        if (key.format < 0) {
            auto it = customIndex.find(s.numberFormat);
            // A code met for the first time takes the next index, 164, 165 and so on. The lookup
            // uses the whole code while the file gets its first 255 characters, which is what the
            // 8-bit length of version 5 can state.
            if (it == customIndex.end()) {
                const int index = kFirstCustomFormat + int(f.custom.size());
                f.custom.emplace_back(index, s.numberFormat.left(255));
                it = customIndex.insert(s.numberFormat, index);
            }
            key.format = it.value();
        }
        // The enum's number goes into the file unchanged, so the order of its values must follow
        // the format's alignment codes. The vertical alignment is mapped by name instead.
        key.horizontal = int(s.horizontal);
        key.vertical = s.vertical == VerticalAlignment::Top      ? 0
                       : s.vertical == VerticalAlignment::Centre ? 1
                                                                 : 2;
        key.wrap = s.wrap;
        key.locked = s.locked;
        if (key == XfKey{}) continue;
        auto it = xfIndex.find(key);
        if (it == xfIndex.end()) {
            // At the limit a new key is passed over and its styles stay on the default format. The
            // loop goes on, because later styles may still match a key that already has an index.
            if (int(f.xfs.size()) + kFirstCellXf >= kMaxXfs)
                continue;  // the rest keep the default format
            it = xfIndex.emplace(key, kFirstCellXf + int(f.xfs.size())).first;
            f.xfs.push_back(key);
        }
        f.xfOfStyle[k] = uint16_t(it->second);
    }
    return f;
}

// Writes one XF record, 20 bytes in version 8 and 16 in version 5. The record's index is its place
// in the sequence, so the order of the calls matters.
void xf(Stream& s, const XfKey& key, bool style) {
    Bytes b;
    b.u16(0);  // font
    b.u16(uint16_t(key.format));
    // Bit 0 is protection, bit 2 marks a style format and the upper 12 bits hold the parent. A
    // locked style format comes out as 0xFFF5; a locked cell format as 0x0001, whose parent is XF
    // 0.
    uint16_t flags = key.locked ? 1 : 0;
    if (style) flags |= 0x0004 | 0xFFF0;  // a style format has no parent
    b.u16(flags);
    // Horizontal alignment in bits 0 to 2, wrapping in bit 3, vertical alignment in bits 4 to 6.
    // The default, bottom without wrapping, gives 0x20; with wrapping it is 0x28.
    const uint8_t align =
        uint8_t(key.horizontal & 7) | uint8_t(key.wrap ? 8 : 0) | uint8_t((key.vertical & 7) << 4);
    // Cell formats state which of their attributes differ from the style's.
    const uint8_t used = style ? 0 : uint8_t(0x04 | 0x10 | 0x80);
    if (s.version() == 8) {
        b.u8(align);
        b.u8(0);     // rotation
        b.u8(0);     // indent, shrink, reading order
        b.u8(used);  // bits 2-7: number, font, alignment, border, pattern, protection
        b.u32(0);    // borders
        b.u32(0);    // border colours, no fill pattern
        b.u16(64 | (65 << 7));
    } else {
        // Version 5 packs the two bytes into one field, the alignment in the low byte: the default
        // cell format gives 0x9420.
        b.u16(uint16_t(align) | uint16_t(used) << 8);
        b.u32(64 | (65 << 7));  // pattern colours, no pattern, no bottom border
        b.u32(0);
    }
    s.record(kXf, b);
}

struct SheetCell {
    int32_t row;
    int32_t column;
    CellContent content;
};

// The sheet hands out its cells column by column, but the file lists them by row and then by
// column, so they are gathered and sorted first. The contents are copied into the list.
std::vector<SheetCell> sheetCells(const Sheet& sheet) {
    std::vector<SheetCell> cells;
    for (int32_t c = 1; c <= kMaxColumns; ++c)
        sheet.forEachInColumn(c, [&](int32_t row, const CellContent& cell) {
            cells.push_back({row, c, cell});
        });
    std::sort(cells.begin(), cells.end(), [](const SheetCell& a, const SheetCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return cells;
}

// The format's code for an error value, used in BOOLERR records, formula results and error tokens.
// A circular reference has no code of its own there and is stored as #VALUE!.
uint8_t errorCode(FormulaError e) {
    switch (e) {
        case FormulaError::DivZero:
            return 0x07;
        case FormulaError::Ref:
            return 0x17;
        case FormulaError::Name:
            return 0x1D;
        case FormulaError::Num:
            return 0x24;
        case FormulaError::NA:
            return 0x2A;
        default:
            return 0x0F;  // #VALUE!
    }
}

// A formula as parsed-expression tokens in reverse Polish order, as both versions store them.
// Only what the peer programs evaluate alike is encoded: references, constants, the operators
// and the functions of the formula language.
class FormulaTokens {
public:
    // Made for one formula and used once, since the tokens pile up in m_out. The source text is
    // kept beside the tree because the tree alone does not show whether an error was written in
    // the formula.
    FormulaTokens(int version, const QString& source) : m_version(version), m_source(source) {}

    // False when some part of the formula has no token, or the tokens exceed the format's
    // limit.
    bool encode(const FormulaNode& root) {
        // The outer level 0 keeps the root out of parentheses. After a false result m_out may hold
        // a part of the formula, so bytes() is for use after success only.
        return operand(root, 0, false) && m_out.size() <= kMaxFormulaBytes;
    }
    const QByteArray& bytes() const { return m_out.data(); }

private:
    static constexpr qsizetype kMaxFormulaBytes = 1800;
    // References and areas have two forms, one handing over the reference itself and one its
    // value, 0x20 apart (0x24 and 0x44). The argument named reference in node chooses between
    // them.
    enum Ptg : uint8_t {
        kAdd = 0x03,
        kSub = 0x04,
        kMul = 0x05,
        kDiv = 0x06,
        kPower = 0x07,
        kConcat = 0x08,
        kLess = 0x09,
        kLessEqual = 0x0A,
        kEqual = 0x0B,
        kGreaterEqual = 0x0C,
        kGreater = 0x0D,
        kNotEqual = 0x0E,
        kMinus = 0x13,
        kPercentSign = 0x14,
        kParen = 0x15,
        kStr = 0x17,
        kErr = 0x1C,
        kBool = 0x1D,
        kInt = 0x1E,
        kNum = 0x1F,
        kRefReference = 0x24,
        kAreaReference = 0x25,
        kRefErrReference = 0x2A,
        kFuncValue = 0x41,
        kFuncVarValue = 0x42,
        kRefValue = 0x44,
        kAreaValue = 0x45,
        kRefErrValue = 0x4A,
    };
    // A row of the function table. index is the number by which the file format knows the
    // function; fewest and most bound the argument count that node accepts.
    struct Function {
        const char16_t* name;
        uint16_t index;
        uint8_t fewest, most;
        bool fixed;       // a fixed argument count, which the token does not state
        bool references;  // its arguments are references, not values
    };

    // How tightly an operator binds: the looser operand of a tighter one was in parentheses.
    static int level(const FormulaNode& n) {
        // Higher numbers bind tighter, and 100 is for operands that need no parentheses. A chain
        // is judged by its first operator, so the operators of one chain must share a level. In
        // (1+2)*3 the sum has level 3 inside level 4 and gets a parenthesis token.
        switch (n.kind) {
            case FormulaNode::Kind::Chain: {
                const QString& op = n.operators.front();
                if (op == u"&") return 2;
                if (op == u"+" || op == u"-") return 3;
                if (op == u"*" || op == u"/") return 4;
                if (op == u"^") return 5;
                return 1;
            }
            case FormulaNode::Kind::Negate:
                return 6;
            case FormulaNode::Kind::Percent:
                return 7;
            default:
                return 100;
        }
    }
    static uint8_t binaryToken(const QString& op) {
        static const std::pair<const char16_t*, uint8_t> ops[] = {
            {u"+", kAdd},   {u"-", kSub},           {u"*", kMul},     {u"/", kDiv},
            {u"^", kPower}, {u"&", kConcat},        {u"<", kLess},    {u"<=", kLessEqual},
            {u"=", kEqual}, {u">=", kGreaterEqual}, {u">", kGreater}, {u"<>", kNotEqual}};
        // Returns 0 for an operator without a token; no token has that value, so node can use it
        // as the sign of failure.
        for (const auto& [text, token] : ops)
            if (op == QStringView(text)) return token;
        return 0;
    }
    static const Function* function(const QString& name) {
        static const Function functions[] = {
            {u"COUNT", 0, 1, 30, false, true}, {u"IF", 1, 2, 3, false, false},
            {u"SUM", 4, 1, 30, false, true},   {u"AVERAGE", 5, 1, 30, false, true},
            {u"MIN", 6, 1, 30, false, true},   {u"MAX", 7, 1, 30, false, true},
            {u"SQRT", 20, 1, 1, true, false},  {u"EXP", 21, 1, 1, true, false},
            {u"LN", 22, 1, 1, true, false},    {u"ABS", 24, 1, 1, true, false},
            {u"ROUND", 27, 2, 2, true, false}, {u"LOG", 109, 1, 2, false, false}};
        // The name must match the table's upper-case spelling exactly. A function missing here
        // makes encode fail, and the cell is then stored as its last result.
        for (const Function& f : functions)
            if (name == QStringView(f.name)) return &f;
        return nullptr;
    }

    // An operand of an operator of the given level, in parentheses when it binds more loosely.
    bool operand(const FormulaNode& n, int outer, bool reference) {
        // The parenthesis token follows its operand, as operators do. It does not change the
        // result but lets the reading program show the formula as typed. Equal levels count too:
        // in 2-(3-1) the inner chain has level 3 within level 3.
        if (!node(n, reference)) return false;
        if (outer > 0 && level(n) <= outer) m_out.u8(kParen);
        return true;
    }

    // Row and column of a reference with the flags of a relative row and column: BIFF 8 sets
    // them in the column, BIFF 5 in the row.
    bool cell(int32_t row, int32_t column, bool absRow, bool absColumn, uint16_t& rowField,
              uint16_t& columnField) const {
        // Version 5 keeps the flags in the top two bits of the row, which is free because its last
        // row index is 16383, or 0x3FFF. A relative B3 becomes row 2 and column 0xC001 in version
        // 8, and row 0xC002 and column 1 in version 5. A cell outside the limits makes the formula
        // fail.
        const int32_t rows = m_version == 8 ? 65536 : 16384;
        if (row < 1 || row > rows || column < 1 || column > 256) return false;
        const uint16_t flags = uint16_t((absRow ? 0 : 0x8000) | (absColumn ? 0 : 0x4000));
        rowField = uint16_t(row - 1);
        columnField = uint16_t(column - 1);
        if (m_version == 8)
            columnField |= flags;
        else
            rowField |= flags;
        return true;
    }
    void columnOut(uint16_t field) {
        // One byte is enough in version 5, because cell refuses columns above 256 and puts no
        // flags in the column there.
        if (m_version == 8)
            m_out.u16(field);
        else
            m_out.u8(uint8_t(field));
    }

    // Appends the tokens of a node after those of its operands. The reference argument matters to
    // references, ranges and #REF! alone; operators ask their operands for values, so in SUM(A1+1)
    // the A1 is encoded as a value.
    bool node(const FormulaNode& n, bool reference) {
        switch (n.kind) {
            case FormulaNode::Kind::Number:
                // Whole numbers from 0 to 65535 take 3 bytes instead of 9. Minus zero passes the
                // comparisons, so the sign bit is tested to send it to the floating-point form,
                // which keeps the sign.
                if (n.number >= 0 && n.number <= 65535 && n.number == std::floor(n.number) &&
                    !std::signbit(n.number)) {
                    m_out.u8(kInt);
                    m_out.u16(uint16_t(n.number));
                } else {
                    m_out.u8(kNum);
                    m_out.f64(n.number);
                }
                return true;
            case FormulaNode::Kind::Text: {
                // The length field of a text constant has one byte in both versions.
                if (n.text.size() > 255) return false;
                m_out.u8(kStr);
                if (m_version == 8) {
                    const bool wide = !fitsLatin1(n.text);
                    m_out.u8(uint8_t(n.text.size()));
                    m_out.u8(wide ? 1 : 0);
                    putChars(m_out, n.text, wide);
                } else {
                    const QByteArray bytes = toCodePage1252(n.text);
                    // More question marks after the conversion than before mean that a character
                    // was lost: "Ω?" has one before and two after. The formula is then refused
                    // rather than stored with a different constant.
                    if (bytes.count('?') != n.text.count(u'?')) return false;
                    m_out.u8(uint8_t(bytes.size()));
                    m_out.raw(bytes);
                }
                return true;
            }
            case FormulaNode::Kind::Logical:
                m_out.u8(kBool);
                m_out.u8(n.number != 0 ? 1 : 0);
                return true;
            // The source is searched for the error's own text: a formula with #N/A typed in it
            // passes, while an error node that came from an unknown name finds no such text and
            // fails.
            case FormulaNode::Kind::Error:
                // An error the formula states; a name or syntax the parser did not know has
                // no token.
                if (n.error == FormulaError::Circular ||
                    !m_source.contains(formulaErrorText(n.error), Qt::CaseInsensitive))
                    return false;
                if (n.error == FormulaError::Ref) {
                    // A reference whose cells are gone, as other programs read #REF! back (an
                    // error constant #REF! they drop); its row and column are unused.
                    m_out.u8(reference ? kRefErrReference : kRefErrValue);
                    m_out.u16(0);
                    columnOut(0);
                    return true;
                }
                m_out.u8(kErr);
                m_out.u8(errorCode(n.error));
                return true;
            case FormulaNode::Kind::Reference: {
                uint16_t row = 0, column = 0;
                if (!cell(n.range.row1, n.range.column1, n.absRow1, n.absColumn1, row, column))
                    return false;
                m_out.u8(reference ? kRefReference : kRefValue);
                m_out.u16(row);
                columnOut(column);
                return true;
            }
            case FormulaNode::Kind::Range: {
                uint16_t row1 = 0, column1 = 0, row2 = 0, column2 = 0;
                // Both corners must fit the version's limits; a range is refused whole, not
                // clipped. The fields go out as two rows and then two columns, 9 bytes with the
                // token in version 8 and 7 in version 5.
                if (!cell(n.range.row1, n.range.column1, n.absRow1, n.absColumn1, row1, column1) ||
                    !cell(n.range.row2, n.range.column2, n.absRow2, n.absColumn2, row2, column2))
                    return false;
                m_out.u8(reference ? kAreaReference : kAreaValue);
                m_out.u16(row1);
                m_out.u16(row2);
                columnOut(column1);
                columnOut(column2);
                return true;
            }
            case FormulaNode::Kind::Negate:
            case FormulaNode::Kind::Percent:
                if (!operand(*n.children[0], level(n), false)) return false;
                m_out.u8(n.kind == FormulaNode::Kind::Negate ? kMinus : kPercentSign);
                return true;
            case FormulaNode::Kind::Chain: {
                // A chain is evaluated from the left, with the operator after its second operand.
                // 1-2-3 gives 1, 2, minus, 3, minus, in bytes 1E 01 00, 1E 02 00, 04, 1E 03 00,
                // 04. operators[k - 1] stands between children k - 1 and k.
                const int outer = level(n);
                if (!operand(*n.children[0], outer, false)) return false;
                for (size_t k = 1; k < n.children.size(); ++k) {
                    const uint8_t token = binaryToken(n.operators[k - 1]);
                    if (token == 0 || !operand(*n.children[k], outer, false)) return false;
                    m_out.u8(token);
                }
                return true;
            }
            // Arguments come first, then the function token, with the argument count only where
            // the function allows several counts. SUM(A1:B2) in version 8 is 25 00 00 01 00 00 C0
            // 01 C0 for the area and 42 01 04 00 for the call.
            case FormulaNode::Kind::Function: {
                const Function* f = function(n.text);
                const size_t count = n.children.size();
                if (!f || count < f->fewest || count > f->most) return false;
                for (const auto& argument : n.children)
                    if (!operand(*argument, 0, f->references)) return false;
                if (f->fixed) {
                    m_out.u8(kFuncValue);
                } else {
                    m_out.u8(kFuncVarValue);
                    m_out.u8(uint8_t(count));
                }
                m_out.u16(f->index);
                return true;
            }
        }
        return false;
    }

    int m_version;
    QString m_source;
    Bytes m_out;
};

// The tokens of a cell's formula; false when it has none in the format.
bool formulaTokens(const QString& source, int version, QByteArray& out) {
    // out is set only on success, so a caller never sees tokens of a half-encoded formula. A null
    // tree from the parser counts as a formula that cannot be stored.
    const std::shared_ptr<const FormulaNode> root = parseFormula(source);
    FormulaTokens tokens(version, source);
    if (!root || !tokens.encode(*root)) return false;
    out = tokens.bytes();
    return true;
}

// The STRING record after a formula with a text result holds it whole in one record.
bool formulaTextFits(const QString& text, int version) {
    // The 3 bytes are the length and the flags, which leaves room for 8221 Latin-1 characters or
    // 4110 wide ones. A formula with a longer result is given up and its text goes to the shared
    // table, which can continue over several records.
    if (version != 8) return true;  // cut at 255 characters, as cell texts are
    return 3 + text.size() * (fitsLatin1(text) ? 1 : 2) <= 8224;
}

// The shared string table of BIFF 8 with its CONTINUE records and the EXTSST index.
class StringTable {
public:
    // Gives the index that a LABELSST cell stores. Repeats count as references but add no string:
    // "a", "b", "a" return 0, 1, 0 and leave 3 references to 2 strings, both of which the SST
    // header states.
    uint32_t add(const QString& text) {
        ++m_references;
        auto it = m_index.find(text);
        if (it != m_index.end()) return it.value();
        const uint32_t k = uint32_t(m_strings.size());
        m_strings.push_back(text);
        m_index.insert(text, k);
        return k;
    }
    // Appends SST and EXTSST to the stream, whose size is the position of the SST record.
    void write(Stream& s) const {
        // The largest payload of a BIFF 8 record; longer data goes on in CONTINUE records.
        constexpr qsizetype kMax = 8224;
        // Strings per index entry, at least 8 and more once that would give over 128 entries: 100
        // strings give 13 buckets of 8, 2000 give 125 of 16. The EXTSST payload therefore stays at
        // or below 1026 bytes and fits one record.
        const uint32_t bucketSize = std::max<uint32_t>(8, uint32_t((m_strings.size() + 127) / 128));
        // Where the first string of a bucket starts, counted from the start of the stream and from
        // the start of its record, header included.
        struct Bucket {
            uint32_t position;
            uint16_t offset;
        };
        std::vector<Bucket> buckets;
        Bytes rec;
        rec.u32(m_references);
        rec.u32(uint32_t(m_strings.size()));
        uint16_t type = kSst;
        // The first call writes the SST record and later calls write CONTINUE. The bucket
        // positions depend on it appending at once, as they are computed from the stream's size.
        auto flush = [&]() {
            s.record(type, rec);
            rec = Bytes{};
            type = kContinue;
        };
        for (size_t k = 0; k < m_strings.size(); ++k) {
            const QString& t = m_strings[k];
            const bool wide = !fitsLatin1(t);
            const qsizetype charBytes = wide ? 2 : 1;
            // The length and flags never split from the first character.
            if (rec.size() + 3 + (t.isEmpty() ? 0 : charBytes) > kMax) flush();
            // Must follow the flush test above, or the entry could point into the record before.
            // The pending record is not in the stream yet, so its start is s.size() and 4 more
            // bytes are its header. The very first string lies at offset 12, after the header and
            // the two counts.
            if (k % bucketSize == 0)
                buckets.push_back({uint32_t(s.size() + 4 + rec.size()), uint16_t(4 + rec.size())});
            rec.u16(uint16_t(t.size()));
            rec.u8(wide ? 1 : 0);
            qsizetype done = 0;
            while (done < t.size()) {
                // The division rounds down, so a wide character is not split and an odd last byte
                // stays unused. A first text of 10000 Latin-1 characters puts 8213 in the SST
                // record, then a flags byte and the other 1787 in a CONTINUE.
                qsizetype room = (kMax - rec.size()) / charBytes;
                if (room == 0) {
                    flush();
                    rec.u8(wide ? 1 : 0);  // a continued string repeats its flags
                    room = (kMax - rec.size()) / charBytes;
                }
                const qsizetype n = std::min(room, t.size() - done);
                putChars(rec, t.mid(done, n), wide);
                done += n;
            }
        }
        // Writes the last record. With no strings at all this is an SST record that holds just the
        // two zero counts.
        flush();
        Bytes ext;
        ext.u16(uint16_t(bucketSize));
        for (const Bucket& b : buckets) {
            ext.u32(b.position);
            ext.u16(b.offset);
            ext.u16(0);
        }
        s.record(kExtSst, ext);
    }

private:
    std::vector<QString> m_strings;
    QHash<QString, uint32_t> m_index;
    uint32_t m_references = 0;
};

// A formula with its last result; a text result follows in a STRING record.
void formulaRecord(Stream& s, Bytes& b, const CellContent& v, const QByteArray& tokens) {
    // Fills the 8-byte result field when the result is not a number; 0xFFFF in the last two bytes
    // tells readers so. The first byte is the type: 0 text, 1 logical, 2 error, 3 empty. TRUE
    // gives 01 00 01 00 00 00 FF FF.
    auto special = [&](uint8_t type, uint8_t value) {
        b.u8(type);
        b.u8(0);
        b.u8(value);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u16(0xFFFF);
    };
    switch (v.kind) {
        case ValueKind::Number:
            b.f64(v.number);
            break;
        case ValueKind::Text:
            // An empty text has a type of its own and no STRING record, so this test and the one
            // after the FORMULA record must stay in step.
            special(v.text.isEmpty() ? 3 : 0, 0);
            break;
        case ValueKind::Logical:
            special(1, v.number != 0 ? 1 : 0);
            break;
        case ValueKind::Error:
            special(2, errorCode(v.error));
            break;
        case ValueKind::Empty:
            special(3, 0);
            break;
    }
    b.u16(0);  // options
    b.u32(0);
    b.u16(uint16_t(tokens.size()));
    b.raw(tokens);
    // On entry b already held the row, column and XF index that sheetStream puts at the head of a
    // cell record.
    s.record(kFormula, b);
    // Type 0 promises a text, so the STRING record has to come directly after the FORMULA record.
    if (v.kind == ValueKind::Text && !v.text.isEmpty()) {
        Bytes t;
        s.text16(t, s.version() == 8 ? v.text.left(kMaxBiff8Text) : v.text.left(kMaxBiff5Text));
        s.record(kString, t);
    }
}

QByteArray sheetStream(const Workbook& book, int index, const Formats& formats,
                       StringTable& strings, int version) {
    const Sheet& sheet = book.sheet(index);
    // The sheet gets a stream of its own, joined to the globals later. For version 8 the call also
    // adds the sheet's texts to the string table, so all sheets must be built before the table is
    // written.
    Stream s(version);
    bof(s, 0x0010);
    {
        Bytes b;
        b.u16(8);
        s.record(kDefColWidth, b);
    }
    // Column widths in runs of equal width; the grid's default width differs from the
    // format's, so every column is stated.
    const SheetLayout& layout = sheet.layout();
    auto widthOf = [&](int32_t c) { return layout.columnWidths.value(c, kDefaultColumnWidth); };
    auto hiddenOf = [&](int32_t c) { return layout.hiddenColumns.value(c, false); };
    // Extends last while width and hidden state stay the same, writes one record for the run and
    // goes on behind it. If columns 1 to 3 are alike and 4 differs, the first record covers
    // indexes 0 to 2.
    for (int32_t first = 1; first <= kMaxColumns;) {
        int32_t last = first;
        while (last < kMaxColumns && widthOf(last + 1) == widthOf(first) &&
               hiddenOf(last + 1) == hiddenOf(first))
            ++last;
        Bytes b;
        b.u16(uint16_t(first - 1));
        b.u16(uint16_t(last - 1));
        // The file counts widths in 1/256 of a character: 70 pixels are 70 * 256 / 7 = 2560, ten
        // characters. The clamp keeps the value within its 16-bit field.
        b.u16(uint16_t(std::clamp(widthOf(first) * 256 / kPixelsPerCharacter, 0, 65535)));
        b.u16(kDefaultCellXf);
        b.u16(hiddenOf(first) ? 1 : 0);
        b.u16(0);
        s.record(kColInfo, b);
        first = last + 1;
    }
    const std::vector<SheetCell> cells = sheetCells(sheet);
    // The record wants the first index used and the one after the last. Grid rows and columns
    // count from 1, so the largest number already is that end: a last cell C5 gives 5 and 3. A
    // sheet without cells gives 0 and 0.
    int32_t lastRow = 0, lastColumn = 0;
    for (const SheetCell& c : cells) {
        lastRow = std::max(lastRow, c.row);
        lastColumn = std::max(lastColumn, c.column);
    }
    {
        Bytes b;
        if (version == 8) {
            b.u32(0);
            b.u32(uint32_t(lastRow));
        } else {
            b.u16(0);
            b.u16(uint16_t(lastRow));
        }
        b.u16(0);
        b.u16(uint16_t(lastColumn));
        b.u16(0);
        s.record(kDimensions, b);
    }
    for (const SheetCell& c : cells) {
        const CellContent& v = c.content;
        Bytes b;
        b.u16(uint16_t(c.row - 1));
        b.u16(uint16_t(c.column - 1));
        // A style number outside the table falls back to the default format.
        b.u16(v.style < formats.xfOfStyle.size() ? formats.xfOfStyle[v.style] : kDefaultCellXf);
        // A formula that cannot be encoded falls through to the switch, which stores its last
        // result as a plain value. xlsFormulaLosses makes the same test to report such cells, so
        // the two have to change together.
        QByteArray tokens;
        if (!v.formula.isEmpty() && formulaTextFits(v.text, version) &&
            formulaTokens(v.formula, version, tokens)) {
            formulaRecord(s, b, v, tokens);
            continue;
        }
        switch (v.kind) {
            case ValueKind::Number:
                b.f64(v.number);
                s.record(kNumber, b);
                break;
            case ValueKind::Text:
                if (version == 8) {
                    // The cut comes before the lookup, so long texts that agree in the part kept
                    // share one entry.
                    b.u32(strings.add(v.text.left(kMaxBiff8Text)));
                    s.record(kLabelSst, b);
                } else {
                    s.text16(b, v.text.left(kMaxBiff5Text));
                    s.record(kLabel, b);
                }
                break;
            case ValueKind::Logical:
                // A BOOLERR record holds a value and then a byte that says what it is: 0 for a
                // logical value, as here, and 1 for an error.
                b.u8(v.number != 0 ? 1 : 0);
                b.u8(0);
                s.record(kBoolErr, b);
                break;
            case ValueKind::Error:
                b.u8(errorCode(v.error));
                b.u8(1);
                s.record(kBoolErr, b);
                break;
            case ValueKind::Empty:
                // An empty cell is written just to keep its format; with style 0 a missing record
                // means the same.
                if (v.style) s.record(kBlank, b);
                break;
        }
    }
    {
        const GridOptions& o = book.options();
        uint16_t flags = 0x0010 | 0x0020 | 0x0080;  // zeros, default header colour, outline symbols
        if (o.showGridLines) flags |= 0x0002;
        if (o.showHeadings) flags |= 0x0004;
        // Sheets count from 1 here. The sheet marked must be the one that the WINDOW1 record names
        // as active.
        if (index == book.currentSheet()) flags |= 0x0200 | 0x0400;  // selected and shown
        Bytes b;
        b.u16(flags);
        b.u16(0);
        b.u16(0);
        if (version == 8) {
            b.u16(64);
            b.u16(0);
            b.u16(0);
            b.u16(0);
            b.u32(0);
        } else {
            b.u32(0);
        }
        s.record(kWindow2, b);
    }
    eof(s);
    return s.data();
}

}  // namespace

// The same limits as FormulaTokens::cell applies to references; a change has to reach both.
int32_t xlsMaxRows(int biffVersion) { return biffVersion == 8 ? 65536 : 16384; }

// The sheets are built before the globals, although they follow them in the file, because the
// globals hold the shared strings that the sheets collect and the positions that depend on all
// sizes.
FileResult xlsWorkbookStream(const Workbook& book, int biffVersion, QByteArray& out) {
    if (biffVersion != 5 && biffVersion != 8)
        return FileResult::failure(tr("Unknown spreadsheet file version."));
    // Checked before anything is built: row indexes are stored in 16 bits, and a row past the
    // limit would wrap or be beyond what the version can show.
    for (int k = 1; k <= book.sheetCount(); ++k) {
        if (book.sheet(k).lastRow() > xlsMaxRows(biffVersion))
            return FileResult::failure(
                tr("The sheet %1 has data below row %2, which this file type cannot hold.")
                    .arg(book.sheetName(k))
                    .arg(xlsMaxRows(biffVersion)));
    }
    try {
        const Formats formats = collectFormats(book);
        StringTable strings;
        std::vector<QByteArray> sheets;
        qsizetype sheetBytes = 0;
        for (int k = 1; k <= book.sheetCount(); ++k) {
            sheets.push_back(sheetStream(book, k, formats, strings, biffVersion));
            sheetBytes += sheets.back().size();
            // Tested after each sheet, so an oversized workbook stops early. The globals are not
            // counted yet; the test at the end covers the whole.
            if (sheetBytes > kMaxStream)
                return FileResult::failure(tr("The workbook is too large for this file type."));
        }

        Stream g(biffVersion);
        bof(g, 0x0005);
        {
            Bytes b;
            b.u16(biffVersion == 8 ? 1200 : 1252);
            g.record(kCodePage, b);
        }
        {
            Bytes b;
            // The active sheet is stored counting from 0 while the book counts from 1, hence the
            // subtraction.
            for (uint16_t v :
                 {uint16_t(0), uint16_t(0), uint16_t(0x3A5C), uint16_t(0x23BE), uint16_t(0x0038),
                  uint16_t(book.currentSheet() - 1), uint16_t(0), uint16_t(1), uint16_t(0x0258)})
                b.u16(v);
            g.record(kWindow1, b);
        }
        {
            Bytes b;
            b.u16(0);  // the 1900 date system
            g.record(kDateMode, b);
        }
        // The XF records all refer to font 0; the four records are alike.
        for (int k = 0; k < 4; ++k) {
            Bytes b;
            b.u16(200);  // 10 points, in twips
            b.u16(0);
            b.u16(0x7FFF);
            b.u16(400);
            b.u16(0);
            b.u8(0);
            b.u8(2);  // swiss
            b.u8(0);
            b.u8(0);
            g.text8(b, QStringLiteral("Arial"));
            g.record(kFont, b);
        }
        // The index is stated in the record, so XF records find the format by number and not by
        // place.
        for (const auto& [index, code] : formats.custom) {
            Bytes b;
            b.u16(uint16_t(index));
            if (biffVersion == 8)
                g.text16(b, code);
            else
                g.text8(b, code);
            g.record(kFormat, b);
        }
        // The order sets the indexes: style formats 0 to 14, the default cell format at 15, then
        // the collected formats from kFirstCellXf on. Another XF written among these would shift
        // the format of the cells.
        for (int k = 0; k < kFirstCellXf - 1; ++k) xf(g, XfKey{}, true);
        xf(g, XfKey{}, false);
        for (const XfKey& key : formats.xfs) xf(g, key, false);
        {
            Bytes b;
            b.u16(0x8000);  // built-in style "Normal" on format 0
            b.u8(0);
            b.u8(0xFF);
            g.record(kStyle, b);
        }
        std::vector<qsizetype> offsetAt;
        const QStringList names = xlsSheetNames(book);
        for (int k = 1; k <= book.sheetCount(); ++k) {
            // Position of the record's first field, 4 bytes past the header that record() is about
            // to write. It must be taken before the record is appended.
            offsetAt.push_back(g.size() + 4);
            Bytes b;
            b.u32(0);  // set below, once the sizes are known
            if (biffVersion == 8) {
                b.u8(0);
                b.u8(0);
            } else {
                b.u16(0);
            }
            g.text8(b, names[k - 1]);
            g.record(kBoundSheet, b);
        }
        // Has to come after the last sheetStream call, which may still add strings, and before eof
        // closes the globals. Version 5 keeps its texts in the cells and has no table.
        if (biffVersion == 8) strings.write(g);
        eof(g);

        QByteArray& globals = g.bytes();
        // The first sheet starts where the globals end, and each next one after the sheet before.
        // With globals of 2000 bytes and sheets of 300 and 500, the positions are 2000 and 2300.
        // They overwrite the zeros in place, so no size changes.
        qsizetype position = globals.size();
        for (size_t k = 0; k < sheets.size(); ++k) {
            qToLittleEndian(uint32_t(position), globals.data() + offsetAt[k]);
            position += sheets[k].size();
        }
        out = globals;
        for (const QByteArray& sheet : sheets) out += sheet;
        if (out.size() > kMaxStream)
            return FileResult::failure(tr("The workbook is too large for this file type."));
        return {};
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to write the workbook."));
    }
}

FileResult xlsWorkbookFile(const Workbook& book, int biffVersion, QByteArray& out) {
    // Built in a buffer of its own, so the caller's out stays as it was when the workbook cannot
    // be written.
    QByteArray stream;
    FileResult r = xlsWorkbookStream(book, biffVersion, stream);
    if (!r.ok) return r;
    // Readers look the workbook up by the stream's name in the compound file, and the name differs
    // between the two versions.
    out = compoundFileWithStream(
        biffVersion == 8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), stream);
    return {};
}

QStringList xlsSheetNames(const Workbook& book) {
    static const QString forbidden = QStringLiteral("/\\*?[]:");
    QStringList out;
    std::vector<bool> changed;
    for (int k = 1; k <= book.sheetCount(); ++k) {
        const QString name = book.sheetName(k);
        // First pass: cut the name, then replace the forbidden characters one for one, which
        // leaves the length alone. The comparison with the full name records whether either step
        // changed it.
        QString held = name.left(kMaxXlsSheetName);
        for (QChar& c : held)
            if (forbidden.contains(c)) c = u'_';
        out << held;
        changed.push_back(held != name);
    }
    // A changed name that is another sheet's name (one kept as it is, or an earlier one) gets
    // a number, as a copied sheet does.
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (!changed[size_t(k)]) continue;
        auto taken = [&](const QString& name) {
            // Earlier names are final, and unchanged ones keep their name wherever they stand; a
            // later changed name is skipped because it will give way in its own turn. Case is
            // ignored, as spreadsheet programs do for sheet names.
            for (qsizetype j = 0; j < out.size(); ++j)
                if (j != k && (j < k || !changed[size_t(j)]) &&
                    out[j].compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // The numbers are added to the stem and not to the last attempt, so they do not pile up,
        // and the stem is shortened to keep the limit. With sheets "a/b" and "a_b", the first
        // becomes "a_b", finds it taken and ends as "a_b (2)".
        const QString stem = out[k];
        for (int n = 2; taken(out[k]); ++n) {
            const QString number = QStringLiteral(" (%1)").arg(n);
            out[k] = stem.left(kMaxXlsSheetName - number.size()) + number;
        }
    }
    return out;
}

XlsLosses biff5Losses(const Workbook& book, int limit) {
    XlsLosses out;
    // True for a text that is too long or that loses a character in Windows-1252, found by
    // counting question marks before and after. A "?" typed by the user is no loss.
    auto unstorable = [](const QString& text, qsizetype longest) {
        return text.size() > longest || toCodePage1252(text).count('?') != text.count(u'?');
    };
    auto note = [&](const QString& where) {
        // The count goes on past the limit while the list stops there: five losses with a limit of
        // 3 give count 5 and three places.
        if (out.count++ < limit) out.first << where;
    };
    const bool several = book.sheetCount() > 1;
    for (int k = 1; k <= book.sheetCount(); ++k) {
        // A name too long for the file is cut as in the other type: xlsSheetNames says how.
        const QString name = book.sheetName(k);
        // The name's own size is passed as the limit, so its length cannot count as a loss here;
        // only its characters can.
        if (unstorable(name, name.size())) note(tr("the name of the sheet %1").arg(name));
        const Sheet& sheet = book.sheet(k);
        // Row order, as the user reads the sheet.
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t c = 1; c <= kMaxColumns; ++c)
            sheet.forEachInColumn(c, [&](int32_t row, const CellContent& cell) {
                // This looks at values, so a formula's text result counts as well; what happens to
                // the formula itself is for xlsFormulaLosses to tell.
                if (cell.kind == ValueKind::Text && unstorable(cell.text, kMaxBiff5Text))
                    cells.push_back({row, c});
            });
        std::sort(cells.begin(), cells.end());
        // The sheet's name goes in front of the cell only when the book has several sheets.
        for (const auto& [row, column] : cells)
            note((several ? name + u'!' : QString()) + columnLetters(column) +
                 QString::number(row));
    }
    return out;
}

}  // namespace korvane::platform::grid

namespace korvane::platform::grid {

// Lists the cells that sheetStream would store as plain values because their formula has no form
// in the given version. The real encoder is run for each formula, so the list follows the function
// table and the limits without a second set of rules.
XlsLosses xlsFormulaLosses(const Workbook& book, int biffVersion, int limit) {
    XlsLosses out;
    const bool several = book.sheetCount() > 1;
    for (int k = 1; k <= book.sheetCount(); ++k) {
        const Sheet& sheet = book.sheet(k);
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t c = 1; c <= kMaxColumns; ++c)
            sheet.forEachInColumn(c, [&](int32_t row, const CellContent& cell) {
                // The tokens are thrown away; only success or failure counts here.
                QByteArray tokens;
                if (!cell.formula.isEmpty() && !(formulaTextFits(cell.text, biffVersion) &&
                                                 formulaTokens(cell.formula, biffVersion, tokens)))
                    cells.push_back({row, c});
            });
        // Pairs compare by row first, so the places come out in reading order and the limit keeps
        // the topmost ones of the sheet.
        std::sort(cells.begin(), cells.end());
        for (const auto& [row, column] : cells)
            if (out.count++ < limit)
                out.first << (several ? book.sheetName(k) + u'!' : QString()) +
                                 columnLetters(column) + QString::number(row);
    }
    return out;
}

}  // namespace korvane::platform::grid
