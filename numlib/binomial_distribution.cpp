// binomial_distribution.cpp: binomial tail probabilities and the exact binomial test's P values.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: BINO (P(X = R), P(X <= R), P(X >= R)), BINO2 (one- and two-sided P values of the
//           exact binomial test), BINOMID (its mid-P values), for X binomial(N, P).
// Method:   P(X = R) in Loader's saddle-point form (saddle_point.h). The tail on the far side
//           of the mean from R is computed directly and the other as its complement, which is
//           then at least about 1/2 and well conditioned: P(X <= R) = I_{1-P}(N - R, R + 1) is
//           the far tail when lambda = (N + 1) P - (R + 1) >= 0, else P(X > R) =
//           I_P(R + 1, N - R). The far tail is the sum of its terms, each from the last by the
//           term ratio, while that sum is short (fewer than 101 outcomes, or an estimated 300
//           terms or fewer, which cost less than the expansion); otherwise both parameters
//           exceed 100 and it is the uniform asymptotic expansion of I_x(a, b)
//           (incomplete_beta_asymptotic.h), so the cost does not grow with N. The two-sided P value
//           adds the outcomes of the other tail that are no more likely than the observed one (the
//           "probability" method): beyond the mode they form a tail, found by bisection on the
//           point probability.
// Accuracy: measured against R 4.2 dbinom/pbinom (both tails) for N up to 1e6: below 1e-13
//           relative for tails above 1e-300 (see the tests); the point probability carries
//           about |ln P(X = R)| eps.
// Special cases: P = 0 or 1 give the exact degenerate distribution; R < 0 has P(X <= R) = 0.
#include "numlib/binomial_distribution.h"

#include <algorithm>
#include <cmath>

#include "numlib/incomplete_beta_asymptotic.h"
#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"
#include "numlib/saddle_point.h"

