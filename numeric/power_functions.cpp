// power_functions.cpp: power and sample-size functions.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/power_functions.h"

#include <algorithm>
#include <cmath>

#include "numeric/numeric_utilities.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

double Phi(double x) { return lib::ALNORM(&x); }

// Lower-tail normal quantile; MissingValue on the library's fault.
double NormalQuantile(double p) {
    int32_t fault = 0;
    const double z = lib::GAUINV(&p, &fault);
    return fault != 0 ? MissingValue : z;
}

double UpperT(double p, double df) { return lib::TFROMP(&p, &df); }

}  // namespace

double FisherZ(double r) {
    if (r == MissingValue || !(std::fabs(r) < 1)) return MissingValue;
    return 0.5 * std::log((1 + r) / (1 - r));
}

double HotellingZ(double r, double n) {
    if (r < -1 || r > 1 || n <= 0) return MissingValue;
    const double z = FisherZ(r);
    if (z == MissingValue) return MissingValue;  // r = +-1 has no transform to correct
    return z - (3 * z + r) / (4 * n);
}

double FisherZForPower(double r, double n) {
    if (r < -1 || r > 1 || n <= 1) return MissingValue;
    const double z = HotellingZ(r, n);
    if (z == MissingValue) return MissingValue;
    return z - (3 * z + r) / (4 * n) + r / (2 * (n - 1)) + 3 * r / (8 * (n - 1) * (n - 1));
}

double CorrelationPower(double rho1, double rho0, double n, double alpha) {
    const double a = FisherZForPower(rho1, n), b = FisherZForPower(rho0, n);
    if (a == MissingValue || b == MissingValue) return MissingValue;
    const double za = NormalQuantile(1 - alpha / 2);
    if (za == MissingValue) return MissingValue;
    return Phi(std::fabs(a - b) * std::sqrt(n - 1) - za);
}

double PowerPairedT(double alpha, double delta, double sigma, double n) {
    if (sigma == 0 || n <= 1) return MissingValue;
    const double t = UpperT(alpha / 2, n - 1);
    if (t == MissingValue) return MissingValue;
    const double se = sigma / std::sqrt(n), c = t * se;
    const double p1 = TTailP((delta - c) / se, n - 1), p2 = TTailP((delta + c) / se, n - 1);
    if (p1 == MissingValue || p2 == MissingValue) return MissingValue;
    return 1 - (p1 - p2);
}

double PowerUnpairedT(double alpha, double delta, double sigma, double n1, double ratio) {
    if (sigma == 0 || n1 <= 0 || ratio <= 0) return MissingValue;
    const double k = std::sqrt((1 / ratio + 1) / n1), df = (ratio + 1) * n1 - 2;
    const double t = UpperT(alpha / 2, df);
    if (t == MissingValue) return MissingValue;
    const double c = t * sigma * k;
    const double p1 = TTailP((delta - c) / (k * sigma), df),
                 p2 = TTailP((c + delta) / (k * sigma), df);
    if (p1 == MissingValue || p2 == MissingValue) return MissingValue;
    return 1 - (p1 - p2);
}

double PowerUnpairedTUnequalVar(double alpha, double delta, double n1, double n2, double sigma1,
                                double sigma2) {
    // The divisions below fail for a group of one or no spread; say so instead of raising.
    if (n1 <= 1 || n2 <= 1) return MissingValue;
    const double v = sigma1 * sigma1 / n1 + sigma2 * sigma2 / n2;
    if (!(v > 0)) return MissingValue;
    const double s14 = std::pow(sigma1, 4), s24 = std::pow(sigma2, 4);
    const double df = 1 / (s14 / (n1 * n1 * v * v * (n1 - 1)) + s24 / (n2 * n2 * v * v * (n2 - 1)));
    const double t = UpperT(alpha / 2, df);
    if (t == MissingValue) return MissingValue;
    return TTailP(t - delta / std::sqrt(v), df);
}

