// prospective_risk_computation.h: the relative risk and risk difference of a cohort 2 by 2
// table with their score limits, the power of the comparison, and the population
// attributable risk.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {

using platform::runtime::MissingValue;

// a, b the outcome present in the exposed and the unexposed; c, d the outcome absent.
struct ProspectiveRisk {
    double N1 = 0, N2 = 0, N = 0;  // exposed, unexposed, all
    double rr = MissingValue, rrLower = MissingValue, rrUpper = MissingValue;
    double difference = MissingValue, dLower = MissingValue, dUpper = MissingValue;
    double power = MissingValue;
    int32_t fault = 0;  // kNoRelativeRisk, kNegativeCount
};
inline constexpr int32_t kNoRelativeRisk = 1;
inline constexpr int32_t kNegativeCount = 2;
ProspectiveRisk ComputeProspectiveRisk(double a, double b, double c, double d, double level,
                                       double z);

// The population attributable risk for the proportion exposed, with its limits; the cohort and
// case-control routes share it.
struct AttributableRisk {
    double exposure = MissingValue, par = MissingValue, lower = MissingValue, upper = MissingValue;
};
AttributableRisk ComputeAttributableRisk(double a, double b, double c, double d, double rr,
                                         double pe, double z);

}  // namespace korvane::analyses::counts
