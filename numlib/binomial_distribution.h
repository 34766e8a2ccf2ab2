// binomial_distribution.h: internal forms of the binomial probabilities behind BINO, BINO2,
// BINOMID. SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_BINOMIAL_DISTRIBUTION_H
#define KORVANE_NUMLIB_BINOMIAL_DISTRIBUTION_H

#include <cstdint>

namespace korvane::numlib {

// P(X = r), P(X <= r) and P(X >= r) for X binomial(n, p), each summed from its own side.
struct BinomialTails {
    double eq;
    double le;
    double ge;
};

// Requires 0 <= p <= 1 and r <= n; r < 0 and p at 0 or 1 give the exact degenerate values.
BinomialTails BinomialTailProbabilities(int32_t n, double p, int32_t r);

// ln P(X = i) for 0 < p < 1 and 0 <= i <= n, formed from log-factorials.
double BinomialLogTerm(int32_t n, double p, int32_t i);

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_BINOMIAL_DISTRIBUTION_H