namespace korvane::numlib {
namespace {

// ln of the smallest normal double: a term at or below it is taken as 0.
const double kLogMin = std::log(kMinNormal);

double TermOrZero(double log_term) { return log_term > kLogMin ? std::exp(log_term) : 0.0; }

// Shared check of BINO, BINO2 and BINOMID: 0 when the arguments are usable, else the fault.
int32_t CheckArguments(int32_t n, double p, int32_t r) {
    if (!(p >= 0.0 && p <= 1.0)) return 1;  // also catches NaN
    if (n < r) return 2;
    return 0;
}

// The direct sum costs about 1.5 ns a term; the expansion 300 to 1800 ns, the most where a
// and b are a few hundred.
constexpr double kMaxSumTerms = 300.0;
constexpr double kLargeParameter = 100.0;

// About how many terms the far-tail sum takes to fall below eps of its value: -ln of the term
// ratio grows from c0 = -ln(ratio) at r by about `slope` a step (faster further out, so this
// is an upper estimate), and the terms fall below eps once c0 K + slope K^2 / 2 = ln(2/eps).
double SumLength(double ratio, double slope) {
    constexpr double kLogInvHalfEps = 36.7368005696771;  // ln(2^53)
    const double c0 = ratio < 1.0 ? -std::log(ratio) : 0.0;
    return (std::sqrt(c0 * c0 + 2.0 * slope * kLogInvHalfEps) - c0) / slope;
}

// P(X <= r) / P(X = r), summed downward from r; r at or below the mean.
double LowerSumRatio(int32_t n, double p, double q, int32_t r) {
    double term = 1.0;
    double sum = 1.0;
    for (int32_t j = r; j > 0; --j) {
        term *= (j * q) / ((n - j + 1.0) * p);
        sum += term;
        if (term <= kHalfEps * sum) break;
    }
    return sum;
}

// P(X > r) / P(X = r), summed upward from r + 1; r at or above the mean.
double UpperSumRatio(int32_t n, double p, double q, int32_t r) {
    double term = 1.0;
    double sum = 0.0;
    for (int32_t j = r; j < n; ++j) {
        term *= ((n - j) * p) / ((j + 1.0) * q);
        sum += term;
        if (term <= kHalfEps * sum) break;
    }
    return sum;
}

// The far tail from r: P(X <= r) when `lower`, else P(X > r); log_eq = ln P(X = r).
double FarTail(int32_t n, double p, double q, int32_t r, bool lower, double log_eq) {
    const double a = static_cast<double>(n) - r;  // I_q(a, b) = P(X <= r)
    const double b = r + 1.0;
    const double ratio =
        lower ? (r * q) / ((n - r + 1.0) * p) : ((n - r - 1.0) * p) / ((r + 2.0) * q);
    if (std::min(a, b) <= kLargeParameter ||
        SumLength(ratio, 1.0 / (r + 1.0) + 1.0 / (n - r)) <= kMaxSumTerms) {
        const double eq = TermOrZero(log_eq);
        return eq * (lower ? LowerSumRatio(n, p, q, r) : UpperSumRatio(n, p, q, r));
    }
    // f = a ln(a/((n+1) q)) + (n+1) q - a + b ln(b/((n+1) p)) + (n+1) p - b, each part a
    // deviance, so the small exponent near the mean keeps its digits
    const double f =
        DevianceOfProduct(a, n + 1.0, p, true) + DevianceOfProduct(b, n + 1.0, p, false);
    return lower ? IncompleteBetaAsymptotic(a, b, f) : IncompleteBetaAsymptotic(b, a, f);
}

}  // namespace

double BinomialLogTerm(int32_t n, double p, int32_t i) {
    return LogBinomialPoint(n, p, 1.0 - p, i);
}

BinomialTails BinomialTailProbabilities(int32_t n, double p, int32_t r) {
    if (r < 0) return {0.0, 0.0, 1.0};
    if (p == 0.0) return {r == 0 ? 1.0 : 0.0, 1.0, r == 0 ? 1.0 : 0.0};
    if (p == 1.0) return {r == n ? 1.0 : 0.0, r == n ? 1.0 : 0.0, 1.0};
    const double q = 1.0 - p;
    const double log_eq = LogBinomialPoint(n, p, q, r);
    BinomialTails tails{TermOrZero(log_eq), 0.0, 0.0};
    if (r == n) {
        tails.le = 1.0;
        tails.ge = tails.eq;
        return tails;
    }
    // lambda >= 0: r lies below the mean and P(X <= r) is the far (smaller) tail
    if ((n + 1.0) * p - (r + 1.0) >= 0.0) {
        tails.le = FarTail(n, p, q, r, true, log_eq);
        // the complement is at least about 1/2 here, so 1 - PLE loses nothing
        tails.ge = (1.0 - tails.le) + tails.eq;
    } else {
        const double above = FarTail(n, p, q, r, false, log_eq);
        tails.ge = above + tails.eq;
        tails.le = 1.0 - above;
    }
    tails.le = std::min(tails.le, 1.0);
    tails.ge = std::min(tails.ge, 1.0);
    return tails;
}

namespace {

// The first outcome j in [lo, hi] with ln P(X = j) < log_thresh, hi + 1 if none, where the
// point probability does not rise over [lo, hi].
int32_t FirstBelow(int32_t n, double p, double q, int32_t lo, int32_t hi, double log_thresh) {
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (LogBinomialPoint(n, p, q, mid) < log_thresh)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

// The last outcome i in [lo, hi] with ln P(X = i) < log_thresh, lo - 1 if none, where the
// point probability does not fall over [lo, hi].
int32_t LastBelow(int32_t n, double p, double q, int32_t lo, int32_t hi, double log_thresh) {
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (LogBinomialPoint(n, p, q, mid) < log_thresh)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return hi;
}

}  // namespace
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
    const double log_thresh = std::log(thresh);
    const double q = 1.0 - prob;
    // the point probability rises up to the mode and falls after it
    const int32_t mode =
        static_cast<int32_t>(std::min<double>(std::floor((count + 1.0) * prob), count));
    auto less_likely = [&](int32_t i) {
        const double s = nl::LogBinomialPoint(count, prob, q, i);
        return s > nl::kLogMin && std::exp(s) < thresh;
    };
    if (observed < count * prob) {
        // the outcomes from max(k0, R + 1) up: at most one before the mode, then a tail
        const int32_t mode_floor = static_cast<int32_t>(count * prob);
        const int32_t start = std::max(mode_floor, observed + 1);
        for (int32_t j = start; j < mode && j <= count; ++j)
            if (less_likely(j)) two_sided += std::exp(nl::LogBinomialPoint(count, prob, q, j));
        const int32_t from =
            nl::FirstBelow(count, prob, q, std::max(start, mode), count, log_thresh);
        if (from <= count) two_sided += BinomialTailProbabilities(count, prob, from).ge;
    } else {
        // the outcomes below R: a head up to the mode, then a run from the mode's far side up
        // to R - 1 (THRESH is absolute, so with a tiny PEQ every outcome below eps counts)
        const int32_t head_end = std::min(mode, observed - 1);
        const int32_t to = nl::LastBelow(count, prob, q, 0, head_end, log_thresh);
        if (to >= 0) two_sided += BinomialTailProbabilities(count, prob, to).le;
        const int32_t from = nl::FirstBelow(count, prob, q, head_end + 1, observed - 1, log_thresh);
        if (observed - from <= 64) {
            for (int32_t i = from; i < observed; ++i)
                if (less_likely(i)) two_sided += std::exp(nl::LogBinomialPoint(count, prob, q, i));
        } else {
            // P(from <= X < R) as a difference of tails: P(X >= R) is then below 1e-3 of
            // P(X >= from), so nothing cancels
            two_sided += BinomialTailProbabilities(count, prob, from).ge - tails.ge;
        }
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
