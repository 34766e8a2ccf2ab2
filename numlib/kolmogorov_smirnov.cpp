// kolmogorov_smirnov.cpp: P value of the two-sample Kolmogorov-Smirnov statistic (KSP2).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: P(D_{M,N} >= D) for the two-sided two-sample statistic.
// Method:   by the sample sizes a = min(M, N), b = max(M, N): for a b <= 10000 the exact
//           lattice-path recursion over the (a, b) grid, counting paths that stay within the
//           band |i/a - j/b| < D (Kim and Jennrich, Selected Tables in Mathematical Statistics 1,
//           1973); for a < 80 and a < b/10 twice the exact one-sided one-sample probability of
//           Birnbaum and Tingey (Ann. Math. Statist. 22 (1951) 592-596) at size a, D less
//           0.5/b; otherwise Kolmogorov's limiting series at the effective size a b/(a + b),
//           with a continuity correction 0.5/sqrt(b).
// Accuracy: the exact branch is exact up to rounding, but returns 1 - P(inside the band), so a
//           small P value keeps about eps absolute (110 eps relative at P = 2/252; agrees with
//           R 4.2 psmirnov to that). The other two branches are approximations whose error is
//           that of the limit law at these sizes; the limiting series stops once a term is
//           below 5e-6 of the sum.
// Special cases: D below DPMACH(2) gives 1, D above 1 gives 0; a sample size below 1 or a
//           missing D gives MissingValue. A failed work allocation is fault 1 with MissingValue.
#include "numlib/kolmogorov_smirnov.h"

#include <cmath>
#include <new>
#include <vector>

#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"

namespace korvane::numlib {
namespace {

double Clamp01(double p) { return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p); }

// Exact: u(j) is the probability-weighted count of paths to (i, j) inside the band.
double ExactTwoSample(int32_t a, int32_t b, double d, std::vector<double>& u) {
    // The band edge: an observed D makes a b D a whole number k, and a lattice point lies
    // inside when |i b - j a| <= k - 1, i.e. below k - 0.5. Rounding up first keeps a D
    // between lattice values right too: D = 0.9 for sizes 1 and 8 (a b D = 7.2) must keep
    // |i b - j a| = 7 inside. The 1e-9 absorbs the rounding of a b D for an observed D.
    const double q = std::ceil(static_cast<double>(a) * b * d - 1e-9) - 0.5;
    u[0] = 1.0;
    for (int32_t j = 1; j <= b; ++j) u[j] = static_cast<double>(j) * a <= q ? 1.0 : 0.0;
    for (int32_t i = 1; i <= a; ++i) {
        // w = i/(i + b) keeps the counts as probabilities: no binomial coefficient overflows
        const double w = static_cast<double>(i) / (i + b);
        u[0] = static_cast<double>(i) * b > q ? 0.0 : w * u[0];
        for (int32_t j = 1; j <= b; ++j) {
            const double offset =
                std::fabs(static_cast<double>(i) * b - static_cast<double>(j) * a);
            u[j] = offset > q ? 0.0 : w * u[j] + u[j - 1];
        }
    }
    return Clamp01(1.0 - u[b]);
}

double Asymptotic(int32_t a, int32_t b, double d) {
    const double z = d * std::sqrt(static_cast<double>(a) * b / (static_cast<double>(a) + b)) +
                     0.5 / std::sqrt(static_cast<double>(b));
    const double y = 2.0 * z * z;
    if (y < kMinNormal) return 1.0;
    // beyond kmax every exp(-y k^2) underflows
    const double kmax = std::sqrt(std::log(kMinNormal) / -y);
    double sum = 0.0;
    double sign = 1.0;
    for (int32_t k = 1; k < kmax && k <= 500; ++k) {
        const double term = 2.0 * sign * std::exp(-y * k * k);
        sum += term;
        if (std::fabs(term) < 5e-6 * std::fabs(sum)) break;
        sign = -sign;
    }
    return sum < 1.0 ? sum : 1.0;
}

}  // namespace

double KolmogorovOneSidedUpper(int32_t n, double d) {
    if (d < kMinNormal) return 1.0;
    if (1.0 - d < kMinNormal) return 0.0;
    if (n == 1) return 1.0 - d;
    if (n > 100) {
        const double exponent = -2.0 * (n + 2.0) * d * d;
        return exponent < std::log(kMinNormal) ? 0.0 : std::exp(exponent);
    }
    const double nn = n;
    // the last j with 1 - d - j/n > 0, kept off the boundary by half an ulp
    const int32_t jmax = static_cast<int32_t>((1.0 - kHalfEps) * nn * (1.0 - d));
    double sum = 0.0;
    double c = 1.0;  // C(n, j), built up term by term
    for (int32_t j = 1; j <= jmax; ++j) {
        c = c * (nn - j + 1.0) / j;
        sum += c * std::pow(d + j / nn, j - 1) * std::pow(1.0 - d - j / nn, n - j);
    }
    const double p = std::pow(1.0 - d, n) + d * sum;
    return p < 1.0 ? p : 1.0;
}

}  // namespace korvane::numlib

extern "C" double KSP2(const int32_t* m, const int32_t* n, const double* d, int32_t* ifault) {
    namespace nl = korvane::numlib;
    *ifault = 0;
    const int32_t a = *m < *n ? *m : *n;
    const int32_t b = *m < *n ? *n : *m;
    if (*d != *d || *d == nl::kMissingValue || a < 1) return nl::kMissingValue;
    if (*d < nl::kMinNormal) return 1.0;
    if (*d > 1.0) return 0.0;  // D never exceeds 1
    if (static_cast<double>(a) * b <= 10000.0) {
        std::vector<double> u;
        try {
            u.resize(static_cast<std::size_t>(b) + 1);
        } catch (const std::bad_alloc&) {
            *ifault = 1;
            return nl::kMissingValue;
        }
        return nl::ExactTwoSample(a, b, *d, u);
    }
    if (a < 80 && a < b / 10) {
        // the larger sample is nearly its own distribution: a one-sample test at size a
        double shifted = a == 1 ? *d : *d - 0.5 / b;
        if (shifted < 0.0) shifted = 0.0;
        const double p = 2.0 * nl::KolmogorovOneSidedUpper(a, shifted);
        return p < 1.0 ? p : 1.0;
    }
    return nl::Asymptotic(a, b, *d);
}
