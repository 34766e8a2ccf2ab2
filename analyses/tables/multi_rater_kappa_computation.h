// multi_rater_kappa_computation.h: the kappa of three or more raters with varying numbers of
// ratings per subject: one kappa per category from the between- and within-subject mean
// squares, and their weighted average (Fleiss 1971; Fleiss, Nee and Landis 1979).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::tables {

inline constexpr int32_t kMultiRaterOneCategory = 1;    // a single category in all
inline constexpr int32_t kMultiRaterSingleRatings = 2;  // at most one rating per subject

struct CategoryKappa {
    double kappa = platform::runtime::MissingValue;
    double proportion = 0;  // of all ratings
    double SE = 0, z = 0;   // the test, when the ratings per subject are constant
};

struct MultiRaterKappa {
    std::vector<CategoryKappa> categories;
    double kappa = platform::runtime::MissingValue;  // one category's for two, else the average
    double SE = platform::runtime::MissingValue, z = platform::runtime::MissingValue;
    // Over the subjects with at least one rating.
    int32_t rated = 0;
    double minimum = 0, maximum = 0, median = 0, mean = 0, harmonic = 0;
    bool constant = false;  // every rated subject has the same number of ratings
    int32_t fault = 0;
};

// ratings[c][i]: the category (from 0) that rater c gave subject i, -1 when missing; k the
// number of categories. The standard errors use the rated subjects only and, for three or more
// categories, the common number of ratings per subject (not the number of rater columns).
MultiRaterKappa ComputeMultiRaterKappa(const std::vector<std::vector<int32_t>>& ratings, int32_t k);

}  // namespace korvane::analyses::tables
