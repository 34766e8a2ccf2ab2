// saddle_point.cpp: binomial and Poisson point probabilities in saddle-point form.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: Stirling's error term, the deviance x ln(x/m) + m - x, and ln P(X = k) for the
//           binomial and Poisson distributions.
// Method:   C. Loader, "Fast and accurate computation of binomial probabilities" (2000):
//           ln P(X = k) = d(n) - d(k) - d(n - k) - D(k, np) - D(n - k, nq) + ln sqrt(n/(2 pi
//           k (n - k))) with d the Stirling error and D the deviance; Poisson: -d(k) - D(k,
//           mean) - ln sqrt(2 pi k). d(n) is tabled to n = 30 and beyond from the Stirling
//           series; D(x, m) for |x - m| < 0.4 (x + m) from the series d v + 2 x sum
//           v^(2j+1)/(2j+1), v = (x - m)/(x + m), which keeps the small difference without
//           cancellation.
// Accuracy: the terms are small and free of cancellation, so the logarithm is good to a few
//           eps times its own size: a point probability p has relative error about
//           |ln p| eps (below 1e-13 for p > 1e-300), whatever n or the mean.
//           The products n p and n q are carried with their rounding (n p = 3e5 rounds by
//           1e-11, which would shift ln P by 2e-13 at 4500 from the mean).
// Special cases: k = 0 and k = n reduce to n ln q and n ln p (log1p for small p).
#include "numlib/saddle_point.h"

#include <cmath>

namespace korvane::numlib {
namespace {

constexpr double kLnSqrt2Pi = 0.91893853320467274178;
constexpr double kLn2Pi = 1.8378770664093454836;

// ln n! - ln(sqrt(2 pi n) (n/e)^n), n = 1..30 (40-digit computation, rounded).
constexpr double kStirlingError[] = {
    0.0,                    // 0: not used
    0.081061466795327258,   // 1
    0.041340695955409294,   // 2
    0.027677925684998339,   // 3
    0.020790672103765093,   // 4
    0.016644691189821192,   // 5
    0.013876128823070748,   // 6
    0.01189670994589177,    // 7
    0.010411265261972096,   // 8
    0.0092554621827127329,  // 9
    0.0083305634333628713,  // 10
    0.0075736754879518408,  // 11
    0.0069428401072095299,  // 12
    0.0064089941880042071,  // 13
    0.0059513701127588477,  // 14
    0.0055547335519628014,  // 15
    0.0052076559196096404,  // 16
    0.0049013959484347379,  // 17
    0.0046291537493340286,  // 18
    0.0043855602492323243,  // 19
    0.0041663196919969225,  // 20
    0.0039679542186408596,  // 21
    0.0037876180684444346,  // 22
    0.0036229602246830947,  // 23
    0.003472021382978767,   // 24
    0.0033331556367280929,  // 25
    0.003204970228055038,   // 26
    0.0030862786826087771,  // 27
    0.0029760639835504088,  // 28
    0.0028734493623524664,  // 29
    0.0027776749297526936,  // 30
};

}  // namespace

double StirlingError(double n) {
    if (n <= 30.0) return kStirlingError[static_cast<int>(n)];
    // Stirling series: beyond n = 30 the first omitted term is below 1e-20
    const double nn = n * n;
    constexpr double s0 = 1.0 / 12.0, s1 = 1.0 / 360.0, s2 = 1.0 / 1260.0, s3 = 1.0 / 1680.0,
                     s4 = 1.0 / 1188.0;
    if (n > 500.0) return (s0 - (s1 - s2 / nn) / nn) / n;
    if (n > 80.0) return (s0 - (s1 - (s2 - s3 / nn) / nn) / nn) / n;
    return (s0 - (s1 - (s2 - (s3 - s4 / nn) / nn) / nn) / nn) / n;
}

double Deviance(double x, double m) {
    const double d = x - m;
    // the series up to |v| = 0.4 (at most about 20 terms): the direct form's x ln(x/m) carries
    // x times the rounding of x/m, 7e-14 at x = 685, m = 1000
    if (std::fabs(d) < 0.4 * (x + m)) {
        // x ln(x/m) + m - x = d v + 2 x (v^3/3 + v^5/5 + ...), v = d/(x + m): every term has
        // the sign of the result, so the small value keeps its relative accuracy
        const double v = d / (x + m);
        double s = d * v;
        double ej = 2.0 * x * v;
        const double v2 = v * v;
        for (int j = 1; j < 1000; ++j) {
            ej *= v2;
            const double s1 = s + ej / (2 * j + 1);
            if (s1 == s) return s1;
            s = s1;
        }
        return s;
    }
    return x * std::log(x / m) + m - x;
}

double DevianceOfProduct(double x, double n, double p, bool complement) {
    double m, low;
    if (complement) {
        const double q = 1.0 - p;
        // for p < 1/2 both steps are exact (Sterbenz), so e is the rounding of 1 - p
        const double e = (1.0 - q) - p;
        m = n * q;
        low = std::fma(n, q, -m) + n * e;
    } else {
        m = n * p;
        low = std::fma(n, p, -m);
    }
    return Deviance(x, m) + (1.0 - x / m) * low;
}

double ScaledErfc(double y) {
    if (y < 26.0) {
        // y^2 = hi + lo exactly; glibc's erfc keeps its relative accuracy out to y = 26
        const double hi = y * y;
        const double lo = std::fma(y, y, -hi);
        return std::erfc(y) * std::exp(hi) * (1.0 + lo);
    }
    // asymptotic series; at y >= 26 five terms reach 1e-19
    const double t = 1.0 / (2.0 * y * y);
    const double s =
        1.0 - t * (1.0 - 3.0 * t * (1.0 - 5.0 * t * (1.0 - 7.0 * t * (1.0 - 9.0 * t))));
    return s / (y * 1.7724538509055160273);
}

double LogBinomialPoint(int32_t n, double p, double q, int32_t k) {
    // q is 1 - p; the deviances take p alone, so the rounding of 1 - p does not enter
    // log1p keeps n ln(1 - p) exact to rounding when p is small
    if (k == 0) return p < 0.5 ? n * std::log1p(-p) : n * std::log(q);
    if (k == n) return q < 0.5 ? n * std::log1p(-q) : n * std::log(p);
    const double nd = n;
    const double kd = k;
    const double rest = nd - kd;
    const double lc = StirlingError(nd) - StirlingError(kd) - StirlingError(rest) -
                      DevianceOfProduct(kd, nd, p, false) - DevianceOfProduct(rest, nd, p, true);
    return lc + 0.5 * std::log(nd / (kd * rest)) - kLnSqrt2Pi;
}

double LogPoissonPoint(int32_t k, double mean) {
    if (k == 0) return -mean;
    const double kd = k;
    return -StirlingError(kd) - Deviance(kd, mean) - 0.5 * (kLn2Pi + std::log(kd));
}

}  // namespace korvane::numlib
