// rtf_reader.h: reads RTF into a QTextDocument.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_RICHTEXT_RTF_READER_H
#define KORVANE_PLATFORM_RICHTEXT_RTF_READER_H

#include <QByteArray>
#include <QString>
#include <climits>
#include <functional>

class QTextBlockFormat;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace korvane::platform::richtext {

// How a read ended: `error` says, for the user, why the RTF was not read; empty when it was.
// `damage` says what of a read RTF was damaged (what could be read is kept); empty when none.
// `note` says what the user should know of a file read whole (the lines of a plain text whose
// bytes are not UTF-8); empty when none.
struct RtfReadResult {
    QString error;
    QString damage;
    QString note;
    bool ok() const { return error.isEmpty(); }
};

// Groups nested deeper than this share the state of the deepest one.
inline constexpr int kMaxRtfGroupDepth = 4000;

// What a read says of RTF that ends inside open groups (a file cut short).
inline constexpr const char* kRtfEndsEarlyMessage =
    "The file ends early: it stops inside groups it never closes, so what followed is missing. "
    "The text up to there is shown.";
// What a read says of groups nested past kMaxRtfGroupDepth (%1).
inline constexpr const char* kRtfNestedTooDeepMessage =
    "The file is nested too deep: its groups go deeper than %1 levels. The text inside them is "
    "shown, but its formats may be wrong.";

// Qt keeps laid-out positions in fixed point below QFIXED_MAX, INT_MAX / 256 device pixels:
// past it the layout's positions overflow and it no longer ends.
inline constexpr double kMaxLayoutHeight = INT_MAX / 256.0;

// The reason a document is refused whose text would pass the height Qt can lay out.
inline constexpr const char* kRtfTooLongMessage =
    "This document is too long to show: its pages would pass the height the report can lay out.";
// The reason a format change is refused that would make the text pass that height.
inline constexpr const char* kFormatTooLongMessage =
    "This change would make the document too long to show: its pages would pass the height the "
    "report can lay out.";

// The most table cells a document holds: the toolkit lays a document out in one step that
// nothing can interrupt, taking time that grows with its cells, and a document of more would
// keep the window from answering, and the program from ending, for many seconds.
inline constexpr qsizetype kMaxTableCells = 50'000;
// The reason a document is refused whose tables would pass kMaxTableCells.
inline constexpr const char* kRtfTooManyCellsMessage =
    "This document is too large to show: its tables hold more than 50,000 cells, more than the "
    "report can lay out in a few seconds.";

// The reason a read is given up when the program is asked to end while it reads.
inline constexpr const char* kRtfReadStoppedMessage =
    "The document was not read: the program is closing.";

// A check that a long read makes now and then: true gives the read up, as a refused document
// is given up (nothing of it is inserted, the result says kRtfReadStoppedMessage). The
// program installs one that answers whether the system asked it to end; none is installed at
// first.
void SetReadInterruption(std::function<bool()> check);

// Inserts RTF at the cursor, replacing its selection, and leaves the cursor after it. Reading
// is lenient: unknown control words are skipped, missing closing braces are supplied, stray
// ones ignored. Input that does not start with '{' is inserted as plain text.
// A document whose laid-out height could pass what Qt can position, or whose tables with those
// the document holds would pass kMaxTableCells, is refused: nothing of it is inserted, the
// selection stays in place and the result says why; a table is refused as it is measured,
// before any of it is made. `textWidth` is the fixed
// width the document is laid out at, in its paint device's pixels (printing); 0 stands for a
// view whose width may change. The cursor must not be inside an edit block of the caller's.
RtfReadResult insertRtf(QTextCursor& cursor, const QByteArray& rtf, double textWidth = 0);

// Replaces the whole document by the RTF; a refused document leaves it empty.
RtfReadResult readRtf(QTextDocument& document, const QByteArray& rtf, double textWidth = 0);

// A change of the formats of a selection: `chars` changes the format of the selected text,
// `blocks` that of each paragraph the selection touches; either may be empty.
struct FormatChange {
    std::function<void(QTextCharFormat&)> chars;
    std::function<void(QTextBlockFormat&)> blocks;
};

// Whether the change to the cursor's selection could make the document's laid-out height pass
// what Qt can position, measured as a read is (`textWidth` as insertRtf takes it): the height
// laid out outside the paragraphs touched, and an upper bound of theirs in the new formats. It
// walks the selected text only and changes nothing.
bool FormattingWouldPassLayout(const QTextCursor& selection, const FormatChange& change,
                               double textWidth = 0);

// Plain text from a text file, decoded as every text file is (runtime::decodeText): `note`, when
// given, names the lines whose bytes are not UTF-8 where the rest is.
QString decodeEightBitText(const QByteArray& bytes, QString* note = nullptr);

}  // namespace korvane::platform::richtext

#endif  // KORVANE_PLATFORM_RICHTEXT_RTF_READER_H
