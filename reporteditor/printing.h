// printing.h: page geometry, page picture files and the page renderer shared by printing and
// the print preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PRINTING_H
#define KORVANE_REPORTEDITOR_PRINTING_H

#include <QString>
#include <cstdint>
#include <vector>

#include "reporteditor/korvane_ed_export.h"

class QPrinter;
class QTextDocument;

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::reporteditor {

// All twips. Offsets: the printable area's distance from the paper's left and top edges.
struct PrintPageMetrics {
    int32_t PrintOffsetX = 0, PrintOffsetY = 0;
    int32_t PrintableWidth = 0, PrintableHeight = 0;
    int32_t PaperWidth = 0, PaperHeight = 0;
    bool operator==(const PrintPageMetrics&) const = default;
};

struct PageMargins {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool inches = false;  // the unit messages about the margins use
};

// Why the margins leave no room for text on the paper of metrics (less than 1 cm across or
// down), naming the margins and the paper in the margins' unit; empty when there is room.
KORVANE_ED_EXPORT QString PageRoomProblem(const PrintPageMetrics& metrics,
                                          const PageMargins& margins);

// The most a preview's page files may take on disk; pages past it are not shown.
inline constexpr qint64 kMaxPreviewBytes = qint64{256} * 1024 * 1024;

struct TwipsRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TwipsRect&) const = default;
};

// The text rectangle in the printable area's coordinates; margins count from the paper's
// edges, so a margin inside the printer's offset gives a negative left or top.
KORVANE_ED_EXPORT TwipsRect TextRectangle(const PrintPageMetrics& metrics,
                                          const PageMargins& margins);

// Twips from device pixels at dpi dots per inch, rounded.
KORVANE_ED_EXPORT int32_t DeviceToTwips(double pixels, int dpi);

// The printer's page metrics, from its paper and printable rectangles.
KORVANE_ED_EXPORT PrintPageMetrics ReadPageMetrics(const QPrinter& printer);

// "~qep" + the page number with at least three digits + ".tmp" in folder (which ends with
// "/" or is empty).
KORVANE_ED_EXPORT QString PageFileNameIn(const QString& folder, int32_t pageNumber);
// The page's file in the process's private temporary folder.
KORVANE_ED_EXPORT QString PageFileName(int32_t pageNumber);
// Deletes the page files 1 to count; missing files are ignored.
KORVANE_ED_EXPORT void DeletePageFiles(int32_t count);

// Beep, then the message that printing needs a printer.
KORVANE_ED_EXPORT void ShowNoPrinterMessage();

// Where a page of a laid-out document begins, in its layout's units. cut: the page begins
// inside a line or row taller than a page; cutBelow: the page ends inside one.
struct PageBreak {
    double top = 0;
    bool cut = false;
    bool cutBelow = false;
};

// The pages of doc, laid out as pages of pageHeight, the first beginning at 0: each page ends
// before the first line or table row that would not end on it, so that none is cut or printed
// twice; only one taller than a page is cut, where the page ends. A paragraph or table of the
// body that starts a page (prop::kPageBreakBefore) starts one.
KORVANE_ED_EXPORT std::vector<PageBreak> PageBreaks(const QTextDocument& doc, double pageHeight);

// Lays out a copy of the document (of the selection's rich text when rangeStart or rangeEnd
// is non-zero) without help markers for printer, writes one picture file per page and, unless
// previewOnly, prints the pages. The live document and its selection are never touched.
// No printer: the no-printer message and 0 pages. metrics is written when there is a printer.
// Margins that leave no room for text are refused with PageRoomProblem's message (0 pages). A
// preview stops, saying so, before its page files pass kMaxPreviewBytes; printing removes each
// page's file once the page is printed.
KORVANE_ED_EXPORT int32_t RenderPages(platform::richtext::RichTextBox& box, QPrinter* printer,
                                      const PageMargins& margins, int32_t rangeStart,
                                      int32_t rangeEnd, bool previewOnly,
                                      PrintPageMetrics& metrics);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PRINTING_H
