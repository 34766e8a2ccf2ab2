// Delimited text (RFC 4180 quoting), text decoding, the grid's file-type dispatch and atomic
// writes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/grid/date_cells.h"
#include "platform/grid/formula.h"
#include "platform/grid/grid_file_errors.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/html_export.h"
#include "platform/grid/imported_book.h"
#include "platform/grid/number_format.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_reader.h"
#include "platform/grid/xls_writer.h"
#include "platform/grid/xlsx_reader.h"
#include "platform/runtime/safe_file_write.h"
#include "platform/runtime/text_decoding.h"

namespace korvane::platform::grid {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

// The decoding every text file shares.
using runtime::fromCp1252;
using runtime::fromMixedUtf8;
using runtime::pairedSurrogates;
using runtime::Utf16Order;
using runtime::utf16Order;
using runtime::Utf8Judge;
using runtime::utf8SequenceAt;
constexpr QByteArrayView kBom = runtime::kUtf8Bom;
constexpr qint64 kChunkBytes = 1 << 20;

// Eight bytes at a time: the bytes are most often all ASCII.
bool isAscii(QByteArrayView bytes) {
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= uchar(p[i]);
    return (any & 0x8080808080808080u) == 0;
}

// The plain decimal numbers typed most often ("12", "-3.25", "1.5E-07"), read without building
// a QString. Anything else (blanks, "%", group separators, words, values near the limits of a
// double) is left to parseEntry, so the kind and value are the same either way.
// Most are read in one pass over the field (Clinger's fast path): when the digits make an
// integer of at most 2^53 and the power of ten is at most 22 either way, both are exact doubles
// and one multiplication or division rounds the value correctly, as from_chars does, at a
// fraction of its cost.
struct DecimalDigits {
    uint64_t m = 0;    // the digits as one integer (meaningful up to 19 of them)
    int mantissa = 0;  // how many digits
    int scale = 0;     // the power of ten they are multiplied by
    bool negative = false;
};

// The longest plain decimal from p on, before end: a sign, digits, the decimal mark (a byte
// value, or 256 for none) and digits, an exponent. The byte after it; null when it has no
// digits or an exponent mark no digits follow.
[[gnu::always_inline]] inline const char* readDecimal(const char* p, const char* end, int decimal,
                                                      DecimalDigits& d) {
    d.negative = p < end && *p == '-';
    if (p < end && (d.negative || *p == '+')) ++p;
    // Plain loops, no lambda: m stays in a register.
    uint64_t m = 0;
    const char* first = p;
    for (; p < end && unsigned(*p - '0') < 10; ++p) m = m * 10 + uint64_t(*p - '0');
    int mantissa = int(p - first);
    int scale = 0;
    if (p < end && static_cast<unsigned char>(*p) == decimal) {
        first = ++p;
        for (; p < end && unsigned(*p - '0') < 10; ++p) m = m * 10 + uint64_t(*p - '0');
        scale = -int(p - first);
        mantissa -= scale;
    }
    if (mantissa == 0) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        first = p;
        int exponent = 0;
        for (; p < end && unsigned(*p - '0') < 10; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000);
        if (p == first) return nullptr;
        scale += down ? -exponent : exponent;
    }
    d.m = m;
    d.mantissa = mantissa;
    d.scale = scale;
    return p;
}

// The value of the digits when the fast path rounds it correctly.
bool exactValue(const DecimalDigits& d, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Up to 19 digits fit m (leading zeros beyond are rare enough for from_chars).
    if (d.mantissa > 19 || d.m > (uint64_t(1) << 53) || d.scale < -22 || d.scale > 22) return false;
    const double v = d.scale < 0 ? double(d.m) / kPowers[-d.scale] : double(d.m) * kPowers[d.scale];
    value = d.negative ? -v : v;
    return true;
}

bool exactDecimal(const char* p, const char* end, char decimal, double& value) {
    DecimalDigits d;
    return readDecimal(p, end, static_cast<unsigned char>(decimal), d) == end &&
           exactValue(d, value);
}

// The longest field plainNumber reads.
constexpr qsizetype kLongestPlainNumber = 40;

// A plain number read as it is scanned, in a field that ends at its first delimiter, CR or LF:
// that byte, with the value, when the field is a number exactDecimal reads; null when the
// field may hold anything else (its end is not before `end`, or it is no such number). A
// decimal mark equal to the delimiter ends the field: the scan never reads one.
const char* scanExactDecimal(const char* p, const char* end, char decimal, char delimiter,
                             double& value) {
    DecimalDigits d;
    const int mark = decimal == delimiter ? 256 : static_cast<unsigned char>(decimal);
    const char* q = readDecimal(p, end, mark, d);
    if (!q || q == end || (*q != delimiter && *q != '\r' && *q != '\n')) return nullptr;
    if (q - p > kLongestPlainNumber || !exactValue(d, value)) return nullptr;
    return q;
}

// Bytes readable past the end of the text a scan in place reads, the first of them a NUL.
constexpr qsizetype kScanPadding = 8;

// Eight digits at a time, the first in the lowest byte: a byte is a digit when, less '0', it is
// below 10.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kZeros = 0x3030303030303030u;

// How many of the eight bytes (less '0') lead with digits.
[[gnu::always_inline]] inline int leadingDigits(uint64_t x) {
    // Bit 7 of a byte set: the byte is 10 or more. No carry crosses a byte.
    const uint64_t over =
        (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x) & 0x8080808080808080u;
    return over ? __builtin_ctzll(over) >> 3 : 8;
}

// The value of eight digits (less '0'), the first in the lowest byte: combined in pairs, fours,
// then all eight.
[[gnu::always_inline]] inline uint64_t eightDigits(uint64_t v) {
    v = v * 10 + (v >> 8);
    return uint32_t(((v & 0x000000FF000000FFu) * (100 + (uint64_t(1000000) << 32)) +
                     ((v >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t(10000) << 32))) >>
                    32);
}

// The value of the first n (1 to 8) digits: they go to the top, zeros before them.
[[gnu::always_inline]] inline uint64_t digitsValue(uint64_t x, int n) {
    return eightDigits(x << (64 - 8 * n));
}

// The field from p to q, which ends at the first delimiter, quote, CR or LF from p on, when
// scanExactDecimal reads it as a number to q, with the value; the text has kScanPadding bytes
// past `end`. The numbers typed most often, up to eight digits either side of the decimal mark
// and fifteen in all, no exponent, are read here eight bytes at a time, and any other by
// scanExactDecimal. `mark` is the decimal mark's byte, 256 where it is the delimiter.
bool paddedDecimal(const char* p, const char* q, const char* end, int mark, char decimal,
                   char delimiter, double& value) {
    static constexpr uint64_t kLowBytes[] = {
        0,           0xFF,         0xFFFF,         0xFFFFFF,
        0xFFFFFFFF,  0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF,
        ~uint64_t(0)};
    static constexpr uint64_t kTens[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const char* t = p;
    const bool negative = *t == '-';
    t += negative || *t == '+';
    uint64_t word;
    std::memcpy(&word, t, 8);
    const uint64_t x = word ^ kZeros;
    const int whole = leadingDigits(x);
    t += whole;
    uint64_t y = 0;  // the digits after the mark
    int fraction = 0;
    // The field's end is no digit and no mark: the digits stop there at the latest.
    if (static_cast<unsigned char>(*t) == mark) {
        std::memcpy(&word, ++t, 8);
        y = word ^ kZeros;
        fraction = leadingDigits(y);
        t += fraction;
    }
    const int digits = whole + fraction;
    if (t != q || digits > 15) {
        // Eight digits may go on, and an exponent may follow.
        if (digits > 15 || ((whole | fraction) & 8) || *t == 'e' || *t == 'E')
            return scanExactDecimal(p, end, decimal, delimiter, value) == q;
        return false;
    }
    if (digits == 0) return false;
    // At most fifteen digits: the integer and the power of ten are exact doubles. Up to eight
    // are joined into one word (eight before the mark have none after it: no shift by 64).
    const uint64_t m =
        digits <= 8
            ? digitsValue((x & kLowBytes[whole]) | (y & kLowBytes[fraction]) << (8 * whole & 63),
                          digits)
            : digitsValue(x, whole) * kTens[fraction] + digitsValue(y, fraction);
    const double v = double(int64_t(m)) / kPowers[fraction];  // signed: one conversion
    value = negative ? -v : v;
    return true;
}

bool plainNumber(const char* p, const char* end, char decimal, double& value) {
    if (p == end || end - p > kLongestPlainNumber) return false;
    // A sign, a digit or the decimal mark first: any other field, a word most often, is none.
    const auto first = static_cast<unsigned char>(*p);
    if (unsigned(first - '0') > 9 && first != '-' && first != '+' && first != uchar(decimal))
        return false;
    if (exactDecimal(p, end, decimal, value)) return true;
    char digits[48];
    size_t n = 0;
    if (*p == '-')
        digits[n++] = *p++;
    else if (*p == '+')
        ++p;  // from_chars takes no plus sign
    size_t mantissa = 0;
    bool nonZero = false;
    auto take = [&](size_t& count) {
        while (p < end && *p >= '0' && *p <= '9') {
            nonZero = nonZero || *p != '0';
            digits[n++] = *p++;
            ++count;
        }
    };
    take(mantissa);
    if (p < end && *p == decimal) {
        digits[n++] = '.';
        ++p;
        take(mantissa);
    }
    if (mantissa == 0) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        digits[n++] = 'e';
        ++p;
        if (p < end && (*p == '+' || *p == '-')) digits[n++] = *p++;
        size_t exponent = 0;
        const bool mantissaNonZero = nonZero;
        take(exponent);
        nonZero = mantissaNonZero;
        if (exponent == 0) return false;
    }
    if (p != end) return false;
    const auto [last, ec] = std::from_chars(digits, digits + n, value);
    if (ec != std::errc() || last != digits + n || !std::isfinite(value)) return false;
    // Underflow and subnormals: parseEntry's judgement of them stands.
    if (nonZero && std::fabs(value) < DBL_MIN) return false;
    return true;
}

