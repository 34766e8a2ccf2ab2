// frame_clip.cpp: segment and polygon clipping to the plot frame, and the clip's state.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/frame_clip.h"

#include "graphics/graph_state.h"

namespace korvane::graphics {

std::optional<std::pair<ClipPoint, ClipPoint>> ClipSegment(ClipPoint a, ClipPoint b,
                                                           const FrameRect& frame) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    // Each edge as p t <= q: the entering edges raise t0, the leaving ones lower t1.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - frame.left, frame.right - a.x, a.y - frame.bottom, frame.top - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return std::nullopt;  // parallel to the edge and outside it
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) {
            if (t > t1) return std::nullopt;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return std::nullopt;
            if (t < t1) t1 = t;
        }
    }
    // The ends that stay are given back as they came, not recomputed, so they keep every digit.
    const ClipPoint from = t0 > 0 ? ClipPoint{a.x + t0 * dx, a.y + t0 * dy} : a;
    const ClipPoint to = t1 < 1 ? ClipPoint{a.x + t1 * dx, a.y + t1 * dy} : b;
    return std::pair{from, to};
}

std::vector<ClipPoint> ClipPolygon(const std::vector<ClipPoint>& polygon, const FrameRect& frame) {
    std::vector<ClipPoint> out = polygon;
    if (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
        out.pop_back();
    // One edge of the frame at a time: inside(p) and the crossing of a-b with the edge line.
    auto cut = [&out](auto inside, auto crossing) {
        std::vector<ClipPoint> in = std::move(out);
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const ClipPoint& cur = in[i];
            const ClipPoint& prev = in[(i + in.size() - 1) % in.size()];
            const bool curIn = inside(cur), prevIn = inside(prev);
            if (curIn != prevIn) out.push_back(crossing(prev, cur));
            if (curIn) out.push_back(cur);
        }
    };
    const double l = frame.left, r = frame.right, b = frame.bottom, t = frame.top;
    auto atX = [](const ClipPoint& p, const ClipPoint& q, double x) {
        return ClipPoint{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)};
    };
    auto atY = [](const ClipPoint& p, const ClipPoint& q, double y) {
        return ClipPoint{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y};
    };
    cut([&](const ClipPoint& p) { return p.x >= l; },
        [&](const ClipPoint& p, const ClipPoint& q) { return atX(p, q, l); });
    cut([&](const ClipPoint& p) { return p.x <= r; },
        [&](const ClipPoint& p, const ClipPoint& q) { return atX(p, q, r); });
    cut([&](const ClipPoint& p) { return p.y >= b; },
        [&](const ClipPoint& p, const ClipPoint& q) { return atY(p, q, b); });
    cut([&](const ClipPoint& p) { return p.y <= t; },
        [&](const ClipPoint& p, const ClipPoint& q) { return atY(p, q, t); });
    return out;
}

FrameRect PlotFrame() {
    const GraphState& g = Graph();
    return FrameRect{g.PlotLeft, g.PlotBottom, g.PlotLeft + g.PlotWidth,
                     g.PlotBottom + g.PlotHeight};
}

void BeginFrameClip() { Graph().FrameClip = PlotFrame().grown(kFrameSlack); }

void BeginFrameClip(const FrameRect& frame) { Graph().FrameClip = frame.grown(kFrameSlack); }

void EndFrameClip() { Graph().FrameClip.reset(); }

FrameClipScope::FrameClipScope() : held_(Graph().FrameClip) { BeginFrameClip(); }

FrameClipScope::FrameClipScope(const FrameRect& frame) : held_(Graph().FrameClip) {
    BeginFrameClip(frame);
}

FrameClipScope::~FrameClipScope() { Graph().FrameClip = held_; }

FrameClipPause::FrameClipPause() : held_(Graph().FrameClip) { Graph().FrameClip.reset(); }

FrameClipPause::~FrameClipPause() { Graph().FrameClip = held_; }

}  // namespace korvane::graphics
