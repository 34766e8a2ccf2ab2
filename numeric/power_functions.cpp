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

constexpr double kLnSqrtPi = 0.572364942924700087071713675677;
constexpr double kSqrtTwoOverPi = 0.797884560802865355879892119869;

// P(T <= t) for a non-central t with whole df >= 1 (AS 5 in the library); MissingValue on its
// fault.
double NoncentralTLowerWhole(double t, int32_t df, double delta) {
    int32_t fault = 0;
    const double p = lib::PNCT(&t, &df, &delta, &fault);
    return fault != 0 ? MissingValue : p;
}

// P(T <= t) for a non-central t with real df >= 1 and non-centrality delta: AS 243 (Lenth,
// Applied Statistics 38, 1989, 185-189), the Poisson mixture of incomplete beta ratios,
// summed until its error bound is below 1e-12. The Welch degrees of freedom are fractional,
// which PNCT's integer df cannot take. Past |delta| = 37 the first Poisson weight
// exp(-delta^2/2) underflows; there the whole-df values on either side are interpolated
// (at df 1, delta 40 a normal approximation would put the power at 0.99962 for 0.99830).
double NoncentralTLower(double t, double df, double delta) {
    if (std::fabs(delta) > 37) {
        const double below = std::floor(df), w = df - below;
        const double lo = NoncentralTLowerWhole(t, static_cast<int32_t>(below), delta);
        if (w == 0 || lo == MissingValue) return lo;
        const double hi = NoncentralTLowerWhole(t, static_cast<int32_t>(below) + 1, delta);
        return hi == MissingValue ? MissingValue : (1 - w) * lo + w * hi;
    }
    const bool negative = t < 0;
    const double tt = negative ? -t : t, del = negative ? -delta : delta;
    double tnc = 0;
    const double x = tt * tt / (tt * tt + df);
    if (x > 0) {
        const double lambda = del * del;
        double p = 0.5 * std::exp(-0.5 * lambda);
        double q = kSqrtTwoOverPi * p * del;
        double s = 0.5 - p;
        double a = 0.5;
        const double b = 0.5 * df;
        // (1 - x)^b and 1 - (1 - x)^b without the cancellation near x = 0.
        const double log_rxb = b * std::log1p(-x);
        const double rxb = std::exp(log_rxb);
        const double half_b = 0.5 + b;
        const double albeta = kLnSqrtPi + lib::ALOGAM(&b) - lib::ALOGAM(&half_b);
        int32_t fault = 0;
        double xodd = lib::BETAIN(&x, &a, &b, &fault);
        double godd = 2 * rxb * std::exp(a * std::log(x) - albeta);
        double xeven = -std::expm1(log_rxb);
        double geven = b * x * rxb;
        tnc = p * xodd + q * xeven;
        // The bound shrinks with the Poisson tail s; 1000 terms cover delta up to 37.
        for (int j = 1; j <= 1000; ++j) {
            a += 1;
            xodd -= godd;
            xeven -= geven;
            godd *= x * (a + b - 1) / a;
            geven *= x * (a + b - 0.5) / (a + 0.5);
            p *= lambda / (2 * j);
            q *= lambda / (2 * j + 1);
            s -= p;
            tnc += p * xodd + q * xeven;
            if (2 * s * (xodd - godd) <= 1e-12) break;
        }
    }
    tnc += Phi(-del);
    return negative ? 1 - tnc : tnc;
}

// The power of a two-sided t test at level alpha: the chance that a non-central t with df
// degrees of freedom and non-centrality ncp falls beyond either critical value.
double TwoSidedTPower(double alpha, double df, double ncp) {
    if (!(df >= 1)) return MissingValue;
    const double t = UpperT(alpha / 2, df);
    if (t == MissingValue || !std::isfinite(ncp)) return MissingValue;
    // Whole degrees of freedom go to PNCT; fractional ones (Welch's) to the real-df series.
    const bool whole = df == std::floor(df) && df < 2147483647.0;
    auto cdf = [&](double x) {
        return whole ? NoncentralTLowerWhole(x, static_cast<int32_t>(df), ncp)
                     : NoncentralTLower(x, df, ncp);
    };
    const double below_t = cdf(t), lower = cdf(-t);
    if (below_t == MissingValue || lower == MissingValue) return MissingValue;
    const double upper = 1 - below_t;
    const double power = upper + lower;
    return std::isfinite(power) ? std::clamp(power, 0.0, 1.0) : MissingValue;
}

}  // namespace

double FisherZ(double r) {
    if (r == MissingValue || !(std::fabs(r) < 1)) return MissingValue;
    // atanh keeps the digits of a small r that (1 + r) / (1 - r) rounds away.
    return std::atanh(r);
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
    // The non-centrality of the one-sample t: the difference in standard errors.
    return TwoSidedTPower(alpha, n - 1, delta / (sigma / std::sqrt(n)));
}

double PowerUnpairedT(double alpha, double delta, double sigma, double n1, double ratio) {
    if (sigma == 0 || n1 <= 0 || ratio <= 0) return MissingValue;
    const double k = std::sqrt((1 / ratio + 1) / n1), df = (ratio + 1) * n1 - 2;
    if (!(df > 0)) return MissingValue;
    return TwoSidedTPower(alpha, df, delta / (k * sigma));
}

double PowerUnpairedTUnequalVar(double alpha, double delta, double n1, double n2, double sigma1,
                                double sigma2) {
    // The divisions below fail for a group of one or no spread; say so instead of raising.
    if (n1 <= 1 || n2 <= 1) return MissingValue;
    const double v = sigma1 * sigma1 / n1 + sigma2 * sigma2 / n2;
    if (!(v > 0)) return MissingValue;
    const double s14 = std::pow(sigma1, 4), s24 = std::pow(sigma2, 4);
    const double df = 1 / (s14 / (n1 * n1 * v * v * (n1 - 1)) + s24 / (n2 * n2 * v * v * (n2 - 1)));
    // Satterthwaite's degrees of freedom with the non-centrality of the two variances.
    return TwoSidedTPower(alpha, df, delta / std::sqrt(v));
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
