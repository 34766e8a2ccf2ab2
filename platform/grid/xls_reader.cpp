// Reading legacy spreadsheet workbooks with the grid's own record walk.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/xls_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/grid/date_cells.h"
#include "platform/grid/formula.h"
#include "platform/grid/ole2_reader.h"
#include "platform/grid/sheet.h"

namespace korvane::platform::grid {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

uint16_t u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}
uint32_t u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}
double f64(const QByteArray& b, qsizetype at) {
    return std::bit_cast<double>(qFromLittleEndian<uint64_t>(b.constData() + at));
}

// The cell records of one length, and that length; 0 for the others.
std::pair<const char*, uint16_t> fixedLengthRecord(uint16_t type) {
    switch (type) {
        case 0x0203:
            return {"NUMBER", 14};
        case 0x027E:
            return {"RK", 10};
        case 0x00FD:
            return {"LABELSST", 10};
        case 0x0205:
            return {"BOOLERR", 8};
        default:
            return {"", 0};
    }
}

// A BOOLERR's value and kind: 0 or 1 for a logical (kind 0), one of the error codes for an
// error (kind 1).
bool soundBoolErr(uint8_t value, uint8_t kind) {
    if (kind == 0) return value <= 1;
    if (kind != 1) return false;
    switch (value) {
        case 0x00:
        case 0x07:
        case 0x0F:
        case 0x17:
        case 0x1D:
        case 0x24:
        case 0x2A:
            return true;
        default:
            return false;
    }
}

FormulaError biffError(uint8_t code) {
    switch (code) {
        case 0x07:
            return FormulaError::DivZero;
        case 0x0F:
            return FormulaError::Value;
        case 0x17:
            return FormulaError::Ref;
        case 0x1D:
            return FormulaError::Name;
        case 0x24:
            return FormulaError::Num;
        default:
            return FormulaError::NA;
    }
}

// The 8-bit texts of a BIFF 5 workbook, in the code page its CODEPAGE record names.
class CodePage {
public:
    // False when the code page is one no decoder of this system knows.
    bool select(uint16_t page) {
        m_decoder.reset();
        // Windows-1252 (also stated as 0x8001 or 1200 by some writers) is decoded here, the
        // rest through Qt's converters.
        if (page == 1252 || page == 0x8001 || page == 1200 || page == 367) return true;
        const QByteArray name = page == 10000 || page == 0x8000
                                    ? QByteArray("macintosh")
                                    : "windows-" + QByteArray::number(page);
        m_decoder = std::make_unique<QStringDecoder>(name.constData());
        if (m_decoder->isValid()) return true;
        m_decoder = std::make_unique<QStringDecoder>(("CP" + QByteArray::number(page)).constData());
        return m_decoder->isValid();
    }
    QString decode(const char* bytes, qsizetype n) const {
        if (m_decoder) {
            m_decoder->resetState();
            return (*m_decoder)(QByteArrayView(bytes, n));
        }
        static const char16_t high[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        QString out(n, Qt::Uninitialized);
        for (qsizetype k = 0; k < n; ++k) {
            const uint8_t c = uint8_t(bytes[k]);
            out[k] = QChar(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c));
        }
        return out;
    }

private:
    std::unique_ptr<QStringDecoder> m_decoder;
};

// Characters of a BIFF 8 string: one byte each (the low bytes of UTF-16), or UTF-16.
QString biff8Chars(const char* data, qsizetype count, bool wide) {
    QString out(count, Qt::Uninitialized);
    for (qsizetype k = 0; k < count; ++k)
        out[k] = wide ? QChar(qFromLittleEndian<uint16_t>(data + 2 * k))
                      : QChar(char16_t(uint8_t(data[k])));
    return out;
}

// A text of a record: BIFF 8 stores a flags byte and one- or two-byte characters, BIFF 5 bytes
// in the code page. False when it does not fit in the record.
bool recordText(const QByteArray& b, qsizetype at, qsizetype end, qsizetype count, bool biff8,
                const CodePage& page, QString& out) {
    if (!biff8) {
        if (at + count > end) return false;
        out = page.decode(b.constData() + at, count);
        return true;
    }
    if (at + 1 > end) return false;
    const uint8_t flags = uint8_t(b[at]);
    const bool wide = flags & 1;
    qsizetype p = at + 1;
    if (flags & 8) p += 2;  // rich text runs follow the characters
    if (flags & 4) p += 4;  // so do phonetic data
    if (p + count * (wide ? 2 : 1) > end) return false;
    out = biff8Chars(b.constData() + p, count, wide);
    return true;
}

// The shared string table, whose strings run on through CONTINUE records; a string continued in
// the next record states its character width again in one byte there.
class SharedStrings {
public:
    SharedStrings(const QByteArray& stream, std::vector<std::pair<qsizetype, qsizetype>> parts)
        : m_stream(stream), m_parts(std::move(parts)) {}

