// binomial_poisson_large_bench.cpp: BINO and PPOISLE for large counts and means, beside R.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// R figures: R 4.2.2 on the machine these were run on (8 cores, AMD EPYC, shared with other
// jobs), nanoseconds per value: "loop" is system.time(for (i in 1:2e5) pbinom(k, n, p)) / 2e5
// (the interpreter's call included), "vector" is system.time(pbinom(rep(k, 1e6), n, p)) / 1e6.
// k = 0.3 n, p = 0.3 (at the mean); Poisson k = mean. BINO gives three values per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "numlib/korvane.h"

namespace {

// pbinom, n = 100: loop 1610 ns, vector 586 ns; 1e3: 1675, 638; 1e4: 1715, 682;
// 1e5: 1435, 517; 1e6: 1495, 271.
void BM_BinoAtMean(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t r = static_cast<int32_t>(0.3 * n);
    const double p = 0.3;
    double peq, ple, pge;
    int32_t ifault;
    for (auto _ : state) {
        BINO(&n, &p, &r, &peq, &ple, &pge, &ifault);
        benchmark::DoNotOptimize(pge);
    }
}
BENCHMARK(BM_BinoAtMean)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// Three standard deviations below the mean, where the lower tail is summed or expanded.
// pbinom, n = 1e3 (k = 256): vector 462-590 ns, median 515 ns, five runs taken in turn with
// this benchmark on the same machine (load average near 20): 0.46 times R's (median), where
// the asymptotic expansion took 3.2 times; the direct sum now runs up to about 300 terms.
void BM_BinoThreeSigmaBelow(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const double p = 0.3;
    const int32_t r = static_cast<int32_t>(n * p - 3.0 * std::sqrt(n * p * (1 - p)));
    double peq, ple, pge;
    int32_t ifault;
    for (auto _ : state) {
        BINO(&n, &p, &r, &peq, &ple, &pge, &ifault);
        benchmark::DoNotOptimize(ple);
    }
}
BENCHMARK(BM_BinoThreeSigmaBelow)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// ppois, mean 1e3: loop 920 ns, vector 129 ns; 1e4: 840, 148; 1e6: 930, 159.
void BM_PpoisleAtMean(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const double mean = n;
    for (auto _ : state) benchmark::DoNotOptimize(PPOISLE(&n, &mean));
}
BENCHMARK(BM_PpoisleAtMean)->Arg(1000)->Arg(10000)->Arg(1000000);

}  // namespace
