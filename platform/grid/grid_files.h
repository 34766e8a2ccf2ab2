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
// Text files: UTF-16 after its byte-order mark; else UTF-8 with or without BOM, any byte that is
// not UTF-8 read as its Windows-1252 character, `note` (when given) naming the lines that hold
// such bytes; a file with no UTF-8 beyond ASCII in it is Windows-1252 throughout.
QString decodeText(const QByteArray& bytes, QString* note = nullptr);
// `quoted`, when given, says of every field whether it was written in quotes.
std::vector<QStringList> parseDelimited(const QString& text, QChar delimiter,
                                        std::vector<std::vector<bool>>* quoted = nullptr);
QString formatDelimited(const std::vector<QStringList>& rows, QChar delimiter);
// The current sheet's used area from row 1 and column 1; displayed texts or plain values. A text
// cell reads back as the same text: one that would read as a formula is quoted, one that would
// read as anything else (a number, a date, TRUE) is written after an apostrophe, as it is typed.
QString delimitedText(const Workbook& book, QChar delimiter, bool valuesOnly);
// One line of exported data from columns 1 to `columns` of the current sheet: each cell's entry
// text without its outer blanks, quoted where it holds the delimiter, except that a text cell is
// written as delimitedText writes it, so that it reads back as the same text.
QString delimitedEntryLine(const Workbook& book, int32_t row, int32_t columns, QChar delimiter);
// Replaces the workbook by one sheet holding the fields entered as typed (the decimal mark
// `decimal`, or the workbook's when null), except that a quoted field beginning with "=" is text
// and a percentage keeps a percent format.
FileResult loadDelimitedText(Workbook& book, const QString& text, QChar delimiter,
                             QChar decimal = QChar());

// How a file named as comma-separated is read, judged from its first lines (`head`, the file's
// start, `whole` when it is the whole file): at the semicolons, with the comma as decimal mark,
// when they split every line into the same number of fields (more than one) and the commas into
// no more; else at the commas. `note` tells the user of a semicolon reading, and of a first line
// split by semicolons over lines split by commas (read at the commas). `refusal` says why
// the file is not read: the semicolon is in every line, but neither splits them evenly.
struct DelimitedForm {
    char delimiter = ',';
    QChar decimal;  // null: the workbook's
    QString note;
    QString refusal;
};
DelimitedForm delimitedFormOf(QByteArrayView head, bool whole, const QString& fileName);
// How a tab-separated file is read, judged from its first lines: with the comma as decimal
// mark when numbers written with it ("3,5") stand in its fields, none written with a point
// ("3.5"), and not only numbers whose comma may group digits ("1,000"); `note` says so.
DelimitedForm tabbedFormOf(QByteArrayView head, bool whole, const QString& fileName);

// What delimitedText's fields would not give back: formulas written as their values, and (with
// displayed texts) numbers whose shown text reads back as another number.
struct DelimitedLosses {
    QStringList formulas;  // the first cells, named as "J2"
    qsizetype formulaCount = 0;
    QStringList rounded;
    qsizetype roundedCount = 0;
};
DelimitedLosses delimitedLosses(const Workbook& book, bool valuesOnly, int limit);

// Streams a delimited text file (the delimiter by name as readGridFile takes it) into a new sheet
// that replaces the workbook's; more lines than a sheet holds refuse the file as soon as the
// first one too many is read. A quote never closed or a field cut to kMaxCellText reads the file
// as damaged, the error saying where.
FileResult loadDelimitedFile(Workbook& book, const QString& path, char delimiter,
                             QChar decimal = QChar());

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
// Enters the file's fields as typed from `from` on (tab when the first line holds one, else as
// delimitedFormOf judges; a delimiter at the end of a line opens no field), keeping the cells'
// formats; quoted "=" fields and percentages as loadDelimitedText reads them. The file
// is read a block at a time and never held whole. `progress` gets the fraction read every few
// hundred lines and answers true to stop. The whole import is one undo step.
DelimitedImport importDelimitedFile(Workbook& book, const QString& path, CellRef from,
                                    const std::function<bool(double)>& progress);

// Writes bytes to a temporary file beside the target and renames it over the target.
FileResult writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace korvane::platform::grid
