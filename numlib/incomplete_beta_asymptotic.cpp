// incomplete_beta_asymptotic.cpp: I_x(a, b) for large a and b near the mean.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the regularized incomplete beta ratio I_x(a, b) for a, b >= 100 and x at or below
//           the mean a/(a + b).
// Method:   A. R. DiDonato and A. H. Morris, "Algorithm 708: significant digit computation of
//           the incomplete beta function ratios", ACM TOMS 18 (1992) 360-373, the expansion
//           for large a and b (their BASYM, after Temme): with z0 = sqrt(f),
//           I_x(a, b) = (2/sqrt(pi)) e^-f e^-(d(a) + d(b) - d(a + b)) sum_n d_n w0^n J_n(z0),
//           J_0 = sqrt(pi)/4 e^(z0^2) erfc(z0) and J_n by a two-term recurrence, the d_n from
//           the power series of the integrand about its saddle point; d is Stirling's error
//           term.
// Accuracy: the source reports about 14 digits; measured against R 4.2 pbinom for
//           100 <= a, b <= 1e6 within the range used here: below 1e-13 relative (see the
//           binomial tests). The exponent f carries about f eps relative.
// Special cases: a result below the smallest normal number is 0.
#include "numlib/incomplete_beta_asymptotic.h"

#include <cmath>

#include "numlib/saddle_point.h"

namespace korvane::numlib {
namespace {

constexpr double kTwoOverSqrtPi = 1.1283791670955125739;
constexpr double kInvSqrt8 = 0.35355339059327376220;  // 2^(-3/2)
constexpr int kMaxTerms = 20;                         // even
constexpr double kTolerance = 1e-16;

}  // namespace

double IncompleteBetaAsymptotic(double a, double b, double f) {
    const double t = std::exp(-f);
    if (t == 0.0) return 0.0;
    const double z0 = std::sqrt(f);
    const double z = 0.5 * z0 / kInvSqrt8;
    const double z2 = f + f;
    double h, r0, r1, w0;
    if (a < b) {
        h = a / b;
        r0 = 1.0 / (h + 1.0);
        r1 = (b - a) / b;
        w0 = 1.0 / std::sqrt(a * (h + 1.0));
    } else {
        h = b / a;
        r0 = 1.0 / (h + 1.0);
        r1 = (b - a) / a;
        w0 = 1.0 / std::sqrt(b * (h + 1.0));
    }
    // a0: the series of the integrand's exponent, b0: of its powers, c, d: the expansion's
    // coefficients; all 0-based (a0[i] is the coefficient of order i + 1)
    double a0[kMaxTerms + 1], b0[kMaxTerms + 1], c[kMaxTerms + 1], d[kMaxTerms + 1];
    a0[0] = r1 * (2.0 / 3.0);
    c[0] = -0.5 * a0[0];
    d[0] = -c[0];
    // erfc scaled by e^(z0^2): every term then shares the one factor e^-f, applied at the end
    double j0 = 0.5 / kTwoOverSqrtPi * ScaledErfc(z0);
    double j1 = kInvSqrt8;
    double sum = j0 + d[0] * w0 * j1;
    double s = 1.0;
    const double h2 = h * h;
    double hn = 1.0;
    double w = w0;
    double znm1 = z;
    double zn = z2;
    for (int n = 2; n <= kMaxTerms; n += 2) {
        hn *= h2;
        a0[n - 1] = 2.0 * r0 * (h * hn + 1.0) / (n + 2.0);
        s += hn;
        a0[n] = 2.0 * r1 * s / (n + 3.0);
        for (int i = n; i <= n + 1; ++i) {
            const double r = -0.5 * (i + 1.0);
            b0[0] = r * a0[0];
            for (int m = 2; m <= i; ++m) {
                double bsum = 0.0;
                for (int j = 1; j < m; ++j) bsum += (j * r - (m - j)) * a0[j - 1] * b0[m - j - 1];
                b0[m - 1] = r * a0[m - 1] + bsum / m;
            }
            c[i - 1] = b0[i - 1] / (i + 1.0);
            double dsum = 0.0;
            for (int j = 1; j < i; ++j) dsum += d[i - j - 1] * c[j - 1];
            d[i - 1] = -(dsum + c[i - 1]);
        }
        j0 = kInvSqrt8 * znm1 + (n - 1.0) * j0;
        j1 = kInvSqrt8 * zn + n * j1;
        znm1 *= z2;
        zn *= z2;
        w *= w0;
        const double t0 = d[n - 1] * w * j0;
        w *= w0;
        const double t1 = d[n] * w * j1;
        sum += t0 + t1;
        if (std::fabs(t0) + std::fabs(t1) <= kTolerance * sum) break;
    }
    const double correction = StirlingError(a) + StirlingError(b) - StirlingError(a + b);
    return kTwoOverSqrtPi * t * std::exp(-correction) * sum;
}

}  // namespace korvane::numlib
