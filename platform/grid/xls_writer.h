// Writing legacy spreadsheet workbooks (.xls): BIFF 5 (spreadsheet 5 and 7/95) and BIFF 8
// (spreadsheet 8/97) streams inside a compound file.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

#include "platform/grid/grid_files.h"

namespace korvane::platform::grid {

class Workbook;

// The rows each version holds (BIFF 5: 16384, BIFF 8: 65536); a workbook with data below them
// is refused, not cut.
int32_t xlsMaxRows(int biffVersion);

// The workbook stream alone: every sheet's cell values (formulas as formulas with their last
// results, those the format has no tokens for as their results), number formats, alignment,
// column widths and hidden columns. biffVersion is 5 or 8.
FileResult xlsWorkbookStream(const Workbook& book, int biffVersion, QByteArray& out);
// The whole .xls file: the stream ("Book" for BIFF 5, "Workbook" for BIFF 8) in a compound file.
FileResult xlsWorkbookFile(const Workbook& book, int biffVersion, QByteArray& out);

// The sheet names as both versions write them. A name the file cannot hold (over 31
// characters, or with one of / \ * ? [ ] :) is cut to its first 31 characters with each of
// those characters as "_", and one that then equals another sheet's name (without regard to
// case) ends in a number, " (2)" on; the other names stay as they are.
inline constexpr int kMaxXlsSheetName = 31;
QStringList xlsSheetNames(const Workbook& book);

// The text cells that BIFF 5 cannot hold as they are (characters outside Windows-1252, which
// it writes as "?", or more than 255 characters, which it cuts), and sheet names with such
// characters: the first `limit` by address ("B7", with the sheet's name when the workbook has
// several: "Doses!B7"), and how many there are in all.
struct XlsLosses {
    QStringList first;
    qsizetype count = 0;
};
XlsLosses biff5Losses(const Workbook& book, int limit);

// The cells whose formulas the version has no tokens for (a function or name it lacks, a
// reference beyond its rows, a text constant over 255 characters), which are written as their
// results: named as biff5Losses names cells.
XlsLosses xlsFormulaLosses(const Workbook& book, int biffVersion, int limit);

}  // namespace korvane::platform::grid