    // As many strings as could be read, at most count.
    std::vector<QString> read(uint32_t count) {
        std::vector<QString> out;
        qsizetype bytes = 0;
        for (const auto& [from, to] : m_parts) bytes += to - from;
        // Each string takes three bytes at least, whatever the count says.
        out.reserve(size_t(std::min<qsizetype>(count, bytes / 3)));
        if (m_parts.empty()) return out;
        m_at = m_parts[0].first + 8;
        for (uint32_t k = 0; k < count; ++k) {
            QString text;
            if (!next(text)) break;
            out.push_back(std::move(text));
        }
        return out;
    }
    // Whether the strings read end where the table does: a table whose strings stop short of
    // its end or run out before its count lost its place among them.
    bool atEnd() const {
        // A read that ran out of the table has left its last part behind.
        if (m_part >= m_parts.size()) return true;
        if (m_at < m_parts[m_part].second) return false;
        for (size_t k = m_part + 1; k < m_parts.size(); ++k)
            if (m_parts[k].second > m_parts[k].first) return false;
        return true;
    }

private:
    bool byte(uint8_t& v) {
        while (m_at >= m_parts[m_part].second) {
            if (++m_part >= m_parts.size()) return false;
            m_at = m_parts[m_part].first;
        }
        v = uint8_t(m_stream[m_at++]);
        return true;
    }
    bool word(uint32_t& v, int bytes) {
        v = 0;
        for (int k = 0; k < bytes; ++k) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v |= uint32_t(b) << (8 * k);
        }
        return true;
    }
    bool skip(qsizetype n) {
        while (n > 0) {
            if (m_at >= m_parts[m_part].second) {
                if (++m_part >= m_parts.size()) return false;
                m_at = m_parts[m_part].first;
                continue;
            }
            const qsizetype step = std::min(n, m_parts[m_part].second - m_at);
            m_at += step;
            n -= step;
        }
        return true;
    }
    bool next(QString& text) {
        uint32_t count = 0, runs = 0, phonetic = 0, flags = 0;
        if (!word(count, 2) || !word(flags, 1)) return false;
        if ((flags & 8) && !word(runs, 2)) return false;
        if ((flags & 4) && !word(phonetic, 4)) return false;
        bool wide = flags & 1;
        text.reserve(count);
        for (uint32_t done = 0; done < count;) {
            if (m_at >= m_parts[m_part].second) {
                if (++m_part >= m_parts.size()) return false;
                m_at = m_parts[m_part].first;
                if (m_at >= m_parts[m_part].second) continue;
                wide = uint8_t(m_stream[m_at++]) & 1;
                continue;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype room = (m_parts[m_part].second - m_at) / width;
            if (room == 0) return false;
            const qsizetype n = std::min<qsizetype>(room, count - done);
            text += biff8Chars(m_stream.constData() + m_at, n, wide);
            m_at += n * width;
            done += uint32_t(n);
        }
        return skip(qsizetype(runs) * 4) && skip(qsizetype(phonetic));
    }

    const QByteArray& m_stream;
    std::vector<std::pair<qsizetype, qsizetype>> m_parts;  // data of the SST and its CONTINUEs
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// A formula's parsed expression (reverse Polish tokens) as a source of the grid's formula
// language; empty when a token has no counterpart there, so that the cell keeps its result.
// The references of a shared formula are offsets from the cell (0-based row and column) that
// uses it.
QString formulaSource(const QByteArray& b, qsizetype at, qsizetype end, bool biff8,
                      const CodePage& page, int32_t cellRow, int32_t cellColumn) {
    struct Operand {
        QString text;
        int level;  // how tightly it binds: 1 comparison ... 7 percent, 100 a leaf
    };
    std::vector<Operand> stack;
    auto wrap = [](const Operand& o, int least) {
        return o.level < least ? u'(' + o.text + u')' : o.text;
    };
    auto reference = [&](uint16_t row, uint16_t column, bool rowRelative, bool columnRelative) {
        return (columnRelative ? QString() : QStringLiteral("$")) + columnLetters(column + 1) +
               (rowRelative ? QString() : QStringLiteral("$")) + QString::number(row + 1);
    };
    // Reads a row and a column of a reference; the flags sit in the column (BIFF 8) or the row.
    // Those of a shared formula (offsets) hold a relative part as a signed offset from the cell,
    // which wraps round the sheet as the writing program counts it.
    auto cell = [&](qsizetype rowAt, qsizetype columnAt, bool offsets, QString& out) {
        uint16_t row = u16(b, rowAt), column = 0;
        bool rowRelative = false, columnRelative = false;
        if (biff8) {
            column = u16(b, columnAt);
            rowRelative = column & 0x8000;
            columnRelative = column & 0x4000;
            column &= 0x3FFF;
        } else {
            column = uint8_t(b[columnAt]);
            rowRelative = row & 0x8000;
            columnRelative = row & 0x4000;
            row &= 0x3FFF;
        }
        if (offsets && rowRelative) {
            // BIFF 8 has 65536 rows and a 16-bit offset, BIFF 5 16384 and a 14-bit one.
            const int32_t rows = biff8 ? 65536 : 16384;
            const int32_t offset = biff8 ? int32_t(int16_t(row)) : (int32_t(row ^ 0x2000) - 0x2000);
            row = uint16_t(((cellRow + offset) % rows + rows) % rows);
        }
        if (offsets && columnRelative)
            column = uint16_t((cellColumn + int32_t(int8_t(uint8_t(column & 0xFF))) + 256) % 256);
        if (column >= kMaxColumns) return false;
        out = reference(row, column, rowRelative, columnRelative);
        return true;
    };
    auto function = [&](uint16_t index, size_t count) {
        static const struct {
            uint16_t index;
            const char16_t* name;
            uint8_t fewest, most;
        } functions[] = {{0, u"COUNT", 1, 30},   {1, u"IF", 2, 3},   {4, u"SUM", 1, 30},
                         {5, u"AVERAGE", 1, 30}, {6, u"MIN", 1, 30}, {7, u"MAX", 1, 30},
                         {20, u"SQRT", 1, 1},    {21, u"EXP", 1, 1}, {22, u"LN", 1, 1},
                         {23, u"LOG", 1, 1},     {24, u"ABS", 1, 1}, {27, u"ROUND", 2, 2},
                         {109, u"LOG", 1, 2}};
        for (const auto& f : functions) {
            if (f.index != index || count < f.fewest || count > f.most || count > stack.size())
                continue;
            QStringList arguments;
            for (size_t k = stack.size() - count; k < stack.size(); ++k) arguments << stack[k].text;
            stack.resize(stack.size() - count);
            stack.push_back({QString::fromUtf16(f.name) + u'(' + arguments.join(u',') + u')', 100});
            return true;
        }
        return false;
    };
    static const char16_t* const binary[] = {u"+", u"-",  u"*", u"/",  u"^", u"&",
                                             u"<", u"<=", u"=", u">=", u">", u"<>"};
    static const int binaryLevel[] = {3, 3, 4, 4, 5, 2, 1, 1, 1, 1, 1, 1};
    const int refSize = biff8 ? 4 : 3, areaSize = biff8 ? 8 : 6;
    while (at < end) {
        const uint8_t token = uint8_t(b[at++]);
        const uint8_t base = token & 0x1F;
        const qsizetype left = end - at;
        if (token >= 0x03 && token <= 0x0E) {
            if (stack.size() < 2) return {};
            const int level = binaryLevel[token - 0x03];
            const Operand right = stack.back();
            stack.pop_back();
            Operand& first = stack.back();
            first = {wrap(first, level) + QString::fromUtf16(binary[token - 0x03]) +
                         wrap(right, level + 1),
                     level};
            continue;
        }
        switch (token) {
            case 0x12:  // unary plus
                continue;
            case 0x13:  // unary minus
            case 0x14:  // percent
                if (stack.empty()) return {};
                stack.back() = token == 0x13 ? Operand{u'-' + wrap(stack.back(), 6), 6}
                                             : Operand{wrap(stack.back(), 7) + u'%', 7};
                continue;
            case 0x15:  // parentheses
                if (stack.empty()) return {};
                stack.back() = {u'(' + stack.back().text + u')', 100};
                continue;
            case 0x17: {  // text
                if (left < 1) return {};
                const qsizetype count = uint8_t(b[at]);
                QString text;
                if (biff8) {
                    if (left < 2) return {};
                    const bool wide = uint8_t(b[at + 1]) & 1;
                    if (2 + count * (wide ? 2 : 1) > left) return {};
                    text = biff8Chars(b.constData() + at + 2, count, wide);
                    at += 2 + count * (wide ? 2 : 1);
                } else {
                    if (1 + count > left) return {};
                    text = page.decode(b.constData() + at + 1, count);
                    at += 1 + count;
                }
                text.replace(u'"', QStringLiteral("\"\""));
                stack.push_back({u'"' + text + u'"', 100});
                continue;
            }
            case 0x19: {  // an attribute: a sum of one argument, or what only the calculation uses
                if (left < 3) return {};
                const uint8_t kind = uint8_t(b[at]);
                const uint16_t data = u16(b, at + 1);
                at += 3;
                if (kind & 0x04) at += (qsizetype(data) + 1) * 2;  // the jump table of CHOOSE
                if ((kind & 0x10) && !function(4, 1)) return {};
                continue;
            }
            case 0x1C:  // error
                if (left < 1) return {};
                stack.push_back({formulaErrorText(biffError(uint8_t(b[at++]))), 100});
                continue;
            case 0x1D:  // logical
                if (left < 1) return {};
                stack.push_back({b[at++] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), 100});
                continue;
            case 0x1E:  // whole number
                if (left < 2) return {};
                stack.push_back({QString::number(u16(b, at)), 100});
                at += 2;
                continue;
            case 0x1F: {  // number
                if (left < 8) return {};
                const double v = f64(b, at);
                at += 8;
                if (!std::isfinite(v)) return {};
                const QString text = QString::number(std::fabs(v), 'g', 17);
                stack.push_back(std::signbit(v) ? Operand{u'-' + text, 6} : Operand{text, 100});
                continue;
            }
            default:
                break;
        }
        if (token < 0x20 || token >= 0x80) return {};
        switch (base) {
            case 0x01: {  // function of a fixed argument count
                if (left < 2) return {};
                const uint16_t index = u16(b, at);
                at += 2;
                if (!function(index, index == 27 ? 2 : 1)) return {};
                continue;
            }
            case 0x02: {  // function of a stated argument count
                if (left < 3) return {};
                const size_t count = uint8_t(b[at]) & 0x7F;
                const uint16_t index = u16(b, at + 1);
                at += 3;
                if ((index & 0x8000) || !function(index, count)) return {};
                continue;
            }
            case 0x04:    // reference
            case 0x0C: {  // reference of a shared formula
                if (left < refSize) return {};
                QString text;
                if (!cell(at, at + 2, base == 0x0C, text)) return {};
                at += refSize;
                stack.push_back({text, 100});
                continue;
            }
            case 0x0A:  // a reference whose cells are gone: #REF!, as other programs write it
                if (left < refSize) return {};
                at += refSize;
                stack.push_back({formulaErrorText(FormulaError::Ref), 100});
                continue;
            case 0x0B:  // a range whose cells are gone
                if (left < areaSize) return {};
                at += areaSize;
                stack.push_back({formulaErrorText(FormulaError::Ref), 100});
                continue;
            case 0x05:    // range
            case 0x0D: {  // range of a shared formula
                if (left < areaSize) return {};
                QString first, last;
                const qsizetype columns = at + 4;
                const bool offsets = base == 0x0D;
                if (!cell(at, columns, offsets, first) ||
                    !cell(at + 2, columns + (biff8 ? 2 : 1), offsets, last))
                    return {};
                at += areaSize;
                stack.push_back({first + u':' + last, 100});
                continue;
            }
            default:
                return {};
        }
    }
    if (stack.size() != 1) return {};
    const QString source = stack.front().text;
    const std::shared_ptr<const FormulaNode> node = parseFormula(source);
    return node && formulaIsKnown(*node, source) ? source : QString();
}

