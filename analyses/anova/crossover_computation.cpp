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
#include <vector>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

namespace {

// One group's complete subjects: period 1 and period 2 (after the baseline).
struct Periods {
    std::vector<double> first, second, d, w;
    int32_t k() const { return int32_t(first.size()); }
};

Periods Pairs(const CrossoverGroup& g, bool drugFirst) {
    Periods s;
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
        s.first.push_back(first);
        s.second.push_back(second);
        s.d.push_back(first - second);
        s.w.push_back(first + second);
    }
    return s;
}

// The mean of values by two passes about its first, MissingValue for none: a common offset
// costs no digits.
double Mean(const std::vector<double>& values) {
    if (values.empty()) return kMissing;
    const double shift = values[0];
    return Finite(shift + numeric::ShiftedMean(PresentCells(values), shift));
}

// The sum of squared deviations of values from their two-pass mean; 0 for none.
double Squares(const std::vector<double>& values) {
    if (values.empty()) return 0;
    const double shift = values[0];
    const auto cells = PresentCells(values);
    return numeric::ShiftedSquares(cells, shift, numeric::ShiftedMean(cells, shift));
}

void Finish(CrossoverTest& t) {
    t.t = Divide(t.difference, t.se);
    t.P = TwoSidedT(t.t, t.df);
}

}  // namespace

CrossoverResult ComputeCrossover(const CrossoverGroup& group1, const CrossoverGroup& group2,
                                 double confidence) {
    CrossoverResult r;
    const Periods a = Pairs(group1, true), b = Pairs(group2, false);
    r.k1 = a.k();
    r.k2 = b.k();
    r.group1Period1 = Mean(a.first);
    r.group1Period2 = Mean(a.second);
    r.group1Difference = Mean(a.d);
    r.group2Period1 = Mean(b.first);
    r.group2Period2 = Mean(b.second);
    r.group2Difference = Mean(b.d);

    // Drug - placebo for every subject: d in group 1, -d in group 2.
    std::vector<double> paired = a.d;
    for (double d : b.d) paired.push_back(-d);
    const double N = r.k1 + r.k2;
    const double e = Mean(paired);
    r.paired.difference = e;
    r.paired.df = r.k1 + r.k2 - 1;
    r.paired.se = e == kMissing ? kMissing : Root(Divide(Divide(Squares(paired), N - 1), N));
    Finish(r.paired);

    const int32_t df = r.k1 + r.k2 - 2;
    const double ssd = Squares(a.d) + Squares(b.d);
    const double ssw = Squares(a.w) + Squares(b.w);
    const double weight = r.k1 > 0 && r.k2 > 0 ? 1.0 / r.k2 + 1.0 / r.k1 : kMissing;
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
    // Both means about one subject's total, whose offset then cancels exactly.
    if (r.k1 > 0 && r.k2 > 0) {
        const double shift = a.w[0];
        r.totals.difference = Finite(numeric::ShiftedMean(PresentCells(a.w), shift) -
                                     numeric::ShiftedMean(PresentCells(b.w), shift));
    } else {
        r.totals.difference = kMissing;
    }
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
