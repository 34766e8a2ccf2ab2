// numeric_summary_normal_bench.cpp: Summary over 1e7 standard normal values, the figure to set
// beside R's mean, sd and quantile on the same kind of data.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// R 4.2.2 on this machine (nproc 8, AMD EPYC, shared with other builds, load 13 to 17):
//   set.seed(1); x <- rnorm(1e7); system.time({mean(x); sd(x); quantile(x)})
//   user 0.71-0.89 s, system 0.25-0.33 s, elapsed 1.02-1.21 s over three runs.
// This benchmark at the same time: 1.54 s CPU (median of three), about 1.4 times R's.
// Summary computes more than that call (geometric mean, skewness, kurtosis, two user
// centiles, the confidence limits of the mean); its order statistics are selected, not
// sorted, and the rest is one pass for the sums and logarithms and one each for the mean's
// correction, the variance and the higher moments.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numeric/summary.h"

namespace {

const std::vector<double>& NormalValues() {
    static const std::vector<double> v = [] {
        std::mt19937_64 gen(1);
        std::normal_distribution<double> d(0.0, 1.0);
        std::vector<double> x(10'000'000);
        for (double& e : x) e = d(gen);
        return x;
    }();
    return v;
}

void SummaryOfTenMillionNormal(benchmark::State& state) {
    const auto& x = NormalValues();
    for (auto _ : state) {
        korvane::numeric::Summary s;
        benchmark::DoNotOptimize(s.FullSummaryFromX(x, "x", 0.95, 5, 95, 1));
        benchmark::DoNotOptimize(s.median);
    }
}
BENCHMARK(SummaryOfTenMillionNormal)->Unit(benchmark::kMillisecond);

}  // namespace
