// numeric_summary_bench.cpp: Summary over 1e4, 1e5, 1e6 and 1e7 values with the quick summary
// window's defaults (95% limits, the 5th and 95th centiles), against a plain summation pass.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "numeric/summary.h"

namespace {

const std::vector<double>& Values(int64_t values) {
    static std::map<int64_t, std::vector<double>> data;
    auto it = data.find(values);
    if (it != data.end()) return it->second;
    std::mt19937_64 gen(20261215);
    std::lognormal_distribution<double> d(1.0, 0.5);
    std::vector<double> x(static_cast<size_t>(values));
    for (double& e : x) e = d(gen);
    return data.emplace(values, std::move(x)).first->second;
}

void PlainSummation(benchmark::State& state) {
    const auto& x = Values(state.range(0));
    for (auto _ : state) {
        double s = 0.0;
        for (double v : x) s += v;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(PlainSummation)
    ->Apply(korvane::bench::GrowthSizes)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

void SummaryOf(benchmark::State& state) {
    const auto& x = Values(state.range(0));
    for (auto _ : state) {
        korvane::numeric::Summary s;
        benchmark::DoNotOptimize(s.FullSummaryFromX(x, "x", 0.95, 5, 95, 1));
        benchmark::DoNotOptimize(s.median);
    }
}
BENCHMARK(SummaryOf)
    ->Apply(korvane::bench::GrowthSizes)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
