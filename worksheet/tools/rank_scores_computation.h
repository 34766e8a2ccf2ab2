// rank_scores_computation.h: ranks with a tie-correction sum, normal scores and sorted copies
// of one worksheet column, row for row beside the source.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "worksheet/tools/column_transform_computation.h"

namespace korvane::worksheet::tools {

// The tie kinds of the ranking routine: the term added for each group of t equal values.
enum class TieCorrection : int32_t {
    None = 0,         // nothing
    CubicOver12 = 1,  // (t^3 - t) / 12
    Pairs = 2,        // t (t - 1) / 2
    KendallVar = 3,   // t (t - 1) (2t + 5)
    Triples = 4,      // t (t - 1) (t - 2)
};

struct RankedColumn {
    std::vector<double> values;  // from 1: the mid-rank, or kEmptyResult for a missing row
    double tieSum = 0;
};

// values from 1, MissingValue for a missing row.
RankedColumn RankColumn(const std::vector<double>& values, TieCorrection correction);

enum class ScoreMethod : int16_t { VanDerWaerden = 0, Blom = 1, ExpectedOrder = 2 };

// Expected order scores are computed up to this many values; beyond, van der Waerden's.
inline constexpr int32_t kMaxExpectedOrderScores = 2500;

struct ScoredColumn {
    std::vector<double> values;  // from 1: the score, MissingValue, or kEmptyResult
    ScoreMethod method = ScoreMethod::VanDerWaerden;  // the method used
};

ScoredColumn NormalScoreColumn(const std::vector<double>& values, ScoreMethod method);

// The sorted copy: the rows where both the value and its key (link) are present take, in
// order, the values sorted by their keys; the other rows are kEmptyResult. link empty: each
// value is its own key.
std::vector<double> SortedColumn(const std::vector<double>& values, const std::vector<double>& link,
                                 bool descending);

}  // namespace korvane::worksheet::tools
