// result_box.h: the rich-text result boxes of the analysis windows: hidden text, their first
// format, copy and cut without help markers, copying a box to a report, and the question
// asked when a window with unsaved results closes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::report {

using platform::richtext::RichTextBox;

// Makes box a result box: Tag "RTF" and its help context.
void MarkAsResultBox(RichTextBox* box, int32_t helpContext);

// hidden as hidden text at the caret, then text as ordinary text; returns the caret.
int32_t InsertHiddenTextInBox(RichTextBox* box, const QString& hidden, const QString& text);

// Arial 10, no tabs, the report page indents on the first paragraph.
void ApplyResultBoxFormat(RichTextBox* box);

// Copy and cut leave the clipboard without help markers; a single character is left as the
// box wrote it.
void CopyWithoutHelpMarkers(RichTextBox* box);
void CutWithoutHelpMarkers(RichTextBox* box);
void DeleteSelectedText(RichTextBox* box);

// The whole box to the end of the output report (OutputReport), ending with an empty
// paragraph; the report editor takes helpContext.
void CopyResultBoxToReport(RichTextBox* box, int32_t helpContext);

// The close question of a window with a result box: true keeps the window open. Yes copies
// the results to a report chosen in the output chooser; when that choice is cancelled the
// window stays open with its results.
bool QueryCloseWithResults(QWidget* window, RichTextBox* box);

}  // namespace korvane::report
