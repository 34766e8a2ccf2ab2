// rank_correlation_computation.cpp: Kendall's and Spearman's rank correlations.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Kendall: the pairs are ordered by x then y; tie groups of x, of y and of both come from
// runs of equal values, discordant pairs are the strict inversions of y in that order (Knight,
// JASA 61 (1966)), and each observation's score (concordant minus discordant partners) is
// counted with a binary indexed tree over the ranks of y, once over smaller and once over
// larger x. The interval of tau follows Kendall's variance estimate from those scores.
#include "analyses/nonparametric/rank_correlation_computation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "numeric/graph_routines.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {

using platform::runtime::MissingValue;

namespace {

// Computes two rank correlations with their intervals and P values. For Kendall, one sort by x and
// then y drives the rest: tie sums and inversions give the score S, its variance and tau, and the
// same order feeds the tree that scores single observations for the interval. Spearman ranks both
// columns, correlates the ranks and turns rho back into a sum of squared rank differences for the
// tails. Both work on the shorter of the two lengths and report failure through the fault field,
// which callers need to check before using the numbers.
struct TieSums {
    double T1 = 0, T2 = 0, T3 = 0, T5 = 0;
    void Add(double t) {
        if (t < 2) return;
        T1 += t * (t - 1) / 2;
        T2 += t * (t - 1);
        T3 += t * (t - 1) * (t - 2);
        T5 += t * (t - 1) * (2 * t + 5);
    }
};

// Sorting a copy brings equal values together, so each run is one tie group. A run of 3 adds 3 to
// T1, 6 to T2, 6 to T3 and 66 to T5.
TieSums TiesOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    TieSums s;
    for (size_t i = 0; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j] == v[i]) ++j;
        s.Add(double(j - i));
        i = j;
    }
    return s;
}

// Strict inversions of v, by merge sort.
int64_t Inversions(std::vector<double>& v, std::vector<double>& work, size_t lo, size_t hi) {
    if (hi - lo < 2) return 0;
    const size_t mid = lo + (hi - lo) / 2;
    int64_t count = Inversions(v, work, lo, mid) + Inversions(v, work, mid, hi);
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        // The comparison is strict, so equal values are taken from the left half first and are not
        // counted as inversions.
        if (v[j] < v[i]) {
            // The left half is sorted, so everything from i to mid - 1 also exceeds v[j]. Merging
            // {3, 5} with {2} adds 2 at once.
            count += int64_t(mid - i);
            work[k++] = v[j++];
        } else {
            work[k++] = v[i++];
        }
    }
    while (i < mid) work[k++] = v[i++];
    while (j < hi) work[k++] = v[j++];
    // The callers further up merge from v, so the sorted range has to be copied back.
    std::copy(work.begin() + lo, work.begin() + hi, v.begin() + lo);
    return count;
}

class CountTree {
public:
    explicit CountTree(size_t n) : t_(n + 1, 0) {}
    void Add(size_t i) {
        // Slots are 1-based, because the step is the lowest set bit and would be zero at index 0.
        // With five entries, index 2 becomes 3 and updates slots 3 and 4.
        for (++i; i < t_.size(); i += i & (~i + 1)) ++t_[i];
    }
    int64_t Below(size_t i) const {  // entries with index < i
        int64_t s = 0;
        // Clearing the lowest set bit walks down disjoint ranges: Below(3) adds slots 3 and 2,
        // which cover indices 0 to 2.
        for (; i > 0; i -= i & (~i + 1)) s += t_[i];
        return s;
    }

private:
    std::vector<int64_t> t_;
};

double Normal(double z) { return numeric::lib::ALNORM(&z); }

}  // namespace

