// variance_ratio_computation.cpp: the variance-ratio test.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/variance_ratio_computation.h"

#include <cmath>

#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

namespace {

constexpr double kMissing = platform::runtime::MissingValue;

bool Usable(double variance) { return std::isfinite(variance) && variance != kMissing; }

}  // namespace

VarianceRatioResult ComputeVarianceRatio(double variance0, int32_t count0, double variance1,
                                         int32_t count1) {
    VarianceRatioResult r;
    const double variances[2] = {variance0, variance1};
    const int32_t counts[2] = {count0, count1};
    if (std::fabs(variance0) > std::fabs(variance1)) {
        r.numerator = 0;
        r.denominator = 1;
    }
    const int32_t a = r.numerator, b = r.denominator;
    r.dfNumerator = counts[a] - 1;
    r.dfDenominator = counts[b] - 1;
    r.F = r.pOneSided = r.pTwoSided = kMissing;
    if (counts[a] < 2 || counts[b] < 2 || !Usable(variances[a]) || !Usable(variances[b]) ||
        !(variances[b] > 0))
        return r;
    r.F = variances[a] / variances[b];
    r.pOneSided = numeric::FTailP(r.F, r.dfNumerator, r.dfDenominator);
    // A failed tail stays missing in both fields rather than passing for P = 1 once capped.
    if (r.pOneSided == kMissing || !std::isfinite(r.pOneSided)) {
        r.pOneSided = kMissing;
        r.fault = kVarianceRatioNoTail;
        return r;
    }
    // P exactly 0.5 is kept; the two-sided value is thereby never above 1.
    r.pTwoSided = 2 * (r.pOneSided > 0.5 ? 0.5 : r.pOneSided);
    r.fault = 0;
    return r;
}

}  // namespace korvane::analyses::describe
