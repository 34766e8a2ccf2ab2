// spread_runs_bench.cpp: the spread plot's stacks found over a sorted column, for a column of
// equal values (one stack of every value) and for values spread apart; both grow linearly.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/spread_plot.h"

namespace {

void BM_SpreadRunsEqualValues(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::vector<double> v(size_t(n) + 1, 5.0);
    for (auto _ : state) benchmark::DoNotOptimize(korvane::graphics::FindSpreadRuns(v, n, 0.1));
    state.SetComplexityN(n);
}
BENCHMARK(BM_SpreadRunsEqualValues)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void BM_SpreadRunsApart(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<double> v(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) v[size_t(i)] = i;
    for (auto _ : state) benchmark::DoNotOptimize(korvane::graphics::FindSpreadRuns(v, n, 0.5));
    state.SetComplexityN(n);
}
BENCHMARK(BM_SpreadRunsApart)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

}  // namespace
