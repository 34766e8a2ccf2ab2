// prospective_risk_computation.cpp: risk ratio, risk difference and attributable risk.
//
// Computes: RR = p1/p2 with Koopman's score limits, p1 - p2 with Miettinen-Nurminen limits
// (numeric services), the power of the comparison of two proportions at alpha = 1 - level,
// and the population attributable risk (RR - 1) pe / ((RR - 1) pe + 1) with the variance of
// Walter (1976, Biometrics 32:829).
// Special cases: no exposed or unexposed subjects, or no outcome among the unexposed: no
// relative risk.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/prospective_risk_computation.h"

#include <cmath>

#include "numeric/power_functions.h"
#include "numeric/proportion_intervals.h"

namespace korvane::analyses::counts {

ProspectiveRisk ComputeProspectiveRisk(double a, double b, double c, double d, double level,
                                       double z) {
    ProspectiveRisk r;
    if (a < 0 || b < 0 || c < 0 || d < 0) {
        r.fault = kNegativeCount;
        return r;
    }
    r.N1 = a + c;
    r.N2 = b + d;
    r.N = r.N1 + r.N2;
    if (r.N1 <= 0 || r.N2 <= 0 || b <= 0) {
        r.fault = kNoRelativeRisk;
        return r;
    }
    const double p1 = a / r.N1, p2 = b / r.N2;
    r.rr = p1 / p2;
    r.difference = p1 - p2;
    numeric::DifferenceOfProportionsCI(int32_t(std::nearbyint(a)), int32_t(std::nearbyint(r.N1)),
                                       int32_t(std::nearbyint(b)), int32_t(std::nearbyint(r.N2)),
                                       r.dLower, r.dUpper, z, 100 * level);
    bool exact = true;
    r.power = numeric::PowerTwoProportions(1 - level, a, b, r.N1, r.N2, exact);
    numeric::RatioOfProportionsCI(b, a, r.N2, r.N1, z, r.rrLower, r.rrUpper);
    return r;
}

AttributableRisk ComputeAttributableRisk(double a, double b, double c, double d, double rr,
                                         double pe, double z) {
    AttributableRisk p;
    const double N = a + b + c + d;
    p.par = (rr - 1) * pe / ((rr - 1) * pe + 1);
    const double V =
        b * N * (a * d * (N - b) + b * b * c) / (std::pow(a + b, 3) * std::pow(b + d, 3));
    p.lower = p.par - z * std::sqrt(V);
    p.upper = p.par + z * std::sqrt(V);
    return p;
}

}  // namespace korvane::analyses::counts