// How a cell format shows a number.
enum class DateKind { None, Date, DateTime, Time };

DateKind dateKindOfCode(const QString& code) {
    if (!isDateFormatCode(code)) return DateKind::None;
    bool date = false, time = false, quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'[') {
            // An elapsed-time field such as [h] counts as a time; a colour or locale does not.
            const qsizetype close = code.indexOf(u']', i);
            if (close < 0) break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                time = true;
            i = close;
        } else if (c == u'd' || c == u'y') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    // A month alone (m, mmm-yy) is a date; minutes come with hours or seconds.
    if (!date && !time) date = true;
    return date && time ? DateKind::DateTime : time ? DateKind::Time : DateKind::Date;
}

DateKind builtInDateKind(uint16_t format) {
    if (format >= 14 && format <= 17) return DateKind::Date;
    if (format == 22) return DateKind::DateTime;
    if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47)) return DateKind::Time;
    return DateKind::None;
}

// The workbook globals: the code page, the date system, the cell formats' number formats,
// the worksheets and the shared strings.
struct Globals {
    bool biff8 = true;
    bool password = false;
    bool date1904 = false;
    bool knownCodePage = true;
    CodePage page;
    std::vector<uint16_t> formatOfXf;
    QHash<uint16_t, QString> formats;
    QStringList sheetNames;  // of the worksheets, in order
    std::vector<QString> strings;
    // The shared strings that damage to the table may have changed, and what the damage is.
    std::vector<bool> doubtfulStrings;
    QString stringsDamage;
};

