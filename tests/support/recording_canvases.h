// recording_canvases.h: graphs drawn in a test kept on recording canvases, in drawing order.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_RECORDING_CANVASES_H
#define KORVANE_TESTS_SUPPORT_RECORDING_CANVASES_H

#include <memory>
#include <vector>

#include "graphics/graph_state.h"
#include "platform/metafile/graph_canvas.h"

namespace korvane::testing {

using RecordedCanvases = std::vector<std::shared_ptr<graphics::RecordingGraphCanvas>>;

// Each graph opened from now on draws on a new recording canvas appended to canvases, until the
// factory is cleared (graphics::SetGraphCanvasFactory({})).
inline void RecordGraphCanvases(RecordedCanvases& canvases) {
    graphics::SetGraphCanvasFactory([&canvases](const QString&, int w, int h) {
        canvases.push_back(std::make_shared<graphics::RecordingGraphCanvas>(w, h));
        return canvases.back();
    });
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_RECORDING_CANVASES_H
