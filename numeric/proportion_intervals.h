// proportion_intervals.h: confidence intervals for one binomial proportion (exact), the
// difference of two proportions (Miettinen-Nurminen score) and their ratio (Koopman score).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::numeric {

// Marks an unbounded limit; reports print it as "infinity".
inline constexpr double InfinityCode = -2147483647.0;

// Clopper-Pearson limits of x/n at confidence c (fraction); note " [97.5% one-sided CI]" for
// x = 0 or x = n, else empty. A failed quantile leaves that limit MissingValue.
void ExactBinomialCI(double x, double n, double& lower, double& upper, double c, QString& note);

// Score interval of r1/n1 - r2/n2 with the normal critical value z; invalid counts or a failed
// restricted fit give MissingValue limits. percent is accepted and not used (z sets the width).
void DifferenceOfProportionsCI(int32_t r1, int32_t n1, int32_t r2, int32_t n2, double& lower,
                               double& upper, double z, double percent);

// Koopman's score interval of (x2/n2)/(x1/n1) (Biometrics 1984;40:513-517), solved on the
// counts as they stand, a group with every subject an event included: the ratios on either side
// of the estimate where Pearson's chi-square of the table fitted under that ratio reaches z^2.
// x2 = 0 gives a lower limit of 0, x1 = 0 an upper limit of InfinityCode (both for no events in
// either group); an empty group or a count outside 0..n gives MissingValue limits.
void RatioOfProportionsCI(double x1, double x2, double n1, double n2, double z, double& lower,
                          double& upper);

// The ratio (x2/n2)/(x1/n1) whose limits RatioOfProportionsCI gives: 0 over a positive
// proportion is 0, a positive one over 0 InfinityCode; 0/0 or an empty group MissingValue.
double RatioOfProportions(double x1, double x2, double n1, double n2);

// The maximum-likelihood midpoint m (p1 = m + delta/2, p2 = m - delta/2) for the counts under
// p1 - p2 = delta; false when no such pair exists.
bool RestrictedMleForDifference(double r1, double n1, double r2, double n2, double delta,
                                double& m);

}  // namespace korvane::numeric