// Judges the shared strings read against the count the table states. Zeroed bytes leave
// characters U+0000, which no writer puts in a text, or strings of no characters where the
// reading lost its place: from there on every string read is in doubt.
void judgeSharedStrings(Globals& g, uint32_t count, bool atEnd) {
    const std::vector<QString>& strings = g.strings;
    g.doubtfulStrings.assign(strings.size(), false);
    const bool whole = strings.size() == count && atEnd;
    size_t first = strings.size();
    for (size_t k = 0; k < strings.size(); ++k) {
        const bool broken = strings[k].contains(QChar(0)) || (!whole && strings[k].isEmpty());
        if (!broken) continue;
        first = std::min(first, k);
        // In a table that holds its count exactly only the broken strings are changed.
        if (whole) g.doubtfulStrings[k] = true;
    }
    if (!whole)
        for (size_t k = first; k < strings.size(); ++k) g.doubtfulStrings[k] = true;
    if (first < strings.size() && whole)
        g.stringsDamage =
            tr("its table of texts holds damaged texts, the first its text %1").arg(first + 1);
    else if (first < strings.size())
        g.stringsDamage = tr("its table of texts is damaged from its text %1 on").arg(first + 1);
    else if (!whole)
        g.stringsDamage = tr("its table of texts is cut short: %1 of its %2 texts can be read")
                              .arg(strings.size())
                              .arg(count);
}

void readGlobals(const QByteArray& stream, Globals& g) {
    g.biff8 = u16(stream, 4) == 0x0600;
    // Texts of BIFF 5 are decoded once the code page is known, which may come after them.
    std::vector<std::pair<uint16_t, QByteArray>> rawFormats;
    std::vector<QByteArray> rawNames;
    std::vector<std::pair<qsizetype, qsizetype>> sst;
    uint32_t sstCount = 0;
    bool inSst = false;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const uint16_t type = u16(stream, at), size = u16(stream, at + 2);
        const qsizetype d = at + 4, end = d + size;
        if (end > stream.size() || type == 0x000A) break;
        at = end;
        if (inSst && type == 0x003C) {
            sst.push_back({d, end});
            continue;
        }
        inSst = false;
        switch (type) {
            case 0x002F:  // FILEPASS
                g.password = true;
                break;
            case 0x0042:  // CODEPAGE
                if (size >= 2 && !g.biff8) g.knownCodePage = g.page.select(u16(stream, d));
                break;
            case 0x0022:  // DATEMODE
                if (size >= 2) g.date1904 = u16(stream, d) == 1;
                break;
            case 0x00E0:  // XF
                if (size >= 4 && g.formatOfXf.size() < 65536)
                    g.formatOfXf.push_back(u16(stream, d + 2));
                break;
            case 0x041E:  // FORMAT
                if (g.biff8 && size >= 4) {
                    QString code;
                    if (recordText(stream, d + 4, end, u16(stream, d + 2), true, g.page, code))
                        g.formats.insert(u16(stream, d), code);
                } else if (!g.biff8 && size >= 3 && d + 3 + uint8_t(stream[d + 2]) <= end) {
                    rawFormats.push_back(
                        {u16(stream, d), stream.mid(d + 3, uint8_t(stream[d + 2]))});
                }
                break;
            case 0x0085:  // BOUNDSHEET: worksheets only
                if (size < 7 || stream[d + 5] != 0) break;
                if (g.biff8) {
                    QString name;
                    recordText(stream, d + 7, end, uint8_t(stream[d + 6]), true, g.page, name);
                    g.sheetNames << name;
                } else {
                    rawNames.push_back(stream.mid(
                        d + 7, std::min<qsizetype>(uint8_t(stream[d + 6]), end - d - 7)));
                }
                break;
            case 0x00FC:  // SST
                if (size < 8 || !sst.empty()) break;
                sstCount = u32(stream, d + 4);
                sst.push_back({d, end});
                inSst = true;
                break;
            default:
                break;
        }
    }
    for (const auto& [index, raw] : rawFormats)
        g.formats.insert(index, g.page.decode(raw.constData(), raw.size()));
    for (const QByteArray& raw : rawNames)
        g.sheetNames << g.page.decode(raw.constData(), raw.size());
    if (!sst.empty()) {
        SharedStrings table(stream, std::move(sst));
        g.strings = table.read(sstCount);
        judgeSharedStrings(g, sstCount, table.atEnd());
    }
}

