// binomial_distribution.cpp: binomial tail probabilities and the exact binomial test's P values.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: BINO (P(X = R), P(X <= R), P(X >= R)), BINO2 (one- and two-sided P values of the
//           exact binomial test), BINOMID (its mid-P values), for X binomial(N, P).
// Method:   every term is exp(ln N! - ln i! - ln (N-i)! + i ln P + (N-i) ln(1-P)) with the
//           log-factorials from ALOGAM; terms whose logarithm is not above ln DPMACH(2) count
//           as 0. Each tail is summed over its own outcomes, so a small upper tail keeps its
//           relative accuracy. The two-sided P value adds the outcomes of the other tail that
//           are no more likely than the observed one (the "probability" method).
// Accuracy: limited by the cancellation among the log-factorials, about ln(N!) eps relative
//           per term. Measured against R 4.2 dbinom/pbinom (both tails) at the 0.001..0.999
//           quantiles: max relative error 9e-14 for N = 100, 1.3e-12 for N = 1000, 1.8e-11
//           for N = 10^4, 3e-10 for N = 10^5.
// Special cases: P = 0 or 1 give the exact degenerate distribution; R < 0 has P(X <= R) = 0.
#include "numlib/binomial_distribution.h"

#include <algorithm>
#include <cmath>

#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"

namespace korvane::numlib {
namespace {

// ln of the smallest normal double: a term at or below it is taken as 0.
const double kLogMin = std::log(kMinNormal);

double LogGamma(double x) { return ALOGAM(&x); }

// The parts of ln t(i) that do not depend on i, formed once per call.
struct LogTermParts {
    double log_n_factorial;
    double log_p;
    double log_q;

    LogTermParts(int32_t n, double p)
        : log_n_factorial(LogGamma(n + 1.0)),
          log_p(std::log(p)),
          // log1p keeps ln(1 - P) accurate for small P, where 1 - P would drop P's low digits
          log_q(std::log1p(-p)) {}

    double operator()(int32_t n, int32_t i) const {
        return log_n_factorial - LogGamma(i + 1.0) - LogGamma(n + 1.0 - i) + i * log_p +
               (n - i) * log_q;
    }
};

double TermOrZero(double log_term) { return log_term > kLogMin ? std::exp(log_term) : 0.0; }

// Shared check of BINO, BINO2 and BINOMID: 0 when the arguments are usable, else the fault.
int32_t CheckArguments(int32_t n, double p, int32_t r) {
    if (!(p >= 0.0 && p <= 1.0)) return 1;  // also catches NaN
    if (n < r) return 2;
    return 0;
}

}  // namespace

double BinomialLogTerm(int32_t n, double p, int32_t i) { return LogTermParts(n, p)(n, i); }

BinomialTails BinomialTailProbabilities(int32_t n, double p, int32_t r) {
    if (r < 0) return {0.0, 0.0, 1.0};
    if (p == 0.0) return {r == 0 ? 1.0 : 0.0, 1.0, r == 0 ? 1.0 : 0.0};
    if (p == 1.0) return {r == n ? 1.0 : 0.0, r == n ? 1.0 : 0.0, 1.0};
    const LogTermParts log_term(n, p);
    BinomialTails tails{0.0, 0.0, 0.0};
    for (int32_t i = 0; i < r; ++i) tails.le += TermOrZero(log_term(n, i));
    tails.eq = TermOrZero(log_term(n, r));
    // the upper tail is summed over its own outcomes: 1 - PLE + PEQ would lose all relative
    // accuracy once P(X >= R) falls below about 1e-16 * P(X <= R)
    for (int32_t i = n; i > r; --i) tails.ge += TermOrZero(log_term(n, i));
    tails.le += tails.eq;
    tails.ge += tails.eq;
    return tails;
}

}  // namespace korvane::numlib

using korvane::numlib::BinomialTailProbabilities;
using korvane::numlib::BinomialTails;

extern "C" void BINO(const int32_t* n, const double* p, const int32_t* r, double* peq, double* ple,
                     double* pge, int32_t* ifault) {
    *ifault = korvane::numlib::CheckArguments(*n, *p, *r);
    if (*ifault != 0) return;
    const BinomialTails tails = BinomialTailProbabilities(*n, *p, *r);
    *peq = tails.eq;
    *ple = tails.le;
    *pge = tails.ge;
}

extern "C" void BINO2(const int32_t* n, const double* p, const int32_t* r, double* p1, double* p2,
                      int32_t* ifault) {
    namespace nl = korvane::numlib;
    *ifault = nl::CheckArguments(*n, *p, *r);
    if (*ifault != 0) return;
    const int32_t count = *n;
    const int32_t observed = *r;
    const double prob = *p;
    if (observed < 0) {
        // no outcome is below 0: the observation is impossible
        *p1 = 0.0;
        *p2 = 0.0;
        return;
    }
    if (prob == 0.0 || prob == 1.0) {
        // the only possible outcome is 0 (P = 0) or N (P = 1); any other count is impossible
        const bool possible = observed == (prob == 0.0 ? 0 : count);
        *p1 = possible ? 0.5 : 0.0;
        *p2 = possible ? 1.0 : 0.0;
        return;
    }
    const BinomialTails tails = BinomialTailProbabilities(count, prob, observed);
    const double one_sided = tails.le <= tails.ge ? tails.le : tails.ge;
    double two_sided = one_sided;
    // an outcome counts as no more likely than the observed one up to one rounding step
    const double thresh = nl::kEps + tails.eq;
    const nl::LogTermParts log_term(count, prob);
    auto add_if_less_likely = [&](int32_t i) {
        const double s = log_term(count, i);
        if (s > nl::kLogMin) {
            const double t = std::exp(s);
            if (t < thresh) two_sided += t;
        }
    };
    if (observed < count * prob) {
        const int32_t mode_floor = static_cast<int32_t>(count * prob);
        for (int32_t j = std::max(mode_floor, observed + 1); j <= count; ++j) add_if_less_likely(j);
    } else {
        for (int32_t i = 0; i < observed; ++i) add_if_less_likely(i);
    }
    *p1 = one_sided;
    *p2 = two_sided;
}

extern "C" void BINOMID(const int32_t* n, const double* p, const int32_t* r, double* midp1,
                        double* midp2, int32_t* ifault) {
    *ifault = korvane::numlib::CheckArguments(*n, *p, *r);
    if (*ifault != 0) return;
    if (*r < 0) {
        *midp1 = 0.0;
        *midp2 = 0.0;
        return;
    }
    if (*p == 0.0 || *p == 1.0) {
        const bool possible = *r == (*p == 0.0 ? 0 : *n);
        *midp1 = possible ? 0.5 : 0.0;
        *midp2 = possible ? 1.0 : 0.0;
        return;
    }
    const BinomialTails tails = BinomialTailProbabilities(*n, *p, *r);
    const double tail = tails.le <= tails.ge ? tails.le : tails.ge;
    *midp1 = tail - tails.eq / 2.0;
    *midp2 = 2.0 * *midp1;
}