// What a reading of delimited text met that the user is told about: a quote that is never
// closed (its text runs to the end of the file) and fields cut to the longest text of a cell.
// Lines are the file's own, counted from 1 at every CR, LF or CR LF, inside quotes too.
struct DelimitedTrouble {
    int64_t openQuoteLine = 0;  // 0: every quote closes
    int64_t lastLine = 0;       // the file's last line holding anything
    int64_t cutFields = 0;
    int64_t firstCutLine = 0;

    void cut(int64_t line) {
        if (cutFields++ == 0) firstCutLine = line;
    }
    // The user's words for it; empty when there is nothing to say.
    QString text() const {
        QStringList parts;
        if (openQuoteLine > 0)
            parts << (lastLine > openQuoteLine
                          ? tr("The quotation mark that opens a field on line %1 is never closed: "
                               "the rest of the file, lines %1 to %2, was read into that one cell.")
                                .arg(openQuoteLine)
                                .arg(lastLine)
                          : tr("The quotation mark that opens a field on line %1 is never closed: "
                               "the rest of the line was read into that one cell.")
                                .arg(openQuoteLine));
        if (cutFields == 1)
            parts << tr("A field on line %1 is longer than the 32,767 characters a cell holds "
                        "and was cut short.")
                         .arg(firstCutLine);
        else if (cutFields > 1)
            parts << tr("%1 fields are longer than the 32,767 characters a cell holds and were "
                        "cut short; the first is on line %2.")
                         .arg(cutFields)
                         .arg(firstCutLine);
        return parts.join(u' ');
    }
};

