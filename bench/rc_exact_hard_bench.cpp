// rc_exact_hard_bench.cpp: the exact r x c test (RCNWA) on the hardest 5 x 5 tables with
// N = 60 met in a random search (uniform margins), beside R's fisher.test on the same tables.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// R figures: R 4.2.2, system.time(fisher.test(matrix(c(...), 5), workspace = 2e8)), user +
// system CPU seconds, on the machine these benchmarks were run on (8 cores, AMD EPYC, shared
// with five other builds: load average 20 to 26, so CPU times are compared side by side, R and
// this benchmark taking turns table by table, five rounds, medians). Before the node store
// kept its values sorted and summed the settled runs, this program took 1.82 (A), 1.13 (B),
// 1.60 (C) and 0.90 (D) times R's time in the same rounds; now 0.47, 0.31, 0.47 and 0.19.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "numlib/korvane.h"

namespace {

void RunRcnwa(benchmark::State& state, std::vector<double> cells) {
    const int32_t n = 5;
    const double expect = 0.0;
    for (auto _ : state) {
        double prt = 0, pre = 0;
        int32_t fault = 0;
        RCNWA(&n, &n, cells.data(), &expect, &prt, &pre, &fault);
        benchmark::DoNotOptimize(pre);
        if (fault != 0) state.SkipWithError("RCNWA fault");
    }
}

// P = 0.0108; R 1.79 s (median of the five rounds).
void BM_Rcnwa5x5HardA(benchmark::State& state) {
    RunRcnwa(state, {6, 2, 1, 0, 1, 4, 2, 6, 1, 2, 1, 1, 4, 1, 2, 1, 3, 0, 7, 2, 3, 2, 6, 2, 0});
}
BENCHMARK(BM_Rcnwa5x5HardA)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.0351; R 1.08 s.
void BM_Rcnwa5x5HardB(benchmark::State& state) {
    RunRcnwa(state, {1, 3, 2, 2, 2, 1, 2, 6, 1, 8, 5, 0, 2, 1, 2, 3, 1, 4, 0, 1, 7, 1, 3, 2, 0});
}
BENCHMARK(BM_Rcnwa5x5HardB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.0250; R 1.77 s.
void BM_Rcnwa5x5HardC(benchmark::State& state) {
    RunRcnwa(state, {5, 1, 0, 0, 4, 0, 5, 1, 3, 2, 1, 3, 2, 4, 1, 5, 1, 0, 2, 6, 6, 2, 2, 1, 3});
}
BENCHMARK(BM_Rcnwa5x5HardC)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.177; R 0.79 s.
void BM_Rcnwa5x5HardD(benchmark::State& state) {
    RunRcnwa(state, {4, 2, 1, 4, 1, 5, 3, 1, 0, 2, 4, 3, 2, 4, 0, 4, 1, 5, 1, 3, 1, 4, 3, 0, 2});
}
BENCHMARK(BM_Rcnwa5x5HardD)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
