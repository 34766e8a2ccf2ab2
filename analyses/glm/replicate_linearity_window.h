// replicate_linearity_window.h: the grouped linear "Linearity" command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::glm {

// "&Grouped Linear" > "&Linearity": a predictor column of x levels, the replicate outcomes of
// each level, and the analysis of variance of "grprep.rtf".
void RunReplicateLinearityRegression(int32_t helpContext);

}  // namespace korvane::analyses::glm
