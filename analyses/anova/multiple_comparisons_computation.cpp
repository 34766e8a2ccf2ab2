// multiple_comparisons_computation.cpp: the comparisons of group means.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: Bonferroni's t for one chosen pair (unadjusted interval, the level 0.05/m beside
//           it); Scheffe's simultaneous intervals with F-based P values; the Newman-Keuls
//           step test by the studentized range for the means a pair spans; Tukey's honestly
//           significant difference (Tukey-Kramer for unequal sizes); Dunnett's comparisons
//           with the first group.
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           8.4; Scheffe, Biometrika 40 (1953) 87-104; Kramer, Biometrics 12 (1956) 307-310;
//           Dunnett, JASA 50 (1955) 1096-1121. Every comparison uses the table's error
//           degrees of freedom, which in the two-way designs is not N - k.
// Special cases: a range P the studentized-range routine cannot give falls back on the
//           multivariate t (Tukey) or is MissingValue (Newman-Keuls); a multivariate t fault
//           makes that figure MissingValue.
#include "analyses/anova/multiple_comparisons_computation.h"

#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/sortlib/record_sort.h"

namespace korvane::analyses::anova {

namespace {

int32_t GroupCount(const GroupMeansSummary& s) { return int32_t(s.means.size()); }

QString Title(const GroupMeansSummary& s, int32_t i) {
    return size_t(i) < s.titles.size() ? s.titles[size_t(i)] : QString();
}

double InverseSum(int32_t a, int32_t b) {
    if (a <= 0 || b <= 0) return kMissing;
    return 1.0 / a + 1.0 / b;
}

void SortAndMarkStop(ContrastTable& t, bool missingStops) {
    platform::sortlib::DxSortArrayMulti(t.rows, 0, int32_t(t.rows.size()) - 1,
                                        platform::sortlib::Descending(&ContrastRecord::SortKey));
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const double p = t.rows[i].PValue;
        if (p == kMissing ? missingStops : !(p < t.alpha)) {
            t.stopRow = int32_t(i);
            break;
        }
    }
}

// Every pair i < j of the groups, labelled and differenced; fill adds what the table needs.
template <typename Fill>
void EachPair(const GroupMeansSummary& s, ContrastTable& t, Fill fill) {
    const int32_t k = GroupCount(s);
    for (int32_t i = 0; i < k - 1; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            ContrastRecord c;
            c.FirstLabel = Title(s, i);
            c.SecondLabel = Title(s, j);
            c.Difference = s.means[size_t(i)] - s.means[size_t(j)];
            fill(c, i, j);
            t.rows.push_back(c);
        }
}

// The interval of a difference, critical value times standard error either side.
void SetLimits(ContrastRecord& c, double critical, double se) {
    if (critical == kMissing || se == kMissing) {
        c.LowerLimit = c.UpperLimit = kMissing;
    } else {
        c.LowerLimit = c.Difference - critical * se;
        c.UpperLimit = c.Difference + critical * se;
    }
}

double Probsr(double q, double samples, double df) {
    if (q == kMissing) return kMissing;
    return Finite(numeric::lib::PROBSR(&q, &samples, &df));
}

}  // namespace

double ComparisonAlpha(double confidencePercent) {
    const double a = (100 - confidencePercent) / 100;
    return a > 0 && a < 1 ? a : 0.05;
}

double RangeAlpha(double confidencePercent) {
    const double a = (100 - confidencePercent) / 100;
    return a <= 0 || a > 1 || !std::isfinite(a) ? 0.05 : a;
}

BonferroniResult ComputeBonferroniTest(const GroupMeansSummary& s, int32_t a, int32_t b,
                                       double confidencePercent, int32_t comparisons) {
    BonferroniResult r;
    r.comparisons = comparisons < 1 ? 1 : comparisons;
    r.bonferroniLevel = 0.05 / r.comparisons;
    r.df = s.errorDf;
    r.difference = s.means[size_t(a)] == kMissing || s.means[size_t(b)] == kMissing
                       ? kMissing
                       : s.means[size_t(a)] - s.means[size_t(b)];
    const double w = InverseSum(s.sizes[size_t(b)], s.sizes[size_t(a)]);
    r.standardError = w == kMissing ? kMissing : Root(w * s.errorMeanSquare);
    r.t = Divide(r.difference, r.standardError);
    numeric::QuantileForConfidence(r.df, r.tCritical, confidencePercent / 100, r.alpha);
    r.tCritical = Finite(r.tCritical);
    if (r.difference == kMissing || r.standardError == kMissing || r.tCritical == kMissing) {
        r.lower = r.upper = kMissing;
    } else {
        r.lower = r.difference - r.tCritical * r.standardError;
        r.upper = r.difference + r.tCritical * r.standardError;
    }
    r.P = TwoSidedT(r.t, r.df);
    return r;
}

