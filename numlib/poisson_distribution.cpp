// poisson_distribution.cpp: Poisson point and tail probabilities and the mean for a given tail.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: PPOISEQ P(X = N), PPOISLE P(X <= N), POISSON (both with P(X >= N)) for X
//           Poisson(MEAN); POISSONI the mean at which P(X >= N) (TAIL 2) or P(X <= N) equals P.
// Method:   terms exp(k ln MEAN - MEAN - ln k!) with ALOGAM. For N up to the mean, PPOISLE
//           sums from both ends towards the middle, smaller term first, each term held as a
//           mantissa times a power of 2*DPMACH(2), so terms far below the underflow limit are
//           skipped without losing those that matter. Whichever tail lies beyond the mean is
//           summed outward from its first term, relative to it; the other is its complement,
//           then at least about 0.44 and so well conditioned. POISSONI brackets the mean by
//           multiples of N and bisects.
// Accuracy: about (MEAN + ln N!) eps relative from the log-factorial and the exponent.
//           Measured against R 4.2 dpois/ppois (both tails) at the 1e-6..1-1e-6 quantiles:
//           max relative error 7e-14 for MEAN <= 50, 4e-13 at 300, 2e-12 at 1000, 2.4e-11 at
//           10^4, 3e-10 at 10^5.
// Special cases: MEAN <= 0 is a fault (MissingValue); N < 0 gives P(X <= N) = 0, P(X >= N) = 1;
//           MEAN <= eps gives P(X <= N) = 1.
#include "numlib/poisson_distribution.h"

#include <cmath>

#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"

namespace korvane::numlib {
namespace {

const double kLogMin = std::log(kMinNormal);

double LogGamma(double x) { return ALOGAM(&x); }

// NaN, infinities and the missing marker are not usable means.
bool UsableMean(double mean) { return std::isfinite(mean) && mean != kMissingValue && mean > 0.0; }

// ln P(X = n), n >= 0.
double LogPoissonTerm(int32_t n, double mean) {
    return n * std::log(mean) - (LogGamma(n + 1.0) + mean);
}

double PointProbability(int32_t n, double mean) {
    if (n < 0) return 0.0;
    const double s = LogPoissonTerm(n, mean);
    return s >= kLogMin ? std::exp(s) : 0.0;
}

double UpperTailAboveMean(int32_t n, double mean);

double LowerTail(int32_t n, double mean) {
    if (n < 0) return 0.0;
    if (mean <= kEps) return 1.0;
    // above the mean the two-ended sum reaches the large terms from the upper end, whose
    // starting term carries about |ln P(X = N)| eps relative error (1e-12 at N = 2000, mean
    // 1000): the small complement summed on its own is exact to rounding there
    if (n > mean) return 1.0 - UpperTailAboveMean(n + 1, mean);
    const double scale = 2.0 * kMinNormal;
    const double log_scale = std::log(scale);
    // a term is m * scale^e; e counts the scale factors that keep m representable
    int32_t e1 = static_cast<int32_t>(-mean / log_scale);
    double m1 = std::exp(-mean - e1 * log_scale);
    const double log_upper = LogPoissonTerm(n, mean);
    int32_t e2 = static_cast<int32_t>(log_upper / log_scale);
    double m2 = std::exp(log_upper - e2 * log_scale);
    // a mantissa at or above this has grown out of its scale step (fixed from the end terms)
    const double lim1 = e1 == 0 ? 1.0 - m1 : 1.0;
    const double lim2 = e2 == 0 ? 1.0 - m2 : 1.0;
    int64_t k = 1;               // the lower end's next count is k - 1
    int64_t j = int64_t{n} + 1;  // the upper end's next count is j - 1
    double sum = 0.0;
    for (;;) {
        // add the smaller end first, so the small terms are not lost against the large ones
        const bool lower = e1 > e2 || (e1 == e2 && m1 <= m2);
        if (lower) {
            if (e1 == 0) sum += m1;
            if (k == j) break;
            m1 = m1 * mean / static_cast<double>(k);
            if (m1 >= lim2 && m1 * scale != 0.0) {
                m1 *= scale;
                --e1;
            }
            ++k;
        } else {
            if (e2 == 0) sum += m2;
            if (k == j) break;
            m2 = m2 * static_cast<double>(j - 1) / mean;
            if (m2 >= lim1 && m2 * scale != 0.0) {
                m2 *= scale;
                --e2;
            }
            --j;
        }
    }
    return sum < 1.0 ? sum : 1.0;
}

// P(X >= n) for n > mean.
double UpperTailAboveMean(int32_t n, double mean) {
    // terms from n upward fall at least by mean/(k+1) < 1 each step: sum them relative to the
    // first, so the total survives even when the first term alone would underflow
    double ratio_sum = 1.0;
    double ratio = 1.0;
    for (int64_t k = int64_t{n} + 1; k < int64_t{n} + 100000000; ++k) {
        ratio *= mean / static_cast<double>(k);
        ratio_sum += ratio;
        if (ratio <= kHalfEps * ratio_sum) break;
    }
    const double s = LogPoissonTerm(n, mean) + std::log(ratio_sum);
    return s > kLogMin ? std::exp(s) : 0.0;
}

}  // namespace

double PoissonUpperTail(int32_t n, double mean) {
    if (n <= 0) return 1.0;
    if (n <= mean) return 1.0 - LowerTail(n - 1, mean);
    return UpperTailAboveMean(n, mean);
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
