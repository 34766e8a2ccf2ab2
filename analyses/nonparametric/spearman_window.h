// spearman_window.h: Spearman's rank correlation of two paired columns with its interval and
// P values, reported from "spearman.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunSpearmanCorrelation(int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
