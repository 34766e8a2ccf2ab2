// stratified_tables.h: the table of stratified 2 x 2 counts, the per-stratum result vectors,
// the inclusion rule, the continuity correction with its report note, and the per-stratum
// odds-ratio and relative-risk limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::numeric {

// One stratum: a treated with the outcome, b control with the outcome, c treated without, d
// control without. Every cell is non-negative.
struct StratumCells {
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
};

// Strata in the order they were selected; stratum i of the reports is element i - 1.
using MetaStratumTable = std::vector<StratumCells>;

// Parallel per-stratum results, sized by Resize. An excluded stratum has estimate MissingValue,
// lower 0 and upper InfinityCode. Flags are True (-1) or 0.
struct StratumLimitArrays {
    std::vector<double> StratumEstimates;
    std::vector<double> StratumLower;
    std::vector<double> StratumUpper;
    std::vector<double> FixedWeights;
    std::vector<double> RandomWeights;
    std::vector<double> StratumTotals;
    std::vector<int16_t> CorrectedFlags;
    std::vector<int32_t> LowerMissingFlags;
    std::vector<int32_t> UpperMissingFlags;
    void Resize(std::size_t k);
    // Stratum i as excluded: estimate MissingValue, limits 0 and InfinityCode, flags 0.
    void MarkExcluded(std::size_t i);
};

// The meta-analysis settings the pooling operations read (the caller copies them from the
// settings file).
struct MetaPoolingOptions {
    // Strictly between 0 and 1: added as it is; 0: 0.5; TreatmentArmCode: the treatment-arm
    // correction; anything else: 0.5.
    double MetaCC = 0;
    bool MetaExact = false;  // exact per-stratum limits and I-squared interval
    // The notes of corrected strata read "late CC"; the pooled odds-ratio sums take the observed
    // counts whatever this holds.
    bool MetaDelay = false;
};

inline constexpr double TreatmentArmCode = -9;

// True unless a = b = 0 or c = d = 0.
bool IsStratumIncluded(const MetaStratumTable& table, int32_t i);
bool IsStratumIncluded(const StratumCells& cells);
// The corrected cells; out may be in.
void AddContinuityCorrection(const StratumCells& in, StratumCells& out, double metaCC);
// "* (excluded)", or the label (when withLabels) followed by " [CC = ...]" for a corrected stratum.
QString FormatContinuityCorrectionNote(const MetaStratumTable& table, int32_t i, bool withLabels,
                                       const std::vector<int16_t>& correctedFlags,
                                       const std::vector<QString>& labels, double metaCC);

// Woolf limits of each included stratum's odds ratio (cells corrected when one is 0); excluded
// strata get 0 and InfinityCode.
void StratumOddsRatioLimits(const MetaStratumTable& table, int32_t k, double Z,
                            std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                            double metaCC);
// Log limits of each included stratum's relative risk; excluded strata keep what they hold.
void StratumRelativeRiskLimits(const MetaStratumTable& table, int32_t k, double Z,
                               std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                               double metaCC);
// The same limits, with the standard error of each stratum's log ratio that they were built
// from in StratumLogStandardErrors (MissingValue where a stratum has no limits of its own).
void StratumOddsRatioLimits(const MetaStratumTable& table, int32_t k, double Z,
                            std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                            std::vector<double>& StratumLogStandardErrors, double metaCC);
void StratumRelativeRiskLimits(const MetaStratumTable& table, int32_t k, double Z,
                               std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                               std::vector<double>& StratumLogStandardErrors, double metaCC);
// Exact conditional limits of one stratum's odds ratio from the uncorrected cells; a flag is
// True (-1) when its limit is MissingValue, including when the exact computation gives nothing.
void ExactStratumOddsRatioLimits(double confidence, const StratumCells& cells, double& estimate,
                                 double& lower, double& upper, int32_t& lowerMissing,
                                 int32_t& upperMissing);

}  // namespace korvane::numeric
