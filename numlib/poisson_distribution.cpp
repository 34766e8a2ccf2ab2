// poisson_distribution.cpp: Poisson point and tail probabilities and the mean for a given tail.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: PPOISEQ P(X = N), PPOISLE P(X <= N), POISSON (both with P(X >= N)) for X
//           Poisson(MEAN); POISSONI the mean at which P(X >= N) (TAIL 2) or P(X <= N) equals P.
// Method:   P(X = N) in Loader's saddle-point form (saddle_point.h). P(X <= N) = Q(N + 1, MEAN)
//           and P(X >= N) = P(N, MEAN), the regularized incomplete gamma ratios: for a shape
//           of 100 or more and MEAN within about 0.27..2.1 times it, Temme's uniform expansion
//           gives each tail directly (incomplete_gamma_uniform.h); elsewhere the tail on the far
//           side of the mean is the sum of its terms, each from the last by the term ratio
//           (under about 100 terms there), and the other its complement, then at least about
//           0.44 and well conditioned. The cost does not grow with N or the mean. POISSONI
//           brackets the mean by multiples of N and bisects.
// Accuracy: measured against R 4.2 dpois/ppois (both tails) for means up to 1e6: below 1e-13
//           relative for tails above 1e-300 (see the tests); a point probability carries about
//           |ln P(X = N)| eps.
// Special cases: MEAN <= 0 is a fault (MissingValue); N < 0 gives P(X <= N) = 0, P(X >= N) = 1;
//           MEAN <= eps gives P(X <= N) = 1.
#include "numlib/poisson_distribution.h"

#include <cmath>

#include "numlib/incomplete_gamma_uniform.h"
#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"
#include "numlib/saddle_point.h"

namespace korvane::numlib {
namespace {

const double kLogMin = std::log(kMinNormal);

// NaN, infinities and the missing marker are not usable means.
bool UsableMean(double mean) { return std::isfinite(mean) && mean != kMissingValue && mean > 0.0; }

double PointProbability(int32_t n, double mean) {
    if (n < 0) return 0.0;
    const double s = LogPoissonPoint(n, mean);
    return s >= kLogMin ? std::exp(s) : 0.0;
}

double TermOrZero(double log_term) { return log_term > kLogMin ? std::exp(log_term) : 0.0; }

// P(X <= n), n < mean, summed downward from n relative to P(X = n).
double LowerSum(int32_t n, double mean) {
    double term = 1.0;
    double sum = 1.0;
    for (int32_t j = n; j > 0; --j) {
        term *= j / mean;
        sum += term;
        if (term <= kHalfEps * sum) break;
    }
    return TermOrZero(LogPoissonPoint(n, mean)) * sum;
}

// P(X >= n), n > mean, summed upward from n relative to P(X = n).
double UpperSum(int32_t n, double mean) {
    double term = 1.0;
    double sum = 1.0;
    // each term is below the last by mean/(j+1) < 1: the loop ends long before the cap
    for (int64_t j = n; j < int64_t{n} + 100000000; ++j) {
        term *= mean / static_cast<double>(j + 1);
        sum += term;
        if (term <= kHalfEps * sum) break;
    }
    return TermOrZero(LogPoissonPoint(n, mean)) * sum;
}

double LowerTail(int32_t n, double mean) {
    if (n < 0) return 0.0;
    if (mean <= kEps) return 1.0;
    double lower = 0.0, upper = 0.0;
    if (IncompleteGammaUniform(n + 1.0, mean, &lower, &upper)) return upper;
    // the far tail directly; its complement is then at least about 0.44
    if (n < mean) return LowerSum(n, mean);
    return 1.0 - UpperSum(n + 1, mean);
}

}  // namespace

double PoissonUpperTail(int32_t n, double mean) {
    if (n <= 0) return 1.0;
    double lower = 0.0, upper = 0.0;
    if (IncompleteGammaUniform(n, mean, &lower, &upper)) return lower;
    if (n > mean) return UpperSum(n, mean);
    return 1.0 - LowerSum(n - 1, mean);
}

}  // namespace korvane::numlib

namespace nl = korvane::numlib;

extern "C" double PPOISEQ(const int32_t* n, const double* mean) {
    if (!nl::UsableMean(*mean)) return nl::kMissingValue;
    return nl::PointProbability(*n, *mean);
}

extern "C" double PPOISLE(const int32_t* n, const double* mean) {
    if (!nl::UsableMean(*mean)) return nl::kMissingValue;
    return nl::LowerTail(*n, *mean);
}

extern "C" void POISSON(const double* mean, const int32_t* n, double* pge, double* ple, double* peq,
                        int32_t* ifault) {
    *peq = PPOISEQ(n, mean);
    *ple = PPOISLE(n, mean);
    if (*peq == nl::kMissingValue || *ple == nl::kMissingValue) {
        // the fault flag is only ever raised here, never cleared: callers clear it first
        *pge = nl::kMissingValue;
        *ifault = 1;
        return;
    }
    *pge = nl::PoissonUpperTail(*n, *mean);
}

extern "C" void POISSONI(const int32_t* tail, const double* p, double* mean, double* peq,
                         double* pge, double* ple, const int32_t* n, int32_t* ifault) {
    const bool upper = *tail == 2;
    const double tol = nl::kEps;
    *ifault = 0;
    // bracket: step the mean by N until the chosen tail is certain (upper) or negligible
    const double step0 = *n;
    double trial = 0.0;
    for (int32_t trials = 1;; ++trials) {
        trial += step0;
        *mean = trial;
        POISSON(mean, n, pge, ple, peq, ifault);
        if (*ifault != 0) return;
        const double d = upper ? 1.0 - *pge : -*ple;
        if (std::fabs(d) <= tol) break;
        if (trials >= 1000) {
            *ifault = 1;
            return;
        }
    }
    double low = tol;
    double step = trial - tol;
    for (int32_t halvings = 0; halvings < 1001; ++halvings) {
        step /= 2.0;
        *mean = low + step;
        POISSON(mean, n, pge, ple, peq, ifault);
        if (*ifault != 0) return;
        const double v = upper ? *pge : *ple;
        // P(X >= N) rises with the mean and P(X <= N) falls, so low keeps the side below target
        if (upper ? v <= *p : v > *p) low = *mean;
        if (std::fabs(step) <= tol || v == *p) return;
    }
    *ifault = 3;
}