// A delimited text file read a line at a time: RFC 4180 quotes, CR, LF or CR LF line ends,
// in the encodings decodeText reads, as it and parseDelimited read it. The delimiter, the quote
// and the line ends are ASCII in UTF-8 and Windows-1252, so the bytes are split before anything
// is decoded; UTF-16 is turned into UTF-8 a block at a time as it is read. A line keeps the first
// kMaxColumns fields and of the rest only whether one held anything; a field keeps at most
// kMaxCellText characters (UTF-16 units, a character never split): the memory a line takes is
// bounded whatever the file holds.
class DelimitedStream {
public:
    // Opens the file; the error is for the user.
    bool open(const QString& path, QString& error) {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            error = m_file.errorString();
            return false;
        }
        m_size = m_file.size();
        const QByteArray head = m_file.peek(kTextProbeBytes);
        error = textImportRefusal(path, head, m_size);
        if (!error.isEmpty()) return false;
        m_utf16 = utf16Order(head);
        if (m_utf16 != Utf16Order::None) {
            // Every character is read from UTF-8: none of it needs judging.
            m_judged = true;
            m_file.seek(2);
        }
        if (!fill()) {
            error = m_file.errorString();
            return false;
        }
        const QByteArrayView start(m_buffer.constData(), m_end);
        if (start.startsWith(kBom)) {
            m_pos = 3;
            // The UTF-8 decoder drops one more BOM after the one decodeText takes off.
            if (!m_cp1252 && !m_mixed && start.sliced(3).startsWith(kBom)) m_pos = 6;
        }
        return true;
    }

    // The first line holds a tab (decodeText's first line: up to the first CR or LF).
    char detectDelimiter() {
        const qint64 resume = m_file.pos();
        QByteArray chunk = m_buffer.sliced(m_pos, m_end - m_pos);
        char found = ',';
        for (bool done = false, decoded = true; !done;) {
            // Past the buffer a UTF-16 file is read in its own units (the reads stay even).
            const int step = decoded || m_utf16 == Utf16Order::None ? 1 : 2;
            const int high = m_utf16 == Utf16Order::Big ? 0 : 1;
            for (qsizetype i = 0; i + step <= chunk.size(); i += step) {
                const char c = step == 1              ? chunk[i]
                               : chunk[i + high] != 0 ? 'x'
                                                      : chunk[i + 1 - high];
                if (c == '\t') found = c;
                if (c == '\t' || c == '\r' || c == '\n') {
                    done = true;
                    break;
                }
            }
            if (!done && m_file.atEnd()) break;
            if (!done) chunk = m_file.read(kChunkBytes);
            decoded = false;
        }
        m_file.seek(resume);
        return found;
    }

    // The lines the first kilobytes hold, scaled to the file: what the sheet reserves room for.
    int64_t estimatedLines() const {
        const QByteArrayView start(m_buffer.constData() + m_pos, m_end - m_pos);
        qsizetype ends = 0;
        // memchr's search is many bytes at a time: a count byte by byte costs milliseconds.
        for (const char *p = start.data(), *last = p + start.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', size_t(last - p)))); ++p)
            ++ends;
        if (ends == 0) ends = start.count('\r');
        if (ends == 0 || start.isEmpty()) return 1;
        // A UTF-16 file's first block came from m_firstRaw bytes of it.
        const double read = m_utf16 == Utf16Order::None ? double(start.size()) : double(m_firstRaw);
        return int64_t(double(m_size) / std::max(read, 1.0) * double(ends)) + 1;
    }

    // The next line's fields, unquoted and still encoded; false at the end of the file.
    bool nextLine(char delimiter) {
        if (lineInPlace(delimiter)) return true;
        m_line.clear();
        m_fields.clear();
        m_quoted.clear();
        m_fieldCount = 0;
        m_beyondHoldsData = false;
        startField();
        bool quoted = false;
        bool any = false;
        for (;;) {
            if (m_pos >= m_end && !fill()) break;
            const char* buffer = m_buffer.constData();
            const char* p = buffer + m_pos;
            const char* end = buffer + m_end;
            if (quoted) {
                const char* q = nextSpecial(p, end, '"');
                put(p, q);
                if (q > p) m_lastLine = m_lineNumber;
                m_pos = q - buffer;
                if (q == end) continue;
                const char c = *q;
                ++m_pos;
                if (c == '"') {
                    m_lastLine = m_lineNumber;
                    if (peek() == '"') {
                        put("\"");
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    // A line break inside quotes is the field's; CR LF is one line end.
                    put(c == '\r' ? "\r" : "\n");
                    if (c == '\n' || peek() != '\n') ++m_lineNumber;
                }
                continue;
            }
            const char* q = nextSpecial(p, end, delimiter);
            if (q > p) {
                put(p, q);
                any = true;
                m_lastLine = m_lineNumber;
            }
            m_pos = q - buffer;
            if (q == end) continue;
            const char c = *q;
            ++m_pos;
            if (c == '"' && m_fieldBytes == 0) {
                quoted = true;
                m_fieldQuoted = true;
                any = true;
                m_quoteLine = m_lineNumber;
                m_lastLine = m_lineNumber;
            } else if (c == delimiter) {
                endField();
                startField();
                any = true;
                m_lastLine = m_lineNumber;
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && peek() == '\n') ++m_pos;
                ++m_lineNumber;
                endField();
                m_base = m_line.data();
                return true;
            } else {
                put("\"");
                any = true;
                m_lastLine = m_lineNumber;
            }
        }
        if (quoted) {
            m_trouble.openQuoteLine = m_quoteLine;
            m_trouble.lastLine = m_lastLine;
        }
        if (any || m_fieldBytes > 0) {
            endField();
            m_base = m_line.data();
            return true;
        }
        return false;
    }

    // The next line when it lies whole in the buffer with no quote, no field longer than a cell
    // holds and no more fields than a line keeps, read field by field as it is scanned: the
    // sink's number(k, p, q, end) writes the field from p to q when it is a plain number (false,
    // with nothing written, when it holds something else); the kScanPadding bytes from `end` on
    // may be read, the first a NUL. Any other field goes to its field(k, bytes), except a last
    // one left empty by a delimiter at the line's end.
    // False, at the line's start, for any other line, of which some fields may have been given
    // already: the general reading reads it whole.
    template <class Sink>
    bool readInPlace(char delimiter, Sink& sink) {
        const char* start = m_buffer.constData() + m_pos;
        const char* end = m_buffer.constData() + m_end;
        const char* p = start;
        for (size_t k = 0;; ++k) {
            if (k == size_t(kMaxColumns)) return false;
            // Where the field ends is found before what it holds is read: the next field's scan
            // does not wait for the reading of a number.
            const char* q = nextSpecial(p, end, delimiter);
            if (q == end || *q == '"' || q - p > kMaxCellText) return false;
            if (!sink.number(k, p, q, end) && (q > p || *q == delimiter || k == 0))
                sink.field(k, QByteArrayView(p, q - p));
            if (*q == delimiter) {
                p = q + 1;
                continue;
            }
            return endLineInPlace(start, q, end);
        }
    }

    // All the fields of the line; fieldIsEmpty and fieldText take only the first kMaxColumns.
    size_t fieldCount() const { return m_fieldCount; }
    bool fieldIsEmpty(size_t k) const { return m_fields[k].first == m_fields[k].second; }
    // The field was written in quotes.
    bool fieldQuoted(size_t k) const { return k < m_quoted.size() && m_quoted[k]; }
    bool lastFieldIsEmpty() const { return m_lastFieldEmpty; }
    // A field from the k-th on (to the line's end) holds something.
    bool dataFrom(size_t k) const {
        for (size_t j = k; j < m_fields.size(); ++j)
            if (!fieldIsEmpty(j)) return true;
        return m_beyondHoldsData;
    }
    QByteArrayView fieldBytes(size_t k) const {
        return QByteArrayView(m_base + m_fields[k].first,
                              qsizetype(m_fields[k].second - m_fields[k].first));
    }
    QString fieldText(size_t k) const { return textOf(fieldBytes(k)); }
    // A field's text from its bytes, in the file's encoding.
    QString textOf(QByteArrayView bytes) const {
        if (m_cp1252) return fromCp1252(bytes);
        if (m_mixed) {
            // Bytes that are not UTF-8 are counted as none by units(): a few more characters.
            QString text = fromMixedUtf8(bytes);
            if (text.size() > kMaxCellText)
                text.truncate(text[kMaxCellText].isLowSurrogate() ? kMaxCellText - 1
                                                                  : kMaxCellText);
            return text;
        }
        // fromUtf8 drops a BOM at the start of what it is given; inside the file it is text.
        if (bytes.startsWith(kBom)) return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
        return QString::fromUtf8(bytes);
    }

    // The file's first bytes as the first block holds them, at most kTextProbeBytes: what
    // delimitedFormOf judges.
    QByteArrayView head(bool& whole) const {
        const qsizetype n = std::min<qsizetype>(m_end, kTextProbeBytes);
        whole = m_utf16 == Utf16Order::None ? n == m_size : n == m_end && m_file.atEnd();
        return QByteArrayView(m_buffer.constData(), n);
    }

    double fraction() const {
        if (m_utf16 != Utf16Order::None) return m_size > 0 ? double(m_file.pos()) / m_size : 1;
        return m_size > 0 ? double(m_file.pos() - (m_end - m_pos)) / double(m_size) : 1;
    }
    // What the user is told of the file's encoding: the lines with bytes that are not UTF-8.
    const QString& encodingNote() const { return m_encodingNote; }
    bool failed() const { return m_file.error() != QFileDevice::NoError; }
    QString errorString() const { return m_file.errorString(); }
    const DelimitedTrouble& trouble() const { return m_trouble; }

private:
    bool fill() {
        // One buffer for the whole file: no allocation per block. UTF-16 takes at most three
        // bytes of UTF-8 for two of its own.
        const qint64 chunk = m_utf16 == Utf16Order::None
                                 ? std::clamp<qint64>(m_size, 1, kChunkBytes)
                                 : std::clamp<qint64>(m_size * 3 / 2 + 8, 16, kChunkBytes);
        if (m_buffer.size() != chunk + kScanPadding) {
            m_buffer.resize(chunk + kScanPadding);
            std::memset(m_buffer.data() + chunk, 0, kScanPadding);
        }
        const qint64 at = m_file.pos();
        if (m_utf16 != Utf16Order::None) {
            // Even reads, a surrogate pair never split: each block decodes on its own, as the
            // whole text would (decodeText).
            QByteArray units = m_file.read(chunk / 3 * 2 & ~qint64(1));
            const qsizetype n = units.size();
            if (n >= 2 && n % 2 == 0 && !m_file.atEnd()) {
                const int high = m_utf16 == Utf16Order::Little ? 1 : 0;
                const auto last =
                    char16_t(uchar(units[n - 2 + high]) << 8 | uchar(units[n - 1 - high]));
                if (QChar::isHighSurrogate(last)) {
                    units.chop(2);
                    m_file.seek(m_file.pos() - 2);
                }
            }
            // The first block, as decodeText, drops one more mark after the file's own.
            QStringDecoder decoder(
                m_utf16 == Utf16Order::Little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                m_firstRaw == 0
                    ? QStringDecoder::Flag::Stateless
                    : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            if (m_firstRaw == 0) m_firstRaw = std::max<qsizetype>(units.size(), 1);
            const QByteArray utf8 = pairedSurrogates(decoder(units)).toUtf8();
            std::memcpy(m_buffer.data(), utf8.constData(), size_t(utf8.size()));
            m_end = utf8.size();
        } else {
            m_end = qsizetype(std::max<qint64>(m_file.read(m_buffer.data(), chunk), 0));
        }
        m_buffer.data()[m_end] = '\0';  // what a scan in place stops at
        m_pos = 0;
        // The encoding is judged at the first block holding a byte outside ASCII, from there to
        // the end: what came before reads the same in either. A file of ASCII is read once.
        if (!m_judged && !isAscii(QByteArrayView(m_buffer.constData(), m_end))) {
            m_judged = true;
            const qint64 resume = m_file.pos();
            if (m_file.seek(at)) judgeEncoding();
            m_file.seek(resume);
        }
        // Where bytes that are not UTF-8 are read one by one, a sequence the block's end would
        // cut goes whole to the next block, so that it reads as it does in the whole text.
        if (m_mixed && !m_file.atEnd()) {
            const char* data = m_buffer.constData();
            for (qsizetype back = 1; back <= 3 && back < m_end; ++back) {
                const auto b = uchar(data[m_end - back]);
                if (b < 0x80 || b >= 0xC0) {
                    if (b >= 0xC0 && utf8SequenceAt(data + m_end - back, data + m_end) < 0) {
                        m_end -= back;
                        m_file.seek(m_file.pos() - back);
                        m_buffer.data()[m_end] = '\0';
                    }
                    break;
                }
            }
        }
        return m_end > 0;
    }
    // From the file's position to its end, a chunk at a time, the lines counted from the one
    // under way.
    void judgeEncoding() {
        Utf8Judge judge(m_lineNumber);
        QByteArray chunk;
        for (;;) {
            chunk = m_file.read(kChunkBytes);
            const bool last = chunk.isEmpty() || m_file.atEnd();
            judge.add(chunk, last);
            if (last) break;
        }
        m_cp1252 = !judge.valid() && !judge.mixed();
        m_mixed = judge.mixed();
        m_encodingNote = judge.note();
    }
    int peek() {
        if (m_pos >= m_end && !fill()) return -1;
        return uchar(m_buffer.constData()[m_pos]);
    }

    // Most lines lie whole in the buffer with no quote, no field longer than a cell holds and
    // no more fields than a line keeps: their fields are read where they are, not copied. Any
    // other line is left to nextLine's general reading, from its start.
    bool lineInPlace(char delimiter) {
        const char* start = m_buffer.constData() + m_pos;
        const char* end = m_buffer.constData() + m_end;
        m_fields.clear();
        m_quoted.clear();
        for (const char* p = start;;) {
            const char* q = nextSpecial(p, end, delimiter);
            if (q == end || *q == '"' || q - p > kMaxCellText ||
                m_fields.size() == size_t(kMaxColumns))
                return false;
            m_fields.push_back({size_t(p - start), size_t(q - start)});
            if (*q == delimiter) {
                p = q + 1;
                continue;
            }
            if (!endLineInPlace(start, q, end)) return false;
            m_base = start;
            m_fieldCount = m_fields.size();
            m_beyondHoldsData = false;
            m_lastFieldEmpty = p == q;
            return true;
        }
    }

    // The line from start ends at q, a CR or LF: the reading moves past its end. False where
    // the end is a CR at the buffer's end, which may be the first half of a CR LF.
    bool endLineInPlace(const char* start, const char* q, const char* end) {
        const char* next = q + 1;
        if (*q == '\r') {
            if (next == end) return false;
            if (*next == '\n') ++next;
        }
        if (q > start) m_lastLine = m_lineNumber;
        ++m_lineNumber;
        m_pos = next - m_buffer.constData();
        return true;
    }

    // The first delimiter, quote, CR or LF from p on, else end (inside quotes the delimiter is
    // the quote). Sixteen bytes at a time where the processor can: a byte loop stops at a
    // different byte in every field, which the branch predictor cannot follow.
    const char* nextSpecial(const char* p, const char* end, char delimiter) const {
#ifdef __SSE2__
        const __m128i d = _mm_set1_epi8(delimiter), quote = _mm_set1_epi8('"'),
                      cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, d), _mm_cmpeq_epi8(v, quote)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
            if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(unsigned(mask));
        }
#endif
        while (p < end && *p != delimiter && *p != '"' && *p != '\r' && *p != '\n') ++p;
        return p;
    }

    void startField() {
        m_fieldStart = m_line.size();
        m_fieldBytes = 0;
        m_units = 0;
        m_counting = false;
        m_cut = false;
        m_fieldQuoted = false;
        m_fieldLine = m_lineNumber;
    }
    void endField() {
        if (m_fieldCount < size_t(kMaxColumns)) {
            m_fields.push_back({m_fieldStart, m_line.size()});
            m_quoted.push_back(m_fieldQuoted);
        } else
            m_beyondHoldsData = m_beyondHoldsData || m_fieldBytes > 0;
        m_lastFieldEmpty = m_fieldBytes == 0;
        ++m_fieldCount;
    }
    void put(const char* text) { put(text, text + std::strlen(text)); }
    // Adds bytes to the field under way, up to the characters a cell holds.
    void put(const char* p, const char* end) {
        const size_t n = size_t(end - p);
        m_fieldBytes += n;
        if (m_fieldCount >= size_t(kMaxColumns) || m_cut || n == 0) return;
        // A character is at least one byte: while the bytes fit, so do the characters.
        if (!m_counting && m_line.size() - m_fieldStart + n <= size_t(kMaxCellText)) {
            m_line.append(p, n);
            return;
        }
        if (!m_counting) {
            m_counting = true;
            m_units = 0;
            const char* field = m_line.data() + m_fieldStart;
            const char* fieldEnd = m_line.data() + m_line.size();
            while (field < fieldEnd) m_units += character(field, fieldEnd).second;
        }
        while (p < end) {
            const auto [bytes, w] = character(p, end);
            if (m_units + w > kMaxCellText) {
                m_cut = true;
                m_trouble.cut(m_fieldLine);
                return;
            }
            m_units += w;
            m_line.append(p - bytes, size_t(bytes));
        }
    }
    // The bytes of the character at p (moving past them) and its UTF-16 units. A UTF-8 file
    // with bytes that are not reads those one by one; its blocks never cut a sequence, and a
    // field's bytes are never split inside one, so each is seen whole.
    std::pair<int, int> character(const char*& p, const char* end) const {
        if (m_mixed) {
            const int n = utf8SequenceAt(p, end);
            const int bytes = n > 0 ? n : 1;
            p += bytes;
            return {bytes, n == 4 ? 2 : 1};
        }
        return {1, units(*p++)};
    }
    // The UTF-16 units a byte begins: a UTF-8 sequence counts at its first byte.
    int units(char ch) const {
        const auto b = uchar(ch);
        if (m_cp1252) return 1;
        if ((b & 0xC0) == 0x80) return 0;
        return b >= 0xF0 ? 2 : 1;
    }

    QFile m_file;
    qint64 m_size = 0;
    Utf16Order m_utf16 = Utf16Order::None;
    qint64 m_firstRaw = 0;  // the bytes of a UTF-16 file its first block came from
    bool m_mixed = false;   // UTF-8, some bytes not: those read as Windows-1252
    QString m_encodingNote;
    bool m_cp1252 = false;
    bool m_judged = false;  // m_cp1252 is known: a byte outside ASCII has been read
    QByteArray m_buffer;
    qsizetype m_end = 0;  // the bytes of the buffer that hold the file
    qsizetype m_pos = 0;
    std::string m_line;
    const char* m_base = nullptr;  // what m_fields count from: the buffer or m_line
    std::vector<std::pair<size_t, size_t>> m_fields;
    std::vector<bool> m_quoted;  // of m_fields; empty for a line read in place, which has none
    size_t m_fieldCount = 0;
    bool m_beyondHoldsData = false;
    bool m_lastFieldEmpty = true;
    // The field under way.
    size_t m_fieldStart = 0;
    size_t m_fieldBytes = 0;  // every byte of it, kept or not
    int64_t m_units = 0;      // its characters, counted once its bytes pass a cell's room
    bool m_counting = false;
    bool m_cut = false;
    bool m_fieldQuoted = false;
    int64_t m_fieldLine = 1;
    // Lines of the file.
    int64_t m_lineNumber = 1;
    int64_t m_lastLine = 0;
    int64_t m_quoteLine = 0;
    DelimitedTrouble m_trouble;
};

