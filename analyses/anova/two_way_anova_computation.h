// two_way_anova_computation.h: the two-factor kernel (rows, columns, their interaction and
// the residual, from a cube of observations) and the two-way table without replication
// (randomized blocks) built on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/anova/one_way_anova_computation.h"

namespace korvane::analyses::anova {

// Observations by column (treatment), row (block or subject) and replicate, all from 0.
using ObservationCube = std::vector<std::vector<std::vector<double>>>;

struct TwoFactorResult {
    std::vector<double> columnMeans;
    double rowsSS = 0, columnsSS = 0, interactionSS = 0, totalSS = 0, residualSS = 0;
    int32_t rowsDf = 0, columnsDf = 0, interactionDf = 0, totalDf = 0, residualDf = 0;
    int32_t status = 0;
};
inline constexpr int32_t kTwoFactorTooSmall = 1;  // fewer than 2 rows or columns, or no replicate
inline constexpr int32_t kTwoFactorNoVariation = 2;  // the total sum of squares is not above 0

// Q rows, K columns, R replicates per cell (every cell full).
TwoFactorResult ComputeTwoFactorAnova(const ObservationCube& cube, int32_t Q, int32_t K, int32_t R);

struct TwoWayAnovaResult {
    TwoFactorResult table;
    int32_t blocks = 0;   // b, the complete rows
    int32_t skipped = 0;  // rows left out for a missing cell
    double rowsMS = 0, columnsMS = 0, errorMeanSquare = 0;
    double rowsF = 0, rowsP = 0, columnsF = 0, columnsP = 0;
};

// Treatments as columns, blocks as rows: a row with any missing cell (or past the end of a
// shorter column) is left out whole.
TwoWayAnovaResult ComputeTwoWayAnova(const std::vector<GroupCells>& treatments);

struct ReplicateTwoWayResult {
    TwoFactorResult table;
    int32_t missingRepeats = 0;        // repeats without a value
    std::vector<int32_t> columnSizes;  // the observed values of each treatment
    double rowsMS = 0, columnsMS = 0, interactionMS = 0, errorMeanSquare = 0;
    double rowsF = 0, rowsP = 0, columnsF = 0, columnsP = 0, interactionF = 0, interactionP = 0;
    int32_t fault = 0;
};
// A cell whose every repeat is missing: nothing is computed.
inline constexpr int32_t kReplicateEmptyCell = 1;

// cube[column][row][repeat]. With every repeat present, the table of ComputeTwoFactorAnova.
// With some missing, the two-factor model fitted to the observed values (as R's
// anova(lm(y ~ rows * columns)) fits it): the residual within the cells on n - QK df, the
// interaction what the additive model leaves beyond it, the rows and the columns each adjusted
// for the other (Type II, car::Anova(type = 2)); the treatment means and sizes are those of
// the observed values.
ReplicateTwoWayResult ComputeReplicateTwoWayAnova(const ObservationCube& cube);

}  // namespace korvane::analyses::anova