ContrastTable ComputeScheffeComparisons(const GroupMeansSummary& s, double confidencePercent) {
    ContrastTable t;
    const int32_t k = GroupCount(s);
    t.alpha = ComparisonAlpha(confidencePercent);
    double df1 = k - 1;
    double df2 = s.errorDf;
    const double F =
        df1 >= 1 && df2 >= 1 ? Finite(numeric::lib::FFROMP(&df2, &df1, &t.alpha)) : kMissing;
    t.critical = F == kMissing ? kMissing : std::sqrt(df1 * F);
    EachPair(s, t, [&](ContrastRecord& c, int32_t i, int32_t j) {
        const double w = InverseSum(s.sizes[size_t(i)], s.sizes[size_t(j)]);
        const double se = w == kMissing ? kMissing : Root(w * s.errorMeanSquare);
        const double ts = Divide(c.Difference, se);
        c.SortKey = ts == kMissing ? kMissing : std::fabs(ts);
        c.PValue =
            ts == kMissing || df2 < 1 ? kMissing : Finite(numeric::FTailP(ts * ts / df1, df1, df2));
        SetLimits(c, t.critical, se);
    });
    SortAndMarkStop(t, false);
    return t;
}

ContrastTable ComputeNewmanKeulsComparisons(const GroupMeansSummary& s, double confidencePercent) {
    ContrastTable t;
    const int32_t k = GroupCount(s);
    for (int32_t i = 1; i < k; ++i)
        if (s.sizes[size_t(i)] != s.sizes[size_t(i) - 1]) {
            t.fault = kUnequalGroupSizes;
            return t;
        }
    t.alpha = ComparisonAlpha(confidencePercent);
    const double se = k > 0 ? Root(Divide(s.errorMeanSquare, s.sizes[0])) : kMissing;
    EachPair(s, t, [&](ContrastRecord& c, int32_t i, int32_t j) {
        const double mi = s.means[size_t(i)], mj = s.means[size_t(j)];
        c.SortKey = std::fabs(c.Difference);
        c.RangeStatistic = Divide(c.SortKey, se);
        const double upper = mi >= mj ? mi : mj;
        const double lower = mi >= mj ? mj : mi;
        int32_t below = 0, above = 0;
        for (double m : s.means) {
            if (m < lower) ++below;
            if (m > upper) ++above;
        }
        c.SpanOrCount = k - below - above;
        const double r = Probsr(c.RangeStatistic, c.SpanOrCount, s.errorDf);
        c.PValue = r == kMissing ? kMissing : 1 - r;
    });
    SortAndMarkStop(t, false);
    return t;
}

