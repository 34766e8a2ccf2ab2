// graph_host.cpp: the installed graph host.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_host.h"

namespace korvane::graphics {
namespace {
GraphHost* installed = nullptr;
}  // namespace

GraphHost& CurrentGraphHost() {
    static GraphHost fallback;
    return installed ? *installed : fallback;
}

void SetGraphHost(GraphHost* host) { installed = host; }

}  // namespace korvane::graphics
