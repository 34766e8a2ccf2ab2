// report_output.h: which report receives an analysis's output, appending fragments, text and
// graphs to a report or a result box, and whether a target holds unsaved results.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace korvane::platform::richtext {
class RichTextBox;
}
namespace korvane::reporteditor {
class RichTextEditor;
}

namespace korvane::report {

class ReportForm;

// A target is a report editor or a result box: a rich-text box whose "Tag" property is "RTF"
// (letter case ignored). Both carry their help context in the "HelpContextID" property.
bool IsResultBox(const QWidget* target);
int32_t TargetHelpContext(const QWidget* target);

// True when a report is current and ready for output. With ask, an open report is chosen in
// the output chooser ("New Report" makes one); without ask the current report is used when a
// report is current, and newReport asks for a new one. False when cancelled.
bool ChooseReportWindow(bool ask = true, bool newReport = false, QWidget* owner = nullptr);

// The report that receives the output: the one ChooseReportWindow last made the output, while
// it is open, else the current report; null when there is neither. Results are written here
// rather than to whichever report is current when they are ready: events run between the
// choice and the writing (the chooser's closing hands the main window's activation to its
// documents, a computation or a further question lets events run), and an activation among
// them makes another document current.
ReportForm* OutputReport();
reporteditor::RichTextEditor* OutputReportEditor();

// Appends ReportOutputBuffer, finished with its help marker and "\par \par }", to the end of
// the target.
void FlushReportText(QWidget* target);

// Keeps every column of the tables from position from to the end of the box under its heading,
// within the width the box's text wraps at; a box that wraps at its window (a result box) fits
// them to the window's width, and again whenever that width changes.
void FitReportTables(platform::richtext::RichTextBox* box, int from);

// The report's selection replaced by rtf, its tables from position from on fitted as
// FitReportTables fits them. A refused read is said, as InsertStringRTF says it.
void InsertAndFitRtf(reporteditor::RichTextEditor* editor, QString& rtf, int from);

// Plain text at the end of a report chosen in the output chooser.
void AppendTextToChosenReport(const QString& text);

// A result box: its text is not empty. A report editor: changed and not empty.
bool HasUnsavedResults(QWidget* target);

// With the caret at the end of a report or result box whose last paragraph holds text (the
// user's, typed there), starts a new paragraph, so that the result inserted next does not run
// on into that text.
void StartResultParagraph(platform::richtext::RichTextBox* box);
void StartResultParagraph(reporteditor::RichTextEditor* editor);

// Caret after the last character of a result box, nothing selected.
void MoveCaretToEnd(platform::richtext::RichTextBox* box);
// The selection of a result box replaced by rtf; returns the caret position.
int32_t InsertRtfAtSelection(platform::richtext::RichTextBox* box, const QString& rtf);

// Appends the graph in "~tmp.wmf" (canvas width x height logical units) to the end of the
// target as a picture, then, with withMarker, the target's hidden help marker, then three
// line breaks.
void InsertGraphInReport(QWidget* target, bool withMarker, int32_t canvasWidth,
                         int32_t canvasHeight);

}  // namespace korvane::report
