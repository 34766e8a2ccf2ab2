// frame_clip.h: the frame clip of a graph: while it is on, the drawing primitives keep what
// they draw inside the plot frame, so that axis limits narrower than the data cut the data at
// the axes instead of drawing it over the labels, the title and the report around the picture.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::graphics {

// The room the clip leaves round the frame: an axis scale may end short of the data by a
// twentieth of a step (up to 3.2 units across the plot), and a value there belongs to the graph,
// its marker whole and its lines to it.
inline constexpr int32_t kFrameSlack = 4;

// A rectangle in logical units (y up), edges included.
struct FrameRect {
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    bool contains(double x, double y) const {
        return x >= left && x <= right && y >= bottom && y <= top;
    }
    FrameRect grown(int32_t d) const { return {left - d, bottom - d, right + d, top + d}; }
};

struct ClipPoint {
    double x = 0, y = 0;
};

// The part of the segment a-b inside the rectangle (Liang-Barsky), or nothing when no part of
// it is inside; a segment along an edge is inside.
std::optional<std::pair<ClipPoint, ClipPoint>> ClipSegment(ClipPoint a, ClipPoint b,
                                                           const FrameRect& frame);

// The polygon cut to the rectangle (Sutherland-Hodgman), as an open list of corners: empty when
// nothing of it is inside. The polygon may be given closed (its first corner repeated last).
std::vector<ClipPoint> ClipPolygon(const std::vector<ClipPoint>& polygon, const FrameRect& frame);

// The plot area of the graph state as it stands.
FrameRect PlotFrame();

// From here on every line, shape, symbol and text of the graph is held to the plot frame as it
// stands now, with the room of kFrameSlack: a line is cut at it; a filled shape is cut to it;
// an outline keeps the parts of its edges inside (the frame gains no edge of its own); a plot
// symbol, a circle and a text are drawn whole when their centre or reference point lies in it,
// else left out. Opening or closing the graph's metafile, or EndFrameClip, ends it.
void BeginFrameClip();
// The same with a rectangle of the plot's own (given the same room), for marks that stand out
// of the frame across an axis that takes no limits.
void BeginFrameClip(const FrameRect& frame);
void EndFrameClip();

// The clip for the length of a plot's data drawing; at its end the clip is as it was before.
class FrameClipScope {
public:
    FrameClipScope();
    explicit FrameClipScope(const FrameRect& frame);
    ~FrameClipScope();
    FrameClipScope(const FrameClipScope&) = delete;
    FrameClipScope& operator=(const FrameClipScope&) = delete;

private:
    std::optional<FrameRect> held_;
};

// The clip lifted for a piece that is drawn whole once the clip has let it through (the strokes
// of a plot symbol), and put back as it was.
class FrameClipPause {
public:
    FrameClipPause();
    ~FrameClipPause();
    FrameClipPause(const FrameClipPause&) = delete;
    FrameClipPause& operator=(const FrameClipPause&) = delete;

private:
    std::optional<FrameRect> held_;
};

}  // namespace korvane::graphics
