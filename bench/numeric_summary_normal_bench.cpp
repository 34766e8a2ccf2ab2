// numeric_summary_normal_bench.cpp: Summary over 1e4, 1e5, 1e6 and 1e7 standard normal values
// with the quick summary window's defaults (95% limits, the 5th and 95th centiles), the figure
// at 1e7 to set beside R's mean, sd and quantile on the same kind of data.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// R 4.2.2 on this machine (nproc 8, AMD EPYC, shared with five other builds, load 20 to 23):
//   set.seed(1); x <- rnorm(1e7); system.time({mean(x); sd(x); quantile(x)})
//   user + system 1.23-1.94 s (median 1.49 s) over five runs, each taken in turn with this
//   benchmark (median of three repetitions): 0.45-0.94 s, median 0.34 times R's in the same
//   round. Before the copy of the values alone, the fused passes and huge pages: 1.74 times.
// Summary computes more than that call (geometric mean, skewness, kurtosis, two user
// centiles, the confidence limits of the mean); its order statistics are selected, not
// sorted (the extremes taken while copying), and the rest is the copying pass for the sums
// and logarithms, one for the mean's correction, and one for the variance and the higher
// moments together.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "numeric/summary.h"

namespace {

const std::vector<double>& NormalValues(int64_t values) {
    static std::map<int64_t, std::vector<double>> data;
    auto it = data.find(values);
    if (it != data.end()) return it->second;
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(values));
    for (double& e : x) e = d(gen);
    return data.emplace(values, std::move(x)).first->second;
}

void SummaryOfNormal(benchmark::State& state) {
    const auto& x = NormalValues(state.range(0));
    for (auto _ : state) {
        korvane::numeric::Summary s;
        benchmark::DoNotOptimize(s.FullSummaryFromX(x, "x", 0.95, 5, 95, 1));
        benchmark::DoNotOptimize(s.median);
    }
}
BENCHMARK(SummaryOfNormal)
    ->Apply(korvane::bench::GrowthSizes)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
