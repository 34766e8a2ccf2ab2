// best_subset_computation.h: the exhaustive search for the subset of a linear model's terms
// with the smallest Mallows' Cp or the largest overall F.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analyses/regression/linear_model_computation.h"

namespace korvane::analyses::regression {

// More free terms than this would mean over a million fits: the search is refused.
inline constexpr int32_t kMaxFreeSubsetTerms = 20;

inline constexpr int32_t kSubsetTooManyTerms = 1;
inline constexpr int32_t kSubsetStopped = 2;
inline constexpr int32_t kSubsetFitFailed = 3;

struct BestSubset {
    std::vector<int32_t> columns;  // design columns (from 1) of the best candidate
    double F = 0, rSquared = 0, Cp = 0;
    int32_t fault = 0;
};

// forced: design columns (from 1) every candidate holds; with an intercept column 1 is among
// them. byCp: the criterion is Cp = RSS / s2 - (n - 2p), p the candidate's parameter count,
// s2 the full model's residual mean square (so the full model has Cp = k); otherwise the
// overall F. stop is polled between candidates.
BestSubset FindBestSubset(const LinearModelFit& fit, std::vector<int32_t> forced, bool byCp,
                          const std::function<bool()>& stop);

// The fit's design reduced to the given columns, with their titles, unfitted.
LinearModelFit SubsetDesign(const LinearModelFit& fit, const std::vector<int32_t>& columns);

}  // namespace korvane::analyses::regression
