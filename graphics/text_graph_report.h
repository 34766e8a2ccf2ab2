// text_graph_report.h: a finished text graph sent to a report through "asciigr.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace korvane::graphics {

// The two fields of the text graph's report: the topmost non-blank line is the title; every
// later non-blank line, top down, trailing blanks removed and leading blanks kept, is escaped
// for RTF and followed by "\par ". Lines are given bottom first, as the text canvas holds them.
struct TextGraphFields {
    QString title;  // escaped
    QString graph;
};
TextGraphFields ComposeTextGraph(const QStringList& bottomFirst);

// Chooses the report, fills "asciigr.rtf" from the text canvas and appends it with the help
// context; the canvas is cleared whether or not a report was chosen. True when the text
// reached a report.
bool SendTextGraphToReport(int32_t helpContext);

}  // namespace korvane::graphics
