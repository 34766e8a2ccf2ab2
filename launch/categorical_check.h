// categorical_check.h: the scan of regression predictors for columns that hold a few whole-
// number codes, with the question whether to stop and make dummy variables first.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "worksheet/analysis_data.h"

namespace korvane::launch {

inline constexpr int32_t kPredictorScanHelpContext = 140766;
inline const QString kPredictorScanTitle = QStringLiteral("Regression Predictor Scan");

// The question asked about one suspect column.
QString CategoricalPredictorMessage(const QString& title);

// The number of distinct present values of column rows 1..rowCount when every value there
// is whole (MissingValue counts as whole), or -1 when one is not. A column with no present
// value counts 1, as an empty entry.
int32_t DistinctWholeValueCount(const std::vector<double>& column, int32_t rowCount);
// Whether such a column looks categorical: 2 < count < min(rowCount - 2, 12).
bool LooksCategorical(const std::vector<double>& column, int32_t rowCount);

// Scans columns first..last of matrix (indexed [column][row], rows from 1) and asks about
// each suspect column; proceed becomes False as soon as the user answers Yes (quit), the
// remaining columns unscanned, and True otherwise. Neither the matrix nor the records change.
void CheckCategoricalPredictors(const std::vector<std::vector<double>>& matrix,
                                const std::vector<worksheet::ColumnRecord>& records,
                                int32_t firstColumn, int32_t lastColumn, int32_t rowCount,
                                bool& proceed);

}  // namespace korvane::launch
