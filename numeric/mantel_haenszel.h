// mantel_haenszel.h: the Mantel-Haenszel pooled odds ratio and relative risk of stratified
// 2 x 2 tables, with heterogeneity (Cochran's Q, Breslow-Day) and DerSimonian-Laird random
// effects.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "numeric/report_number_formats.h"
#include "numeric/stratified_tables.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

// Outputs that a failed step does not reach stay MissingValue. Status is 0 on success and -1
// when a stratum had no subjects (the invalid-input message is shown) or any step met an
// arithmetic fault.
struct MantelHaenszelOddsRatioResult {
    int32_t IncludedCount = 0;
    // R / S: 0 when R = 0, MissingValue when S = 0.
    double PooledOddsRatio = platform::runtime::MissingValue;
    // Robins-Breslow-Greenland; Sato's when R or S is 0, the unbounded side MissingValue.
    double PooledLower = platform::runtime::MissingValue;
    double PooledUpper = platform::runtime::MissingValue;
    double MantelHaenszelChiSquare = platform::runtime::MissingValue;
    double NumeratorR = 0;
    double DenominatorS = 0;
    // Both MissingValue unless the pooled estimate lies inside (0, infinity).
    double CochranQ = platform::runtime::MissingValue;
    double BreslowDay = platform::runtime::MissingValue;
    double RandomOddsRatio = platform::runtime::MissingValue;
    double RandomChiSquare = platform::runtime::MissingValue;
    double RandomLower = platform::runtime::MissingValue;
    double RandomUpper = platform::runtime::MissingValue;
    double TauSquared = 0;
    int32_t Status = -1;
};

// Z the normal deviate of the intervals, Confidence the level of the exact stratum limits.
// limits must be sized to k. The pooled estimate, its limits, the Mantel-Haenszel chi-square and
// Breslow-Day take the observed counts; a stratum with a zero cell is corrected for its own odds
// ratio, limits, Q and the random effects.
void PoolMantelHaenszelOddsRatio(int32_t StratumCount, const MetaStratumTable& Table, double Z,
                                 double Confidence, const MetaPoolingOptions& options,
                                 StratumLimitArrays& limits, MantelHaenszelOddsRatioResult& result);

// The pooled line ("meth", "odds", "from", "to") and the Breslow-Day statistic and P ("bd",
// "xp") of an odds-ratio report, stat formatting a number. At either end of the range (R or S
// 0) the estimate is 0 or undefined with Sato's limits, and Breslow-Day, which fits each
// stratum to the pooled estimate, is not computable.
struct PooledOddsRatioTexts {
    QString method, estimate, lower, upper, breslowDay, breslowDayP;
};
PooledOddsRatioTexts FormatPooledOddsRatio(const MantelHaenszelOddsRatioResult& result,
                                           const std::function<QString(double)>& stat);
// The same with the estimate and limits taken as one unit by interval.
PooledOddsRatioTexts FormatPooledOddsRatio(const MantelHaenszelOddsRatioResult& result,
                                           const std::function<QString(double)>& stat,
                                           const IntervalFormat& interval);

struct MantelHaenszelRelativeRiskResult {
    int32_t IncludedCount = 0;
    // R / S: 0 when R = 0 and MissingValue when S = 0, either without limits.
    double PooledRelativeRisk = platform::runtime::MissingValue;
    double PooledLower = platform::runtime::MissingValue;
    double PooledUpper = platform::runtime::MissingValue;
    double PooledChiSquare = platform::runtime::MissingValue;  // the Mantel-Haenszel test
    double CochranQ = platform::runtime::MissingValue;
    double RandomRelativeRisk = platform::runtime::MissingValue;
    double RandomChiSquare = platform::runtime::MissingValue;
    double RandomLower = platform::runtime::MissingValue;
    double RandomUpper = platform::runtime::MissingValue;
    double TauSquared = 0;
    int32_t Status = -1;
};

// The Mantel-Haenszel relative risk (a / nt) / (b / nc) of the observed counts with its
// Greenland-Robins interval and the Mantel-Haenszel test; a stratum with a zero cell is corrected
// for its own relative risk and limits (Koopman's with MetaExact), Q and the random effects.
void PoolMantelHaenszelRelativeRisk(int32_t StratumCount, const MetaStratumTable& Table, double Z,
                                    const MetaPoolingOptions& options, StratumLimitArrays& limits,
                                    MantelHaenszelRelativeRiskResult& result);

}  // namespace korvane::numeric
