// The largest random-number fill the data tools allow: 50 columns of 65,000 normal deviates
// written into a workbook with repainting suspended (target: under 2 s).
// Run: build/bench/korvane_design_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "analyses/design/random_fill_window.h"
#include "platform/grid/workbook.h"

namespace {

// The numeric library is bound by name from the build tree's program folder.
const bool kNumlibFolder = [] {
    return setenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR, 0) == 0;
}();

void BM_FillNormalBlock(benchmark::State& state) {
    for (auto _ : state) {
        korvane::platform::grid::Workbook book;
        int32_t column = 0;
        korvane::analyses::design::FillNormalDeviates(column, 1, 65000, 50, 0, 1, 7, &book);
        benchmark::DoNotOptimize(book.number(65001, 50));
    }
}
BENCHMARK(BM_FillNormalBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillUniformBlock(benchmark::State& state) {
    for (auto _ : state) {
        korvane::platform::grid::Workbook book;
        int32_t column = 0;
        korvane::analyses::design::FillUniformDeviates(column, 1, 65000, 50, 0, 1, 7, &book);
        benchmark::DoNotOptimize(book.number(65001, 50));
    }
}
BENCHMARK(BM_FillUniformBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
