// axis_scaling.cpp: the graphs' axis scale over the numeric services' scale arithmetic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/axis_scaling.h"

#include "graphics/graph_state.h"

namespace korvane::graphics {

AxisScale& Scale() {
    static AxisScale scale;
    return scale;
}

void ChooseAxisScale(double& min, double& max, int32_t& intervals, double& start, double& step) {
    numeric::ChooseAxisScale(min, max, intervals, start, step, Graph().LabelEvery);
}

}  // namespace korvane::graphics
