// column_tools_window.h: the Data menu's one-column tools: transformations, ranks, normal
// scores, standardisation and sorted copies, each a table entry on the common road.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet::tools {

// mode 0 natural log, 1 log base 10, 2 logit, 3 probit, 4 angular, 5 cumulative.
void RunTransformColumns(int16_t mode);
void RunLadderOfPowers();
void RunRankColumns();
void RunNormalScores();
void RunStandardizeColumns();
void RunSortColumns();

// The shift c of fn(x + c) for values (from 1) with some x <= 0, asked with the default that
// puts the smallest value above 0; 0 when every value is > 0 or the prompt is cancelled.
double AskTransformConstant(const std::vector<double>& values, const QString& functionName);

}  // namespace korvane::worksheet::tools
