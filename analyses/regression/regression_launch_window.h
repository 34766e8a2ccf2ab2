// regression_launch_window.h: the front ends of the regression commands: they select the
// columns, lay the data out as the window's mode reads them and show the window modally.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::regression {

void LaunchSimpleRegression(int32_t helpContext);
void LaunchPolynomialRegression(int32_t helpContext);
void LaunchMultipleRegression(int32_t helpContext);
void LaunchLinearizedEstimates(int32_t helpContext);
// useCovariance non-zero: components of the covariance matrix.
void LaunchPrincipalComponents(int16_t useCovariance, int32_t helpContext);

}  // namespace korvane::analyses::regression
