// ratio_limit_cases.h: one table of ratios of two proportions with Koopman's score limits, a
// group with every subject an event, a group with none and neither, that each window printing
// the shared ratio interval runs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>

#include "numeric/proportion_intervals.h"

namespace korvane::testing {

// The ratio (x2/n2) / (x1/n1) with its 95% limits on the counts as they stand, and on the
// cells with 0.5 added to each (x + 0.5 of n + 1), which a stratum with a zero cell prints.
struct RatioLimitCase {
    const char* what;
    double x1, n1, x2, n2;
    double estimate, lower, upper;
    double correctedEstimate, correctedLower, correctedUpper;
    bool AnyZeroCell() const { return x1 == 0 || x2 == 0 || x1 == n1 || x2 == n2; }
};

// R 4.2, Rscript tests/support/ratio_limit_cases.R: Koopman (Biometrics 1984;40:513-517) coded
// afresh, the restricted p1 under p2 = theta p1 by uniroot(tol = 1e-16) on its score, Pearson's
// chi-square of the fitted table, the limits by uniroot(tol = 1e-14) on log theta where it
// equals qnorm(0.975)^2, 0 for x2 = 0 and Inf for x1 = 0. Inf marks an unbounded value.
inline constexpr double kUnbounded = INFINITY;
inline constexpr RatioLimitCase kRatioLimitCases[] = {
    {"second group all events", 10, 20, 20, 20, 2, 1.42714022751469, 3.34115153662413,
     1.95238095238095, 1.37195121893015, 3.22769085319246},
    {"second group all events, unequal sizes", 3, 30, 15, 15, 10, 3.90303570081169,
     28.9018270348354, 8.58035714285714, 3.57059064409275, 23.0439295850278},
    {"both groups tiny, one all events", 1, 2, 1, 1, 2, 0.326693553961404, 10.5785173502541, 1.5,
     0.319857856403221, 6.59208965337057},
    {"first group all events", 20, 20, 10, 20, 0.5, 0.299298008198212, 0.700701991801788,
     0.51219512195122, 0.30981901473337, 0.728888889198116},
    {"second group without events", 10, 20, 0, 20, 0, 0, 0.332176840146846, 0.0476190476190476,
     0.00488893076169407, 0.406407425000376},
    {"first group without events", 0, 20, 5, 20, kUnbounded, 1.45291812851062, kUnbounded, 11,
     1.20172333583793, 110.760164452628},
    {"neither", 10, 40, 15, 30, 2, 1.06476311321183, 3.8311433628008, 1.95238095238095,
     1.05467710027768, 3.6823300019875},
};

// A figure as the reports print it at six decimal places, trailing zeros dropped: "infinity"
// for an unbounded one.
// As the report prints a limit at 6 decimals: 6 decimals from 1 up, 6 significant digits
// below, in E form below 0.001.
inline QString Printed(double x) {
    if (std::isinf(x)) return QStringLiteral("infinity");
    if (x != 0 && std::fabs(x) < 0.001) return QString::number(x, 'e', 5).toUpper();
    if (x != 0 && std::fabs(x) < 1) return QString::number(x, 'g', 6);
    QString t = QString::number(x, 'f', 6);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

// A computed limit against the table, to 1e-10 relatively (the table's roots are to 1e-14);
// an unbounded one must be InfinityCode.
inline bool LimitMatches(double got, double want) {
    if (std::isinf(want)) return got == numeric::InfinityCode;
    return std::fabs(got - want) <= 1e-10 * std::max(1.0, std::fabs(want));
}

}  // namespace korvane::testing
