// fisher_exact_computation.h: Fisher's exact test of a 2 x 2 table: the direct tail sums with
// mid-P, the hypergeometric fallback for tables whose extreme probability does not fit, and the
// lower cumulative hypergeometric probability.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::tables {

// P(X <= K) for X the marked items in a sample of L from N items of which M are marked (L and
// M are interchangeable). upperTail receives P(X > K) when the sum ran from the top, -99 when
// it ran from the bottom, and is left alone on the trivial paths. fault: 0, 1 L < 1, 2 M < 0,
// 3 N < L, 4 N < M (result -99). Terms below the underflow threshold are scaled, then dropped.
double ComputeHypergeometricCdf(int32_t K, int32_t L, int32_t M, int32_t N, double& upperTail,
                                int32_t& fault);

// One- and two-sided exact P of the table a b / c d without the direct sums: the tail of the
// cell at or above its expectation, and the mirror tail as far below it. fault 10 when a
// margin is 0 (the P values are not written), 1 to 4 from ComputeHypergeometricCdf. The
// counts calculator's expanded Fisher-Irwin screen calls it directly.
void ComputeFisherExactP(int32_t a, int32_t b, int32_t c, int32_t d, double& oneSided,
                         double& twoSided, int32_t& fault);

struct FisherExactResult {
    int32_t a = 0, b = 0, c = 0, d = 0;  // rearranged: a <= d, b <= c
    int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0, n = 0;
    bool emptyMargin = false;  // a margin below 1: nothing more was computed
    double expected = platform::runtime::MissingValue;  // r1 c1 / n
    bool direct = false;  // the direct sums (else the fallback gave the P values)
    bool upper = false;   // the one-sided tail is the upper one
    double P1 = platform::runtime::MissingValue, P1doubled = platform::runtime::MissingValue;
    double P2 = platform::runtime::MissingValue;
    double midP = platform::runtime::MissingValue, midPdoubled = platform::runtime::MissingValue;
    int32_t fallbackFault = 0;
};

// The whole test as the Fisher report shows it. The direct path's running product is tested
// before each factor and after the last, so a product that overflows takes the fallback.
FisherExactResult ComputeFisherExactTest(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace korvane::analyses::tables