// A text that no entry rule reads as anything else: it begins with a letter (so it is no
// formula, quoted text, error or logical unless it spells TRUE or FALSE) and has no digit (so
// it is no number, date or time).
bool plainText(const QString& text) {
    if (text.isEmpty() || !text[0].isLetter()) return false;
    for (QChar c : text)
        if (c.isDigit()) return false;
    const QChar first = text[0].toLower();
    if (first == u't' || first == u'f') {
        const QStringView t = QStringView(text).trimmed();
        if (t.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
            t.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

// Texts of one column that repeat (categories, group names): equal fields share one string,
// judged by plainText once.
class RepeatedTexts {
public:
    // The text, valid until the next call: held, not copied, so a repeated one costs no count
    // of its uses. `stored` is where the sheet's index of it is kept for Sheet::CellWriter's
    // setText, valid as long as the text.
    const QString& text(const DelimitedStream& stream, QByteArrayView bytes, bool& plain,
                        uint32_t*& stored) {
        // Short ASCII texts only: they read the same in either encoding.
        if (bytes.size() <= kLongest)
            for (Entry& e : m_entries)
                if (e.bytes.size() == size_t(bytes.size()) && e.bytes[0] == bytes[0] &&
                    std::memcmp(e.bytes.data(), bytes.data(), e.bytes.size()) == 0) {
                    ++e.uses;
                    plain = e.plain;
                    stored = &e.stored;
                    return e.text;
                }
        m_last = stream.textOf(bytes);
        m_lastStored = 0;
        stored = &m_lastStored;
        plain = plainText(m_last);
        bool ascii = bytes.size() <= kLongest;
        for (qsizetype i = 0; ascii && i < bytes.size(); ++i) ascii = uchar(bytes[i]) < 0x80;
        if (!ascii) return m_last;
        Entry entry{std::string(bytes.data(), size_t(bytes.size())), m_last, plain, 1};
        // The slot used least gives way, so a column of distinct texts costs little.
        Entry* slot = nullptr;
        if (m_entries.size() < 8) {
            m_entries.push_back(std::move(entry));
            slot = &m_entries.back();
        } else {
            slot =
                &*std::min_element(m_entries.begin(), m_entries.end(),
                                   [](const Entry& a, const Entry& b) { return a.uses < b.uses; });
            *slot = std::move(entry);
        }
        stored = &slot->stored;
        return slot->text;
    }

private:
    static constexpr qsizetype kLongest = 64;
    struct Entry {
        std::string bytes;
        QString text;
        bool plain = false;
        int64_t uses = 0;
        uint32_t stored = 0;
    };
    std::vector<Entry> m_entries;
    QString m_last;
    uint32_t m_lastStored = 0;
};

// "0%" with the decimals of a percentage as it is written ("5.5%": "0.0%"); empty for a text that
// is no plain percentage.
QString percentFormatOf(const QString& text, QChar decimal) {
    QStringView t = QStringView(text).trimmed();
    if (!t.endsWith(u'%')) return QString();
    t = t.chopped(1).trimmed();
    if (t.contains(u'e', Qt::CaseInsensitive)) return QString();
    const qsizetype mark = t.indexOf(decimal);
    const qsizetype decimals = mark < 0 ? 0 : std::min<qsizetype>(t.size() - mark - 1, 15);
    return decimals == 0 ? QStringLiteral("0%")
                         : QStringLiteral("0.") + QString(decimals, u'0') + u'%';
}

// A field's cell as typed (`typed`), except that a quoted field beginning with "=" is the text
// it holds, not a formula (quotes are how a text is written to be read as it stands), and a
// percentage under the General format takes a percent format of its decimals, as it was shown.
template <class Typed>
CellContent enteredField(const QString& text, bool quoted, uint16_t style, QChar decimal,
                         StyleTable& styles, Typed typed) {
    if (quoted && text.startsWith(u'=')) {
        CellContent cell;
        cell.style = style;
        cell.kind = ValueKind::Text;
        cell.text = text;
        return cell;
    }
    CellContent cell = typed(text, style);
    if (cell.kind == ValueKind::Number && cell.formula.isEmpty() &&
        styles.at(cell.style).numberFormat.isEmpty()) {
        const QString format = percentFormatOf(text, decimal);
        if (!format.isEmpty()) {
            CellStyle percent = styles.at(cell.style);
            percent.numberFormat = format;
            cell.style = styles.intern(percent);
        }
    }
    return cell;
}

// Writes fields into their cells as typed there, each field read once: plain numbers and plain
// words on their own, anything else by the workbook's entry rules (with dates when `dates`).
// An empty field leaves only the cell's format.
class FieldWriter {
public:
    // The formats of the cells written are those of `styles`; `decimal` null for the book's.
    FieldWriter(Workbook& book, Sheet& sheet, StyleTable& styles, bool dates, size_t columns,
                char delimiter, QChar decimal)
        : m_book(book),
          m_cells(sheet),
          m_styles(styles),
          m_repeated(columns),
          m_decimal(decimal.isNull() ? book.decimalSeparator() : decimal),
          m_delimiter(delimiter),
          m_dates(dates) {}

    // The k-th field of the line: repeated texts are looked for among the k-th fields.
    void write(const DelimitedStream& stream, QByteArrayView bytes, size_t k, int32_t row,
               int32_t column, bool quoted = false) {
        if (bytes.isEmpty()) {
            CellContent cell;
            cell.style = m_cells.styleAt(row, column);
            m_cells.setContent(row, column, cell);
            return;
        }
        double number = 0;
        if (m_decimal.unicode() < 0x80 &&
            plainNumber(bytes.begin(), bytes.end(), char(m_decimal.unicode()), number)) {
            m_cells.setNumber(row, column, number);
            return;
        }
        bool plain = false;
        uint32_t* stored = nullptr;
        const QString& text = m_repeated[k].text(stream, bytes, plain, stored);
        if (plain) {
            m_cells.setText(row, column, text, *stored);
            return;
        }
        const uint16_t style = m_cells.styleAt(row, column);
        m_cells.setContent(row, column,
                           enteredField(text, quoted, style, m_decimal, m_styles,
                                        [&](const QString& t, uint16_t s) {
                                            return m_dates ? m_book.typedEntry(t, s, m_decimal)
                                                           : Workbook::parseEntry(t, m_decimal, s);
                                        }));
    }
    void write(const DelimitedStream& stream, size_t k, int32_t row, int32_t column) {
        write(stream, stream.fieldBytes(k), k, row, column, stream.fieldQuoted(k));
    }

    // A field read in place, from p to q, as DelimitedStream::readInPlace gives it: a plain
    // number exactDecimal reads is written; false for any other field, with nothing written.
    // The kScanPadding bytes from `end` on may be read, the first a NUL.
    bool number(const char* p, const char* q, const char* end, int32_t row, int32_t column) {
        if (m_mark < 0) return false;
        double number = 0;
        if (!paddedDecimal(p, q, end, m_mark, char(m_decimal.unicode()), m_delimiter, number))
            return false;
        m_cells.setNumber(row, column, number);
        return true;
    }

private:
    Workbook& m_book;
    Sheet::CellWriter m_cells;
    StyleTable& m_styles;
    std::vector<RepeatedTexts> m_repeated;
    const QChar m_decimal;
    const char m_delimiter;
    // The decimal mark as paddedDecimal takes it; -1 for one outside ASCII, which it leaves.
    const int m_mark = m_decimal.unicode() >= 0x80                 ? -1
                       : m_decimal.unicode() == uchar(m_delimiter) ? 256
                                                                   : int(m_decimal.unicode());
    const bool m_dates;
};

// The cells of one line read in place (DelimitedStream::readInPlace): the fields from a first
// column on, those past the sheet's last column left out.
class LineInPlace {
public:
    LineInPlace(const DelimitedStream& stream, FieldWriter& fields, int32_t row,
                int32_t firstColumn)
        : m_stream(stream), m_fields(fields), m_row(row), m_first(firstColumn) {}

    bool number(size_t k, const char* p, const char* q, const char* end) {
        const int64_t column = int64_t(m_first) + int64_t(k);
        if (column > kMaxColumns || !m_fields.number(p, q, end, m_row, int32_t(column)))
            return false;
        m_lastColumn = int32_t(column);
        return true;
    }
    void field(size_t k, QByteArrayView bytes) {
        const int64_t column = int64_t(m_first) + int64_t(k);
        if (column > kMaxColumns) {
            m_dropped = m_dropped || !bytes.isEmpty();
            return;
        }
        m_fields.write(m_stream, bytes, k, m_row, int32_t(column));
        m_lastColumn = int32_t(column);
    }
    // The last column written (0: none), and whether a field past the sheet's last held data.
    int32_t lastColumn() const { return m_lastColumn; }
    bool dropped() const { return m_dropped; }

private:
    const DelimitedStream& m_stream;
    FieldWriter& m_fields;
    const int32_t m_row, m_first;
    int32_t m_lastColumn = 0;
    bool m_dropped = false;
};

}  // namespace

QString textImportRefusal(const QString& path, QByteArrayView head, qint64 size) {
    const QString name = QFileInfo(path).fileName();
    if (size == 0 || (size == 3 && head.startsWith(kBom))) return tr("%1 is empty.").arg(name);
    // UTF-16 holds a NUL in every character of ASCII: its mark says it is text.
    if (utf16Order(head) != Utf16Order::None)
        return size == 2 ? tr("%1 is empty.").arg(name) : QString();
    if (head.first(std::min<qsizetype>(head.size(), kTextProbeBytes)).contains('\0'))
        return tr("%1 is not a text file.").arg(name);
    return QString();
}

namespace {

// The lines delimitedFormOf looks at.
constexpr size_t kFormLines = 20;

// The fields of each of the first lines at `delimiter`, quotes honoured (a line break in quotes is
// the field's); blank lines are left out, and so is a line the head cuts short.
std::vector<int> fieldCounts(QByteArrayView head, char delimiter, bool whole) {
    std::vector<int> counts;
    int fields = 1;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < head.size() && counts.size() < kFormLines; ++i) {
        const char c = head[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (quoted) {
            continue;
        } else if (c == delimiter) {
            ++fields;
            any = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < head.size() && head[i + 1] == '\n') ++i;
            if (any) counts.push_back(fields);
            fields = 1;
            any = false;
        } else {
            any = true;
        }
    }
    if (whole && any && counts.size() < kFormLines) counts.push_back(fields);
    return counts;
}

bool evenCounts(const std::vector<int>& counts) {
    return !counts.empty() &&
           std::all_of(counts.begin(), counts.end(), [&](int n) { return n == counts[0]; });
}

}  // namespace

DelimitedForm delimitedFormOf(QByteArrayView head, bool whole, const QString& fileName) {
    DelimitedForm form;
    if (head.startsWith(kBom)) head = head.sliced(3);
    const std::vector<int> commas = fieldCounts(head, ',', whole);
    const std::vector<int> semicolons = fieldCounts(head, ';', whole);
    const bool commasEven = evenCounts(commas);
    if (evenCounts(semicolons) && semicolons[0] > 1 && !(commasEven && commas[0] > semicolons[0])) {
        form.delimiter = ';';
        form.decimal = u',';
        form.note = tr("The fields of %1 are separated by semicolons: it was read so, with the "
                       "comma as the decimal mark of numbers. Saved as CSV, it is written with "
                       "commas between the fields.")
                        .arg(fileName);
        return form;
    }
    const bool semicolonInEveryLine =
        !semicolons.empty() &&
        std::all_of(semicolons.begin(), semicolons.end(), [](int n) { return n > 1; });
    if (!commasEven && semicolonInEveryLine)
        form.refusal = tr("The lines of %1 hold different numbers of fields whether they are "
                          "split at the commas or at the semicolons, so it cannot be told which "
                          "separates the fields.")
                           .arg(fileName);
    // A first line of titles at semicolons over lines of data at commas: read at the commas,
    // the titles stay in one cell, and the user is told why.
    const std::vector<int> rest(commas.size() > 1 ? commas.begin() + 1 : commas.end(),
                                commas.end());
    if (form.refusal.isEmpty() && commas.size() > 1 && commas[0] == 1 && !semicolons.empty() &&
        semicolons[0] > 1 && evenCounts(rest) && rest[0] > 1)
        form.note = tr("The first line of %1 is split by semicolons and the lines under it by "
                       "commas: it was read at the commas, so the first line stands in one "
                       "cell.")
                        .arg(fileName);
    return form;
}

namespace {

// The fields of the first lines at `delimiter`, unquoted; a line the head cuts short is left
// out.
std::vector<QByteArray> headFields(QByteArrayView head, char delimiter, bool whole) {
    std::vector<QByteArray> fields;
    QByteArray field;
    size_t lines = 0, lineStart = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < head.size() && lines < kFormLines; ++i) {
        const char c = head[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            field += c;
        } else if (c == delimiter) {
            fields.push_back(std::exchange(field, {}));
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < head.size() && head[i + 1] == '\n') ++i;
            fields.push_back(std::exchange(field, {}));
            ++lines;
            lineStart = fields.size();
        } else {
            field += c;
        }
    }
    if (whole && lines < kFormLines)
        fields.push_back(field);
    else
        fields.resize(lineStart);
    return fields;
}

