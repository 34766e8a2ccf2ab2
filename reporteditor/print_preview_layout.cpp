// print_preview_layout.cpp: the print preview's arithmetic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/print_preview_layout.h"

#include <cmath>

#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::reporteditor {

// Computes the preview's zoom, page position, scroll bars and button states from numbers alone,
// without touching a widget. The scale from PreviewZoomFor feeds LayoutPreview and
// PrintableAreaOnSheet, which work in screen twips. Modes other than 1 and 2 fit the page: paper
// 15840 high in a window 7920 high gives 0.5. Square paper is fitted by width.
PreviewZoom PreviewZoomFor(int32_t zoomMode, double printerWidth, double printerHeight,
                           const PreviewFrame& frame) {
    PreviewZoom z;
    switch (zoomMode) {
        case 1:
            z.scale = 0.75;
            z.caption = QStringLiteral("Print preview :75%");
            break;
        case 2:
            z.scale = 1;
            z.caption = QStringLiteral("Print preview :100%");
            break;
        default: {
            if (printerHeight > printerWidth) {
                z.scale = printerHeight > 0 ? frame.innerHeight / printerHeight : 0;
            } else {
                z.scale = printerWidth > 0
                              ? (frame.innerWidth - frame.toolbarWidth - frame.vScrollWidth) /
                                    printerWidth
                              : 0;
            }
            z.caption = QStringLiteral("Print preview :") +
                        platform::runtime::FormatNumber(z.scale, QStringLiteral("0%"),
                                                        QStringLiteral("."), QStringLiteral(","));
            break;
        }
    }
    return z;
}

int32_t NextZoomMode(int32_t zoomMode) { return (zoomMode + 1) % 3; }

PreviewLayout LayoutPreview(double s, const PrintPageMetrics& m, const PreviewFrame& f) {
    PreviewLayout out;
    const double shownW = m.PaperWidth * s, shownH = m.PaperHeight * s;
    const double freeW = f.innerWidth - f.toolbarWidth, freeH = f.innerHeight;
    // Paper wider than the free area gets a negative left: 12240 shown in 10000 starts at -1120.
    out.page = QRectF((freeW - shownW) / 2, 0, shownW - 15, shownH - 30);
    // Both overflows include 30 twips of slack for scrolling past the edge, so the tests below
    // compare with 30, not 0.
    const double overV = shownH - freeH + 30, overH = shownW - freeW + 30;
    // A page scaled to fit exactly can come out a hair larger in floating point; that is no
    // overflow and must not bring a scroll bar.
    constexpr double kHair = 1e-6;
    const bool needV = overV > 30 + kHair, needH = overH > 30 + kHair;
    auto toInt16 = [](double v) { return platform::runtime::CInt(v); };
    if (needV) {
        // Each bar covers a strip of the page, so the other's range grows by that thickness to
        // keep the far edge reachable.
        const double extra = needH ? f.hScrollHeight : 0;
        out.vertical.visible = true;
        out.vertical.maximum = toInt16(overV + extra);
        out.vertical.geometry = QRectF(freeW - f.vScrollWidth, 0, f.vScrollWidth, freeH - extra);
        // The page top is 0 here, so a new layout returns to the top of the page.
        out.vertical.value = toInt16(std::abs(out.page.top()));
    }
    if (needH) {
        const double extra = needV ? f.vScrollWidth : 0;
        out.horizontal.visible = true;
        out.horizontal.maximum = toInt16(overH + extra);
        out.horizontal.geometry =
            QRectF(0, freeH - f.hScrollHeight, freeW - extra, f.hScrollHeight);
        // Starts at the centred position: a left of -1120 gives 1120.
        out.horizontal.value = toInt16(std::abs(out.page.left()));
    }
    return out;
}

QRectF PrintableAreaOnSheet(double s, const PrintPageMetrics& m) {
    return QRectF(m.PrintOffsetX * s, m.PrintOffsetY * s, m.PrintableWidth * s,
                  m.PrintableHeight * s);
}

// Value 0 leaves a gap of 15 twips before the sheet; 1500 gives -1485.
double SheetPositionForScroll(int32_t value) { return 15.0 - value; }

PreviewButtons PreviewButtonsFor(int32_t currentPage, int32_t pageCount) {
    // With one page or none, both buttons are off. Page 1 of 3 enables only next, page 3 only
    // prev.
    if (pageCount <= 1) return {};
    return PreviewButtons{currentPage<pageCount, currentPage> 1};
}

}  // namespace korvane::reporteditor