// The format a date, date-time or time cell of the file gets in the grid.
QString dateCode(DateKind kind) {
    switch (kind) {
        case DateKind::Time:
            return QStringLiteral("hh:mm:ss");
        case DateKind::DateTime:
            return QStringLiteral("yyyy-mm-dd hh:mm:ss");
        default:
            return QStringLiteral("yyyy-mm-dd");
    }
}

// "rows 34 to 300", "row 5", "rows from 276 on" (1-based rows).
QString rowStretch(int32_t first, int32_t last) {
    if (last == std::numeric_limits<int32_t>::max()) return tr("rows from %1 on").arg(first);
    if (first == last) return tr("row %1").arg(first);
    return tr("rows %1 to %2").arg(first).arg(last);
}

// "Rows 3 to 5, row 9 of the sheet "S"" for stretches of 1-based rows, in any order.
QString stretchesOfSheet(std::vector<std::pair<int32_t, int32_t>> stretches, const QString& sheet) {
    std::sort(stretches.begin(), stretches.end());
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (const auto& st : stretches) {
        // An open stretch ends at the largest row: no stretch goes past it.
        if (!merged.empty() && st.first - 1 <= merged.back().second)
            merged.back().second = std::max(merged.back().second, st.second);
        else
            merged.push_back(st);
    }
    QStringList rows;
    for (size_t k = 0; k < merged.size() && k < 5; ++k)
        rows << rowStretch(merged[k].first, merged[k].second);
    if (merged.size() > 5) rows << tr("others");
    return tr("%1 of the sheet \"%2\"").arg(rows.join(QStringLiteral(", ")), sheet);
}

// Compares the cells the walk found with those that could be read. A damaged file is read as
// far as it goes, and the result names each damage and says which rows of which sheet may be
// missing, and which texts may be wrong.
FileResult damageReport(const std::vector<BiffSheetCensus>& census, const ImportedBook& book,
                        const std::vector<QSet<quint64>>& emptyTexts, const QString& stringsDamage,
                        const QStringList& recordDamages,
                        const std::vector<std::vector<int32_t>>& doubtfulRows) {
    if (census.size() != book.sheets.size()) return {};
    constexpr int32_t kOpen = std::numeric_limits<int32_t>::max();
    QStringList sheets, doubtful, reasons, relocated;
    QString reason;
    if (!stringsDamage.isEmpty()) reasons << stringsDamage;
    reasons << recordDamages;
    // Sheets found where the order of the sheets puts them, named in one clause after the
    // damage that moved them.
    const qsizetype relocatedAt = reasons.size();
    for (size_t s = 0; s < census.size(); ++s) {
        const BiffSheetCensus& walk = census[s];
        const QString& name = book.sheets[s].name;
        if (walk.relocated) relocated << u'"' + name + u'"';
        for (size_t k = 0; k < walk.doubled.size() && k < 3; ++k)
            reasons << tr("two of its records hold the cell %1%2 of the sheet \"%3\"")
                           .arg(columnLetters(walk.doubled[k].column + 1))
                           .arg(walk.doubled[k].row + 1)
                           .arg(name);
        if (walk.unreachable) {
            sheets << tr("the sheet \"%1\"").arg(name);
            if (reason.isEmpty()) reason = walk.reason;
            continue;
        }
        if (s < doubtfulRows.size() && !doubtfulRows[s].empty()) {
            std::vector<std::pair<int32_t, int32_t>> rows;
            for (const int32_t row : doubtfulRows[s]) rows.push_back({row, row});
            doubtful << stretchesOfSheet(std::move(rows), name);
        }
        const Sheet* read = book.sheets[s].cells.get();
        std::vector<std::pair<int32_t, int32_t>> stretches;
        bool missing = false;
        for (const BiffSheetCensus::Cell& c : walk.cells) {
            const int32_t row = c.row + 1, column = c.column + 1;
            if (row > kMaxRows || column > kMaxColumns) continue;
            if (read && read->kind(row, column) != ValueKind::Empty) continue;
            if (emptyTexts[s].contains(quint64(c.row) << 16 | quint64(c.column))) continue;
            missing = true;
            if (!stretches.empty() && stretches.back().second >= row - 1 &&
                stretches.back().first <= row)
                stretches.back().second = std::max(stretches.back().second, row);
            else
                stretches.push_back({row, row});
        }
        for (const BiffSheetCensus::Damage& d : walk.damage) {
            // Rows need not come in order: the stretch runs from the lower to the higher.
            const int32_t before = std::max(d.lastRowBefore, 0) + 1;
            const int32_t after = d.firstRowAfter < 0 ? kOpen : d.firstRowAfter + 1;
            stretches.push_back({std::min(before, after), std::max(before, after)});
        }
        if (stretches.empty()) continue;
        sheets << stretchesOfSheet(std::move(stretches), name);
        if (reason.isEmpty()) reason = walk.reason;
        if (reason.isEmpty() && missing && reasons.isEmpty())
            reason = tr("some of its cells cannot be read");
    }
    if (relocated.size() == 1)
        reasons.insert(relocatedAt, tr("its sheet list does not lead to the records of the sheet "
                                       "%1, which were found in the order of the sheets")
                                        .arg(relocated[0]));
    else if (relocated.size() > 1)
        reasons.insert(relocatedAt, tr("its sheet list does not lead to the records of the sheets "
                                       "%1, which were found in the order of the sheets")
                                        .arg(relocated.join(QStringLiteral(", "))));
    if (!reason.isEmpty() && !reasons.contains(reason)) reasons << reason;
    if (reasons.isEmpty() && sheets.isEmpty() && doubtful.isEmpty()) return {};
    if (reasons.isEmpty()) reasons << tr("some of its cells cannot be read");
    QString text =
        tr("The spreadsheet workbook is damaged: %1.").arg(reasons.join(QStringLiteral("; ")));
    if (!sheets.isEmpty()) {
        QString where = sheets.join(QStringLiteral("; "));
        where[0] = where[0].toUpper();
        text += u' ' + tr("%1 may be missing.").arg(where);
    }
    if (!doubtful.isEmpty())
        text += u' ' + tr("The texts of %1 may be wrong.").arg(doubtful.join(QStringLiteral("; ")));
    FileResult r;
    r.error = text;
    r.damaged = true;
    return r;
}