// A number written with `mark` between its whole part and its fraction ("-3,5", "4,25E3").
bool markedNumber(QByteArrayView field, char mark, bool& grouping) {
    field = field.trimmed();
    if (field.startsWith('-') || field.startsWith('+')) field = field.sliced(1);
    const qsizetype at = field.indexOf(mark);
    if (at < 0) return false;
    qsizetype end = at + 1;
    while (end < field.size() && unsigned(field[end] - '0') < 10) ++end;
    const qsizetype fraction = end - at - 1;
    if (fraction == 0) return false;
    for (qsizetype i = 0; i < at; ++i)
        if (unsigned(field[i] - '0') > 9) return false;
    if (end < field.size()) {
        if (field[end] != 'e' && field[end] != 'E') return false;
        qsizetype e = end + 1;
        if (e < field.size() && (field[e] == '-' || field[e] == '+')) ++e;
        if (e == field.size()) return false;
        for (; e < field.size(); ++e)
            if (unsigned(field[e] - '0') > 9) return false;
    }
    // "1,000" may be a thousand with its digits grouped.
    grouping = at >= 1 && at <= 3 && fraction == 3 && end == field.size();
    return true;
}

}  // namespace

DelimitedForm tabbedFormOf(QByteArrayView head, bool whole, const QString& fileName) {
    DelimitedForm form;
    form.delimiter = '\t';
    if (head.startsWith(kBom)) head = head.sliced(3);
    bool commaNumber = false, point = false;
    for (const QByteArray& field : headFields(head, '\t', whole)) {
        bool grouping = false;
        if (markedNumber(field, '.', grouping)) point = true;
        if (markedNumber(field, ',', grouping) && !grouping) commaNumber = true;
    }
    if (commaNumber && !point) {
        form.decimal = u',';
        form.note = tr("The numbers of %1 are written with the comma as their decimal mark: it "
                       "was read so. Saved, they are written with the workbook's decimal mark.")
                        .arg(fileName);
    }
    return form;
}

