// smirnov_window.h: the Smirnov (two-sample Kolmogorov-Smirnov) test of two columns or two
// groups, reported from "smirnov.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunSmirnovTwoSample(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
