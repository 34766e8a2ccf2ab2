// theil_regression_window.h: nonparametric linear regression (the Theil line) of an outcome
// on a predictor with Kendall's tau, reported from "nplinreg.rtf" and followed by a scatter
// plot with the fitted line.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunNonparametricRegression(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
