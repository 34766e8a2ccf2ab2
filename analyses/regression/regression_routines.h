// regression_routines.h: binds the regression commands to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::regression {

void RegisterRegressionRoutines();

}  // namespace korvane::analyses::regression
