// incomplete_beta_asymptotic.h: the regularized incomplete beta ratio for two large
// parameters near the mean, by its uniform asymptotic expansion.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_INCOMPLETE_BETA_ASYMPTOTIC_H
#define KORVANE_NUMLIB_INCOMPLETE_BETA_ASYMPTOTIC_H

namespace korvane::numlib {

// I_x(a, b) for a, b >= 100 with x at or below the mean (lambda = (a + b)(1 - x) - b >= 0, so
// the ratio is the smaller tail), given the deviance sum f = a ln(a/(a - lambda)) - lambda +
// b ln(b/(b + lambda)) + lambda, which the caller forms without cancellation.
double IncompleteBetaAsymptotic(double a, double b, double f);

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_INCOMPLETE_BETA_ASYMPTOTIC_H
