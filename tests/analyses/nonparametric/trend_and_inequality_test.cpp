// trend_and_inequality_test.cpp: Theil's slope, Cuzick's trend test, the Gini coefficient
// and the diversity indices against their formulas coded in R; the bootstrap draws.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analyses/nonparametric/cuzick_trend_computation.h"
#include "analyses/nonparametric/inequality_computation.h"
#include "analyses/nonparametric/theil_regression_computation.h"
#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::nonparametric {
namespace {

using platform::runtime::MissingValue;

TEST(TheilRegression, SlopeLimitsAndIntercept) {
    // R 4.2, the 45 pairwise slopes of x = 1:10 and y below: median 2; Kendall's critical
    // score less 2 is C = 21 (exact P(S >= 23) = 0.0233, P(S >= 21) = 0.0363, n = 10), so the
    // limits are s[(45 - 21)/2] = s[12] = 1.95 and s[(45 + 21)/2 + 1] = s[34] = 2.0571428571;
    // intercept median(y) - 2 median(x) = 0.15.
    const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<double> y = {2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1, 18.3, 19.9};
    TheilRegression r = ComputeTheilRegression(x, y, 0.95);
    EXPECT_EQ(r.slopes, 45);
    EXPECT_EQ(r.critical, 21);
    EXPECT_DOUBLE_EQ(r.slope, 2);
    EXPECT_DOUBLE_EQ(r.lower, 1.95);
    EXPECT_DOUBLE_EQ(r.upper, 2.0571428571428574);
    EXPECT_NEAR(r.intercept, 0.15, 1e-12);
    // The upper limit is slope M2 + 1, not slope M2: here slopes 33 and 34 differ. R 4.2,
    // sort of the 45 slopes: s[12] = -0.068292682926829287, s[33] = 0.93742331288343561 (the
    // limit one slope too low), s[34] = 0.95939849624060147; median 0.53068181818181818.
    r = ComputeTheilRegression({5.5, 0, 10.2, 0.3, 1.3, 19.1, 1.7, 5.8, 17.6, 2.5},
                               {2.6, 4.97, 11.03, 1.1, -0.97, 13.79, 1.31, 1.03, 14.31, -0.45},
                               0.95);
    EXPECT_EQ(r.critical, 21);
    EXPECT_NEAR(r.slope, 0.53068181818181818, 1e-15);
    EXPECT_NEAR(r.lower, -0.068292682926829287, 1e-15);
    EXPECT_NEAR(r.upper, 0.95939849624060147, 1e-15);
    // Five pairs: C = 8 at 95 % (the 1st and 10th of 10 slopes); C = 10 at 99 % (neither
    // limit within the slopes).
    const std::vector<double> x5 = {1, 2, 3, 4, 5}, y5 = {1, 3, 2, 5, 4.5};
    std::vector<double> s;
    for (size_t i = 0; i < 5; ++i)
        for (size_t k = i + 1; k < 5; ++k) s.push_back((y5[i] - y5[k]) / (x5[i] - x5[k]));
    std::sort(s.begin(), s.end());
    r = ComputeTheilRegression(x5, y5, 0.95);
    EXPECT_EQ(r.critical, 8);
    EXPECT_EQ(r.lower, s[0]);
    EXPECT_EQ(r.upper, s[9]);
    EXPECT_EQ(r.slope, (s[4] + s[5]) / 2);
    r = ComputeTheilRegression(x5, y5, 0.99);
    EXPECT_EQ(r.lower, MissingValue);
    EXPECT_EQ(r.upper, MissingValue);
    // Tied x give no slope: three of the ten pairs share an x here.
    r = ComputeTheilRegression({1, 1, 1, 2, 3}, {1, 2, 3, 4, 5}, 0.95);
    EXPECT_EQ(r.slopes, 7);
    // More than 2000 pairs: no slope.
    std::vector<double> big(2001);
    for (size_t i = 0; i < big.size(); ++i) big[i] = double(i);
    EXPECT_EQ(ComputeTheilRegression(big, big, 0.95).slope, MissingValue);
}

TEST(CuzickTrend, AgainstTheFormulasInR) {
    // R 4.2: the test's formulas (Cuzick 1985) coded directly, scores 1, 2, 3; one tie (3.9).
    const CuzickTrend c = ComputeCuzickTrend(
        {{3.1, 4.2, 2.8, 3.9}, {4.4, 3.9, 5.1, 4.8, 4.0}, {5.6, 4.9, 6.2, 5.3}}, {1, 2, 3});
    EXPECT_EQ(c.N, 13);
    EXPECT_DOUBLE_EQ(c.T, 214.5);
    EXPECT_DOUBLE_EQ(c.EZ, 2);
    EXPECT_NEAR(c.VZ, 0.615384615385, 1e-12);
    EXPECT_NEAR(c.ET, 182, 1e-12);
    EXPECT_NEAR(c.VT, 121.333333333333, 1e-10);
    EXPECT_NEAR(c.z, 2.95048422176, 1e-10);
    EXPECT_NEAR(c.p1, 1.58638124653e-03, 1e-13);
    EXPECT_EQ(c.p2, 2 * c.p1);
    EXPECT_NEAR(c.VTc, 121, 1e-10);
    EXPECT_NEAR(c.zc, 2.95454545455, 1e-10);
    EXPECT_NEAR(c.p1c, 1.56565011138e-03, 1e-13);
    // Equal scores leave no variance: no z.
    EXPECT_EQ(ComputeCuzickTrend({{1, 2}, {3, 4}}, {1, 1}).z, MissingValue);
}

TEST(Gini, CoefficientJackknifeAndResamples) {
    // R 4.2: G <- function(y) { y <- sort(y); n <- length(y); sum((2 * (1:n) - n - 1) * y) /
    // (n * sum(y)) }; G(x) = 0.422002328289, sd(x)/mean(x) = 0.841687907257; the jackknife
    // values j = G(x[-i]) give the acceleration sum((mean(j) - j)^3) / (6 sum((mean(j) -
    // j)^2)^1.5) = 0.0369877206382 (Efron and Tibshirani, eq. 14.15).
    std::vector<double> x = {12, 3.5, 7, 1.2, 25, 9.5, 4.4, 15, 2.2, 6.1};
    std::sort(x.begin(), x.end());
    uint32_t state = 1;
    auto stream = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state + 0.5) / 4294967296.0;
    };
    const GiniResult g = ComputeGini(x, 200, 0.95, 1.959963984540054, stream);
    EXPECT_NEAR(g.G, 0.422002328289, 1e-12);
    EXPECT_NEAR(g.CV, 0.841687907257, 1e-12);
    EXPECT_NEAR(g.acceleration, 0.0369877206382, 1e-12);
    EXPECT_FALSE(g.cancelled);
    EXPECT_LE(g.percentileLower, g.percentileUpper);
    // Each reduced sample's own Gini: 1, 2, 3, 5 (9 left out) is 13/44 = 0.2955.
    EXPECT_NEAR(GiniOfSorted({1, 2, 3, 5}), 13.0 / 44, 1e-15);
    // The same stream gives the same bootstrap.
    state = 1;
    const GiniResult again = ComputeGini(x, 200, 0.95, 1.959963984540054, stream);
    EXPECT_EQ(again.se, g.se);
    EXPECT_EQ(again.acceleratedUpper, g.acceleratedUpper);
    // Equal values: no inequality, and a standard error of 0 prints as missing.
    const GiniResult flat = ComputeGini({4, 4, 4}, 50, 0.95, 1.96, stream);
    EXPECT_EQ(flat.G, 0);
    EXPECT_EQ(flat.percentileLower, 0);
    EXPECT_EQ(flat.se, MissingValue);
    const GiniResult stopped = ComputeGini(x, 50, 0.95, 1.96, stream, [](double) { return true; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.percentileLower, MissingValue);
    EXPECT_EQ(stopped.acceleratedUpper, MissingValue);
}

