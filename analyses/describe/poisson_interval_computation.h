// poisson_interval_computation.h: the mean count per observation of a column of counts with its
// exact Poisson confidence limits. SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::describe {

// Fault codes of PoissonExactLimits; any other non-zero code is the chi-square quantile's.
inline constexpr int32_t kPoissonNoValues = 1;
inline constexpr int32_t kPoissonNegative = 2;
inline constexpr int32_t kPoissonBadLevel = 3;

struct PoissonLimits {
    double mean;  // MissingValue when not computed
    double lower;
    double upper;
    int32_t fault;
};

// values[1..m] (values[0] is not read); c the two-sided confidence in per cent. The limits
// are those of the total count, chi-square based, divided by m.
PoissonLimits PoissonExactLimits(const std::vector<double>& values, int32_t m, double c);

// One column of counts as the interval reads it: rows 1..N that are not MissingValue, in
// row order at positions 1..m, and what the report warns about.
struct PoissonColumn {
    std::vector<double> values;  // position 0 unused
    int32_t m = 0;
    bool negative = false;
    bool fractional = false;
};
PoissonColumn CollectPoissonColumn(const std::vector<double>& column, int32_t rows);

// The level the limits are computed at: c itself, or for a one-sided interval the two-sided
// level whose each limit is a one-sided c limit (100 - 2 (100 - c)).
double PoissonLevelUsed(double c, bool oneSided);

}  // namespace korvane::analyses::describe
