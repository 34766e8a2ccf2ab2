// grouped_covariance_window.h: the grouped linear "Covariance" command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::glm {

// "&Grouped Linear" > "&Covariance": two or more series of x with one or several outcome
// values at each, the comparison of slopes, the analysis of covariance and the adjusted means
// of "grpcov.rtf", then the grouped regression plot.
void RunGroupedCovarianceAnalysis(int32_t helpContext);

}  // namespace korvane::analyses::glm
