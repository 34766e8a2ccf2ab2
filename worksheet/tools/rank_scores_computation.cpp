// rank_scores_computation.cpp: ranks, normal scores and sorted copies of a column.
//
// Computes: mid-ranks (ties share the mean of the ranks they span) and a tie-correction sum;
//   van der Waerden scores Phi^-1(r / (n + 1)), Blom scores Phi^-1((r - 3/8) / (n + 1/4)) and
//   expected normal order statistics, tied values sharing the mean of those of the ranks they
//   span; a copy of the values in the order of a key.
// Method: the numeric library's RANK, GAUINV (AS 241) and EXPNOS (Royston's approximation);
//   a stable radix sort of the keys (linear in the rows).
// Special cases: missing rows take no part and stay empty; a failed quantile is MissingValue.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/rank_scores_computation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "numeric/graph_routines.h"
#include "numeric/numlib_routines.h"
#include "worksheet/tools/key_sort.h"

namespace korvane::worksheet::tools {

namespace {

std::vector<double> Packed(const std::vector<double>& values) {
    std::vector<double> packed;
    packed.reserve(values.size());
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != MissingValue) packed.push_back(values[i]);
    return packed;
}

// Puts the packed results back in the rows of the present values.
std::vector<double> Unpacked(const std::vector<double>& values, const std::vector<double>& packed) {
    std::vector<double> out(values.size(), 0);
    size_t j = 0;
    for (size_t i = 1; i < values.size(); ++i)
        out[i] = values[i] == MissingValue ? kEmptyResult : packed[j++];
    return out;
}

std::vector<double> Ranks(const std::vector<double>& packed, TieCorrection correction,
                          double& tieSum) {
    std::vector<double> ranks(packed.size());
    tieSum = 0;
    if (packed.empty()) return ranks;
    const int32_t n = int32_t(packed.size());
    const int32_t kind = int32_t(correction);
    numeric::lib::RANK(packed.data(), ranks.data(), &n, &kind, &tieSum);
    return ranks;
}

}  // namespace

RankedColumn RankColumn(const std::vector<double>& values, TieCorrection correction) {
    RankedColumn out;
    const std::vector<double> packed = Packed(values);
    out.values = Unpacked(values, Ranks(packed, correction, out.tieSum));
    return out;
}

ScoredColumn NormalScoreColumn(const std::vector<double>& values, ScoreMethod method) {
    ScoredColumn out;
    const std::vector<double> packed = Packed(values);
    const int32_t n = int32_t(packed.size());
    if (method == ScoreMethod::ExpectedOrder && n > kMaxExpectedOrderScores)
        method = ScoreMethod::VanDerWaerden;
    out.method = method;
    double tieSum = 0;
    std::vector<double> scores = Ranks(packed, TieCorrection::None, tieSum);
    const std::map<double, double> expected = method == ScoreMethod::ExpectedOrder
                                                  ? numeric::ExpectedNormalOrderOfRanks(scores, n)
                                                  : std::map<double, double>{};
    for (double& r : scores) {
        int32_t fault = 0;
        double p = 0;
        double score = 0;
        switch (method) {
            case ScoreMethod::VanDerWaerden:
                p = r / (n + 1.0);
                score = numeric::lib::GAUINV(&p, &fault);
                break;
            case ScoreMethod::Blom:
                p = (r - 0.375) / (n + 0.25);
                score = numeric::lib::GAUINV(&p, &fault);
                break;
            case ScoreMethod::ExpectedOrder:
                score = expected.at(r);
                break;
        }
        r = fault != 0 ? MissingValue : score;
    }
    out.values = Unpacked(values, scores);
    return out;
}

std::vector<double> SortedColumn(const std::vector<double>& values, const std::vector<double>& link,
                                 bool descending) {
    const std::vector<double>& keys = link.empty() ? values : link;
    auto present = [&](size_t i) {
        return values[i] != MissingValue && i < keys.size() && keys[i] != MissingValue;
    };
    std::vector<double> presentKeys, presentValues;
    presentValues.reserve(values.size());
    for (size_t i = 1; i < values.size(); ++i)
        if (present(i)) presentValues.push_back(values[i]);
    if (link.empty()) {
        StableSortValues(presentValues, descending);
    } else {
        presentKeys.reserve(presentValues.size());
        for (size_t i = 1; i < values.size(); ++i)
            if (present(i)) presentKeys.push_back(keys[i]);
        StableSortByKey(presentKeys, presentValues, descending);
    }
    std::vector<double> out(values.size(), 0);
    size_t j = 0;
    for (size_t i = 1; i < values.size(); ++i)
        out[i] = present(i) ? presentValues[j++] : kEmptyResult;
    return out;
}

}  // namespace korvane::worksheet::tools
