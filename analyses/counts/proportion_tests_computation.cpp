// proportion_tests_computation.cpp: single, paired and two independent proportions.
//
// Method: Clopper-Pearson and Wilson score limits of one proportion (Newcombe, Stat Med
// 1998;17:857-872) with binomial and mid-P values; the exact binomial test of the discordant
// pairs with Newcombe's score interval of the paired difference (Stat Med 1998;17:2635-2650);
// Miettinen-Nurminen limits of an unpaired difference, the doubled one-sided hypergeometric
// mid-P value and the pooled normal test.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/proportion_tests_computation.h"

#include <cmath>
#include <utility>
#include <vector>

#include "analyses/tables/fisher_exact_computation.h"
#include "numeric/graph_routines.h"
#include "numeric/numlib_routines.h"
#include "numeric/proportion_intervals.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::counts {

using platform::runtime::MissingValue;

namespace {

// Turns typed counts into the figures for one proportion, a matched pair of proportions and two
// independent proportions. Each Compute function copies its counts into its result first, then
// checks them; on a fault it returns at once, so the figures not yet computed keep their defaults.
// The functions share no state, only the helpers below: the two-sided normal deviate goes to the
// interval formulas and services, and counts are rounded to whole numbers where a service takes
// integers.
double NormalQuantile(double p) {
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

double UpperNormal(double z) { return numeric::NormalTailP(z); }

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The
// value must fit int32_t, since converting a larger one is undefined.
int32_t Whole(double x) { return int32_t(std::nearbyint(x)); }

}  // namespace

SingleProportionResult ComputeSingleProportion(double n, double r, double p0, double confidence) {
    SingleProportionResult s;
    // The exchange comes before the checks, so 20 of 8 is read as 8 of 20, and n = 0 with r = 5 as
    // 0 of 5.
    if (r > n) std::swap(n, r);
    s.n = n, s.r = r, s.confidence = confidence;
    if (!(n > 0) || r < 0 || (r == n && r != std::floor(r))) {
        s.fault = kProportionInvalidInput;
        return s;
    }
    // Both ends are moved strictly inside (0, 1) so that n * p0 * (1 - p0) cannot be 0 as a
    // divisor below; only the lower end sets a flag.
    if (p0 <= 0) {
        p0 = 1e-28;
        s.nullShownAsZero = true;
    }
    if (p0 >= 1) p0 = 0.9999999;
    s.p0 = p0;
    const double z = NormalQuantile(confidence + (1 - confidence) / 2);
    s.proportion = r / n;
    numeric::ExactBinomialCI(r, n, s.exactLower, s.exactUpper, confidence, s.note);
    s.normal = n > 1000000;
    if (s.normal) {
        // Normal deviate with a continuity correction of 0.5: n = 2,000,000, r = 1,001,000 and p0
        // = 0.5 give 999.5 / 707.1 = 1.41.
        const double z0 = (std::fabs(r - n * p0) - 0.5) / std::sqrt(n * p0 * (1 - p0));
        double p1 = UpperNormal(z0);
        // Keeps the smaller tail, so that the doubled value below cannot pass 1.
        if (1 - p1 < p1) p1 = 1 - p1;
        s.p1 = s.midP1 = p1;
        s.p2 = s.midP2 = 2 * p1;
    } else {
        const int32_t wn = Whole(n), wr = Whole(r);
        int32_t fault = 0;
        numeric::lib::BINO2(&wn, &p0, &wr, &s.p1, &s.p2, &fault);
        if (fault != 0) s.p1 = s.p2 = MissingValue;
        // Each service has its own fault check, so a failure of one leaves the other's pair of P
        // values standing.
        fault = 0;
        numeric::lib::BINOMID(&wn, &p0, &wr, &s.midP1, &s.midP2, &fault);
        if (fault != 0) s.midP1 = s.midP2 = MissingValue;
    }
    // For r = 0, A equals B: the lower limit is 0 and the upper z^2 / (n + z^2), about 0.28 for n
    // = 10 at 95%.
    const double A = 2 * r + z * z, B = z * std::sqrt(z * z + 4 * r * (1 - r / n)),
                 C = 2 * (n + z * z);
    s.wilsonLower = (A - B) / C;
    s.wilsonUpper = (A + B) / C;
    return s;
}

PairedProportionsResult ComputePairedProportions(double n, double r, double s, double t,
                                                 double confidence) {
    PairedProportionsResult p;
    p.n = n, p.r = r, p.s = s, p.t = t, p.confidence = confidence;
    if (!(n > 0) || r < 0 || s < 0 || t < 0) {
        p.fault = kProportionInvalidInput;
        return p;
    }
    const double z = NormalQuantile(confidence + (1 - confidence) / 2);
    // r counts the pairs positive on both sides and cancels in the difference: n = 100, r = 40, s
    // = 15, t = 5 give 0.55, 0.45 and 0.10.
    p.prop1 = (r + s) / n;
    p.prop2 = (r + t) / n;
    p.difference = (s - t) / n;
    const double m = s + t;
    double x = s;
    if (x > m / 2) x = m - x;
    // Probability of 0 out of m at one half, the first term of the sum. It underflows to 0 once m
    // passes about 1074, and then only z is set.
    const double p0 = std::pow(0.5, m);
    p.exact = p0 > 0;
    if (p.exact) {
        double term = p0, cum = p0;
        for (double i = 1; i <= x; ++i) {
            // Each binomial term comes from the one before. With s = 1 and t = 5 the terms are
            // 1/64 and 6/64, so the one-sided P is 7/64 and its mid-P 4/64.
            term = term * (m - i + 1) / i;
            cum += term;
        }
        p.oneSided = cum;
        // The cap is needed when s and t are equal or close: s = t = 1 sums to 3/4, which doubles
        // to 1.5.
        p.twoSided = std::min(1.0, 2 * cum);
        cum -= term / 2;
        p.midOneSided = cum;
        p.midTwoSided = std::min(1.0, 2 * cum);
    } else {
        const double v = std::fabs(m / 2 - x) - 0.5;
        p.z = v >= 0 ? v / std::sqrt(m / 4) : 0;
    }
    const numeric::PairedDifferenceInterval ci = numeric::PairedProportionsDifferenceCI(
        Whole(r), Whole(s), Whole(t), Whole(n - r - s - t), z);
    p.lower = ci.fault ? MissingValue : ci.lower;
    p.upper = ci.fault ? MissingValue : ci.upper;
    return p;
}

double Prop_MidPFisher2(int32_t& a, int32_t& b, int32_t& c, int32_t& d) {
    // The 2 by 2 window's test, so that both windows print one mid-P for one table.
    const tables::FisherExactResult f = tables::ComputeFisherExactTest(a, b, c, d);
    // Written back before the check, so the caller's cells are rearranged even when the result is
    // missing.
    a = f.a, b = f.b, c = f.c, d = f.d;
    if (f.emptyMargin || !f.direct || !std::isfinite(f.midPdoubled)) return MissingValue;
    return f.midPdoubled;
}

TwoProportionsResult ComputeTwoProportions(double n1, double r1, double n2, double r2,
                                           double confidence) {
    TwoProportionsResult p;
    if (r1 > n1) std::swap(n1, r1);
    if (r2 > n2) std::swap(n2, r2);
    p.n1 = n1, p.r1 = r1, p.n2 = n2, p.r2 = r2, p.confidence = confidence;
    if (!(n1 > 0) || !(n2 > 0) || r1 < 0 || r2 < 0) {
        p.fault = kProportionInvalidInput;
        return p;
    }
    const double z = NormalQuantile(confidence + (1 - confidence) / 2);
    p.p1 = r1 / n1;
    p.p2 = r2 / n2;
    p.difference = p.p1 - p.p2;
    numeric::DifferenceOfProportionsCI(Whole(r1), Whole(n1), Whole(r2), Whole(n2), p.lower, p.upper,
                                       z, 100 * confidence);
    // Local copies, because the call rearranges its arguments; the counts in the result stay as
    // given.
    int32_t a = Whole(r1), b = Whole(n1 - r1), c = Whole(r2), d = Whole(n2 - r2);
    p.midP = Prop_MidPFisher2(a, b, c, d);
    const double pooled = (r1 + r2) / (n1 + n2);
    const double se = std::sqrt(pooled * (1 - pooled) * (1 / n1 + 1 / n2));
    // The standard error is 0 when neither sample has an event or when every subject has one; z
    // would then be 0 / 0.
    if (se != 0) {
        p.se = se;
        p.z = p.difference / se;
    } else {
        p.se = p.z = MissingValue;
    }
    return p;
}

}  // namespace korvane::analyses::counts