namespace {

// A file read whole: a quote left open or a field cut short is read only in part, and the first
// Save then asks for a name instead of writing the shortened text over the file.
FileResult delimitedReadResult(bool dropped, const DelimitedTrouble& trouble,
                               const QString& encodingNote) {
    QStringList notes;
    if (dropped) notes << tr("Only the first %1 columns of the file were read.").arg(kMaxColumns);
    const QString said = trouble.text();
    if (!said.isEmpty()) notes << said;
    if (!encodingNote.isEmpty()) notes << encodingNote;
    if (notes.isEmpty()) return {};
    FileResult r{true, notes.join(u' ')};
    r.damaged = !said.isEmpty();
    return r;
}

}  // namespace

DelimitedImport importDelimitedFile(Workbook& book, const QString& path, CellRef from,
                                    const std::function<bool(double)>& progress) {
    DelimitedImport result;
    DelimitedStream stream;
    QString error;
    if (!stream.open(path, error)) {
        result.ok = false;
        result.error = error;
        return result;
    }
    char delimiter = stream.detectDelimiter();
    QChar decimal;
    bool whole = false;
    const QByteArrayView head = stream.head(whole);
    if (delimiter == '\t') {
        const DelimitedForm form = tabbedFormOf(head, whole, QFileInfo(path).fileName());
        decimal = form.decimal;
        result.note = form.note;
    } else {
        const DelimitedForm form = delimitedFormOf(head, whole, QFileInfo(path).fileName());
        if (!form.refusal.isEmpty()) {
            result.ok = false;
            result.error = form.refusal;
            return result;
        }
        delimiter = form.delimiter;
        decimal = form.decimal;
        result.note = form.note;
    }
    Sheet& sheet = book.current();
    // Every cell the import may write lies at or below and right of its first cell; those are
    // what undo puts back.
    const CellRange block{from.row, from.column, kMaxRows, kMaxColumns};
    std::vector<StoredCell> before = book.storedCells(book.currentSheet(), block);
    const auto lastRow = int32_t(std::min<int64_t>(kMaxRows, from.row + stream.estimatedLines()));
    FieldWriter fields(book, sheet, book.styles(), true, size_t(kMaxColumns - from.column + 1),
                       delimiter, decimal);
    int32_t lastColumn = from.column;
    // Progress once per few hundred lines: a call per line would cost more than the reading.
    const auto lineRead = [&] {
        ++result.linesRead;
        if (progress && result.linesRead % 256 == 0 && progress(stream.fraction())) {
            result.cancelled = true;
            return false;
        }
        return true;
    };
    for (int64_t row = from.row;; ++row) {
        // Most lines are written as they are scanned where they lie; the first sizes the
        // sheet's room, and any other line is read whole first.
        if (row > from.row && row <= kMaxRows) {
            LineInPlace line(stream, fields, int32_t(row), from.column);
            if (stream.readInPlace(delimiter, line)) {
                lastColumn = std::max(lastColumn, line.lastColumn());
                result.dataDropped = result.dataDropped || line.dropped();
                if (!lineRead()) break;
                continue;
            }
        }
        if (!stream.nextLine(delimiter)) break;
        if (row > kMaxRows) {
            result.dataDropped = true;
            break;
        }
        size_t count = stream.fieldCount();
        // A delimiter at the end of a line closes its last field; it does not open another.
        if (count > 1 && stream.lastFieldIsEmpty()) --count;
        if (row == from.row) sheet.reserveRows(from.column, from.column + int32_t(count), lastRow);
        for (size_t j = 0; j < count; ++j) {
            const int64_t column = int64_t(from.column) + int64_t(j);
            if (column > kMaxColumns) {
                if (stream.dataFrom(j)) result.dataDropped = true;
                break;
            }
            fields.write(stream, j, int32_t(row), int32_t(column));
            lastColumn = std::max(lastColumn, int32_t(column));
        }
        if (!lineRead()) break;
    }
    if (!result.cancelled && progress) progress(1.0);
    if (stream.failed()) {
        result.ok = false;
        result.error = stream.errorString();
    }
    for (const QString& said : {stream.encodingNote(), stream.trouble().text()})
        if (!said.isEmpty())
            result.note += (result.note.isEmpty() ? QString() : QStringLiteral(" ")) + said;
    if (result.linesRead > 0) {
        book.adoptCells(
            CellRange{from.row, from.column,
                      std::min<int32_t>(kMaxRows, from.row + result.linesRead - 1), lastColumn},
            block, std::move(before), tr("Import"));
        // Dates typed into columns too narrow for them are widened to be seen.
        const SheetLayout fitted =
            book.layoutFittingDates(sheet, book.styles(), from.column, lastColumn);
        for (auto it = fitted.columnWidths.constBegin(); it != fitted.columnWidths.constEnd(); ++it)
            if (it.value() != book.columnWidth(it.key()))
                book.setColumnWidth(it.key(), it.key(), it.value());
    }
    return result;
}

