// axis_scaling.h: the graphs' axis scale. The scale arithmetic is the numeric services' (the
// worksheet uses it too); the graph kit keeps the one scale it draws with and the label
// spacing of its graph state.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "numeric/axis_scaling.h"

namespace korvane::graphics {

using numeric::AutoScaleAxis;
using numeric::AxisScale;
using numeric::CompareAxisScales;
using numeric::ComputeIntervalScale;
using numeric::CountSignificantDigits;
using numeric::FormatTickLabel;
using numeric::MakeTickLabelFormat;
using numeric::ScoreAxisScale;
using numeric::TickValue;

// The one axis scale of the program.
AxisScale& Scale();

// Sets LabelEvery of the graph state.
void ChooseAxisScale(double& min, double& max, int32_t& intervals, double& start, double& step);

}  // namespace korvane::graphics