double SampleSizeShortfallTwoProportions(double beta, double alpha, double pA, double pB, double nA,
                                         double r) {
    const double qa = NormalQuantile(alpha / 2), qb = NormalQuantile(beta);
    if (qa == MissingValue || qb == MissingValue) return MissingValue;
    const double za = -qa, zb = -qb;
    const double pbar = (pA + r * pB) / (1 + r), qbar = 1 - pbar, qA = 1 - pA, qB = 1 - pB;
    const double d = pB - pA;
    const double m =
        std::pow(za * std::sqrt((1 / r + 1) * pbar * qbar) + zb * std::sqrt(qB * pB / r + qA * pA),
                 2) /
        (d * d);
    const double result =
        (m / 4) * std::pow(1 + std::sqrt(1 + 2 * (r + 1) / (r * m * std::fabs(d))), 2) - nA;
    return std::isfinite(result) ? result : MissingValue;
}

double SolveBetaTwoProportions(double beta1, double beta2, double alpha, double pA, double pB,
                               double nA, double r) {
    const double tol = 2E-6 * MinOfTwoDoubles(pB, 1 - pB);
    const double f2 = SampleSizeShortfallTwoProportions(beta2, alpha, pA, pB, nA, r);
    const double f1 = SampleSizeShortfallTwoProportions(beta1, alpha, pA, pB, nA, r);
    if (f1 == MissingValue || f2 == MissingValue || f1 * f2 >= 0) return MissingValue;
    double root, dx;
    if (f1 < 0) {
        root = beta1;
        dx = beta2 - beta1;
    } else {
        root = beta2;
        dx = beta1 - beta2;
    }
    for (int i = 0; i < 400; ++i) {
        dx /= 2;
        const double mid = root + dx;
        const double f = SampleSizeShortfallTwoProportions(mid, alpha, pA, pB, nA, r);
        if (f == MissingValue) return MissingValue;
        if (f <= 0) root = mid;
        if (std::fabs(dx) < tol || f == 0) return root;
    }
    return MissingValue;
}

double PowerTwoProportions(double alpha, double x1, double x2, double n1, double n2, bool& exact) {
    if (n1 == 0 || n2 == 0) return MissingValue;
    const double pA = x1 / n1, pB = x2 / n2, r = n2 / n1, nA = n1;
    const double q = NormalQuantile(alpha / 2);
    if (q == MissingValue) return MissingValue;
    const double za = -q;
    const double pbar = (r * pB + pA) / (r + 1), qbar = 1 - pbar, qA = 1 - pA, qB = 1 - pB;
    const double s0 = std::sqrt(pbar * qbar * (1 / r + 1) / nA),
                 s1 = std::sqrt((pB * qB / r + pA * qA) / nA);
    const double u1 = (-za * s0 - (pB - pA)) / s1, u2 = (za * s0 - (pB - pA)) / s1;
    const double beta = Phi(u2) - Phi(u1);
    double power = 1 - beta;
    if (!std::isfinite(power)) return MissingValue;
    if (exact) {
        const double b = SolveBetaTwoProportions(beta, 1 - alpha, alpha, pA, pB, nA, r);
        if (b == MissingValue)
            exact = false;
        else
            power = 1 - b;
    }
    return power;
}

void MatchedCaseExposureProbability(double p0, double psi, double phi, double& p1, int32_t& fault) {
    const double q0 = 1 - p0, pm = psi - 1;
    const double T1 = 2 * psi * psi * p0 * p0 + 2 * psi * p0 * q0 + pm * pm * p0 * q0 * phi * phi;
    const double R = std::sqrt(phi * phi * pm * pm + 4 * psi);
    const double T2 = pm * p0 * q0 * phi * R;
    const double D = 2 * ((psi * p0 + q0) * (psi * p0 + q0) + pm * pm * phi * phi * p0 * q0);
    p1 = (T1 - T2) / D;
    const double q1 = 1 - p1;
    const double s = phi * std::sqrt(p1 * p0 * q0 * q1);
    const double cells[4] = {p1 * p0 + s, q1 * q0 + s, p1 * q0 - s, q1 * p0 - s};
    const double lo = *std::min_element(cells, cells + 4), hi = *std::max_element(cells, cells + 4);
    fault = !(lo >= 0) || !(hi <= 1) ? 1 : 0;
}

}  // namespace korvane::numeric
