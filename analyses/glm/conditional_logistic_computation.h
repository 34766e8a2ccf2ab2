// conditional_logistic_computation.h: conditional logistic regression of matched case-control
// data: the fit over the numeric library's CLMAIN and the figures of its report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::glm {

// Fault codes of FitConditionalLogistic (and of the analysis, which passes the full fit's on).
inline constexpr int32_t kClogitBadArguments = 1;
inline constexpr int32_t kClogitBadCodes = 2;  // a stratum or case code, or too few rows
inline constexpr int32_t kClogitNoMemory = 3;
inline constexpr int32_t kClogitOverflow = 4;      // the library's codes from here on
inline constexpr int32_t kClogitSingular = 5;      // information matrix not positive definite
inline constexpr int32_t kClogitNotConverged = 6;  // iteration limit reached

// Matched case-control data, rows counted from 0.
struct ConditionalLogisticInput {
    int32_t strata = 0;                           // S
    std::vector<int32_t> stratum;                 // 1..S; 0: the row takes no part
    std::vector<int32_t> caseCode;                // 1 case, 0 control
    std::vector<std::vector<double>> covariates;  // [column][row]
    std::vector<int32_t> columnList;  // per column, > 0 takes part, 0 not; empty: every column
};

struct ConditionalLogisticFit {
    double deviance = platform::runtime::MissingValue;  // -2 log-likelihood
    // For the columns that take part, in column order. The coefficients are those of the
    // odds of being a control (see the .cpp); callers negate them.
    std::vector<double> coefficients, standardErrors, score;
    // Packed upper triangle by columns: (i, j), i <= j, from 0, at j (j + 1) / 2 + i.
    std::vector<double> covariance;
    std::vector<int32_t> controls, cases;  // per stratum 1..S, element 0 unused
    double accuracy = 0;                   // the tolerance used, after its floor
    int32_t iterations = 0;
    int32_t fault = 0;
};

// Faults 1 to 3: nothing computed. Faults 4 to 6: the outputs hold what the library left.
ConditionalLogisticFit FitConditionalLogistic(const ConditionalLogisticInput& in, double accuracy,
                                              int32_t iterationLimit);

inline constexpr int32_t kClogitIterationLimit = 15;
inline constexpr double kClogitLargestAccuracy = 0.001;

struct ConditionalLogisticTerm {
    double b = platform::runtime::MissingValue;  // log odds ratio of being a case
    double se = platform::runtime::MissingValue;
    double z = platform::runtime::MissingValue;  // MissingValue when se = 0
    double p = platform::runtime::MissingValue;  // two-sided; MissingValue when se = 0
    double oddsRatio = platform::runtime::MissingValue;
    double lower = platform::runtime::MissingValue, upper = platform::runtime::MissingValue;
    bool dropped = false;  // aliased, left out of the fit: every figure MissingValue
};

struct ConditionalLogisticResult {
    double nullDeviance = platform::runtime::MissingValue;
    double deviance = platform::runtime::MissingValue;
    double chiSquare = platform::runtime::MissingValue;  // |dev0 - dev| on q df
    double p = platform::runtime::MissingValue;
    double r2 = platform::runtime::MissingValue;  // chiSquare / dev0
    std::vector<ConditionalLogisticTerm> terms;   // one per covariate column
    std::vector<int32_t> dropped;                 // the aliased columns, from 0
    std::vector<int32_t> controls, cases;         // per stratum 1..S, element 0 unused
    int32_t iterations = 0;
    int32_t fault = 0;  // the full fit's code
};

// Per covariate column, true for one that adds nothing to the conditional likelihood: within
// the matched sets that have both cases and controls it is constant, or a combination of the
// columns before it (a later column gives way to an earlier one). Columns the column list
// leaves out are false.
std::vector<bool> AliasedConditionalColumns(const ConditionalLogisticInput& in);

// The null model (a constant covariate, which the centring turns into zeros: the likelihood
// at coefficients 0) and the full model of every covariate column. accuracy above
// kClogitLargestAccuracy is used as that; confidence is a fraction (0.95). Aliased columns are
// dropped before the fit, as the Cox and logistic fits drop theirs.
ConditionalLogisticResult ComputeConditionalLogistic(const ConditionalLogisticInput& in,
                                                     double accuracy, double confidence);

}  // namespace korvane::analyses::glm
