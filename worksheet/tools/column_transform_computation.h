// column_transform_computation.h: the column transformations (logarithms, logit, probit,
// angular, cumulative sum), the ladder-of-powers shift and standardisation, one source column
// in, one result column out.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::worksheet::tools {

using platform::runtime::MissingValue;

// A result row that is left empty on the worksheet (its source value was missing), as against
// MissingValue, which is written as "*".
inline constexpr double kEmptyResult = -MissingValue;

enum class TransformMode : int16_t {
    NaturalLog = 0,
    Log10 = 1,
    Logit = 2,
    Probit = 3,
    Angular = 4,
    Cumulative = 5,
};

// values are indexed from 1 (entry 0 is ignored), MissingValue for a missing row; the result
// has the same indexes. shift is c of ln(x + c); divisor is d of p = x / d.
std::vector<double> TransformColumn(TransformMode mode, const std::vector<double>& values,
                                    double shift, double divisor);

// Whether the logarithm needs a shift: some value is <= 0. minimum and maximum are those of
// the non-missing values (3E+300 and -3E+300 when there is none).
bool NeedsTransformShift(const std::vector<double>& values, double& minimum, double& maximum);

// The divisor of the "counts" reading: the largest |x|.
double LargestMagnitude(const std::vector<double>& values);

// The ladder of powers of v = x + shift: rungs v^-2, v^-1, v^-0.5, ln v, v^0.5 and v^2, each
// from index 1; MissingValue outside a rung's domain or beyond the double range.
std::vector<std::vector<double>> LadderOfPowers(const std::vector<double>& values, double shift);

enum class StandardiseMethod : int16_t { CentreAndScale = 1, ScaleOnly = 2, CentreOnly = 3 };

struct StandardisedColumn {
    std::vector<double> values;  // from 1; kEmptyResult for a missing source row
    double mean = 0;
    double sd = 0;  // the sample standard deviation; 0 for fewer than two values
};

StandardisedColumn StandardiseColumn(StandardiseMethod method, const std::vector<double>& values);

}  // namespace korvane::worksheet::tools
