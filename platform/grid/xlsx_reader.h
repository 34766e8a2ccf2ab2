// Reading Office Open XML workbooks (.xlsx): values, shared and inline strings, number formats,
// column widths and every worksheet.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include "platform/grid/grid_files.h"
#include "platform/grid/imported_book.h"

namespace korvane::platform::grid {

// The file's bytes are untrusted: sizes and counts are bounded and any damage gives a message.
FileResult readXlsxBytes(const QByteArray& bytes, ImportedBook& out);
// The same from a file, which is read as the worksheets are, never whole.
FileResult readXlsxFile(const QString& path, ImportedBook& out);

}  // namespace korvane::platform::grid
