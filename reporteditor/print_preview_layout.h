// print_preview_layout.h: the print preview's arithmetic: zoom scale and caption, where the
// page and its printable area stand, scroll bars, and the paging buttons.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PRINT_PREVIEW_LAYOUT_H
#define KORVANE_REPORTEDITOR_PRINT_PREVIEW_LAYOUT_H

#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>

#include "reporteditor/korvane_ed_export.h"
#include "reporteditor/printing.h"

namespace korvane::reporteditor {

// The preview window in twips: its inner size and the sizes of its fixed parts.
struct PreviewFrame {
    double innerWidth = 0, innerHeight = 0;
    double toolbarWidth = 1005;
    double vScrollWidth = 255;
    double hScrollHeight = 255;
};

struct PreviewZoom {
    double scale = 0;  // screen twips per page twip
    QString caption;
};

// Zoom 0 fits the whole page (to the free height for a portrait printer, else to the free
// width less the vertical bar), 1 is 75 percent, 2 is 100 percent.
KORVANE_ED_EXPORT PreviewZoom PreviewZoomFor(int32_t zoomMode, double printerWidth,
                                             double printerHeight, const PreviewFrame& frame);
KORVANE_ED_EXPORT int32_t NextZoomMode(int32_t zoomMode);

struct PreviewScrollBar {
    bool visible = false;
    // nullopt where the value does not fit 16 bits: the bar keeps its setting.
    std::optional<int16_t> maximum, value;
    QRectF geometry;
};

struct PreviewLayout {
    QRectF page;  // the sheet of paper in the window
    PreviewScrollBar vertical, horizontal;
};

// The page centred across the free area (left of the toolbar strip), at the top, with the
// scroll bars it needs; the paper size is that of the last rendering.
KORVANE_ED_EXPORT PreviewLayout LayoutPreview(double pageScale, const PrintPageMetrics& metrics,
                                              const PreviewFrame& frame);

// The page picture's place on the sheet: the printable area at its true offset.
KORVANE_ED_EXPORT QRectF PrintableAreaOnSheet(double pageScale, const PrintPageMetrics& metrics);

// The sheet's left (or top) for a scroll bar value.
KORVANE_ED_EXPORT double SheetPositionForScroll(int32_t value);

struct PreviewButtons {
    bool next = false, prev = false;
    bool operator==(const PreviewButtons&) const = default;
};
KORVANE_ED_EXPORT PreviewButtons PreviewButtonsFor(int32_t currentPage, int32_t pageCount);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PRINT_PREVIEW_LAYOUT_H
