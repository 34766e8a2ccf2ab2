// The grid's HTML output: the current sheet as a table, with its formats or values only.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::platform::grid {

class Workbook;

// Every cell text is escaped; the document is well-formed XML as well as HTML.
QString htmlEscape(const QString& text);
// withFormats: displayed texts with fonts, alignment, colours and column widths; otherwise the
// values alone (numbers in the general form).
QString htmlWorkbook(const Workbook& book, bool withFormats);

}  // namespace korvane::platform::grid
