// nonparametric_bench.cpp: Kendall's statistics with the interval of tau for 1e5 pairs, the
// Theil slope with its limits for 2000 pairs, and the Hodges-Lehmann estimate with its
// interval for 2000 + 2000 values.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Goals, against R 4.2 on the same data:
// - Kendall, 1e5 pairs: at least 20 times faster than cor.test(method = "kendall",
//   exact = FALSE), which takes 18 s for 3e4 pairs (and grows with the square of n), so
//   under 0.9 s here.
// - Theil, n = 2000: no slower than the median and limits of R's outer differences
//   (s <- outer(y, y, "-") / outer(x, x, "-"); median(s[upper.tri(s)]): 1.7 s measured).
// - Mann-Whitney interval, 2000 + 2000: no slower than wilcox.test(a, b, conf.int = TRUE)
//   (0.17 s measured).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analyses/nonparametric/rank_correlation_computation.h"
#include "analyses/nonparametric/rank_interval_computation.h"
#include "analyses/nonparametric/theil_regression_computation.h"

namespace {

using namespace korvane::analyses::nonparametric;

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
        const KendallStatistics k = ComputeKendallStatistics(1.959963984540054, x, y);
        benchmark::DoNotOptimize(k.lower);
    }
}
BENCHMARK(BM_KendallWithInterval)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_TheilSlopeAndLimits(benchmark::State& state) {
    std::vector<double> x, y;
    Pairs(2000, x, y, false);
    for (auto _ : state) {
        const TheilRegression r = ComputeTheilRegression(x, y, 0.95);
        benchmark::DoNotOptimize(r.upper);
    }
}
BENCHMARK(BM_TheilSlopeAndLimits)->Unit(benchmark::kMillisecond);

void BM_MannWhitneyInterval(benchmark::State& state) {
    std::vector<double> a, b;
    Pairs(2000, a, b, false);
    for (auto _ : state) {
        const MannWhitneyCount c = FindMannWhitneyCriticalCount(2000, 2000, 0.95);
        const ShiftInterval s = EstimateMannWhitneyInterval(a, b, c.K);
        benchmark::DoNotOptimize(s.upper);
    }
}
BENCHMARK(BM_MannWhitneyInterval)->Unit(benchmark::kMillisecond);

}  // namespace
