// power_functions.h: power of correlation, t and two-proportion tests, the sample-size
// shortfall of two proportions and the exposure probability of matched case-control designs.
// Significance levels are two-sided; failures give MissingValue.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::numeric {

double FisherZ(double r);
double HotellingZ(double r, double n);
double FisherZForPower(double r, double n);
double CorrelationPower(double rho1, double rho0, double n, double alpha);

double PowerPairedT(double alpha, double delta, double sigma, double n);
double PowerUnpairedT(double alpha, double delta, double sigma, double n1, double ratio);
// Satterthwaite degrees of freedom; MissingValue where they cannot be formed.
double PowerUnpairedTUnequalVar(double alpha, double delta, double n1, double n2, double sigma1,
                                double sigma2);

// exact in: also solve for the continuity-corrected power; out: false when that failed and the
// normal approximation stands.
double PowerTwoProportions(double alpha, double x1, double x2, double n1, double n2, bool& exact);
double SampleSizeShortfallTwoProportions(double beta, double alpha, double pA, double pB, double nA,
                                         double r);
double SolveBetaTwoProportions(double beta1, double beta2, double alpha, double pA, double pB,
                               double nA, double r);

// p1 from p0, the odds ratio psi and the within-pair correlation phi; fault 1 when a pair
// probability falls outside [0, 1].
void MatchedCaseExposureProbability(double p0, double psi, double phi, double& p1, int32_t& fault);

}  // namespace korvane::numeric
