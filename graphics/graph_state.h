// graph_state.h: the drawing state every graph shares, the graph metafile's opening and
// closing, and the primitives in logical units measured up from the canvas bottom.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/frame_clip.h"
#include "platform/metafile/graph_canvas.h"

namespace korvane::graphics {

// The graph kit draws through the metafile layer's canvas.
using platform::metafile::GraphCanvas;
using platform::metafile::RecordingGraphCanvas;
using platform::metafile::WmfBrush;
using platform::metafile::WmfColor;
using platform::metafile::WmfFont;
using platform::metafile::WmfGraphCanvas;
using platform::metafile::WmfPen;
using platform::metafile::WmfPrimitive;

struct GraphFont {
    QString FaceName = QStringLiteral("Arial");
    int32_t Size = 20;  // em height in logical units
    int32_t Weight = 400;
    int32_t Italic = 0;
    int32_t Underline = 0;
    int32_t StrikeOut = 0;
    int32_t Colour = 0;      // 0x00BBGGRR
    int32_t Escapement = 0;  // tenths of a degree
    int32_t Handle = 0;
};

struct SeriesStyle {
    int32_t Shape = 0;
    int32_t Colour = 0;
    int32_t Width = 1;  // the pen is Width + 1 wide
    int32_t Style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    int32_t Pen = 0;
};

// A font made for one request: the request (with the escapement used) and its height.
struct CachedFont {
    GraphFont Font;
    int32_t Height = 0;
};

struct SolidPen {
    int32_t Width = 0;
    int32_t Colour = 0;
    int32_t Handle = 0;
};

// The graph flags: those drawing reads, then the stored defaults and chart flags the option
// dialogs keep (defaults as a missing settings file gives them).
struct GraphOptions {
    int32_t AllBlack = 0;  // non-zero: every pen and text black
    bool BoxAxes = false;
    bool RotateY = false;
    bool RequestScales = false;
    bool RotateAllY = false;
    bool BoxIn = false;  // this graph's box; the next settings save sets it back to BoxAxes
    bool Join = false;
    bool DateX = false;
    bool ShowMean = true;
    bool Show1SD = true;
    bool Show2SD = true;
    bool Show3SD = true;
    bool Manual1 = false;  // the user gave the control chart's mean and SD
    bool Manual2 = false;  // the user gave its warning and control limits
};

struct GraphState {
    int32_t PlotLeft = 150;
    int32_t PlotBottom = 100;
    int32_t PlotWidth = 900;
    int32_t PlotHeight = 600;
    int32_t XIntervals = 0;
    int32_t YIntervals = 0;
    double AspectFactor = 1.0;
    int32_t CanvasHeight = 800;
    int32_t CanvasWidth = 1132;
    int32_t LabelEvery = 5;
    // Where the Y axis's widest tick label begins, left of the plot; nullopt with none drawn
    // since the plot area was last set. A rotated Y title keeps clear of it.
    std::optional<int32_t> YTickLabelsLeft;
    // The open (or last) metafile; nothing draws while no graph is open.
    std::shared_ptr<GraphCanvas> MetafileDC;
    int32_t CurrentFont = 0;
    int32_t CurrentPen = 0;
    GraphFont TitleFont;
    GraphFont LabelFont;
    std::array<SeriesStyle, 11> SeriesStyles{};
    std::vector<CachedFont> FontCache;
    std::vector<SeriesStyle> PenCache;
    std::vector<SolidPen> SolidPenCache;
    QStringList TextCanvas;  // index 0 is the bottom line
    std::vector<int32_t> GdiObjects;
    int32_t GdiObjectCount = 0;
    GraphOptions Options;
    bool Open = false;
    int32_t NextHandle = 0;
    // The frame the drawing is held to (BeginFrameClip), and the pen: while the clip is on a
    // move only notes where the pen stands, and the canvas's own pen is there only after a
    // line that ended inside the frame.
    std::optional<FrameRect> FrameClip;
    int64_t PenX = 0, PenY = 0;
    bool PenOnCanvas = true;
};

// The one drawing state of the program.
GraphState& Graph();
// Back to the start-up state: default fonts and series styles, standard canvas, closed.
void ResetGraphState();
// The graph kit back to its start-up state: the drawing state and scale, the default canvas
// and text metrics, the quiet host and the report sink that inserts nothing.
void ResetState();

// The file every graph is drawn into: "~tmp.wmf" in the private temporary folder.
QString GraphMetafilePath();

// How OpenCloseGraphMetafile makes its surface: (path, width, height) -> the canvas, or null
// when it cannot be created. The default draws a metafile file at path; tests record.
using GraphCanvasFactory =
    std::function<std::shared_ptr<GraphCanvas>(const QString& path, int width, int height)>;
void SetGraphCanvasFactory(GraphCanvasFactory factory);  // empty: back to the default

// True opens (true when created), false closes (returns false).
bool OpenCloseGraphMetafile(bool mode);
void ResetPlotArea();
void MoveToPoint(int32_t x, int32_t y);
void LineToPoint(int32_t x, int32_t y);
// The line through the points as one record, the pen left at the last; under the frame clip
// drawn as LineToPoint draws it.
void DrawPolylineThrough(const std::vector<QPoint>& points);
void DrawTextAt(int32_t x, int32_t y, const QString& text);
// Text alignment of the metafile: left, centre or right, reference point at the text's top.
enum class TextAlignment { Left, Centre, Right };
void SetTextAlignment(TextAlignment alignment);

// A computed position: nearest whole number, halves to even, held to the 32-bit range
// (not-a-number gives 0), so that huge values clip instead of wrapping.
int32_t RoundPosition(double value);
// A logical coordinate as the metafile's 16-bit one, clipped to its range.
int ClipToMetafile(int64_t value);

}  // namespace korvane::graphics
