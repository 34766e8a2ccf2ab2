// graph_drawing.cpp: font and pen selection, colours, symbols and polygons.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_drawing.h"

#include <algorithm>

#include "graphics/text_metrics.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {
namespace {

namespace wmf = platform::metafile::wmf;

// Draws the symbols, boxes and reference lines of a graph and selects its fonts and pens.
// Positions are logical units with y growing upwards, turned into metafile coordinates just before
// they reach the canvas. Selections are cached in Graph() under handles, while the canvas receives
// the settings themselves. Under a frame clip, a mark that stands for a point is judged by its
// centre and drawn whole or not at all, while other polygons are cut at the frame. With no
// metafile open, canvas calls are skipped but the font for measuring is still set.
GraphCanvas* OpenCanvas() {
    GraphState& g = Graph();
    return g.Open ? g.MetafileDC.get() : nullptr;
}

int32_t NewHandle() {
    GraphState& g = Graph();
    // Raised before use, so a counter at 0 gives 1 as its first handle; the cache searches rely on
    // 0 meaning "not found".
    const int32_t handle = ++g.NextHandle;
    g.GdiObjects.push_back(handle);
    g.GdiObjectCount = static_cast<int32_t>(g.GdiObjects.size());
    return handle;
}

// Values beyond 16 bits stop at the limit: 40000 becomes 32767, where a plain cast would wrap to
// -25536.
int16_t To16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

WmfPen MakePen(int32_t style, int32_t width, int32_t colour) {
    WmfPen pen;
    pen.style = static_cast<uint16_t>(std::clamp(style, 0, 0xFFFF));
    pen.width = To16(width);
    pen.color = static_cast<WmfColor>(colour) & 0x00FFFFFF;
    return pen;
}

QPoint ToMetafile(int64_t x, int64_t y) {
    // Metafile y grows downwards, so it is taken from the canvas height: on a canvas 3000 high, y
    // 200 becomes 2800. The 64-bit subtraction cannot overflow for 32-bit positions.
    return QPoint(ClipToMetafile(x), ClipToMetafile(Graph().CanvasHeight - y));
}

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToPoint(x1, y1);
    LineToPoint(x2, y2);
}

const WmfBrush kBlackBrush{wmf::kBsSolid, 0, 0};
const WmfBrush kHollowBrush{wmf::kBsNull, 0, 0};

// Five points in logical units, the first repeated last, drawn with the given stock brush,
// which then gives way to the brush it replaced. Under the frame clip a shape that crosses the
// frame is cut to it when filled; an outline is drawn as the parts of its edges inside, and
// the pen is left where it stood.
void Polygon(const std::vector<ClipPoint>& points, const WmfBrush& brush) {
    GraphState& g = Graph();
    GraphCanvas* c = OpenCanvas();
    if (!c) return;
    std::vector<QPoint> corners;
    const auto inside = [&](const ClipPoint& p) { return g.FrameClip->contains(p.x, p.y); };
    // The test for a missing clip must come first, because inside reads through FrameClip.
    if (!g.FrameClip || std::all_of(points.begin(), points.end(), inside)) {
        for (const ClipPoint& p : points) corners.push_back(ToMetafile(int64_t(p.x), int64_t(p.y)));
    } else if (brush.style == wmf::kBsNull) {
        // The edges are drawn as separate lines so that each is clipped by itself. They move the
        // pen, so its position is kept here and put back afterwards.
        const int64_t penX = g.PenX, penY = g.PenY;
        for (size_t i = 1; i < points.size(); ++i) {
            MoveToPoint(RoundPosition(points[i - 1].x), RoundPosition(points[i - 1].y));
            LineToPoint(RoundPosition(points[i].x), RoundPosition(points[i].y));
        }
        g.PenX = penX;
        g.PenY = penY;
        // The canvas itself still stands at the last edge, not at the restored position, so the
        // next line has to move there first.
        g.PenOnCanvas = false;
        return;
    } else {
        const std::vector<ClipPoint> cut = ClipPolygon(points, *g.FrameClip);
        // Fewer than three corners enclose no area, which is what remains of a shape wholly
        // outside the frame.
        if (cut.size() < 3) return;
        for (const ClipPoint& p : cut)
            corners.push_back(ToMetafile(RoundPosition(p.x), RoundPosition(p.y)));
        corners.push_back(corners.front());
    }
    const WmfBrush previous = c->brush();
    c->setBrush(brush);
    c->polygon(corners);
    c->setBrush(previous);
}

}  // namespace