// The number of an RK value: a 30-bit integer or the high bits of a double, perhaps in
// hundredths.
double rkNumber(uint32_t rk) {
    double v = 0;
    if (rk & 2)
        v = double(int32_t(rk) >> 2);
    else
        v = std::bit_cast<double>(uint64_t(rk & 0xFFFFFFFC) << 32);
    return (rk & 1) ? v / 100 : v;
}

}  // namespace

bool hasCompoundFileSignature(const QByteArray& head) {
    static const char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                      char(0xA1), char(0xB1), char(0x1A), char(0xE1)};
    return head.size() >= 8 && std::memcmp(head.constData(), signature, 8) == 0;
}

FileResult readXlsFile(const QString& path, ImportedBook& out, int& biffVersion) {
    QByteArray stream;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return FileResult::failure(tr("The file cannot be opened."));
        if (file.size() > (qint64(1) << 30))
            return FileResult::failure(
                tr("The spreadsheet workbook is larger than any the grid reads."));
        try {
            if (!readCompoundStream(file.readAll(),
                                    {QStringLiteral("Workbook"), QStringLiteral("Book")}, stream))
                return FileResult::failure(
                    tr("The spreadsheet workbook is damaged: its compound file cannot be read."));
            if (!biffStreamWellFormed(stream))
                return FileResult::failure(
                    tr("The spreadsheet workbook is damaged: its records are malformed."));
        } catch (const std::bad_alloc&) {
            return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
        }
    }
    try {
        Globals g;
        readGlobals(stream, g);
        if (g.password)
            return FileResult::failure(tr("The spreadsheet workbook is protected by a password."));
        if (!g.knownCodePage)
            return FileResult::failure(
                tr("The spreadsheet workbook uses a character set that cannot be read."));
        if (g.sheetNames.isEmpty())
            return FileResult::failure(tr("The spreadsheet workbook holds no worksheet."));
        if (g.sheetNames.size() > kMaxImportedSheets)
            return FileResult::failure(tr("The spreadsheet workbook holds more than %1 worksheets.")
                                           .arg(kMaxImportedSheets));
        std::vector<DateKind> dateOfXf(g.formatOfXf.size());
        std::vector<QString> elapsedOfXf(g.formatOfXf.size());
        for (size_t k = 0; k < dateOfXf.size(); ++k) {
            const uint16_t format = g.formatOfXf[k];
            const auto code = g.formats.constFind(format);
            dateOfXf[k] =
                code != g.formats.cend() ? dateKindOfCode(*code) : builtInDateKind(format);
            if (code != g.formats.cend() && isElapsedTimeFormat(*code))
                elapsedOfXf[k] = *code;
            else if (code == g.formats.cend() && format == 46)  // built-in [h]:mm:ss
                elapsedOfXf[k] = QStringLiteral("[h]:mm:ss");
        }

        ImportedBook book;
        // Cells holding an empty text, which the book leaves out, per sheet: not missing cells.
        std::vector<QSet<quint64>> emptyTexts(size_t(g.sheetNames.size()));
        // The rows of text cells whose shared string damage may have changed, per sheet.
        std::vector<std::vector<int32_t>> doubtfulRows(size_t(g.sheetNames.size()));
        bool full = false;
        struct Place {
            size_t sheet;
            int32_t row, column;
        };
        std::vector<Place> valueFormulas;  // kept as their results
        // The cells of shared formulas (filled down or across), which point at the cell that
        // starts their formula: read once every shared formula of the sheet is known. Each
        // holds its result meanwhile.
        struct Anchor {
            uint16_t row = 0, column = 0;  // 0-based, as stored
        };
        struct SharedUse {
            size_t sheet;
            ImportedCell cell;
            Anchor anchor;
        };
        struct SharedFormula {
            uint16_t firstRow, lastRow;
            uint8_t firstColumn, lastColumn;
            qsizetype tokens, end;  // in the stream
        };
        std::vector<SharedUse> sharedUses;
        QHash<quint64, SharedFormula> sharedFormulas;  // by sheet and starting cell
        auto anchorKey = [](size_t sheet, Anchor a) {
            return quint64(sheet) << 32 | quint64(a.row) << 16 | a.column;
        };
        // What damaged records were, each said once.
        QStringList recordDamages;
        auto recordDamage = [&](const QString& what) {
            if (!recordDamages.contains(what)) recordDamages << what;
        };
        // A formula whose result is a text, which the STRING record after it holds.
        bool textPending = false;
        ImportedCell pending;
        std::optional<Anchor> pendingAnchor;
        auto add = [&](size_t sheet, ImportedCell& cell, uint16_t xf) {
            if (full) return;
            if (cell.kind == ValueKind::Number && xf < dateOfXf.size() &&
                dateOfXf[xf] != DateKind::None) {
                // A date cell of the grid: the day number under a date format.
                if (g.date1904) cell.number += 1462;
                cell.format = book.formatIndex(elapsedOfXf[xf].isEmpty() ? dateCode(dateOfXf[xf])
                                                                         : elapsedOfXf[xf]);
            }
            if (cell.kind == ValueKind::Text && cell.text.isEmpty()) {
                // No cell of the book holds an empty text; a formula with that result (="")
                // is kept as its formula.
                emptyTexts[sheet].insert(quint64(cell.row - 1) << 16 | quint64(cell.column - 1));
                if (cell.formula.isEmpty()) return;
            }
            if (!book.addCell(cell)) full = true;
        };
        auto addFormula = [&](size_t sheet, ImportedCell& cell, uint16_t xf,
                              const std::optional<Anchor>& anchor) {
            add(sheet, cell, xf);
            if (anchor) sharedUses.push_back({sheet, cell, *anchor});
        };
        auto visit = [&](size_t sheet, uint16_t type, qsizetype d, uint16_t size) {
            if (sheet >= emptyTexts.size()) return;
            while (book.sheets.size() <= sheet) {
                book.sheets.push_back(ImportedSheet{});
                book.sheets.back().name = g.sheetNames[qsizetype(book.sheets.size() - 1)];
            }
            const qsizetype end = d + size;
            if (textPending && type == 0x0207) {
                textPending = false;
                const qsizetype count = size >= 2 ? u16(stream, d) : 0;
                if (size >= 2 &&
                    recordText(stream, d + 2, end, count, g.biff8, g.page, pending.text))
                    addFormula(sheet, pending, 0, pendingAnchor);
                return;
            }
            // Between a formula and its text may come its shared formula, array or table.
            if (type != 0x04BC && type != 0x0221 && type != 0x0236) textPending = false;
            if (type == 0x04BC) {  // SHRFMLA: the cells it spans, then its tokens
                if (size < 10) return;
                const SharedFormula f{u16(stream, d),
                                      u16(stream, d + 2),
                                      uint8_t(stream[d + 4]),
                                      uint8_t(stream[d + 5]),
                                      d + 10,
                                      std::min<qsizetype>(end, d + 10 + u16(stream, d + 8))};
                sharedFormulas.insert(anchorKey(sheet, {f.firstRow, f.firstColumn}), f);
                return;
            }
            if (size < 6) return;
            ImportedCell cell;
            cell.row = int32_t(u16(stream, d)) + 1;
            cell.column = int32_t(u16(stream, d + 2)) + 1;
            const uint16_t xf = u16(stream, d + 4);
            // A cell record of a fixed length with another length was damaged (a record of
            // another type retyped, most often): its cell is not read, and its row is named.
            // LibreOffice writes BOOLERR with one zero byte more.
            if (const auto [name, fixed] = fixedLengthRecord(type);
                fixed != 0 && size != fixed &&
                !(type == 0x0205 && size == 9 && stream[d + 8] == 0)) {
                recordDamage(tr("a %1 cell record has %2 bytes instead of %3")
                                 .arg(QLatin1String(name))
                                 .arg(size)
                                 .arg(fixed));
                return;
            }
            switch (type) {
                case 0x0203:  // NUMBER
                    if (size < 14) return;
                    cell.kind = ValueKind::Number;
                    cell.number = f64(stream, d + 6);
                    break;
                case 0x027E:  // RK
                    if (size < 10) return;
                    cell.kind = ValueKind::Number;
                    cell.number = rkNumber(u32(stream, d + 6));
                    break;
                case 0x00BD: {  // MULRK
                    if (size < 12 || (size - 6) % 6 != 0) return;
                    for (int32_t k = 0; k < (size - 6) / 6; ++k) {
                        ImportedCell one = cell;
                        one.column = cell.column + k;
                        one.kind = ValueKind::Number;
                        one.number = rkNumber(u32(stream, d + 6 + 6 * k));
                        add(sheet, one, u16(stream, d + 4 + 6 * k));
                    }
                    return;
                }
                case 0x00FD: {  // LABELSST; a text the table does not hold is not read
                    if (size < 10) return;
                    const uint32_t index = u32(stream, d + 6);
                    if (index >= g.strings.size()) return;
                    cell.kind = ValueKind::Text;
                    cell.text = g.strings[index];
                    if (g.doubtfulStrings[index]) {
                        doubtfulRows[sheet].push_back(cell.row);
                        cell.text.remove(QChar(0));
                    }
                    break;
                }
                case 0x0204:    // LABEL
                case 0x00D6: {  // RSTRING
                    if (size < 8) return;
                    cell.kind = ValueKind::Text;
                    if (!recordText(stream, d + 8, end, u16(stream, d + 6), g.biff8, g.page,
                                    cell.text))
                        return;
                    break;
                }
                case 0x0205:  // BOOLERR
                    if (size < 8) return;
                    if (!soundBoolErr(uint8_t(stream[d + 6]), uint8_t(stream[d + 7]))) {
                        recordDamage(
                            tr("a BOOLERR cell record holds neither a logical value nor an error"));
                        return;
                    }
                    if (stream[d + 7] != 0) {
                        cell.kind = ValueKind::Error;
                        cell.error = biffError(uint8_t(stream[d + 6]));
                    } else {
                        cell.kind = ValueKind::Logical;
                        cell.number = stream[d + 6] != 0 ? 1 : 0;
                    }
                    break;
                case 0x0006: {  // FORMULA: the formula where the grid has its parts; its result
                    if (size < 20) return;
                    const qsizetype tokens = d + 22;
                    const qsizetype tokensEnd =
                        size < 22 ? tokens : std::min<qsizetype>(end, tokens + u16(stream, d + 20));
                    // A cell of a shared formula holds only where that formula starts (the
                    // cell of an array formula does the same, which no shared formula matches).
                    std::optional<Anchor> anchor;
                    if (tokensEnd - tokens == 5 && stream[tokens] == 0x01) {
                        anchor = Anchor{u16(stream, tokens + 1), u16(stream, tokens + 3)};
                    } else {
                        cell.formula = formulaSource(stream, tokens, tokensEnd, g.biff8, g.page,
                                                     cell.row - 1, cell.column - 1);
                        if (cell.formula.isEmpty())
                            valueFormulas.push_back({sheet, cell.row, cell.column});
                    }
                    if (u16(stream, d + 12) != 0xFFFF) {
                        cell.kind = ValueKind::Number;
                        cell.number = f64(stream, d + 6);
                        addFormula(sheet, cell, xf, anchor);
                        return;
                    }
                    switch (stream[d + 6]) {
                        case 0:
                            cell.kind = ValueKind::Text;
                            pending = cell;
                            pendingAnchor = anchor;
                            textPending = true;
                            return;
                        case 1:
                            cell.kind = ValueKind::Logical;
                            cell.number = stream[d + 8] != 0 ? 1 : 0;
                            break;
                        case 2:
                            cell.kind = ValueKind::Error;
                            cell.error = biffError(uint8_t(stream[d + 8]));
                            break;
                        default:  // an empty text
                            cell.kind = ValueKind::Text;
                            break;
                    }
                    addFormula(sheet, cell, xf, anchor);
                    return;
                }
                default:
                    return;
            }
            add(sheet, cell, xf);
        };
        const std::vector<BiffSheetCensus> census = biffCellCensus(stream, visit);
        if (census.size() != size_t(g.sheetNames.size()))
            return FileResult::failure(
                tr("The spreadsheet workbook is damaged: its sheet list cannot be read."));
        if (full)
            return FileResult::failure(
                tr("The spreadsheet workbook holds more cells than the grid reads."));
        while (book.sheets.size() < census.size()) {
            book.sheets.push_back(ImportedSheet{});
            book.sheets.back().name = g.sheetNames[qsizetype(book.sheets.size() - 1)];
        }
        // Each cell of a shared formula takes its tokens relative to itself.
        for (SharedUse& use : sharedUses) {
            const auto f = sharedFormulas.constFind(anchorKey(use.sheet, use.anchor));
            const int32_t row = use.cell.row - 1, column = use.cell.column - 1;
            if (f != sharedFormulas.cend() && row >= f->firstRow && row <= f->lastRow &&
                column >= f->firstColumn && column <= f->lastColumn)
                use.cell.formula =
                    formulaSource(stream, f->tokens, f->end, g.biff8, g.page, row, column);
            if (use.cell.formula.isEmpty())
                valueFormulas.push_back({use.sheet, use.cell.row, use.cell.column});
            else
                book.replaceCell(use.sheet, use.cell);
        }
        std::sort(valueFormulas.begin(), valueFormulas.end(), [](const Place& a, const Place& b) {
            return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
        });
        if (!valueFormulas.empty()) {
            const bool several = book.sheets.size() > 1;
            QStringList first;
            for (size_t k = 0; k < valueFormulas.size() && k < 5; ++k) {
                const Place& p = valueFormulas[k];
                first << (several ? book.sheets[p.sheet].name + u'!' : QString()) +
                             columnLetters(p.column) + QString::number(p.row);
            }
            QString where = first.join(QStringLiteral(", "));
            if (valueFormulas.size() > 5)
                where = tr("%1 and %2 more").arg(where).arg(valueFormulas.size() - 5);
            book.notes << tr("The formulas of these cells cannot be read and arrived as their "
                             "values: %1.")
                              .arg(where);
        }
        const FileResult result =
            damageReport(census, book, emptyTexts, g.stringsDamage, recordDamages, doubtfulRows);
        biffVersion = g.biff8 ? 8 : 5;
        out = std::move(book);
        return result;
    } catch (const std::bad_alloc&) {
        return FileResult::failure(tr("Not enough memory to read the spreadsheet workbook."));
    }
}

}  // namespace korvane::platform::grid
