// log_rank_computation.h: the log-rank (Peto) and generalised Wilcoxon tests of k groups,
// stratum by stratum and pooled over strata: weighted observed-minus-expected events, their
// variance matrix, chi-square and trend statistics, observed-to-expected ratios, pairwise hazard
// ratios, and for two groups without strata the exact conditional hazard ratio.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "numeric/exact_conditional.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::survival {

using platform::runtime::MissingValue;

enum WilcoxonWeighting : int32_t { kPetoPrentice = 1, kGehanBreslow = 2, kTaroneWare = 3 };

// The rebuilt data of the selection: columns group (1..k or MissingValue), time, event code and
// stratum (1..S, 0 without strata, MissingValue), rows 1..rowCount.
struct LogRankInput {
    const std::vector<double>* group = nullptr;
    const std::vector<double>* time = nullptr;
    const std::vector<double>* event = nullptr;
    const std::vector<double>* stratum = nullptr;
    int32_t rowCount = 0;
    int32_t groupCount = 2;
    int32_t stratumCount = 0;
    std::vector<double> trendScores;  // 1..k, read when k >= 3
    double z = 1.959963984540054;
    double confidence = 0.95;
    int32_t weighting = kPetoPrentice;
    bool exact = true;  // the exact hazard ratio where it applies
};

struct HazardRatioPair {
    int32_t g = 0, h = 0;
    double ratio = MissingValue, lower = MissingValue, upper = MissingValue;
};

// One test of one stratum, with what the report shows after it. Arrays are used from 1.
struct LogRankSection {
    int32_t stratum = 0;  // 1..S, 0 without strata
    bool wilcoxon = false;
    int32_t events = 0;  // of all groups in the stratum
    std::vector<int32_t> groupEvents;
    std::vector<double> expected, statistic, ratio;
    std::vector<std::vector<double>> variance;
    double chiSquare = MissingValue, trend = MissingValue;
    // Pooled over the strata, in the last stratum of a stratified run.
    bool pooled = false;
    std::vector<double> observedTotal, expectedTotal, pooledRatio;
    double pooledChiSquare = MissingValue, pooledTrend = MissingValue;
    // The log-rank test of the last (or only) stratum.
    bool hazards = false;
    std::vector<HazardRatioPair> pairs;
    bool exactBlock = false;  // two groups without strata
    numeric::ExactConditionalOutputs exactResults;
    bool exactOk = false;
};

// Puts the groups in the order their scores follow: by value when every group's label reads
// as a number (so "2" comes before "10"), else as they first appear. codes (used from 1) holds
// each group's category number and labels the category labels; the group numbers 1..k of
// groups (used from 1; MissingValue kept) are renumbered to match, and codes reordered with them.
void OrderGroupsByValue(std::vector<double>& codes, const std::vector<QString>& labels,
                        std::vector<double>& groups);

// The sections in report order: for each stratum the log-rank test, then the Wilcoxon test.
std::vector<LogRankSection> ComputeLogRankTests(const LogRankInput& input);

// The quadratic form of the statistic over the first k - 1 groups with the inverse of that
// block of the variance; MissingValue when the block is singular.
double LogRankChiSquare(const std::vector<double>& statistic,
                        const std::vector<std::vector<double>>& variance, int32_t k);

}  // namespace korvane::analyses::survival