void SelectGraphFont(const GraphFont& font, int32_t escapement, double sizeFactor) {
    GraphState& g = Graph();
    // Turned text loses its italics, on the canvas and in the measuring font alike, so that
    // measured and drawn widths agree.
    const int32_t italic = escapement != 0 ? 0 : font.Italic;
    // In Windows fonts a negative height means the height of the characters, not of the whole line
    // cell. Size 28 with factor 1.5 gives -42.
    const int32_t height = -RoundPosition(font.Size * sizeFactor);
    int32_t handle = 0;
    for (const CachedFont& e : g.FontCache) {
        const GraphFont& f = e.Font;
        // The height is compared because the cached copy keeps the unscaled size; without it, the
        // same font at two size factors would share one handle.
        if (platform::runtime::TextEquals(f.FaceName, font.FaceName) && e.Height == height &&
            f.Weight == font.Weight && f.Italic == font.Italic && f.Underline == font.Underline &&
            f.StrikeOut == font.StrikeOut && f.Colour == font.Colour &&
            f.Escapement == escapement) {
            handle = f.Handle;
            break;
        }
    }
    if (handle == 0) {
        handle = NewHandle();
        CachedFont entry{font, height};
        entry.Font.Escapement = escapement;
        entry.Font.Handle = handle;
        g.FontCache.push_back(entry);
    }
    g.CurrentFont = handle;
    // The canvas is set on a cache hit too, since the handle only identifies the font and another
    // may have been selected in between.
    if (GraphCanvas* c = OpenCanvas()) {
        c->setTextColor(g.Options.AllBlack != 0 ? 0 : static_cast<WmfColor>(font.Colour));
        WmfFont f;
        f.faceName = font.FaceName;
        f.height = To16(height);
        f.width = 0;
        f.escapement = To16(escapement);
        f.orientation = 0;
        f.weight = To16(font.Weight);
        f.italic = italic != 0;
        f.underline = font.Underline != 0;
        f.strikeOut = font.StrikeOut != 0;
        f.charSet = 1;  // the default character set
        c->setFont(f);
    }
    // Done with or without an open canvas, because layout code measures text in the font selected
    // last. Size 28 at factor 1 is measured at 20, and only a weight of exactly 700 counts as
    // bold.
    MeasuringSurface().setFont(MeasuringFont{font.FaceName, font.Size / 1.4 * sizeFactor,
                                             font.Weight == 700, italic != 0});
}

void SelectGraphPen(const SeriesStyle& style, bool forceSolid) {
    GraphState& g = Graph();
    // The overrides go into a copy before the search, so styles that end up alike share one entry:
    // in all-black mode, two that differ only in colour use the same pen.
    SeriesStyle used = style;
    if (forceSolid) used.Style = 0;
    if (g.Options.AllBlack != 0) used.Colour = 0;
    int32_t handle = 0;
    for (const SeriesStyle& e : g.PenCache) {
        if (e.Colour == used.Colour && e.Shape == used.Shape && e.Style == used.Style &&
            e.Width == used.Width) {
            handle = e.Pen;
            break;
        }
    }
    if (handle == 0) {
        handle = NewHandle();
        used.Pen = handle;
        g.PenCache.push_back(used);
    }
    g.CurrentPen = handle;
    // The pen is one unit wider than the style says, so width 0 draws at 1. The sum is made in 64
    // bits and capped, as the largest 32-bit width plus 1 would overflow.
    if (GraphCanvas* c = OpenCanvas())
        c->setPen(MakePen(used.Style,
                          static_cast<int32_t>(
                              std::min<int64_t>(static_cast<int64_t>(used.Width) + 1, INT32_MAX)),
                          used.Colour));
}

// The width is used as given here, unlike in SelectGraphPen, which adds 1.
void SelectSolidPen(int32_t width, int32_t colour) {
    GraphState& g = Graph();
    const int32_t used = g.Options.AllBlack != 0 ? 0 : colour;
    int32_t handle = 0;
    for (const SolidPen& e : g.SolidPenCache) {
        if (e.Colour == used && e.Width == width) {
            handle = e.Handle;
            break;
        }
    }
    if (handle == 0) {
        handle = NewHandle();
        g.SolidPenCache.push_back(SolidPen{width, used, handle});
    }
    g.CurrentPen = handle;
    if (GraphCanvas* c = OpenCanvas()) c->setPen(MakePen(0, width, used));
}

int32_t GetBlackColour() { return 0; }
// The lowest byte of a Windows colour is red, so 0x0000FF is red and not blue.
int32_t GetRedColour() { return Graph().Options.AllBlack != 0 ? 0 : 0x0000FF; }
int32_t GetMagentaColour() { return Graph().Options.AllBlack != 0 ? 0 : 0xFF00FF; }
int32_t GetGreenColour() { return Graph().Options.AllBlack != 0 ? 0 : 0x00FF00; }