// The uniform stream of Park and Miller's minimal standard generator, which R reproduces
// exactly: state = 48271 state mod (2^31 - 1), u = state / (2^31 - 1).
UniformStream MinimalStandardStream(double seed) {
    return [state = seed]() mutable {
        state = std::fmod(48271 * state, 2147483647.0);
        return state / 2147483647;
    };
}

TEST(Bootstrap, BiasAccelerationAndLimitsAgainstR) {
    // boot::city$x, 2000 resamples drawn in R from the same stream (seed 20240601): positions
    // floor(n u) + 1, t the Gini of each sorted resample; G = 0.307605344295992, the jackknife
    // acceleration 0.12429855739336, z0 = qnorm(mean(t <= G)) = 0.417927671669482, bias =
    // mean(t) - G = -0.0403036222361386, sd(t) = 0.066225925035685; the limits at
    // round((B - 1) f) + 1 of sort(t): percentile 0.137271853986551 to 0.366731898238748,
    // BCa (f = pnorm(z0 + (z0 -+ z) / (1 - a (z0 -+ z)))) 0.195569620253165 to
    // 0.382752761257434; boot.ci(type = "bca") on the same t: 0.1954 to 0.3828. With the
    // acceleration's sign reversed the lower limit would be 0.163282172373081.
    const std::vector<double> city = {48, 50, 50, 63, 69, 75, 104, 111, 143, 260};  // sorted
    const GiniResult g =
        ComputeGini(city, 2000, 0.95, 1.959963984540054, MinimalStandardStream(20240601));
    EXPECT_NEAR(g.G, 0.307605344295992, 1e-14);
    EXPECT_NEAR(g.acceleration, 0.12429855739336, 1e-12);
    EXPECT_NEAR(g.z0, 0.417927671669482, 1e-9);
    EXPECT_NEAR(g.bias, -0.0403036222361386, 1e-13);
    EXPECT_NEAR(g.se, 0.066225925035685, 1e-12);
    EXPECT_NEAR(g.percentileLower, 0.137271853986551, 1e-14);
    EXPECT_NEAR(g.percentileUpper, 0.366731898238748, 1e-14);
    EXPECT_NEAR(g.acceleratedLower, 0.195569620253165, 1e-14);
    EXPECT_NEAR(g.acceleratedUpper, 0.382752761257434, 1e-14);

    // A skewed jackknife to the right has a negative acceleration. R: 1, 2, 4, 8 give
    // -0.0547339778749749; equal values none.
    EXPECT_NEAR(JackknifeAcceleration({1, 2, 4, 8}), -0.0547339778749749, 1e-14);
    EXPECT_EQ(JackknifeAcceleration({3, 3, 3}), 0);

    // The limits of 20 fixed replicates, z = qnorm(0.975). R: the fractions pnorm(z0 + (z0 -+
    // z) / (1 - a (z0 -+ z))) and the replicates at round(19 f) + 1.
    const std::vector<double> sorted = {0.11, 0.13, 0.17, 0.19, 0.23, 0.29, 0.31, 0.37, 0.41, 0.43,
                                        0.47, 0.53, 0.59, 0.61, 0.67, 0.71, 0.73, 0.79, 0.83, 0.89};
    struct Case {
        double z0, a, lower, upper;
    };
    const Case cases[] = {
        {0.3, 0.1, 0.17, 0.89},    // f 0.1305820032, 0.9993586814
        {0.3, -0.1, 0.13, 0.89},   // f 0.04547994381, 0.9839582674
        {-0.2, 0.05, 0.11, 0.83},  // f 0.01580019851, 0.9581653181
    };
    for (const Case& c : cases) {
        const BootstrapLimits l = AcceleratedLimits(sorted, c.z0, c.a, 1.959963984540054);
        EXPECT_EQ(l.lower, c.lower) << c.z0 << " " << c.a;
        EXPECT_EQ(l.upper, c.upper) << c.z0 << " " << c.a;
    }
}

