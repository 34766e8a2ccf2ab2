// saddle_point.h: the saddle-point forms of binomial and Poisson point probabilities and their
// parts (Stirling's error term and the deviance).
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_SADDLE_POINT_H
#define KORVANE_NUMLIB_SADDLE_POINT_H

#include <cstdint>

namespace korvane::numlib {

// ln n! - ln(sqrt(2 pi n) (n/e)^n) for a whole number n >= 1.
double StirlingError(double n);

// x ln(x/m) + m - x for x >= 0, m > 0, with full relative accuracy when x is near m.
double Deviance(double x, double m);

// Deviance(x, n p) for n p not rounded: the rounding of the product (and of q = 1 - p, when
// `complement`, p being given) is carried to first order, as d/dm Deviance(x, m) = 1 - x/m.
double DevianceOfProduct(double x, double n, double p, bool complement);

// e^(y^2) erfc(y) for y >= 0.
double ScaledErfc(double y);

// ln P(X = k) for X binomial(n, p), 0 < p < 1, 0 <= k <= n; q = 1 - p given by the caller.
double LogBinomialPoint(int32_t n, double p, double q, int32_t k);

// ln P(X = k) for X Poisson(mean), mean > 0, k >= 0.
double LogPoissonPoint(int32_t k, double mean);

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_SADDLE_POINT_H
