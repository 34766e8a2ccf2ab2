// Reading and writing workbook files: the native .kvw format and delimited text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace korvane::platform::grid {

class Workbook;

// The grid's file type codes, as the file reader reports them and the writer takes them.
enum GridFileType : int16_t {
    kFileTabText = 3,    // tab-separated displayed texts
    kFileXls5 = 4,       // spreadsheet 5 and 7/95
    kFileTabValues = 6,  // tab-separated values only
    kFileHtml = 9,
    kFileHtmlData = 10,
    kFileXls8 = 11,       // spreadsheet 8/97
    kFileWorkbook = 12,   // native .kvw
    kFileCommaText = 13,  // comma-separated values
};

struct FileResult {
    bool ok = true;
    QString error;  // what went wrong, for the user; empty on success
    static FileResult failure(QString text) { return {false, std::move(text)}; }
};

// Native workbook. A damaged file gives an error and leaves the workbook as it was.
FileResult saveWorkbookFile(const Workbook& book, const QString& path);
FileResult loadWorkbookFile(Workbook& book, const QString& path);
FileResult saveWorkbookBytes(const Workbook& book, QByteArray& out);
FileResult loadWorkbookBytes(Workbook& book, const QByteArray& bytes);

// Reads any file the grid knows (native by its signature, else delimited text by name: ".csv"
// comma, other names tab) and reports its type.
FileResult readGridFile(Workbook& book, const QString& path, int16_t& fileType);
// Writes the workbook in one of the grid's types; the old file survives a failed write.
FileResult writeGridFile(const Workbook& book, const QString& path, int16_t fileType);

// Delimited text (RFC 4180 quoting; CR, LF or CR LF line ends).
QString decodeText(const QByteArray& bytes);  // UTF-8 with or without BOM, else Windows-1252
std::vector<QStringList> parseDelimited(const QString& text, QChar delimiter);
QString formatDelimited(const std::vector<QStringList>& rows, QChar delimiter);
// The current sheet's used area from row 1 and column 1; displayed texts or plain values.
QString delimitedText(const Workbook& book, QChar delimiter, bool valuesOnly);
// Replaces the workbook by one sheet holding the fields entered as typed.
FileResult loadDelimitedText(Workbook& book, const QString& text, QChar delimiter);

// Writes bytes to a temporary file beside the target and renames it over the target.
FileResult writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace korvane::platform::grid