FileResult loadDelimitedFile(Workbook& book, const QString& path, char delimiter, QChar decimal) {
    DelimitedStream stream;
    QString error;
    if (!stream.open(path, error)) return FileResult::failure(error);
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Sheet1"));
    const auto lastRow = int32_t(std::min<int64_t>(kMaxRows, stream.estimatedLines()));
    StyleTable styles;
    FieldWriter fields(book, *sheet, styles, false, size_t(kMaxColumns), delimiter, decimal);
    bool dropped = false;
    for (int64_t row = 1;; ++row) {
        // As the import reads them: most lines written as they are scanned. Every field of a
        // line is kept; the sheet is new, so an empty last one changes nothing.
        if (row > 1 && row <= kMaxRows) {
            LineInPlace line(stream, fields, int32_t(row), 1);
            if (stream.readInPlace(delimiter, line)) continue;
        }
        if (!stream.nextLine(delimiter)) break;
        // Refused as soon as the cap is passed, before the rest of the file is read.
        if (row > kMaxRows)
            return FileResult::failure(tr("The file has more than %1 lines.").arg(kMaxRows));
        const size_t kept = std::min(stream.fieldCount(), size_t(kMaxColumns));
        if (row == 1) sheet->reserveRows(1, int32_t(kept), lastRow);
        for (size_t j = 0; j < kept; ++j) fields.write(stream, j, int32_t(row), int32_t(j) + 1);
        dropped = dropped || stream.dataFrom(kept);
    }
    if (stream.failed())
        return FileResult::failure(tr("Cannot read %1: %2").arg(path, stream.errorString()));
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book.resetContents(std::move(sheets), std::move(styles), 1);
    return delimitedReadResult(dropped, stream.trouble(), stream.encodingNote());
}

QString decodeText(const QByteArray& bytes, QString* note) {
    return runtime::decodeText(bytes, note);
}

namespace {

// parseDelimited, saying what DelimitedStream says of the same text.
std::vector<QStringList> parseDelimitedText(const QString& text, QChar delimiter,
                                            DelimitedTrouble& trouble,
                                            std::vector<std::vector<bool>>* quotedFields) {
    std::vector<QStringList> rows;
    QStringList row;
    std::vector<bool> rowQuoted;
    QString field;
    bool quoted = false;
    bool fieldQuoted = false;
    bool any = false;  // the current line holds something
    bool cut = false;  // the field under way reached a cell's room
    int64_t line = 1, lastLine = 0, quoteLine = 0, fieldLine = 1;
    auto put = [&](QChar c) {
        if (cut) return;
        // A character outside the first plane counts two at its first half.
        const int units = c.isHighSurrogate() ? 2 : c.isLowSurrogate() ? 0 : 1;
        if (field.size() + units > kMaxCellText) {
            cut = true;
            if (row.size() < kMaxColumns) trouble.cut(fieldLine);
            return;
        }
        field += c;
    };
    auto endField = [&] {
        row << field;
        rowQuoted.push_back(fieldQuoted);
        field.clear();
        fieldQuoted = false;
        cut = false;
        fieldLine = line;
    };
    auto endRow = [&] {
        rows.push_back(row);
        row.clear();
        if (quotedFields) quotedFields->push_back(rowQuoted);
        rowQuoted.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool lineEnd = c == u'\r' || c == u'\n';
        if (!lineEnd) lastLine = line;
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    put(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                put(c);
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n'))) ++line;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty() && !cut) {
            quoted = true;
            fieldQuoted = true;
            any = true;
            quoteLine = line;
        } else if (c == delimiter) {
            endField();
            any = true;
        } else if (lineEnd) {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            ++line;
            endField();
            endRow();
            any = false;
        } else {
            put(c);
            any = true;
        }
    }
    if (quoted) {
        trouble.openQuoteLine = quoteLine;
        trouble.lastLine = lastLine;
    }
    if (any || !field.isEmpty()) {
        endField();
        endRow();
    }
    return rows;
}

}  // namespace

std::vector<QStringList> parseDelimited(const QString& text, QChar delimiter,
                                        std::vector<std::vector<bool>>* quoted) {
    DelimitedTrouble trouble;
    return parseDelimitedText(text, delimiter, trouble, quoted);
}

namespace {

// Quotes a field that holds the delimiter, a quote or a line break, or when `quote` says so.
void appendField(QString& out, const QString& field, QChar delimiter, bool quote) {
    if (quote || field.contains(delimiter) || field.contains(u'"') || field.contains(u'\r') ||
        field.contains(u'\n')) {
        QString q = field;
        q.replace(u'"', QStringLiteral("\"\""));
        out += u'"' + q + u'"';
    } else {
        out += field;
    }
}

// A text cell's field, read back as the same text by File Open and Import: as it stands where
// typing it gives the text again; in quotes where it would be a formula (a quoted "=" field is
// read as text, as R reads it); else after the apostrophe that types a text, since a quoted
// number stays a number, here as in R and LibreOffice and in the files they write.
void appendTextField(QString& out, const QString& text, QChar delimiter, QChar decimal) {
    if (text.startsWith(u'=')) {
        appendField(out, text, delimiter, true);
        return;
    }
    const CellContent typed = Workbook::parseEntry(text, decimal, 0);
    DateEntry date;
    // A tab file whose numbers have decimal commas is read with that mark (tabbedFormOf): a
    // text such as "1,5" is marked as text for that reading too.
    const bool commaNumber =
        delimiter == u'\t' && Workbook::parseEntry(text, u',', 0).kind != ValueKind::Text;
    const bool same = typed.kind == ValueKind::Text && typed.text == text && !commaNumber &&
                      !readDateEntry(text, QLocale(), date);
    appendField(out, same ? text : u'\'' + text, delimiter, false);
}

}  // namespace

QString formatDelimited(const std::vector<QStringList>& rows, QChar delimiter) {
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype k = 0; k < row.size(); ++k) {
            if (k) out += delimiter;
            appendField(out, row[k], delimiter, false);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString delimitedEntryLine(const Workbook& book, int32_t row, int32_t columns, QChar delimiter) {
    const Sheet& sheet = book.current();
    const QChar decimal = book.decimalSeparator();
    QString out;
    for (int32_t c = 1; c <= columns; ++c) {
        if (c > 1) out += delimiter;
        const CellContent cell = sheet.content(row, c);
        // A text keeps its blanks: " 5" without them would read back as the number 5.
        if (cell.kind == ValueKind::Text && cell.formula.isEmpty())
            appendTextField(out, cell.text, delimiter, decimal);
        else
            appendField(out, book.entry(row, c).trimmed(), delimiter, false);
    }
    return out;
}

QString delimitedText(const Workbook& book, QChar delimiter, bool valuesOnly) {
    const Sheet& sheet = book.current();
    const int32_t rows = sheet.lastRow(), columns = sheet.lastColumn();
    const QChar decimal = book.decimalSeparator();
    QString out;
    for (int32_t r = 1; r <= rows; ++r) {
        for (int32_t c = 1; c <= columns; ++c) {
            if (c > 1) out += delimiter;
            const CellContent cell = sheet.content(r, c);
            if (cell.kind == ValueKind::Text)
                appendTextField(out, cell.text, delimiter, decimal);
            else if (valuesOnly && cell.kind == ValueKind::Number)
                appendField(out, generalNumberText(cell.number, decimal), delimiter, false);
            else
                appendField(out, book.formattedText(r, c), delimiter, false);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

DelimitedLosses delimitedLosses(const Workbook& book, bool valuesOnly, int limit) {
    DelimitedLosses losses;
    const Sheet& sheet = book.current();
    const int32_t rows = sheet.lastRow(), columns = sheet.lastColumn();
    auto name = [](int32_t r, int32_t c) { return columnLetters(c) + QString::number(r); };
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c) {
            const CellContent cell = sheet.content(r, c);
            if (!cell.formula.isEmpty()) {
                if (losses.formulaCount++ < limit) losses.formulas << name(r, c);
                continue;
            }
            // A date is written as the date it shows, which Import reads back.
            if (valuesOnly || cell.kind != ValueKind::Number || book.isDateStyle(cell.style))
                continue;
            const CellContent shown =
                Workbook::parseEntry(book.formattedText(r, c), book.decimalSeparator(), 0);
            if (shown.kind != ValueKind::Number || shown.number != cell.number)
                if (losses.roundedCount++ < limit) losses.rounded << name(r, c);
        }
    return losses;
}

FileResult loadDelimitedText(Workbook& book, const QString& text, QChar delimiter, QChar decimal) {
    DelimitedTrouble trouble;
    std::vector<std::vector<bool>> quoted;
    const std::vector<QStringList> rows = parseDelimitedText(text, delimiter, trouble, &quoted);
    if (decimal.isNull()) decimal = book.decimalSeparator();
    StyleTable styles;
    if (qsizetype(rows.size()) > kMaxRows)
        return FileResult::failure(tr("The file has more than %1 lines.").arg(kMaxRows));
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Sheet1"));
    bool dropped = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            if (c >= kMaxColumns) {
                dropped = dropped || !rows[r][c].isEmpty();
                continue;
            }
            const CellContent cell = enteredField(
                rows[r][c], quoted[r][size_t(c)], 0, decimal, styles,
                [&](const QString& t, uint16_t s) { return Workbook::parseEntry(t, decimal, s); });
            if (!cell.isBlank()) sheet->setContent(int32_t(r) + 1, int32_t(c) + 1, cell);
        }
    }
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book.resetContents(std::move(sheets), std::move(styles), 1);
    return delimitedReadResult(dropped, trouble, QString());
}

FileResult writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const runtime::FileWriteOutcome written =
        runtime::WriteFileSafely(path, bytes, runtime::WriteTarget::Named);
    if (written.ok) return {};
    return FileResult::failure(tr("Cannot write %1: %2").arg(path, written.reason));
}

