// cornfield_limits.cpp: Cornfield limits of one odds ratio.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/cornfield_limits.h"

#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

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

void ComputeCornfieldLimits(double confidence, const StratumCells& t, double& estimate,
                            double& lower, double& upper, double metaCC) {
    if (t.b * t.c != 0) {
        estimate = t.a * t.d / (t.b * t.c);
    } else {
        StratumCells corrected;
        AddContinuityCorrection(t, corrected, metaCC);
        estimate = corrected.a * corrected.d / (corrected.b * corrected.c);
    }
    const double nt = t.a + t.c, nc = t.b + t.d;
    if ((t.a == 0 && t.b == 0) || (t.c == 0 && t.d == 0)) {
        lower = 0;
        upper = InfinityCode;
    } else if (t.a == 0 || t.d == 0) {
        lower = 0;
        double start = 0.01 / nc;
        upper = SearchCornfieldLimit(t.a, nt, t.b, nc, confidence, start, 1);
    } else if (t.c == 0 || t.b == 0) {
        upper = InfinityCode;
        double start = 100 * nt;
        lower = SearchCornfieldLimit(t.a, nt, t.b, nc, confidence, start, 0);
    } else {
        const double p1 = t.a / nt, p0 = t.b / nc;
        const double or0 = (p1 / (1 - p1)) / (p0 / (1 - p0));
        double start = or0 / 1.1;
        lower = SearchCornfieldLimit(t.a, nt, t.b, nc, confidence, start, 0);
        start = or0 * 1.1;
        upper = SearchCornfieldLimit(t.a, nt, t.b, nc, confidence, start, 1);
    }
}

}  // namespace korvane::numeric