KendallStatistics ComputeKendallStatistics(double z, const std::vector<double>& x,
                                           const std::vector<double>& y,
                                           const ProgressCallback& progress) {
    KendallStatistics k;
    const int32_t n = int32_t(std::min(x.size(), y.size()));
    if (n < 2) return k;
    // A callback that returns true asks to stop. Later cancellations can leave tau and other
    // fields already filled, so the fault decides whether they count.
    if (progress && progress(0)) {
        k.fault = KendallStatistics::kCancelled;
        return k;
    }
    k.n = n;
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Ordering by y within equal x keeps pairs tied on x from showing up as inversions, and puts
    // identical pairs next to each other for the joint tie count.
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return x[size_t(a)] < x[size_t(b)] ||
               (x[size_t(a)] == x[size_t(b)] && y[size_t(a)] < y[size_t(b)]);
    });
    const TieSums tx = TiesOf(std::vector<double>(x.begin(), x.begin() + n));
    const TieSums ty = TiesOf(std::vector<double>(y.begin(), y.begin() + n));
    double joint = 0;
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && x[size_t(order[j])] == x[size_t(order[i])] &&
               y[size_t(order[j])] == y[size_t(order[i])])
            ++j;
        const double t = double(j - i);
        joint += t * (t - 1) / 2;
        i = j;
    }
    std::vector<double> ys(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) ys[size_t(i)] = y[size_t(order[size_t(i)])];
    const double D = double(Inversions(ys, work, 0, size_t(n)));
    const double nn = n;
    k.M = nn * (nn - 1) / 2;
    k.discordant = D;
    // Pairs tied on both variables were subtracted twice, so joint adds them back once. For (1,1),
    // (1,2), (2,2): 3 pairs - 1 - 1 + 0 - 0 leaves 1 concordant.
    k.concordant = k.M - tx.T1 - ty.T1 + joint - D;
    k.S = k.concordant - k.discordant;
    k.T1x = tx.T1;
    k.T1y = ty.T1;
    if (k.ties()) {
        // The middle term divides by n - 2, so it is left out for two pairs.
        k.varS = (nn * (nn - 1) * (2 * nn + 5) - tx.T5 - ty.T5) / 18 +
                 (n > 2 ? tx.T3 * ty.T3 / (9 * nn * (nn - 1) * (nn - 2)) : 0.0) +
                 tx.T2 * ty.T2 / (2 * nn * (nn - 1));
    } else {
        k.varS = nn * (nn - 1) * (2 * nn + 5) / 18;
    }
    const double divisor = std::sqrt((k.M - k.T1x) * (k.M - k.T1y));
    // If every x or every y is equal, its tied pairs use up all of M and the divisor is zero. The
    // negated comparisons also catch NaN.
    if (!(divisor > 0) || !(k.varS > 0)) {
        k.fault = KendallStatistics::kAllTied;
        return k;
    }
    k.tau = k.S / divisor;
    k.lower = k.upper = MissingValue;
    if (z > 0) {
        if (progress && progress(0.5)) {
            k.fault = KendallStatistics::kCancelled;
            return k;
        }
        // Ranks of y (0-based, ties sharing one) for the tree.
        std::vector<double> distinct(y.begin(), y.begin() + n);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        auto rankOf = [&](int32_t i) {
            return size_t(std::lower_bound(distinct.begin(), distinct.end(), y[size_t(i)]) -
                          distinct.begin());
        };
        // A score is concordant minus discordant partners of one observation, built up from the
        // two passes.
        std::vector<double> score(static_cast<size_t>(n), 0.0);
        for (int pass = 0; pass < 2; ++pass) {
            // pass 0: partners with smaller x; pass 1: with larger x.
            CountTree tree(distinct.size());
            int64_t inserted = 0;
            for (size_t g = 0; g < order.size();) {
                size_t h = g + 1;
                // Pass 1 reads the order backwards, so the tree then holds the partners with
                // larger x.
                auto at = [&](size_t p) {
                    return pass == 0 ? order[p] : order[order.size() - 1 - p];
                };
                while (h < order.size() && x[size_t(at(h))] == x[size_t(at(g))]) ++h;
                // The whole group of equal x is queried before any of it is inserted, so partners
                // tied on x add nothing to a score.
                for (size_t p = g; p < h; ++p) {
                    const size_t r = rankOf(at(p));
                    const double below = double(tree.Below(r));
                    // Starting from r + 1 leaves out entries with the same y, which are neither
                    // concordant nor discordant.
                    const double above = double(inserted - tree.Below(r + 1));
                    score[size_t(at(p))] += pass == 0 ? below - above : above - below;
                }
                for (size_t p = g; p < h; ++p) {
                    tree.Add(rankOf(at(p)));
                    ++inserted;
                }
                g = h;
            }
        }
        // Each pair is counted from both of its ends, so the scores add up to 2S.
        const double mean = 2 * k.S / nn;
        double SS = 0;
        for (double c : score) SS += (c - mean) * (c - mean);
        double sigma2 = 2 / (nn * (nn - 1)) *
                        (2 * (nn - 2) / (nn * (nn - 1) * (nn - 1)) * SS + 1 - k.tau * k.tau);
        // Keeps the square root below from turning a negative estimate into NaN. A perfect untied
        // order gives equal scores and a variance of 0, so both limits equal tau.
        if (sigma2 < 0) sigma2 = 0;
        const double sigma = std::sqrt(sigma2);
        k.lower = std::max(-1.0, k.tau - z * sigma);
        k.upper = std::min(1.0, k.tau + z * sigma);
    }
    if (progress && progress(1)) {
        k.fault = KendallStatistics::kCancelled;
        return k;
    }
    const double sigmaS = std::sqrt(k.varS);
    auto set = [](double zz, double& PL, double& PU, double& P2) {
        PL = Normal(zz);
        PU = Normal(-zz);  // not 1 - PL, which loses a small upper tail
        P2 = 2 * std::min(PL, PU);
    };
    k.z1 = k.S / sigmaS;
    set(k.z1, k.PL1, k.PU1, k.P2_1);
    // The correction shifts S by one unit: 5 is tested as 4, and -5 as -4.
    k.z2 = k.S >= 0 ? (k.S - 1) / sigmaS : (k.S + 1) / sigmaS;
    set(k.z2, k.PL2, k.PU2, k.P2_2);
    k.PL3 = k.PU3 = k.P2_3 = MissingValue;
    // The tail routine takes a 32-bit score, so larger ones keep the missing values set above.
    if (std::abs(k.S) <= double(INT32_MAX)) {
        int32_t fault = 0;
        const int32_t S = int32_t(k.S);
        const double PU = numeric::KendallTailP(S, n, fault);
        // The distribution of S is symmetric, so the lower tail at S is the upper tail at -S.
        const double PL = numeric::KendallTailP(-S, n, fault);
        if (fault == 0) {
            k.PU3 = PU;
            k.PL3 = PL;
            // Both tails include the observed S, so twice the smaller can exceed 1.
            k.P2_3 = std::min(1.0, 2 * std::min(PL, PU));
        }
    }
    k.fault = 0;
    return k;
}

