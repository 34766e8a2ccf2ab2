// crossover_computation.cpp: the crossover trial analysis.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: per subject d = period 1 - period 2 and w = period 1 + period 2 (after the
//           baseline when there is one); the treatment effect from d1 - d2 on pooled
//           variance, the period effect from d1 + d2, the interaction from the totals w, and
//           the paired drug - placebo comparison over all subjects.
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           18.9; Hills and Armitage, Br J Clin Pharmacol 8 (1979) 7-20.
// Special cases: a row without drug or placebo is left out, and so is one without its
//           baseline in a group that has baselines; a test without degrees of freedom
//           reports MissingValue figures.
#include "analyses/anova/crossover_computation.h"

#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

namespace {

struct Sums {
    int32_t k = 0;
    double p1 = 0, p2 = 0, d = 0, d2 = 0, w = 0, w2 = 0;
};

Sums Pairs(const CrossoverGroup& g, bool drugFirst) {
    Sums s;
    const bool baselines = !g.baseline.empty();
    for (size_t r = 0; r < g.drug.size() && r < g.placebo.size(); ++r) {
        const double drug = g.drug[r], placebo = g.placebo[r];
        if (drug == kMissing || placebo == kMissing) continue;
        double b = 0;
        if (baselines) {
            b = r < g.baseline.size() ? g.baseline[r] : kMissing;
            if (b == kMissing) continue;
        }
        const double first = (drugFirst ? drug : placebo) - b;
        const double second = (drugFirst ? placebo : drug) - b;
        ++s.k;
        s.p1 += first;
        s.p2 += second;
        s.d += first - second;
        s.d2 += (first - second) * (first - second);
        s.w += first + second;
        s.w2 += (first + second) * (first + second);
    }
    return s;
}

void Finish(CrossoverTest& t) {
    t.t = Divide(t.difference, t.se);
    t.P = TwoSidedT(t.t, t.df);
}

}  // namespace

CrossoverResult ComputeCrossover(const CrossoverGroup& group1, const CrossoverGroup& group2,
                                 double confidence) {
    CrossoverResult r;
    const Sums a = Pairs(group1, true), b = Pairs(group2, false);
    r.k1 = a.k;
    r.k2 = b.k;
    r.group1Period1 = Divide(a.p1, a.k);
    r.group1Period2 = Divide(a.p2, a.k);
    r.group1Difference = Divide(a.d, a.k);
    r.group2Period1 = Divide(b.p1, b.k);
    r.group2Period2 = Divide(b.p2, b.k);
    r.group2Difference = Divide(b.d, b.k);

    const double N = a.k + b.k;
    const double e = Divide(a.d - b.d, N);
    r.paired.difference = e;
    r.paired.df = a.k + b.k - 1;
    r.paired.se = e == kMissing
                      ? kMissing
                      : Root(Divide(Divide(NonNegative(a.d2 + b.d2 - N * e * e), N - 1), N));
    Finish(r.paired);

    const int32_t df = a.k + b.k - 2;
    const double ssd = (a.k > 0 ? NonNegative(a.d2 - a.d * a.d / a.k) : 0) +
                       (b.k > 0 ? NonNegative(b.d2 - b.d * b.d / b.k) : 0);
    const double ssw = (a.k > 0 ? NonNegative(a.w2 - a.w * a.w / a.k) : 0) +
                       (b.k > 0 ? NonNegative(b.w2 - b.w * b.w / b.k) : 0);
    const double weight = a.k > 0 && b.k > 0 ? 1.0 / b.k + 1.0 / a.k : kMissing;
    auto se = [&](double ss) {
        const double v = Divide(ss, df);
        return v == kMissing || weight == kMissing ? kMissing : Root(weight * v);
    };
    const bool both = r.group1Difference != kMissing && r.group2Difference != kMissing;
    r.treatment.difference = both ? r.group1Difference - r.group2Difference : kMissing;
    r.treatment.se = se(ssd);
    r.treatment.df = df;
    Finish(r.treatment);
    r.period.difference = both ? r.group1Difference + r.group2Difference : kMissing;
    r.period.se = r.treatment.se;
    r.period.df = df;
    Finish(r.period);
    const double w1 = Divide(a.w, a.k), w2 = Divide(b.w, b.k);
    r.totals.difference = w1 == kMissing || w2 == kMissing ? kMissing : w1 - w2;
    r.totals.se = se(ssw);
    r.totals.df = df;
    Finish(r.totals);

    r.effect = r.treatment.difference == kMissing ? kMissing : r.treatment.difference / 2;
    double tail = (1 - confidence) / 2, dfd = df;
    const double q = df >= 1 ? Finite(numeric::lib::TFROMP(&tail, &dfd)) : kMissing;
    if (q == kMissing || r.treatment.se == kMissing || r.effect == kMissing) {
        r.lower = r.upper = kMissing;
    } else {
        r.lower = r.effect - q * r.treatment.se / 2;
        r.upper = r.effect + q * r.treatment.se / 2;
    }
    return r;
}

}  // namespace korvane::analyses::anova
