// graph_state.cpp: the drawing state, the graph metafile and the four primitives.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/axis_scaling.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_host.h"
#include "graphics/graph_to_report.h"
#include "graphics/text_metrics.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/program_state.h"

namespace korvane::graphics {
namespace {

// Holds the program's one drawing state and turns drawing calls in logical units into calls on the
// open canvas. OpenCloseGraphMetafile(true) gets a canvas from the installed factory, or from
// DefaultCanvas when that is empty, and drawing reaches it until the call with false. Between the
// two, PenX and PenY track the logical pen, and PenOnCanvas tells whether the canvas's own pen
// stands there too. With no graph open, moves and lines still update the tracked pen but draw
// nothing.
GraphCanvasFactory& Factory() {
    static GraphCanvasFactory f;
    return f;
}

std::shared_ptr<GraphCanvas> DefaultCanvas(const QString& path, int width, int height) {
    auto canvas = std::make_shared<WmfGraphCanvas>(path, width, height);
    // A canvas that could not create its file becomes null, so the opening code needs one test for
    // both this and an installed factory.
    if (!canvas->created()) return nullptr;
    return canvas;
}

GraphCanvas* OpenCanvas() {
    GraphState& g = Graph();
    // MetafileDC keeps the last canvas after closing, so Open, not the pointer alone, decides
    // whether drawing is allowed.
    return g.Open ? g.MetafileDC.get() : nullptr;
}

// Flips the axis: with a canvas height of 800, y = 100 becomes 700. The subtraction is done in 64
// bits because a very negative y would overflow 32 bits before it could be clipped.
int MetafileY(int32_t y) { return ClipToMetafile(static_cast<int64_t>(Graph().CanvasHeight) - y); }

void SetDefaults(GraphState& g) {
    // Replacing the whole state also lets go of the canvas and the caches; the lines below set
    // only what differs from the members' own defaults.
    g = GraphState{};
    g.TitleFont.Size = 28;
    g.LabelFont.Size = 20;
    g.LabelFont.Italic = -1;
    // The ten user styles as first installed; entry 10 draws axes and frames.
    static constexpr int32_t shapes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    static constexpr int32_t colours[10] = {0,        255,   65280, 16711680, 16776960,
                                            16711935, 65535, 255,   65280,    16776960};
    for (int i = 0; i < 10; ++i) g.SeriesStyles[i] = SeriesStyle{shapes[i], colours[i], 1, 0, 0};
    g.SeriesStyles[10] = SeriesStyle{0, 0, 1, 2, 0};
}

GraphState& State() {
    // Runs once, on the first call, so no caller can see a state without the default styles.
    static GraphState g = [] {
        GraphState s;
        SetDefaults(s);
        return s;
    }();
    return g;
}

}  // namespace

GraphState& Graph() { return State(); }

void ResetGraphState() { SetDefaults(State()); }

void ResetState() {
    ResetGraphState();
    Scale() = AxisScale{};
    SetGraphCanvasFactory({});
    SetGraphHost(nullptr);
    SetGraphReportSink(nullptr);
    SetMeasuringSurface(nullptr);
}

namespace {
// Initialising this constant makes the registration, so no start-up code has to call it.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace

QString GraphMetafilePath() {
    const QString folder = platform::runtime::PrivateTempDir();
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("~tmp.wmf");
}

void SetGraphCanvasFactory(GraphCanvasFactory f) { Factory() = std::move(f); }

bool OpenCloseGraphMetafile(bool mode) {
    GraphState& g = Graph();
    GraphHost& host = CurrentGraphHost();
    // Taken before the busy cursor is set, and put back on every way out.
    const int32_t pointer = host.MousePointer();
    host.SetBusyCursor();
    if (mode) {
        // Pens and fonts kept for the previous metafile must not be reused in the new one.
        g.PenCache.clear();
        g.FontCache.clear();
        g.SolidPenCache.clear();
        g.GdiObjects.clear();
        g.GdiObjectCount = 0;
        const QString path = GraphMetafilePath();
        std::shared_ptr<GraphCanvas> canvas;
        if (!path.isEmpty()) {
            canvas = Factory() ? Factory()(path, g.CanvasWidth, g.CanvasHeight)
                               : DefaultCanvas(path, g.CanvasWidth, g.CanvasHeight);
        }
        // Reached for an empty path as well as for a failed canvas. MetafileDC keeps the earlier
        // canvas, but Open = false stops drawing into it.
        if (!canvas) {
            g.Open = false;
            // The busy cursor goes before the message, so it does not stay up while the user reads
            // it.
            host.ClearBusyCursor();
            host.ShowCenteredMessage(QStringLiteral("Error creating metafile."), 48,
                                     QStringLiteral("Korvane Report Generator"));
            host.SetMousePointer(pointer);
            return false;
        }
        g.MetafileDC = std::move(canvas);
        g.Open = true;
        g.FrameClip.reset();
        g.PenX = g.PenY = 0;
        g.PenOnCanvas = true;
        host.SetMousePointer(pointer);
        return true;
    }
    // Every object goes in one pass at close; the canvas itself owns what it wrote.
    g.GdiObjects.clear();
    g.GdiObjectCount = 0;
    g.SolidPenCache.clear();
    g.FontCache.clear();
    g.PenCache.clear();
    // Only an open graph is finished, so closing twice does not finish the same canvas again.
    if (g.Open && g.MetafileDC) g.MetafileDC->finish();
    g.Open = false;
    g.FrameClip.reset();
    host.SetMousePointer(pointer);
    return false;
}

void ResetPlotArea() {
    GraphState& g = Graph();
    g.PlotLeft = 150;
    g.PlotBottom = 100;
    g.PlotWidth = 900;
    // A factor of 1.0 gives 800 - 200 = 600 and 0.5 gives 200; at 0.25 the height reaches 0, and
    // below that it turns negative.
    g.PlotHeight = RoundPosition(g.AspectFactor * 800) - 200;
    g.YTickLabelsLeft.reset();
    g.FontCache.clear();
    SelectGraphFont(g.LabelFont);
}

void MoveToPoint(int32_t x, int32_t y) {
    GraphState& g = Graph();
    g.PenX = x;
    g.PenY = y;
    // Under a clip the move is not sent to the canvas, so the next visible line has to send its
    // own.
    g.PenOnCanvas = !g.FrameClip;
    if (g.FrameClip) return;
    if (GraphCanvas* c = OpenCanvas()) c->moveTo(ClipToMetafile(x), MetafileY(y));
}

void LineToPoint(int32_t x, int32_t y) {
    GraphState& g = Graph();
    GraphCanvas* c = OpenCanvas();
    // The start is saved first because the pen moves to the end point whether or not anything gets
    // drawn.
    const int64_t fromX = g.PenX, fromY = g.PenY;
    g.PenX = x;
    g.PenY = y;
    if (!g.FrameClip) {
        // After a clipped stretch the canvas's pen may stand elsewhere.
        if (c && !g.PenOnCanvas) c->moveTo(ClipToMetafile(fromX), MetafileY(int32_t(fromY)));
        g.PenOnCanvas = true;
        if (c) c->lineTo(ClipToMetafile(x), MetafileY(y));
        return;
    }
    const auto part =
        ClipSegment({double(fromX), double(fromY)}, {double(x), double(y)}, *g.FrameClip);
    if (!part) {
        g.PenOnCanvas = false;
        return;
    }
    const int32_t x1 = RoundPosition(part->first.x), y1 = RoundPosition(part->first.y);
    const int32_t x2 = RoundPosition(part->second.x), y2 = RoundPosition(part->second.y);
    // Skips the move when the canvas's pen already stands at the start. After one move, a path
    // (0,0), (50,50), (100,50) wholly inside the frame writes a single moveTo and two lineTo
    // calls.
    if (c && !(g.PenOnCanvas && x1 == fromX && y1 == fromY)) c->moveTo(x1, MetafileY(y1));
    if (c) c->lineTo(x2, MetafileY(y2));
    // With the frame's right edge at 100, a line from (50,50) to (150,50) is cut at (100,50). The
    // canvas's pen is then not where PenX says, and the next line must move first.
    g.PenOnCanvas = x2 == x && y2 == y;
}

void DrawPolylineThrough(const std::vector<QPoint>& points) {
    GraphState& g = Graph();
    if (points.empty()) return;
    // A clipped path can break into separate pieces, which one polyline record cannot hold, so it
    // is drawn segment by segment.
    if (g.FrameClip) {
        MoveToPoint(points[0].x(), points[0].y());
        for (size_t i = 1; i < points.size(); ++i) LineToPoint(points[i].x(), points[i].y());
        return;
    }
    if (GraphCanvas* c = OpenCanvas()) {
        std::vector<QPoint> onCanvas;
        onCanvas.reserve(points.size());
        for (const QPoint& p : points)
            onCanvas.emplace_back(ClipToMetafile(p.x()), MetafileY(p.y()));
        c->polyline(onCanvas);
    }
    g.PenX = points.back().x();
    g.PenY = points.back().y();
    g.PenOnCanvas = false;  // the canvas's own position is not the pen's
}

void DrawTextAt(int32_t x, int32_t y, const QString& text) {
    const GraphState& g = Graph();
    // Only the reference point is tested: text starting inside the frame is drawn whole, even if
    // it runs past the edge.
    if (g.FrameClip && !g.FrameClip->contains(x, y)) return;
    if (GraphCanvas* c = OpenCanvas()) c->textOut(ClipToMetafile(x), MetafileY(y), text);
}

void SetTextAlignment(TextAlignment alignment) {
    using namespace platform::metafile;
    GraphCanvas* c = OpenCanvas();
    if (!c) return;
    switch (alignment) {
        case TextAlignment::Left:
            c->setTextAlign(wmf::kTaLeft | wmf::kTaTop);
            break;
        case TextAlignment::Centre:
            c->setTextAlign(wmf::kTaCenter | wmf::kTaTop);
            break;
        case TextAlignment::Right:
            c->setTextAlign(wmf::kTaRight | wmf::kTaTop);
            break;
    }
}

int32_t RoundPosition(double value) {
    // Tested first because clamp lets not-a-number through and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // 2.5 gives 2 and 3.5 gives 4 in the default rounding mode. The clamp comes before the cast,
    // which is undefined for values out of range.
    return static_cast<int32_t>(std::clamp(std::nearbyint(value), lo, hi));
}

int ClipToMetafile(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -32768, 32767));
}

}  // namespace korvane::graphics
