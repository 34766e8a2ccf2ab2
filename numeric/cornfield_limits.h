// cornfield_limits.h: the odds ratio of one 2 x 2 table with its Cornfield confidence limits,
// found by walking the odds ratio in steps of 0.1 % until the fitted table's chi-square reaches
// its critical value.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numeric/stratified_tables.h"

namespace korvane::numeric {

// The estimate uses corrected cells when b c = 0 (metaCC as for the continuity correction);
// the limits always use the raw cells. A walk that never reaches the critical value gives
// MissingValue for that limit. False when a walk did not reach its limit: it gave up, or its
// start already lay beyond the crossing, so that the limit it gives is only its start.
bool ComputeCornfieldLimits(double confidence, const StratumCells& cells, double& estimate,
                            double& lower, double& upper, double metaCC = 0);

// The limits that stand in for a stratum's missing exact limits.
enum class StandInLimits { Cornfield, Woolf };

// Cornfield's limits, or where a walk cannot reach its limit, Woolf's exp(ln OR -/+ z sqrt(sum
// 1 / cell)) of the cells (corrected when one is 0), widened to hold the estimate if they miss it.
StandInLimits ComputeStandInOddsRatioLimits(double confidence, double z, const StratumCells& cells,
                                            double& estimate, double& lower, double& upper,
                                            double metaCC = 0);

// The note of the report row that holds the stand-in limits: " * [Cornfield limits]" or
// " * [Woolf limits]".
QString StandInLimitsNote(StandInLimits method);

// One walk from start (left at the walk's next value), upward when upward is non-zero. The
// result is the first odds ratio whose chi-square reached the critical value; 0 (start
// MissingValue) when the critical value cannot be had.
double SearchCornfieldLimit(double a, double nt, double b, double nc, double confidence,
                            double& start, double upward);

}  // namespace korvane::numeric
