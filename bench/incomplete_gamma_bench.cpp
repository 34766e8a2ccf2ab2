// incomplete_gamma_bench.cpp: cost of GAMMAD and PPCHI2 across their branches.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdint>

#include "numlib/korvane.h"

namespace {

// (x, shape): series, continued fraction, large shape near the mean, Wilson-Hilferty.
constexpr double kGammaArgs[][2] = {{0.5, 0.5},    {3.0, 2.0},     {20.0, 5.0},
                                    {90.0, 100.0}, {800.0, 700.0}, {1100.0, 1500.0}};
// (p, df): small chi-square start, df <= 0.32, Wilson-Hilferty start, extreme p.
constexpr double kQuantileArgs[][2] = {{0.05, 2.0},   {0.3, 0.25}, {0.95, 1.0},     {0.5, 100.0},
                                       {0.999, 50.0}, {1e-7, 1.0}, {0.9999999, 1.0}};

void BM_Gammad(benchmark::State& state) {
    int32_t fault = 0;
    for (auto _ : state) {
        for (const auto& a : kGammaArgs) benchmark::DoNotOptimize(GAMMAD(&a[0], &a[1], &fault));
    }
    state.SetItemsProcessed(state.iterations() * std::size(kGammaArgs));
}
BENCHMARK(BM_Gammad);

void BM_Ppchi2(benchmark::State& state) {
    int32_t fault = 0;
    for (auto _ : state) {
        for (const auto& a : kQuantileArgs) benchmark::DoNotOptimize(PPCHI2(&a[0], &a[1], &fault));
    }
    state.SetItemsProcessed(state.iterations() * std::size(kQuantileArgs));
}
BENCHMARK(BM_Ppchi2);

}  // namespace
