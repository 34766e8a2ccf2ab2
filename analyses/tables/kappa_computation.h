// kappa_computation.h: the agreement of two raters on k categories: Cohen's kappa and
// weighted kappa with their null-hypothesis and large-sample standard errors, Scott's pi, the kappa
// of a dichotomous rating with its goodness-of-fit limits, and the Maxwell chi-squares of marginal
// homogeneity and symmetry. The counts calculator's kappa and Maxwell screen calls all three.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::tables {

// k x k, indexed [first rater's category][second rater's category] from 0.
using AgreementTable = std::vector<std::vector<double>>;

inline constexpr int32_t kKappaEmptyTable = 1;  // n <= 0: the caller shows the invalid input
inline constexpr int32_t kKappaUndefined = 2;   // an expected agreement of 1 or another
                                                // undefined step: "Error in calculation"

struct KappaStatistics {
    double kappa = platform::runtime::MissingValue, se = platform::runtime::MissingValue;
    double lower = platform::runtime::MissingValue, upper = platform::runtime::MissingValue;
    double weighted = platform::runtime::MissingValue, seWeighted = platform::runtime::MissingValue;
    double lowerWeighted = platform::runtime::MissingValue;
    double upperWeighted = platform::runtime::MissingValue;
    // The large-sample standard errors from which the limits are formed; se and seWeighted
    // hold under chance agreement and belong to the z tests.
    double seLarge = platform::runtime::MissingValue;
    double seWeightedLarge = platform::runtime::MissingValue;
    double Po = platform::runtime::MissingValue, Pe = platform::runtime::MissingValue;
    double Pow = platform::runtime::MissingValue, Pew = platform::runtime::MissingValue;
    double Ps = platform::runtime::MissingValue, scottPi = platform::runtime::MissingValue;
    int32_t status = -1;  // 0 on success
    int32_t fault = 0;    // kKappaEmptyTable or kKappaUndefined when status is -1
};

// W[i][j] is the credit of the pair (i, j); z the two-sided normal quantile of the level; the
// limits are kappa -/+ z times the large-sample standard error, bounded to [-1, 1]. The
// weighted expected agreement pairs W[i][j] with the second rater's share of i and the first
// rater's share of j. Figures formed before an undefined step stay.
KappaStatistics ComputeKappaStatistics(const AgreementTable& T, const AgreementTable& W, double z);

struct BinaryKappaLimits {
    double kappa = platform::runtime::MissingValue;
    double lower = platform::runtime::MissingValue, upper = platform::runtime::MissingValue;
    int32_t status = 2;  // 0 when the limits are valid
};

// Kappa of a dichotomous rating from the subjects both raters put first (both), those they
// disagree on (discordant) and those both put second (neither), with the limits from the roots
// of the goodness-of-fit cubic (Donner and Eliasziw 1992). Status 2, nothing formed, when every
// subject lies in one category or the cubic has no three real roots (|A/B| > 1).
BinaryKappaLimits ComputeBinaryKappaLimits(int32_t both, int32_t discordant, int32_t neither,
                                           double z);

struct MaxwellChiSquares {
    double marginal = 0;  // MissingValue when the variance matrix is singular; k - 1 df
    double symmetry = 0;
    int32_t symmetryDf = 0;  // k(k - 1)/2
};

MaxwellChiSquares ComputeMaxwellChiSquares(const AgreementTable& T);

}  // namespace korvane::analyses::tables
