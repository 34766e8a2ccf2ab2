// grouped_covariance_computation.h: straight lines fitted to two or more series, the
// comparison of their slopes, the analysis of covariance and the means adjusted to a baseline x.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::glm {

// Some figure could not be formed (a series with Sxx = 0 or a single point, N - 2k <= 0,
// NP - k - 1 <= 0): it is MissingValue and the rest stands.
inline constexpr int32_t kCovarianceDegenerate = 1;

// One series: its x values and, at each, the outcome values (one, or several replicates).
// A point whose x is MissingValue is left out with its outcomes; a MissingValue outcome is left
// out, and a point left without outcomes takes no part.
struct CovarianceSeries {
    QString title;
    std::vector<double> x;
    std::vector<std::vector<double>> y;  // [point][replicate]
};

struct SlopePair {
    int32_t i = 0, j = 0;  // series numbers from 1, i < j
    double bi = platform::runtime::MissingValue, bj = platform::runtime::MissingValue;
    // b_i - b_j, its interval and the t that tests it, all of one sign.
    double difference = platform::runtime::MissingValue;
    double lower = platform::runtime::MissingValue, upper = platform::runtime::MissingValue;
    double t = platform::runtime::MissingValue;  // (b_i - b_j) / SE
    double p = platform::runtime::MissingValue;  // two-sided
};

struct AdjustedMeanPair {
    int32_t i = 0, j = 0;
    double difference = platform::runtime::MissingValue;  // D, signed
    double lower = platform::runtime::MissingValue, upper = platform::runtime::MissingValue;
    double t = platform::runtime::MissingValue;
    double p = platform::runtime::MissingValue;
};

struct GroupedCovarianceResult {
    int32_t k = 0;
    double N = 0;   // observations
    double NP = 0;  // x values
    // Per series, index from 0 (series 1 at 0).
    std::vector<int32_t> points;                   // N_i
    std::vector<std::vector<int32_t>> replicates;  // m_ip of the points kept
    std::vector<std::vector<double>> keptX;        // the points kept
    std::vector<std::vector<std::vector<double>>> keptY;
    std::vector<double> meanX, meanY, slope, intercept;
    std::vector<double> adjustedMean, adjustedSE;
    // Comparison of slopes.
    double COM = platform::runtime::MissingValue, Fcom = platform::runtime::MissingValue,
           Pcom = platform::runtime::MissingValue;
    double BET = platform::runtime::MissingValue, BETms = platform::runtime::MissingValue,
           Fbet = platform::runtime::MissingValue, Pbet = platform::runtime::MissingValue;
    double Esep = platform::runtime::MissingValue, s2 = platform::runtime::MissingValue;
    double Wyy = platform::runtime::MissingValue;
    int32_t slopeDf = 0;               // N - 2k
    bool commonNotSignificant = true;  // P_com > 0.05, or not formed
    bool slopesNotDifferent = true;    // P_bet > 0.05, or not formed
    std::vector<SlopePair> slopePairs;
    // Analysis of covariance: between, within, total.
    double Byy = 0, Bxy = 0, Bxx = 0, Vyy = 0, Vxy = 0, Vxx = 0, Tyy = 0, Txy = 0, Txx = 0;
    double ET = platform::runtime::MissingValue, EW = platform::runtime::MissingValue,
           EB = platform::runtime::MissingValue, EBms = platform::runtime::MissingValue;
    double s2w = platform::runtime::MissingValue, Fadj = platform::runtime::MissingValue,
           Padj = platform::runtime::MissingValue;
    int32_t adjustedDf = 0;                                // NP - k - 1
    double commonSlope = platform::runtime::MissingValue;  // b_c
    double baseline = platform::runtime::MissingValue;     // x0
    double confidence = 0.95;
    std::vector<AdjustedMeanPair> meanPairs;
    int32_t fault = 0;
};

// The mean of x over every observation (replicates weigh), the default baseline; MissingValue
// without observations.
double CovarianceBaselineMean(const std::vector<CovarianceSeries>& series);

// confidence as a fraction; baseline MissingValue takes CovarianceBaselineMean.
GroupedCovarianceResult ComputeGroupedCovariance(const std::vector<CovarianceSeries>& series,
                                                 double confidence, double baseline);

}  // namespace korvane::analyses::glm