void DrawPlotSymbol(int32_t x, int32_t y, int32_t radius, int32_t styleIndex, bool keepPen) {
    GraphState& g = Graph();
    // Indexes above 10 reuse the first ten styles, so 13 and 23 both take style 3, while 10 keeps
    // its own. A negative index draws nothing and leaves the pen alone.
    int32_t index = styleIndex > 10 ? styleIndex % 10 : styleIndex;
    if (index < 0) return;
    if (!keepPen) SelectGraphPen(g.SeriesStyles[index], true);
    // A point of the frame is drawn whole, one beyond it not at all.
    if (g.FrameClip && !g.FrameClip->contains(x, y)) return;
    // Made after the centre test, which needs the clip, and held until the function returns, so
    // that the lines and boxes below are not cut at the frame.
    const FrameClipPause whole;
    // Wide arithmetic, so that a point near the limits clips instead of wrapping.
    const int64_t X = x, Y = y, r = radius, r1 = static_cast<int64_t>(radius) + 1;
    auto px = [](int64_t v) { return RoundPosition(static_cast<double>(v)); };
    auto seg = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        Line(px(x1), px(y1), px(x2), px(y2));
    };
    auto circle = [&] {
        if (GraphCanvas* c = OpenCanvas()) {
            const QPoint tl = ToMetafile(X - r, Y + r);
            // Y - r1 is the lower edge, because y grows upwards until ToMetafile turns it. The
            // extra unit is there because Windows leaves the right and bottom edges of the box out
            // of an ellipse.
            const QPoint br = ToMetafile(X + r1, Y - r1);
            c->ellipse(tl.x(), tl.y(), br.x(), br.y());
        }
    };
    switch (g.SeriesStyles[index].Shape) {
        case 0:
            circle();
            break;
        case 1:
            DrawRectangleOutline(px(X - r), px(Y + r), px(X + r), px(Y - r));
            break;
        case 2:
            MoveToPoint(px(X - r1), px(Y - r1));
            LineToPoint(px(X), px(Y + r));
            LineToPoint(px(X + r1), px(Y - r1));
            LineToPoint(px(X - r1), px(Y - r1));
            break;
        case 3:
            // A Windows line stops short of its end point, so it runs to r + 1: with radius 5 it
            // goes from X - 5 to X + 6 and shows equal arms.
            seg(X - r, Y, X + r1, Y);
            seg(X, Y - r, X, Y + r1);
            break;
        case 4:
            seg(X - r, Y - r, X + r1, Y + r1);
            seg(X - r, Y + r, X + r1, Y - r1);
            break;
        case 5:
            circle();
            seg(X, Y - r, X, Y + r);
            break;
        case 6:
            DrawRectangleOutline(px(X - r), px(Y + r), px(X + r1), px(Y - r1));
            seg(X - r, Y + r, X + r, Y - r);
            break;
        case 7:
            DrawRectangleOutline(px(X - r), px(Y + r), px(X + r1), px(Y - r1));
            seg(X - r, Y - r, X + r, Y + r);
            seg(X - r, Y + r, X + r, Y - r);
            break;
        case 8:
            seg(X - r, Y, X + r1, Y);
            break;
        default:
            break;
    }
}

namespace {

// The diamond and the square mark an estimate: like a plot symbol, whole when their centre
// lies in the frame, else left out.
bool CentreHeld(int32_t x, int32_t y) {
    const GraphState& g = Graph();
    return !g.FrameClip || g.FrameClip->contains(x, y);
}

}  // namespace

void DrawDiamond(int32_t x, int32_t y, int32_t width, bool filled) {
    if (!CentreHeld(x, y)) return;
    const FrameClipPause whole;
    const double h = RoundPosition(width / 2.0), X = x, Y = y;
    // The first corner is repeated at the end, since Polygon draws an outline from each point to
    // the next and would otherwise leave the last side open. A width of 30 puts the corners 15
    // from the centre.
    Polygon({{X - h, Y}, {X, Y - h}, {X + h, Y}, {X, Y + h}, {X - h, Y}},
            filled ? kBlackBrush : kHollowBrush);
}

void DrawFilledSquare(int32_t x, int32_t y, int32_t width) {
    if (!CentreHeld(x, y)) return;
    const FrameClipPause whole;
    const double h = RoundPosition(width / 2.0), X = x, Y = y;
    Polygon({{X - h, Y - h}, {X - h, Y + h}, {X + h, Y + h}, {X + h, Y - h}, {X - h, Y - h}},
            kBlackBrush);
}

void DrawRectangleOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    // Any two opposite corners will do, in either order, because the path goes round all four
    // combinations.
    Polygon({{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}, {X1, Y1}}, kHollowBrush);
}

void DrawEllipseBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const GraphState& g = Graph();
    // The centre is worked out in doubles, so the sum cannot overflow and halves are kept: 10 and
    // 15 give 12.5.
    if (g.FrameClip &&
        !g.FrameClip->contains((double(left) + right) / 2, (double(top) + bottom) / 2))
        return;
    GraphCanvas* c = OpenCanvas();
    if (!c) return;
    const QPoint tl = ToMetafile(left, top), br = ToMetafile(right, bottom);
    c->ellipse(tl.x(), tl.y(), br.x(), br.y());
}

void DrawHorizontalRefLine(int32_t y) {
    const GraphState& g = Graph();
    // This pen stays selected afterwards, so a caller that draws on must select its own again.
    SelectSolidPen(2, GetGreenColour());
    Line(g.PlotLeft, y, RoundPosition(static_cast<double>(g.PlotLeft) + g.PlotWidth), y);
}

}  // namespace korvane::graphics
