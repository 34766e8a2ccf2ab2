// Import of delimited text and of the older DOS worksheet files into the active sheet from its
// active cell, and the Import command of the workbook and report windows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "shell/dos_worksheet_file.h"

namespace korvane::platform::grid {
class Workbook;
}
namespace korvane::worksheet {
class WorksheetForm;
}

namespace korvane::shell {

// Comma- or tab-separated text (tab when the first line holds one), as grid::decodeText reads it,
// CR, LF or CR LF line ends, RFC 4180 quotes. Fields are entered as typed; an empty field
// clears its cell.
ImportResult ReadDelimitedTextFile(platform::grid::Workbook& book, const QString& path);
// The DOS worksheet file: a variable count, a date and a text; a title and a value count per
// variable; then the values, one block per variable. Every count is checked against the sheet
// and the file before it is used.
ImportResult ReadBriselDosFile(platform::grid::Workbook& book, const QString& path);

// The same into the current workbook, from CurrentFilePath.
ImportResult ReadDelimitedTextFile();
ImportResult ReadBriselDosFile();

// True when the file's first three items are a number, a date of the current locale and a text.
bool LooksLikeBriselDosFile(const QString& path);

// Shows a failed import ("Error - ... reading" and the path) or a note that data were dropped.
void ReportImportResult(const ImportResult& result, const QString& path);

// An import into the form's workbook starts from path, and ends: one cut short (cancelled, or
// failed after some lines) leaves the workbook marked as a partial import of the file, which
// names a copy kept at a close on a signal.
void MarkImportRunning(worksheet::WorksheetForm* form, const QString& path);
void MarkImportEnded(worksheet::WorksheetForm* form, const ImportResult& result);

// The Import command of the current workbook or report window.
void ImportTextData();

}  // namespace korvane::shell
