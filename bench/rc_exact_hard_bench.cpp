// rc_exact_hard_bench.cpp: the exact r x c test (RCNWA) on the hardest 5 x 5 tables with
// N = 60 met in a random search (uniform margins), and in the same run R's
// fisher.test(matrix(cells, 5), workspace = 2e8) on the same tables (when Rscript is
// installed), CPU seconds (user + system) as counters, the median of three runs: on a shared
// machine CPU time compares more fairly than elapsed time. The goal: at most R's time.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/r_beside.h"
#include "numlib/korvane.h"

namespace {

// The tables, by columns as RCNWA and R's matrix() read them.
const std::vector<std::vector<double>> kTables = {
    {6, 2, 1, 0, 1, 4, 2, 6, 1, 2, 1, 1, 4, 1, 2, 1, 3, 0, 7, 2, 3, 2, 6, 2, 0},
    {1, 3, 2, 2, 2, 1, 2, 6, 1, 8, 5, 0, 2, 1, 2, 3, 1, 4, 0, 1, 7, 1, 3, 2, 0},
    {5, 1, 0, 0, 4, 0, 5, 1, 3, 2, 1, 3, 2, 4, 1, 5, 1, 0, 2, 6, 6, 2, 2, 1, 3},
    {4, 2, 1, 4, 1, 5, 3, 1, 0, 2, 4, 3, 2, 4, 0, 4, 1, 5, 1, 3, 1, 4, 3, 0, 2}};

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

// P = 0.0108.
void BM_Rcnwa5x5HardA(benchmark::State& state) { RunRcnwa(state, kTables[0]); }
BENCHMARK(BM_Rcnwa5x5HardA)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.0351.
void BM_Rcnwa5x5HardB(benchmark::State& state) { RunRcnwa(state, kTables[1]); }
BENCHMARK(BM_Rcnwa5x5HardB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.0250.
void BM_Rcnwa5x5HardC(benchmark::State& state) { RunRcnwa(state, kTables[2]); }
BENCHMARK(BM_Rcnwa5x5HardC)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.177.
void BM_Rcnwa5x5HardD(benchmark::State& state) { RunRcnwa(state, kTables[3]); }
BENCHMARK(BM_Rcnwa5x5HardD)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// R's median CPU seconds for fisher.test on each table.
void BM_RFisherTest(benchmark::State& state) {
    korvane::bench::TimeInR(
        state, [](std::ofstream&) {},
        [](std::ofstream& r, const std::string&, const std::string& out) {
            r << "cpu <- function(cells) median(replicate(3, sum(system.time(fisher.test("
                 "matrix(cells, 5), workspace = 2e8))[c('user.self', 'sys.self')])))\n"
              << "t <- c(";
            for (size_t t = 0; t < kTables.size(); ++t) {
                r << (t ? ", " : "") << "cpu(c(";
                for (size_t c = 0; c < kTables[t].size(); ++c)
                    r << (c ? ", " : "") << kTables[t][c];
                r << "))";
            }
            r << ")\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_A_cpu_s", "R_B_cpu_s", "R_C_cpu_s", "R_D_cpu_s"});
}
BENCHMARK(BM_RFisherTest)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
