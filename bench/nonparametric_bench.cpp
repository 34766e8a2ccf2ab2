// nonparametric_bench.cpp: what the nonparametric windows compute with their defaults (95%
// confidence): Kendall's statistics with the interval of tau for 1e4, 1e5 and 1e6 pairs, with
// and without ties; the nonparametric regression's Kendall statistics and Theil slope with its
// limits for 2000 pairs, the most the Theil line is computed for; and the Mann-Whitney test with
// the Hodges-Lehmann estimate and its interval for 1e4, 1e5 and 1e6 values in two samples of
// equal size.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Goals, against R 4.2 on the same data:
// - Kendall, 1e5 pairs: at least 20 times faster than cor.test(method = "kendall",
//   exact = FALSE), which takes 18 s for 3e4 pairs (and grows with the square of n), so
//   under 0.9 s there.
// - Theil, n = 2000: no slower than the median and limits of R's outer differences
//   (s <- outer(y, y, "-") / outer(x, x, "-"); median(s[upper.tri(s)]): 1.7 s measured).
// - Mann-Whitney interval: no slower than wilcox.test(a, b, conf.int = TRUE) (0.17 s measured
//   for 2000 + 2000 values).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analyses/nonparametric/rank_correlation_computation.h"
#include "analyses/nonparametric/rank_interval_computation.h"
#include "analyses/nonparametric/rank_test_computation.h"
#include "analyses/nonparametric/theil_regression_computation.h"
#include "bench/growth_sizes.h"

namespace {

using namespace korvane::analyses::nonparametric;

// The windows' default confidence, and its normal quantile for Kendall's interval.
constexpr double kConfidence = 0.95;
constexpr double kZ = 1.959963984540054;

void Pairs(size_t n, std::vector<double>& x, std::vector<double>& y, bool ties) {
    std::mt19937_64 g(20261215);
    std::normal_distribution<double> d;
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = ties ? std::round(d(g) * 20) : d(g);
        y[i] = 0.5 * x[i] + (ties ? std::round(d(g) * 20) : d(g));
    }
}

void BM_KendallWithInterval(benchmark::State& state) {
    std::vector<double> x, y;
    Pairs(size_t(state.range(0)), x, y, state.range(1) != 0);
    for (auto _ : state) {
        const KendallStatistics k = ComputeKendallStatistics(kZ, x, y);
        benchmark::DoNotOptimize(k.lower);
    }
}
BENCHMARK(BM_KendallWithInterval)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The nonparametric regression window: Kendall's statistics, then the Theil line.
void BM_TheilSlopeAndLimits(benchmark::State& state) {
    std::vector<double> x, y;
    Pairs(2000, x, y, false);
    for (auto _ : state) {
        const KendallStatistics k = ComputeKendallStatistics(kZ, x, y);
        benchmark::DoNotOptimize(k.tau);
        const TheilRegression r = ComputeTheilRegression(x, y, kConfidence);
        benchmark::DoNotOptimize(r.upper);
    }
}
BENCHMARK(BM_TheilSlopeAndLimits)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Mann-Whitney window: the test, the critical count and the interval.
void BM_MannWhitneyInterval(benchmark::State& state) {
    std::vector<double> a, b;
    Pairs(size_t(state.range(0) / 2), a, b, false);
    for (auto _ : state) {
        const MannWhitneyTest t = ComputeMannWhitneyTest(a, b);
        benchmark::DoNotOptimize(t.P2);
        const MannWhitneyCount c = FindMannWhitneyCriticalCount(t.n2, t.n1, kConfidence);
        const ShiftInterval s = EstimateMannWhitneyInterval(a, b, c.K);
        benchmark::DoNotOptimize(s.upper);
    }
}
BENCHMARK(BM_MannWhitneyInterval)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
