// kendall_window.h: Kendall's rank correlation of two paired columns, with gamma, the
// interval of tau and three sets of P values, reported from "kendall.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/nonparametric/rank_correlation_computation.h"

namespace korvane::analyses::nonparametric {

void RunKendallCorrelation(int32_t helpContext);

// The Kendall core under the "Calculating Kendall" progress window; an all-tied series shows
// the calculation error. The regression tests its slope with it.
KendallStatistics ComputeKendallWithProgress(double z, const std::vector<double>& x,
                                             const std::vector<double>& y);

}  // namespace korvane::analyses::nonparametric