ContrastTable ComputeTukeyComparisons(const GroupMeansSummary& s, double confidencePercent) {
    ContrastTable t;
    const int32_t k = GroupCount(s);
    for (int32_t i = 1; i < k && t.balanced; ++i)
        t.balanced = s.sizes[size_t(i)] == s.sizes[size_t(i) - 1];
    int32_t df = s.errorDf;
    t.pooledSd = Root(s.errorMeanSquare);
    std::vector<double> lambda(size_t(k > 1 ? k - 1 : 1), 1 / std::sqrt(2.0));
    t.alpha = RangeAlpha(confidencePercent);
    int32_t K = k - 1;
    double conf = 1 - t.alpha;
    double samples = k;
    double dfd = df;
    t.critical = df >= 2 ? Finite(numeric::lib::QUANTSR(&conf, &samples, &dfd)) : kMissing;
    if (t.critical == kMissing) {
        t.fault = kCriticalValueFault;
        return t;
    }
    // The multivariate t point of all pairwise differences is the studentized range point over
    // sqrt(2): taken from the range quantile, which is good to its last printed digit, rather
    // than from a second integration of the same probability that is not.
    t.d = t.critical / std::sqrt(2.0);
    EachPair(s, t, [&](ContrastRecord& c, int32_t i, int32_t j) {
        const double w = InverseSum(s.sizes[size_t(j)], s.sizes[size_t(i)]);
        const double se = t.balanced ? Divide(t.pooledSd, Root(s.sizes[0]))
                                     : Root(w == kMissing ? kMissing : s.errorMeanSquare / 2 * w);
        const double q = Divide(c.Difference, se);
        c.SortKey = q == kMissing ? kMissing : std::fabs(q);
        SetLimits(c, t.critical, se);
        const double r = Probsr(c.SortKey, samples, dfd);
        if (r != kMissing) {
            c.PValue = 1 - r;
        } else {
            double T = Divide(c.Difference, w == kMissing ? kMissing : t.pooledSd * Root(w));
            double prob = 0;
            int32_t pFault = 0;
            if (T != kMissing) T = std::fabs(T);
            if (T != kMissing) numeric::lib::PPQ2(&K, lambda.data(), &df, &prob, &T, &pFault);
            c.PValue = T == kMissing || pFault != 0 ? kMissing : Finite(1 - std::fabs(prob));
        }
    });
    SortAndMarkStop(t, true);
    return t;
}

ContrastTable ComputeDunnettComparisons(const GroupMeansSummary& s, double confidencePercent) {
    ContrastTable t;
    const int32_t k = GroupCount(s);
    int32_t df = s.errorDf;
    t.pooledSd = Root(s.errorMeanSquare);
    // Entry 0 is not used: the library reads the weights from entry 1.
    std::vector<double> lambda(size_t(k), 0.0);
    for (int32_t i = 1; i < k; ++i)
        lambda[size_t(i)] = s.sizes[size_t(i)] > 0
                                ? std::pow(double(s.sizes[0]) / s.sizes[size_t(i)] + 1, -0.5)
                                : 0.0;
    t.alpha = RangeAlpha(confidencePercent);
    int32_t K = k - 1;
    double conf = 1 - t.alpha;
    int32_t fault = 0;
    if (k < 2) {
        t.fault = kCriticalValueFault;
        return t;
    }
    numeric::lib::DMCC(&K, lambda.data() + 1, &df, &conf, &t.d, &fault);
    t.d = Finite(t.d);
    if (fault != 0 || t.d == kMissing) {
        t.fault = kCriticalValueFault;
        return t;
    }
    for (int32_t i = 1; i < k; ++i) {
        ContrastRecord c;
        c.FirstLabel = Title(s, i);
        c.SpanOrCount = s.sizes[size_t(i)];
        c.Difference = s.means[size_t(i)] - s.means[0];
        c.SortKey = std::fabs(c.Difference);
        const double w = Root(InverseSum(s.sizes[0], s.sizes[size_t(i)]));
        const double half =
            t.pooledSd == kMissing || w == kMissing ? kMissing : t.d * t.pooledSd * w;
        c.LowerLimit = half == kMissing ? kMissing : c.Difference - half;
        c.UpperLimit = half == kMissing ? kMissing : c.Difference + half;
        double T = Divide(c.Difference,
                          t.pooledSd == kMissing || w == kMissing ? kMissing : t.pooledSd * w);
        double prob = 0;
        int32_t pFault = 0;
        // The library gives 0 below T = 0: the two-sided probability is that of |T|.
        if (T != kMissing) T = std::fabs(T);
        if (T != kMissing) numeric::lib::PPD2(&K, lambda.data() + 1, &df, &prob, &T, &pFault);
        c.PValue = T == kMissing || pFault != 0 ? kMissing : Finite(1 - std::fabs(prob));
        t.rows.push_back(c);
    }
    platform::sortlib::DxSortArrayMulti(t.rows, 0, int32_t(t.rows.size()) - 1,
                                        platform::sortlib::Descending(&ContrastRecord::SortKey));
    return t;
}

}  // namespace korvane::analyses::anova
