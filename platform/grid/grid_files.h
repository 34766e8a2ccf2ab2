// Reading and writing workbook files: the native .kvw format and delimited text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/grid/grid_types.h"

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
    kFileXlsx = 14,       // Office Open XML workbook, read only
};

// Whether writeGridFile writes the type. A workbook read from another type is saved under a
// name and type the user chooses.
bool gridWritesFileType(int16_t fileType);

struct FileResult {
    bool ok = true;
    QString error;  // what went wrong, for the user; empty on success
    // Read, but the file is damaged and the error says what may be missing from the workbook.
    bool damaged = false;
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

// Streams a delimited text file (the delimiter by name as readGridFile takes it) into a new sheet
// that replaces the workbook's; more lines than a sheet holds refuse the file as soon as the
// first one too many is read. A quote never closed or a field cut to kMaxCellText reads the file
// as damaged, the error saying where.
FileResult loadDelimitedFile(Workbook& book, const QString& path, char delimiter);

// Why a file cannot be imported as text: it is empty, or its first block holds a NUL byte (not
// a text file). Empty when the file may be read. Every text import asks this one question.
inline constexpr qsizetype kTextProbeBytes = 64 * 1024;
QString textImportRefusal(const QString& path, QByteArrayView head, qint64 size);

// The longest text a field of delimited text puts in a cell (as other spreadsheet programs
// hold), in UTF-16 units; the rest of a longer field is dropped and the reader says so.
inline constexpr int32_t kMaxCellText = 32767;

// A delimited-text import at a cell of the current sheet.
struct DelimitedImport {
    bool ok = true;
    QString error;             // the failure's description when !ok
    QString note;              // read, but the user is told: a quote never closed, texts cut
    int32_t linesRead = 0;     // lines entered into the sheet
    bool dataDropped = false;  // fields beyond the last column or row of the sheet
    bool cancelled = false;
};
// Enters the file's fields as typed from `from` on (tab when the first line holds one, else
// comma; a delimiter at the end of a line opens no field), keeping the cells' formats. The file
// is read a block at a time and never held whole. `progress` gets the fraction read every few
// hundred lines and answers true to stop. The whole import is one undo step.
DelimitedImport importDelimitedFile(Workbook& book, const QString& path, CellRef from,
                                    const std::function<bool(double)>& progress);

// Writes bytes to a temporary file beside the target and renames it over the target.
FileResult writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace korvane::platform::grid
