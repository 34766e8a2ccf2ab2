// incomplete_beta_bench.cpp: cost of BETAIN across parameter sizes and of the quantiles on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdint>

#include "numlib/korvane.h"

namespace {

// (x, p, q): small, moderate and large parameters, both sides of the mean.
constexpr double kBetaArgs[][3] = {{0.1, 0.5, 0.5},    {0.3, 2.0, 5.0},     {0.9, 30.0, 3.0},
                                   {0.45, 50.0, 60.0}, {0.6, 200.0, 150.0}, {0.5, 1000.0, 1000.0}};

void BM_Betain(benchmark::State& state) {
    int32_t fault = 0;
    for (auto _ : state) {
        for (const auto& a : kBetaArgs)
            benchmark::DoNotOptimize(BETAIN(&a[0], &a[1], &a[2], &fault));
    }
    state.SetItemsProcessed(state.iterations() * std::size(kBetaArgs));
}
BENCHMARK(BM_Betain);

void BM_Tfromp(benchmark::State& state) {
    const double p = 0.025, df = static_cast<double>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(TFROMP(&p, &df));
}
BENCHMARK(BM_Tfromp)->Arg(5)->Arg(30)->Arg(120);

void BM_Ffromp(benchmark::State& state) {
    const double dfd = 20, dfn = 5, p = 0.05;
    for (auto _ : state) benchmark::DoNotOptimize(FFROMP(&dfd, &dfn, &p));
}
BENCHMARK(BM_Ffromp);

}  // namespace
