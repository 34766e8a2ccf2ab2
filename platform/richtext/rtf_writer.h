// rtf_writer.h: writes a QTextDocument as RTF.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_RICHTEXT_RTF_WRITER_H
#define KORVANE_PLATFORM_RICHTEXT_RTF_WRITER_H

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace korvane::platform::richtext {

// The page a document is laid out on, in twips.
struct RtfPage {
    int paperWidth = 0, paperHeight = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The document, or the characters from..to of it, as a complete RTF document of 7-bit text:
// Windows-1252 characters as \'xx, all others as \uN?. A table that the range touches is
// written whole. Hidden text is written between \v and \v0; pictures with their bytes unchanged.
// With a page, its size and margins are written too, so that another word processor sets the
// text at the width it has here.
QByteArray writeRtf(const QTextDocument& document, int from = 0, int to = -1,
                    const RtfPage* page = nullptr);

// The document's text as a text file holds it: a line for each paragraph and each table row,
// the row's cells separated by tabs (a cell's own paragraphs and line breaks by spaces), line
// breaks as line ends, lines separated by LF. Hidden text is kept; pictures are left out.
QString writePlainText(const QTextDocument& document);

}  // namespace korvane::platform::richtext

#endif  // KORVANE_PLATFORM_RICHTEXT_RTF_WRITER_H
