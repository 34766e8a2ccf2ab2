// tail_areas.h: upper-tail probabilities of the chi-square, F, t, Kendall and Spearman
// statistics, and critical values for a confidence level or tail probability.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::numeric {

// Every upper tail here is computed directly, never as 1 minus a lower tail, so that a small
// P keeps its digits down to the smallest doubles.

// P(chi2(df) >= chi2); MissingValue for a missing statistic or a library fault.
double ChiSquareTailP(double chi2, double df);
// P(Z >= z) for a standard normal Z; MissingValue for a missing z.
double NormalTailP(double z);
// P(|Z| >= |z|) = 2 P(Z >= |z|); MissingValue for a missing z.
double NormalTwoSidedP(double z);
// P(F(df1, df2) >= F), df1 the numerator; F = 0 gives 1, F < 0 MissingValue.
double FTailP(double F, double df1, double df2);
// P(T(df) >= t) for either sign of t.
double TTailP(double t, double df);
// P(|T(df)| >= |t|) = 2 P(T >= |t|); MissingValue for a missing t or a library fault.
double TTwoSidedP(double t, double df);
// Two-sided critical value for a confidence fraction: normal when df = 0, else Student t.
void QuantileForConfidence(int32_t df, double& value, double confidence, double& alpha);

// P(S' >= S) of Kendall's score for n untied pairs: exact for n <= 50, Edgeworth series above.
// Sets fault (never clears it): 1 n < 2, 2 no memory, 3 |S| > n(n - 1)/2; the result is then 0.
double KendallTailP(int32_t S, int32_t n, int32_t& fault);
// Two-sided P of Kendall's score: twice the smaller of P(S' >= S) and P(S' <= S), at most 1.
// Faults as KendallTailP.
double KendallTwoSidedP(int32_t S, int32_t n, int32_t& fault);

// The largest score S whose upper tail is still at least alpha (within 1E-14); returns
// tau = S / (n(n - 1)/2), leaves S and its tail P. fault 1 when no score from 3 up qualifies.
double KendallCriticalTau(double alpha, double& P, int32_t& S, int32_t n, int32_t& fault);
// The largest sum of squared rank differences D with P(D' < D) below alpha (within 1E-14);
// returns rho = 1 - D / (n(n^2 - 1)/6), leaves D and P. fault 1 when none from 3 up qualifies.
double SpearmanCriticalRho(double alpha, double& P, int32_t& D, int32_t n, int32_t& fault);

}  // namespace korvane::numeric
