// graph_option_routines.cpp: the graph options' menu routine.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_option_routines.h"

#include "graphics/graphics_options_dialog.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {

// Ties the menu routine name ShowGraphOptions to a handler that ignores the call's details, opens
// the graphics options and then returns false to the worksheet's menu code.
void RegisterGraphOptionRoutines() {
    worksheet::RegisterMenuRoutine(QStringLiteral("ShowGraphOptions"),
                                   [](const worksheet::MenuCall&) {
                                       ShowGraphicsOptions();
                                       return false;
                                   });
}

}  // namespace korvane::graphics