namespace {

bool named(const QString& path, const char* extension) {
    return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// A file that has the name of a workbook type the grid reads, but not its signature, is damaged
// when nothing is left of it or what is left is the grid's own header with a broken signature;
// anything else may be an older or foreign type that only the spreadsheet application reads.
QString damagedWithoutSignature(const QString& path, const QByteArray& head, qint64 size) {
    if (size == 0) return tr("The file is empty.");
    if (named(path, ".kvw")) {
        static const char kSignature[] = "KVWB";
        int matching = 0;
        for (int i = 0; i < 4 && i < head.size(); ++i) matching += head[i] == kSignature[i];
        // After the signature: a 2-byte version and ten zero bytes.
        const bool header = head.size() >= 16 && head.mid(6, 10) == QByteArray(10, '\0') &&
                            head[4] != '\0' && head[5] == '\0';
        if (size < 16 || matching >= 2 || header)
            return tr("The workbook file is damaged: its signature is wrong or cut short.");
    }
    if (named(path, ".xlsx") && head.startsWith("PK"))
        return tr("The spreadsheet workbook is damaged: it is no zip archive.");
    return {};
}

}  // namespace

FileResult readGridFile(Workbook& book, const QString& path, int16_t& fileType) {
    int32_t errorNumber = 0;
    return readGridFile(book, path, fileType, errorNumber);
}

FileResult readGridFile(Workbook& book, const QString& path, int16_t& fileType,
                        int32_t& errorNumber) {
    errorNumber = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorNumber = file.exists() ? kReadErrorAccess : kReadErrorNotFound;
        return FileResult::failure(tr("Cannot open %1: %2").arg(path, file.errorString()));
    }
    const QByteArray head = file.peek(16);
    auto understood = [&](FileResult r, int16_t type) {
        if (r.ok)
            fileType = type;
        else
            errorNumber = kReadErrorFormat;
        return r;
    };
    // A spreadsheet workbook under its own name that its reader refused is damaged: the reason
    // is the reader's, and no other program is asked to make something of it.
    const bool ownName = named(path, ".xls") || named(path, ".xlsx") || named(path, ".kvw");
    auto spreadsheet = [&](FileResult r, int16_t type) {
        r = understood(std::move(r), type);
        if (!r.ok && ownName) errorNumber = kReadErrorRefused;
        return r;
    };
    if (head.startsWith(QByteArrayLiteral("KVWB"))) {
        file.close();
        const FileResult r = loadWorkbookFile(book, path);
        if (r.ok)
            fileType = kFileWorkbook;
        else
            errorNumber = kReadErrorRefused;
        return r;
    }
    if (hasCompoundFileSignature(head)) {
        file.close();
        ImportedBook imported;
        int version = 0;
        FileResult r = readXlsFile(path, imported, version);
        if (r.ok) {
            // What a damaged file may be missing comes first; what was read otherwise than it
            // stands in the file (formulas kept as values, columns left out) follows it.
            const FileResult installed = installImportedBook(book, std::move(imported));
            if (!installed.ok || !r.damaged)
                r = installed;
            else if (!installed.error.isEmpty())
                r.error += u' ' + installed.error;
        }
        return spreadsheet(r, version == 8 ? kFileXls8 : kFileXls5);
    }
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        file.close();
        ImportedBook imported;
        FileResult r = readXlsxFile(path, imported);
        if (r.ok) r = installImportedBook(book, std::move(imported));
        return spreadsheet(r, kFileXlsx);
    }
    if (const QString damage = damagedWithoutSignature(path, head, file.size());
        ownName && !damage.isEmpty()) {
        errorNumber = kReadErrorRefused;
        return FileResult::failure(damage);
    }
    if (path.endsWith(QLatin1String(".kvw"), Qt::CaseInsensitive))
        return understood(FileResult::failure(tr("The file is not a Korvane workbook.")), 0);
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return understood(
            FileResult::failure(tr("The file is not a spreadsheet workbook (.xlsx).")), 0);
    QByteArray probe = file.peek(kTextProbeBytes);
    const QString refusal = textImportRefusal(path, probe, file.size());
    const bool whole = probe.size() == file.size();
    file.close();
    if (!refusal.isEmpty()) {
        errorNumber = kReadErrorRefused;
        return FileResult::failure(refusal);
    }
    // The fields are judged in the UTF-8 the reading turns UTF-16 into.
    if (utf16Order(probe) != Utf16Order::None) probe = decodeText(probe).toUtf8();
    const bool comma = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const DelimitedForm form = comma ? delimitedFormOf(probe, whole, QFileInfo(path).fileName())
                                     : tabbedFormOf(probe, whole, QFileInfo(path).fileName());
    if (!form.refusal.isEmpty()) {
        errorNumber = kReadErrorRefused;
        return FileResult::failure(form.refusal);
    }
    FileResult r = loadDelimitedFile(book, path, form.delimiter, form.decimal);
    if (r.ok && !form.note.isEmpty())
        r.error = r.error.isEmpty() ? form.note : form.note + u' ' + r.error;
    return understood(std::move(r), comma ? kFileCommaText : kFileTabText);
}

bool gridWritesFileType(int16_t fileType) {
    switch (fileType) {
        case kFileWorkbook:
        case kFileTabText:
        case kFileTabValues:
        case kFileCommaText:
        case kFileHtml:
        case kFileHtmlData:
        case kFileXls5:
        case kFileXls8:
            return true;
        default:
            return false;
    }
}

FileResult writeGridFile(const Workbook& book, const QString& path, int16_t fileType) {
    switch (fileType) {
        case kFileWorkbook:
            return saveWorkbookFile(book, path);
        case kFileTabText:
            return writeFileAtomically(path, delimitedText(book, u'\t', false).toUtf8());
        case kFileTabValues:
            return writeFileAtomically(path, delimitedText(book, u'\t', true).toUtf8());
        case kFileCommaText:
            return writeFileAtomically(path, delimitedText(book, u',', false).toUtf8());
        case kFileHtml:
            return writeFileAtomically(path, htmlWorkbook(book, true).toUtf8());
        case kFileHtmlData:
            return writeFileAtomically(path, htmlWorkbook(book, false).toUtf8());
        case kFileXls5:
        case kFileXls8: {
            QByteArray bytes;
            const FileResult r = xlsWorkbookFile(book, fileType == kFileXls8 ? 8 : 5, bytes);
            if (!r.ok) return r;
            return writeFileAtomically(path, bytes);
        }
        default:
            return FileResult::failure(tr("The grid cannot write files of type %1.").arg(fileType));
    }
}

}  // namespace korvane::platform::grid
