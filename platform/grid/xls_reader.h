// Reading legacy spreadsheet workbooks (.xls, BIFF 5 and 8 in a compound file).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/grid/grid_files.h"
#include "platform/grid/imported_book.h"

namespace korvane::platform::grid {

// The compound-file signature that opens every .xls file.
bool hasCompoundFileSignature(const QByteArray& head);

// Reads every worksheet's values (numbers, texts, dates and times as day numbers) and the
// formulas the grid's formula language has the parts of, with the grid's own record walk: no
// library parses the file. biffVersion becomes 5 or 8 (older versions read as 5). The file is
// untrusted: counts are bounded and any damage gives a message.
FileResult readXlsFile(const QString& path, ImportedBook& out, int& biffVersion);

}  // namespace korvane::platform::grid
