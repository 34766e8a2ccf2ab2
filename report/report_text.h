// report_text.h: the text rules of appending to a report: the finished fragment with its help
// marker, a result box's RTF ending, the proposed name of an exported report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::report {

// The ending of every fragment appended to a report: its last paragraph mark, one empty
// paragraph, the closing brace.
inline const QString kFragmentEnding = QStringLiteral("\\par \\par }");

// The fragment as it goes to the target: the first "/h//" (letter case ignored) becomes
// "\v/h/" + helpContext + "/\v0"; the last character (the closing "}") goes, blanks at both
// ends go, and kFragmentEnding follows.
QString FinishReportFragment(QString fragment, int32_t helpContext);

// A result box's RTF with its last "\par }" and all after it replaced by kFragmentEnding;
// unchanged when it holds none.
QString EndWithBlankParagraph(QString rtf);

// The file name proposed for exporting a report: the caption without its last four
// characters when it holds ".", then ".txt".
QString ProposedExportName(const QString& caption);

}  // namespace korvane::report
