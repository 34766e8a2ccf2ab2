// exact_bench.cpp: cost of the exact r x c test (RCNWA) on tables of the sizes users bring.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "numlib/korvane.h"

namespace {

void RunRcnwa(benchmark::State& state, int32_t nrow, int32_t ncol, std::vector<double> cells) {
    const double expect = 0.0;
    for (auto _ : state) {
        double prt = 0, pre = 0;
        int32_t fault = 0;
        RCNWA(&nrow, &ncol, cells.data(), &expect, &prt, &pre, &fault);
        benchmark::DoNotOptimize(pre);
        if (fault != 0) state.SkipWithError("RCNWA fault");
    }
}

// 2 x 2 with N = 1000.
void BM_Rcnwa2x2N1000(benchmark::State& state) { RunRcnwa(state, 2, 2, {260, 240, 230, 270}); }
BENCHMARK(BM_Rcnwa2x2N1000)->Unit(benchmark::kMillisecond);

// 3 x 4 with N = 60.
void BM_Rcnwa3x4N60(benchmark::State& state) {
    RunRcnwa(state, 3, 4, {8, 3, 4, 5, 6, 2, 3, 7, 6, 4, 5, 7});
}
BENCHMARK(BM_Rcnwa3x4N60)->Unit(benchmark::kMillisecond);

// Dense 5 x 5 with N = 51 (every cell 0 to 4); must stay well under half a second.
void BM_Rcnwa5x5Dense(benchmark::State& state) {
    RunRcnwa(state, 5, 5,
             {1, 4, 1, 0, 1, 3, 2, 3, 0, 0, 4, 0, 0, 4, 4, 3, 2, 3, 2, 3, 3, 0, 1, 3, 4});
}
BENCHMARK(BM_Rcnwa5x5Dense)->Unit(benchmark::kMillisecond);

// Sparse 4 x 8 with N = 40 (mostly zero cells).
void BM_Rcnwa4x8Sparse(benchmark::State& state) {
    RunRcnwa(state, 4, 8, {5, 0, 0, 1, 0, 4, 0, 0, 0, 0, 6, 0, 2, 0, 0, 3,
                           0, 3, 0, 0, 0, 0, 2, 4, 1, 0, 0, 0, 0, 2, 0, 3});
}
BENCHMARK(BM_Rcnwa4x8Sparse)->Unit(benchmark::kMillisecond);

}  // namespace