SpearmanStatistics ComputeSpearmanStatistics(const std::vector<double>& x,
                                             const std::vector<double>& y, double confidence) {
    SpearmanStatistics s;
    const int32_t n = int32_t(std::min(x.size(), y.size()));
    if (n < 2) return s;
    s.n = n;
    std::vector<double> rx(static_cast<size_t>(n)), ry(static_cast<size_t>(n));
    const int32_t kind = 0;
    double tiesum = 0;
    numeric::lib::RANK(x.data(), rx.data(), &n, &kind, &tiesum);
    numeric::lib::RANK(y.data(), ry.data(), &n, &kind, &tiesum);
    double Sxy = 0, Sxx = 0, Syy = 0;
    for (size_t i = 0; i < size_t(n); ++i) {
        Sxy += rx[i] * ry[i];
        Sxx += rx[i] * rx[i];
        Syy += ry[i] * ry[i];
    }
    const double nn = n;
    // This is n times the squared mean rank. For n = 4 it is 25, and untied ranks have a sum of
    // squares of 30, which leaves 5.
    const double C = nn * ((nn + 1) / 2) * ((nn + 1) / 2);
    s.fault = 0;
    s.lower = s.upper = MissingValue;
    s.PL = s.PU = s.P2 = MissingValue;
    // A constant column has no spread in its ranks. The fault stays 0 here, so callers recognise
    // this case by the missing rho.
    if (!(Sxx - C > 0) || !(Syy - C > 0)) {
        s.rho = MissingValue;
        return s;
    }
    // One square root of the product, so that a perfect ranking gives exactly 1 or -1.
    s.rho = (Sxy - C) / std::sqrt((Sxx - C) * (Syy - C));
    s.rho = std::clamp(s.rho, -1.0, 1.0);
    s.perfect = std::abs(s.rho) == 1;
    // At |rho| = 1 the transform is infinite, and the standard error needs n - 3 to be positive.
    if (!s.perfect && n > 3) {
        // A two-sided level of 0.95 needs the 0.975 normal quantile.
        const double p = confidence + (1 - confidence) / 2;
        int32_t fault = 0;
        const double z = numeric::lib::GAUINV(&p, &fault);
        const double F = std::atanh(s.rho);
        const double a = F - z / std::sqrt(nn - 3), b = F + z / std::sqrt(nn - 3);
        s.lower = std::tanh(a);
        s.upper = std::tanh(b);
    }
    if (n >= 4) {
        // Inverts the rho formula to get the sum of squared rank differences; n = 4 and rho = 0.8
        // give 2. Rounding removes floating-point error and the fractions that ties can cause.
        const double D = std::nearbyint((1 - s.rho) * nn * (nn * nn - 1) / 6);
        const double Dmax = nn * (nn * nn - 1) / 3;
        int32_t fault = 0;
        double PL = 0, PU = 0;
        // Both bounds keep d, d + 1 and the largest possible sum within 32 bits, which holds up to
        // n = 1860. Larger samples pass the sum as a double.
        if (D < 2147483647.0 && Dmax < 2147483647.0) {
            const int32_t d = int32_t(D), d1 = int32_t(D) + 1;
            PL = numeric::lib::PRHO(&n, &d, &fault);
            // A large sum means a low rho, so PL is the tail from D upwards. Taking 1 minus the
            // tail from D + 1 keeps the observed value in PU as well.
            PU = 1 - numeric::lib::PRHO(&n, &d1, &fault);
        } else {
            PL = numeric::SpearmanUpperTailP(n, D, fault);
            PU = 1 - numeric::SpearmanUpperTailP(n, D + 1, fault);
        }
        if (fault == 0) {
            s.pValues = true;
            s.PL = PL;
            s.PU = PU;
            s.P2 = std::min(1.0, 2 * std::min(PL, PU));
        }
    }
    return s;
}

}  // namespace korvane::analyses::nonparametric
