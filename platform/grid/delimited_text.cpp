// Delimited text (RFC 4180 quoting), text decoding, the grid's file-type dispatch and atomic
// writes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/grid/grid_file_errors.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/html_export.h"
#include "platform/grid/imported_book.h"
#include "platform/grid/number_format.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_reader.h"
#include "platform/grid/xls_writer.h"
#include "platform/grid/xlsx_reader.h"

namespace korvane::platform::grid {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WorkbookFile", text); }

// Windows-1252 characters 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString fromCp1252(QByteArrayView view) {
    QString text(view.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char ch : view) {
        const auto b = uchar(ch);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

constexpr QByteArrayView kBom("\xEF\xBB\xBF");
constexpr qint64 kChunkBytes = 1 << 20;

// The length of the complete UTF-8 sequences at the start of a chunk: a sequence cut by the
// chunk's end is carried into the next chunk, so each piece decodes on its own.
qsizetype completeUtf8(QByteArrayView chunk) {
    const qsizetype n = chunk.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto b = uchar(chunk[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        return length > back ? n - back : n;
    }
    return n;
}

// True when the whole file (past a first BOM) is UTF-8 as decodeText judges it, read a chunk at
// a time so the file is never held whole.
bool isUtf8File(QFile& file) {
    const qint64 chunk = std::clamp<qint64>(file.size(), 1, kChunkBytes);
    QByteArray buffer(chunk + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    bool first = true;
    for (;;) {
        const qint64 n = file.read(buffer.data() + carried, chunk);
        if (n < 0) return true;  // the read error is the stream's to report
        const bool last = n == 0 || file.atEnd();
        QByteArrayView view(buffer.constData(), carried + qsizetype(n));
        if (first && view.startsWith(kBom)) view = view.sliced(3);
        first = false;
        uchar any = 0;
        for (char ch : view) any |= uchar(ch);
        carried = 0;
        if (any & 0x80) {
            const qsizetype whole = last ? view.size() : completeUtf8(view);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(utf8(view.first(whole)));
            if (utf8.hasError()) return false;
            carried = view.size() - whole;
            std::memmove(buffer.data(), view.constData() + whole, size_t(carried));
        }
        if (last) return carried == 0;
    }
}

// The plain decimal numbers typed most often ("12", "-3.25", "1.5E-07"), read without building
// a QString. Anything else (blanks, "%", group separators, words, values near the limits of a
// double) is left to parseEntry, so the kind and value are the same either way.
bool plainNumber(const char* p, const char* end, char decimal, double& value) {
    if (p == end || end - p > 40) return false;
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

// A delimited text file read a line at a time: RFC 4180 quotes, CR, LF or CR LF line ends,
// UTF-8 (with or without BOM) or else Windows-1252, as decodeText and parseDelimited read it.
// The delimiter, the quote and the line ends are ASCII in both encodings, so the bytes are
// split before anything is decoded.
class DelimitedStream {
public:
    // Opens the file and judges its encoding; the error is for the user.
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
        m_cp1252 = !isUtf8File(m_file);
        if (!m_file.seek(0)) {
            error = m_file.errorString();
            return false;
        }
        if (!fill()) {
            error = m_file.errorString();
            return false;
        }
        const QByteArrayView start(m_buffer.constData(), m_end);
        if (start.startsWith(kBom)) {
            m_pos = 3;
            // The UTF-8 decoder drops one more BOM after the one decodeText takes off.
            if (!m_cp1252 && start.sliced(3).startsWith(kBom)) m_pos = 6;
        }
        return true;
    }

    // The first line holds a tab (decodeText's first line: up to the first CR or LF).
    char detectDelimiter() {
        const qint64 resume = m_file.pos();
        QByteArray chunk = m_buffer.sliced(m_pos, m_end - m_pos);
        char found = ',';
        for (bool done = false; !done;) {
            for (char c : chunk) {
                if (c == '\t') found = c;
                if (c == '\t' || c == '\r' || c == '\n') {
                    done = true;
                    break;
                }
            }
            if (!done && m_file.atEnd()) break;
            if (!done) chunk = m_file.read(kChunkBytes);
        }
        m_file.seek(resume);
        return found;
    }

    // The next line's fields, unquoted and still encoded; false at the end of the file.
    bool nextLine(char delimiter) {
        m_line.clear();
        m_fields.clear();
        size_t fieldStart = 0;
        bool quoted = false;
        bool any = false;
        for (;;) {
            const int c = next();
            if (c < 0) break;
            if (quoted) {
                if (c == '"') {
                    if (peek() == '"') {
                        m_line += '"';
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    m_line += char(c);
                }
                continue;
            }
            if (c == '"' && m_line.size() == fieldStart) {
                quoted = true;
                any = true;
            } else if (c == delimiter) {
                m_fields.push_back({fieldStart, m_line.size()});
                fieldStart = m_line.size();
                any = true;
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && peek() == '\n') ++m_pos;
                m_fields.push_back({fieldStart, m_line.size()});
                return true;
            } else {
                m_line += char(c);
                any = true;
            }
        }
        if (any || m_line.size() > fieldStart) {
            m_fields.push_back({fieldStart, m_line.size()});
            return true;
        }
        return false;
    }

    size_t fieldCount() const { return m_fields.size(); }
    bool fieldIsEmpty(size_t k) const { return m_fields[k].first == m_fields[k].second; }
    QString fieldText(size_t k) const {
        const QByteArrayView bytes(m_line.data() + m_fields[k].first,
                                   qsizetype(m_fields[k].second - m_fields[k].first));
        if (m_cp1252) return fromCp1252(bytes);
        // fromUtf8 drops a BOM at the start of what it is given; inside the file it is text.
        if (bytes.startsWith(kBom)) return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
        return QString::fromUtf8(bytes);
    }
    // The field as typed into a cell.
    CellContent fieldEntry(size_t k, QChar decimal, uint16_t style) const {
        const char* begin = m_line.data() + m_fields[k].first;
        const char* end = m_line.data() + m_fields[k].second;
        CellContent cell;
        if (decimal.unicode() < 0x80 &&
            plainNumber(begin, end, char(decimal.unicode()), cell.number)) {
            cell.kind = ValueKind::Number;
            cell.style = style;
            return cell;
        }
        return Workbook::parseEntry(fieldText(k), decimal, style);
    }

    double fraction() const {
        return m_size > 0 ? double(m_file.pos() - (m_end - m_pos)) / double(m_size) : 1;
    }
    bool failed() const { return m_file.error() != QFileDevice::NoError; }
    QString errorString() const { return m_file.errorString(); }

private:
    bool fill() {
        // One buffer for the whole file: no allocation per block.
        const qint64 chunk = std::clamp<qint64>(m_size, 1, kChunkBytes);
        if (m_buffer.size() != chunk) m_buffer.resize(chunk);
        m_end = qsizetype(std::max<qint64>(m_file.read(m_buffer.data(), chunk), 0));
        m_pos = 0;
        return m_end > 0;
    }
    int next() {
        if (m_pos >= m_end && !fill()) return -1;
        return uchar(m_buffer.constData()[m_pos++]);
    }
    int peek() {
        if (m_pos >= m_end && !fill()) return -1;
        return uchar(m_buffer.constData()[m_pos]);
    }

    QFile m_file;
    qint64 m_size = 0;
    bool m_cp1252 = false;
    QByteArray m_buffer;
    qsizetype m_end = 0;  // the bytes of the buffer that hold the file
    qsizetype m_pos = 0;
    std::string m_line;
    std::vector<std::pair<size_t, size_t>> m_fields;
};

}  // namespace

QString textImportRefusal(const QString& path, QByteArrayView head, qint64 size) {
    const QString name = QFileInfo(path).fileName();
    if (size == 0 || (size == 3 && head.startsWith(kBom))) return tr("%1 is empty.").arg(name);
    if (head.first(std::min<qsizetype>(head.size(), kTextProbeBytes)).contains('\0'))
        return tr("%1 is not a text file.").arg(name);
    return QString();
}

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
    const char delimiter = stream.detectDelimiter();
    Sheet& sheet = book.current();
    // Every cell the import may write lies at or below and right of its first cell; those are
    // what undo puts back.
    const CellRange block{from.row, from.column, kMaxRows, kMaxColumns};
    std::vector<StoredCell> before = book.storedCells(book.currentSheet(), block);
    int32_t lastColumn = from.column;
    for (int64_t row = from.row; stream.nextLine(delimiter); ++row) {
        if (row > kMaxRows) {
            result.dataDropped = true;
            break;
        }
        size_t fields = stream.fieldCount();
        // A delimiter at the end of a line closes its last field; it does not open another.
        if (fields > 1 && stream.fieldIsEmpty(fields - 1)) --fields;
        for (size_t j = 0; j < fields; ++j) {
            const int64_t column = int64_t(from.column) + int64_t(j);
            if (column > kMaxColumns) {
                for (size_t d = j; d < fields; ++d)
                    if (!stream.fieldIsEmpty(d)) result.dataDropped = true;
                break;
            }
            const auto r = int32_t(row), c = int32_t(column);
            CellContent cell = stream.fieldEntry(j, book.decimalSeparator(), sheet.styleAt(r, c));
            // As typed: a date becomes a date cell.
            if (cell.kind == ValueKind::Text)
                cell = book.typedEntry(stream.fieldText(j), sheet.styleAt(r, c));
            sheet.setContent(r, c, cell);
            lastColumn = std::max(lastColumn, c);
        }
        ++result.linesRead;
        // Progress once per few hundred lines: a call per line would cost more than the reading.
        if (progress && result.linesRead % 256 == 0 && progress(stream.fraction())) {
            result.cancelled = true;
            break;
        }
    }
    if (!result.cancelled && progress) progress(1.0);
    if (stream.failed()) {
        result.ok = false;
        result.error = stream.errorString();
    }
    if (result.linesRead > 0)
        book.adoptCells(
            CellRange{from.row, from.column,
                      std::min<int32_t>(kMaxRows, from.row + result.linesRead - 1), lastColumn},
            block, std::move(before), tr("Import"));
    return result;
}

FileResult loadDelimitedFile(Workbook& book, const QString& path, char delimiter) {
    DelimitedStream stream;
    QString error;
    if (!stream.open(path, error)) return FileResult::failure(error);
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Sheet1"));
    bool dropped = false;
    for (int64_t row = 1; stream.nextLine(delimiter); ++row) {
        // Refused as soon as the cap is passed, before the rest of the file is read.
        if (row > kMaxRows)
            return FileResult::failure(tr("The file has more than %1 lines.").arg(kMaxRows));
        for (size_t j = 0; j < stream.fieldCount(); ++j) {
            if (j >= size_t(kMaxColumns)) {
                dropped = dropped || !stream.fieldIsEmpty(j);
                continue;
            }
            const CellContent cell = stream.fieldEntry(j, book.decimalSeparator(), 0);
            if (!cell.isBlank()) sheet->setContent(int32_t(row), int32_t(j) + 1, cell);
        }
    }
    if (stream.failed())
        return FileResult::failure(tr("Cannot read %1: %2").arg(path, stream.errorString()));
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book.resetContents(std::move(sheets), StyleTable{}, 1);
    if (dropped)
        return FileResult{true,
                          tr("Only the first %1 columns of the file were read.").arg(kMaxColumns)};
    return {};
}

QString decodeText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(view.size());
    for (char ch : view) {
        const auto b = uchar(ch);
        text += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

std::vector<QStringList> parseDelimited(const QString& text, QChar delimiter) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;  // the current line holds something
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

QString formatDelimited(const std::vector<QStringList>& rows, QChar delimiter) {
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype k = 0; k < row.size(); ++k) {
            if (k) out += delimiter;
            const QString& f = row[k];
            if (f.contains(delimiter) || f.contains(u'"') || f.contains(u'\r') ||
                f.contains(u'\n')) {
                QString q = f;
                q.replace(u'"', QStringLiteral("\"\""));
                out += u'"' + q + u'"';
            } else {
                out += f;
            }
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString delimitedText(const Workbook& book, QChar delimiter, bool valuesOnly) {
    const Sheet& sheet = book.current();
    const int32_t rows = sheet.lastRow(), columns = sheet.lastColumn();
    std::vector<QStringList> out;
    out.reserve(size_t(rows));
    for (int32_t r = 1; r <= rows; ++r) {
        QStringList fields;
        for (int32_t c = 1; c <= columns; ++c) {
            if (!valuesOnly) {
                fields << book.formattedText(r, c);
                continue;
            }
            const CellContent cell = sheet.content(r, c);
            fields << (cell.kind == ValueKind::Number
                           ? generalNumberText(cell.number, book.decimalSeparator())
                           : book.formattedText(r, c));
        }
        out.push_back(fields);
    }
    return formatDelimited(out, delimiter);
}

FileResult loadDelimitedText(Workbook& book, const QString& text, QChar delimiter) {
    const std::vector<QStringList> rows = parseDelimited(text, delimiter);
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
            const CellContent cell = Workbook::parseEntry(rows[r][c], book.decimalSeparator(), 0);
            if (!cell.isBlank()) sheet->setContent(int32_t(r) + 1, int32_t(c) + 1, cell);
        }
    }
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book.resetContents(std::move(sheets), StyleTable{}, 1);
    if (dropped)
        return FileResult{true,
                          tr("Only the first %1 columns of the file were read.").arg(kMaxColumns)};
    return {};
}

namespace {

// The system's reason for the last failed call: Qt's text when it has one, else errno's (a
// failure inside QSaveFile::commit can leave Qt's text at "Unknown error").
QString failureReason(const QFileDevice& file, int error) {
    if (file.error() != QFileDevice::NoError &&
        file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
}

FileResult writeFailure(const QString& path, const QString& reason) {
    return FileResult::failure(tr("Cannot write %1: %2").arg(path, reason));
}

// A device or pipe is written in place: a rename would put a plain file where it was.
FileResult writeInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeFailure(path, failureReason(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return writeFailure(path, failureReason(file, errno));
    return {};
}

}  // namespace

FileResult writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) return writeInPlace(path, bytes);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return writeFailure(path, failureReason(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = failureReason(file, errno);
        file.cancelWriting();
        return writeFailure(path, reason);
    }
    errno = 0;
    if (!file.commit()) return writeFailure(path, failureReason(file, errno));
    return {};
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
            // What a damaged file may be missing outweighs a note about its columns.
            const FileResult installed = installImportedBook(book, std::move(imported));
            if (!installed.ok || !r.damaged) r = installed;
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
    const QString refusal = textImportRefusal(path, file.peek(kTextProbeBytes), file.size());
    file.close();
    if (!refusal.isEmpty()) {
        errorNumber = kReadErrorRefused;
        return FileResult::failure(refusal);
    }
    const bool comma = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    return understood(loadDelimitedFile(book, path, comma ? ',' : '\t'),
                      comma ? kFileCommaText : kFileTabText);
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
