// Delimited text (RFC 4180 quoting), text decoding, the grid's file-type dispatch and atomic
// writes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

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

}  // namespace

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

FileResult writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::failure(tr("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return FileResult::failure(tr("Cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return FileResult::failure(tr("Cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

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
    const QByteArray head = file.peek(8);
    auto understood = [&](FileResult r, int16_t type) {
        if (r.ok)
            fileType = type;
        else
            errorNumber = kReadErrorFormat;
        return r;
    };
    if (head.startsWith(QByteArrayLiteral("KVWB"))) {
        file.close();
        return understood(loadWorkbookFile(book, path), kFileWorkbook);
    }
    if (hasCompoundFileSignature(head)) {
        file.close();
        ImportedBook imported;
        int version = 0;
        FileResult r = readXlsFile(path, imported, version);
        if (r.ok) r = installImportedBook(book, std::move(imported));
        return understood(r, version == 8 ? kFileXls8 : kFileXls5);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorNumber = kReadErrorAccess;
        return FileResult::failure(tr("Cannot read %1: %2").arg(path, file.errorString()));
    }
    file.close();
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        // Saved again as the 8/97 type: the grid writes no zipped workbooks.
        ImportedBook imported;
        FileResult r = readXlsxBytes(bytes, imported);
        if (r.ok) r = installImportedBook(book, std::move(imported));
        return understood(r, kFileXls8);
    }
    if (path.endsWith(QLatin1String(".kvw"), Qt::CaseInsensitive))
        return understood(FileResult::failure(tr("The file is not a Korvane workbook.")), 0);
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return understood(
            FileResult::failure(tr("The file is not a spreadsheet workbook (.xlsx).")), 0);
    if (bytes.contains('\0'))
        return understood(FileResult::failure(tr("The file is not a text file the grid can read.")),
                          0);
    const bool comma = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    return understood(loadDelimitedText(book, decodeText(bytes), comma ? u',' : u'\t'),
                      comma ? kFileCommaText : kFileTabText);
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
