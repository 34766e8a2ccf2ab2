// cornfield_limits.cpp: Cornfield limits of one odds ratio.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/cornfield_limits.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

// Finds the limits of an odds ratio by trying one ratio after another and comparing the observed
// table with the one fitted to the same margins. SearchCornfieldLimit makes the walk, Walk adds
// whether it really moved to a crossing, and ComputeCornfieldLimits chooses starts and directions
// from the pattern of zero cells. ComputeStandInOddsRatioLimits relies on that verdict to turn to
// Woolf's formula.
double SearchCornfieldLimit(double a, double nt, double b, double nc, double confidence,
                            double& start, double upward) {
    int32_t fault = 0;
    const double one = 1;
    const double chi = lib::PPCHI2(&confidence, &one, &fault);
    if (fault != 0) {
        start = MissingValue;
        return 0;
    }
    const double p1 = a / nt;
    const double outcomes = a + b;
    double x2 = 0, psi = start, result = MissingValue;
    long steps = 0;
    while (x2 < chi) {
        const double A = (psi - 1) * nc;
        const double B = nt * psi + nc - outcomes * (psi - 1);
        const double C = -outcomes;
        // P0 is the root of A P^2 + B P + C = 0 that keeps the outcome total at odds ratio psi.
        // With nt = nc = outcomes = 10 and psi = 4: A = 30, B = 20, C = -10, so P0 = 1/3 and P1 =
        // 2/3, and 10/3 + 20/3 = 10.
        const double P0 = (std::sqrt(B * B - 4 * A * C) - B) / (2 * A);
        const double P1 = P0 * psi / (P0 * (psi - 1) + 1);
        const double deviation = (p1 - P1) * nt;
        const double value =
            deviation * deviation * (1 / (P1 * nt * (1 - P1)) + 1 / (P0 * nc * (1 - P0)));
        // A step whose arithmetic fails (psi = 1 exactly makes A = 0) keeps the last statistic.
        if (std::isfinite(value)) x2 = value;
        result = psi;
        psi = upward != 0 ? psi * 1.001 : psi / 1.001;
        if (++steps > 1'000'000) {
            result = MissingValue;
            break;
        }
    }
    start = psi;
    return result;
}

namespace {

// One walk, and whether it reached its limit: a walk whose first value is already beyond the
// crossing returns that start, which says nothing of where the limit lies.
double Walk(double a, double nt, double b, double nc, double confidence, double start,
            double upward, bool& reached) {
    const double from = start;
    const double limit = SearchCornfieldLimit(a, nt, b, nc, confidence, start, upward);
    // Combined with the old value, so one flag passed to two walks stays false once either has
    // failed.
    reached = reached && limit != MissingValue && limit != from;
    return limit;
}

}  // namespace

bool ComputeCornfieldLimits(double confidence, const StratumCells& t, double& estimate,
                            double& lower, double& upper, double metaCC) {
    if (t.b * t.c != 0) {
        estimate = t.a * t.d / (t.b * t.c);
    } else {
        StratumCells corrected;
        AddContinuityCorrection(t, corrected, metaCC);
        estimate = corrected.a * corrected.d / (corrected.b * corrected.c);
    }
    const double nt = t.a + t.c, nc = t.b + t.d;
    bool reached = true;
    // With no outcomes, or nothing but outcomes, the table says nothing about the ratio. No walk
    // is made, so reached stays true.
    if ((t.a == 0 && t.b == 0) || (t.c == 0 && t.d == 0)) {
        lower = 0;
        upper = InfinityCode;
    } else if (t.a == 0 || t.d == 0) {
        lower = 0;
        // The estimate is at the bottom of the range, so the walk climbs from far below: nc = 20
        // starts it at 0.0005. The next case mirrors this, descending from 100 nt.
        upper = Walk(t.a, nt, t.b, nc, confidence, 0.01 / nc, 1, reached);
    } else if (t.c == 0 || t.b == 0) {
        upper = InfinityCode;
        lower = Walk(t.a, nt, t.b, nc, confidence, 100 * nt, 0, reached);
    } else {
        const double p1 = t.a / nt, p0 = t.b / nc;
        // At or0 the fitted table equals the observed one and the statistic is 0, so the walks can
        // start 10 % to either side.
        const double or0 = (p1 / (1 - p1)) / (p0 / (1 - p0));
        lower = Walk(t.a, nt, t.b, nc, confidence, or0 / 1.1, 0, reached);
        upper = Walk(t.a, nt, t.b, nc, confidence, or0 * 1.1, 1, reached);
    }
    return reached;
}

StandInLimits ComputeStandInOddsRatioLimits(double confidence, double z, const StratumCells& cells,
                                            double& estimate, double& lower, double& upper,
                                            double metaCC) {
    if (ComputeCornfieldLimits(confidence, cells, estimate, lower, upper, metaCC))
        return StandInLimits::Cornfield;
    StratumCells t = cells;
    if (!(t.a > 0 && t.b > 0 && t.c > 0 && t.d > 0)) AddContinuityCorrection(t, t, metaCC);
    const double logOR = std::log(t.a * t.d / (t.b * t.c));
    // Cells 10, 5, 5, 10 with z = 1.96: ln 4 = 1.386 and the half-width is 1.518, giving limits of
    // about 0.88 and 18.3. z must belong to the same confidence as the walks.
    const double halfWidth = z * std::sqrt(1 / t.a + 1 / t.b + 1 / t.c + 1 / t.d);
    lower = std::exp(logOR - halfWidth);
    upper = std::exp(logOR + halfWidth);
    // With a = 0 and b c non-zero the estimate is exactly 0, while exp of the corrected cells
    // stays above it; lower then becomes 0.
    if (estimate != MissingValue) {
        lower = std::min(lower, estimate);
        upper = std::max(upper, estimate);
    }
    return StandInLimits::Woolf;
}

QString StandInLimitsNote(StandInLimits method) {
    return method == StandInLimits::Cornfield ? QStringLiteral(" * [Cornfield limits]")
                                              : QStringLiteral(" * [Woolf limits]");
}

}  // namespace korvane::numeric