TEST(Bootstrap, DiversityBiasIsTheMeanOfTheReplicatesLessTheIndex) {
    // Counts 10, 5, 3, 1, 1, 200 resamples of the 20 individuals drawn in R from the same
    // stream (seed 20240601), each draw the first class whose cumulative count reaches
    // floor(20 u) + 1: Simpson bias mean(D*) - D = -0.034657894736842, sd 0.0899373110303299;
    // Shannon bias -0.104472579545455, sd 0.194526023811825.
    const DiversityResult r = ComputeDiversity({10, 5, 3, 1, 1}, 200, 0.95, 1.959963984540054,
                                               1.971956544, MinimalStandardStream(20240601));
    EXPECT_NEAR(r.simpsonBias, -0.034657894736842, 1e-13);
    EXPECT_NEAR(r.simpsonSE, 0.0899373110303299, 1e-12);
    EXPECT_NEAR(r.shannonBias, -0.104472579545455, 1e-13);
    EXPECT_NEAR(r.shannonSE, 0.194526023811825, 1e-12);
}

TEST(Resampling, EveryPositionEquallyLikely) {
    struct Case {
        int64_t n;
        double u;
        int64_t j;
    };
    const Case cases[] = {{5, 1e-9, 1}, {5, 0.1999999, 1}, {5, 0.2, 2},
                          {5, 0.5, 3},  {5, 0.9999999, 5}, {2147483647, 0.9999999999, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(ResamplePosition(c.n, c.u), c.j) << c.n << " " << c.u;
}

TEST(Diversity, IndicesAndAsymptoticIntervals) {
    // R 4.2, the formulas coded directly for counts 10, 5, 3, 1, 1 (Chao's variance with
    // F1 = 2, F2 = 1: F2 (x^4/4 + x^3 + x^2/2)).
    const int32_t B = 100;
    const DiversityResult r = ComputeDiversity({10, 5, 3, 1, 1}, B, 0.95, 1.959963984540054,
                                               1.984216952, [] { return numeric::lib::MTRND(); });
    EXPECT_EQ(r.N, 20);
    EXPECT_EQ(r.s, 5);
    EXPECT_EQ(r.richness, 7);
    EXPECT_NEAR(std::sqrt(r.richnessVariance), 3.7416573867739, 1e-12);
    // 7 - 1.96 x 3.74 = -0.33 lies below the 5 classes observed: the lower limit is 5.
    EXPECT_EQ(r.richnessLower, 5);
    EXPECT_EQ(r.richnessUpper, 14);
    EXPECT_NEAR(r.simpson, 0.6947368421053, 1e-12);
    EXPECT_NEAR(r.dominance, 0.3052631578947, 1e-12);
    EXPECT_NEAR(r.reciprocal, 3.2758620689655, 1e-12);
    EXPECT_NEAR(std::sqrt(r.VD), 0.0756967634711, 1e-12);
    EXPECT_NEAR(std::sqrt(r.VDs), 0.0812986696337, 1e-12);
    EXPECT_NEAR(r.simpsonLower, 0.5463739119557, 1e-12);
    EXPECT_NEAR(r.simpsonUpper, 0.8430997722549, 1e-12);
    EXPECT_NEAR(r.shannon, 1.2772884056482, 1e-12);
    EXPECT_NEAR(std::sqrt(r.VH), 0.1622520678933, 1e-12);
    EXPECT_NEAR(std::sqrt(r.VHs), 0.1769907724591, 1e-12);
    EXPECT_NEAR(r.shannonLower, 0.9592801961602, 1e-12);
    EXPECT_NEAR(r.shannonUpper, 1.5952966151363, 1e-12);
    EXPECT_FALSE(r.cancelled);
    // The bootstrap-t interval is symmetric about the index.
    EXPECT_NEAR(r.simpsonTUpper - r.simpson, r.simpson - r.simpsonTLower, 1e-12);
    // Every count 1: no dominance, no Shannon variance.
    const DiversityResult ones =
        ComputeDiversity({1, 1, 1}, 20, 0.95, 1.96, 2.09, [] { return numeric::lib::MTRND(); });
    EXPECT_EQ(ones.reciprocal, MissingValue);
    EXPECT_EQ(ones.VH, 0);
    EXPECT_NEAR(ones.shannonLower, std::log(3.0), 1e-15);
    EXPECT_EQ(ones.richness, 7);  // 3 + round(9 / 2)
    // Six singletons among 8 classes. R: 8 + round(6^2 / 2) = 26, sqrt(V) = 23.6220236220354,
    // 26 -+ qnorm(0.975) sqrt(V) = -20.298 and 72.298: the lower limit is the 8 observed.
    const DiversityResult sparse =
        ComputeDiversity({1, 1, 1, 1, 1, 1, 2, 5}, 20, 0.95, 1.959963984540054, 2.09,
                         [] { return numeric::lib::MTRND(); });
    EXPECT_EQ(sparse.s, 8);
    EXPECT_EQ(sparse.richness, 26);
    EXPECT_NEAR(std::sqrt(sparse.richnessVariance), 23.6220236220354, 1e-12);
    EXPECT_EQ(sparse.richnessLower, 8);
    EXPECT_EQ(sparse.richnessUpper, 72);
    // No class of count 1: every form of Chao's estimate is the classes observed, with the
    // variance sum(exp(-c) - exp(-2 c)) - sum(c exp(-c))^2 / N (Colwell, EstimateS User's
    // Guide, Appendix B); R: s -+ qnorm(0.975) sqrt(V), the lower limit held at s.
    struct Chao {
        std::vector<double> counts;
        int64_t richness;
        double se;
        int64_t lower, upper;
    };
    const Chao chao[] = {
        {{10, 5, 3}, 3, 0.228419526011699, 3, 3},    // no class of count 1 or 2
        {{6, 4, 2, 2}, 4, 0.475593518861318, 4, 5},  // doubletons only: 4 + 1.96 x 0.4756
        {{3, 3, 3, 3, 3, 3}, 6, 0.489113849698811, 6, 7},
    };
    for (const Chao& c : chao) {
        const DiversityResult d = ComputeDiversity(c.counts, 20, 0.95, 1.959963984540054, 2.09,
                                                   [] { return numeric::lib::MTRND(); });
        EXPECT_EQ(d.richness, c.richness) << c.counts.size();
        EXPECT_NEAR(std::sqrt(d.richnessVariance), c.se, 1e-13) << c.counts.size();
        EXPECT_EQ(d.richnessLower, c.lower) << c.counts.size();
        EXPECT_EQ(d.richnessUpper, c.upper) << c.counts.size();
    }
    const DiversityResult stopped = ComputeDiversity(
        {10, 5, 3, 1, 1}, 20, 0.95, 1.96, 2.09, [] { return numeric::lib::MTRND(); },
        [](double) { return true; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.simpsonBias, MissingValue);
    // A cancel is seen within one long resample, not only after it.
    double first = -1;
    const DiversityResult longRun = ComputeDiversity(
        {100000, 50000, 50000}, 1, 0.95, 1.96, 1.96, [] { return numeric::lib::MTRND(); },
        [&first](double f) {
            if (first < 0) first = f;
            return true;
        });
    EXPECT_TRUE(longRun.cancelled);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1);
    EXPECT_EQ(stopped.shannonTLower, MissingValue);
    EXPECT_NEAR(stopped.simpson, r.simpson, 0);
}

}  // namespace
}  // namespace korvane::analyses::nonparametric
