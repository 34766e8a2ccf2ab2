// exact_tests_computation.h: the exact tests of typed counts: the sign test, the laid-out
// hypergeometric distribution of a 2 by 2 table, and the matched-pairs statistics.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {

using platform::runtime::MissingValue;

struct SignTest {
    double n = 0, k = 0;  // after the exchange, n >= k
    double rare = 0;      // the count on the rarer side
    bool exact = false;   // one half to the power n did not underflow
    double p1 = MissingValue, p2 = MissingValue;
    double z = 0;
    int32_t fault = 0;  // 1: n not positive, or a negative count
};
SignTest ComputeSignTest(double n, double k);

// The table after the exchanges that make the first-row total the smallest margin.
struct ArrangedTable {
    int32_t a = 0, b = 0, c = 0, d = 0;
    int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0, n = 0;
};
ArrangedTable ArrangeTable(int32_t a, int32_t b, int32_t c, int32_t d);

struct FisherDistribution {
    bool laidOut = false;         // false: the running product passed 1e300
    std::vector<double> P, L, U;  // x = 0 .. r1
    double expected = 0;          // r1 c1 / n
    bool upperTail = false;
    double oneSided = MissingValue, twoSided = MissingValue, midP = MissingValue;
};
FisherDistribution ComputeFisherDistribution(const ArrangedTable& t);

struct MatchedPairs {
    double chi = MissingValue, corrected = MissingValue;
    double odds = MissingValue;  // f / g; MissingValue when g = 0 (unbounded)
    double lower = MissingValue, upper = MissingValue;
    bool upperUnbounded = false;
    double F = MissingValue, twoSided = MissingValue;
    int32_t fault = 0;  // 1: no discordant pairs, or a negative count
};
MatchedPairs ComputeMatchedPairs(double e, double f, double g, double h, double level);

}  // namespace korvane::analyses::counts
