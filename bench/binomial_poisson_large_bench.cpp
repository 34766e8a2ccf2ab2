// binomial_poisson_large_bench.cpp: BINO and PPOISLE for large counts and means, and in the same
// run R's pbinom and ppois at the same points (when Rscript is installed), in nanoseconds per
// value over a vector of 1e6 (R's fastest form; a loop of single calls costs R's interpreter
// about a microsecond more), the median of five runs. k = 0.3 n, p = 0.3 (at the mean), and
// three standard deviations below it; Poisson k = mean. BINO gives three values per call. The
// goal: at most R's time per value.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "bench/r_beside.h"
#include "numlib/korvane.h"

namespace {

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

// Three standard deviations below the mean, where the lower tail is summed (up to about 300
// terms) or expanded.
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

void BM_PpoisleAtMean(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const double mean = n;
    for (auto _ : state) benchmark::DoNotOptimize(PPOISLE(&n, &mean));
}
BENCHMARK(BM_PpoisleAtMean)->Arg(1000)->Arg(10000)->Arg(1000000);

// R's median nanoseconds per value of pbinom at the mean and three standard deviations below
// it, and of ppois at the mean, for the size n (ppois for the sizes BM_PpoisleAtMean takes).
void BM_RPerValue(benchmark::State& state) {
    const std::string n = std::to_string(state.range(0));
    korvane::bench::TimeInR(
        state, [](std::ofstream&) {},
        [n](std::ofstream& r, const std::string&, const std::string& out) {
            using korvane::bench::RMedianSeconds;
            r << "n <- " << n << "\n"
              << "k <- rep(as.integer(0.3 * n), 1e6)\n"
              << "b <- rep(as.integer(n * 0.3 - 3 * sqrt(n * 0.3 * 0.7)), 1e6)\n"
              << "m <- rep(n, 1e6)\n"
              << "a <- " << RMedianSeconds("pbinom(k, n, 0.3)") << "\n"
              << "s <- " << RMedianSeconds("pbinom(b, n, 0.3)") << "\n"
              << "p <- " << RMedianSeconds("ppois(m, n)") << "\n"
              << "writeLines(as.character(c(a, s, p) * 1e9 / 1e6), '" << out << "')\n";
        },
        {"R_pbinom_at_mean_ns", "R_pbinom_three_sigma_below_ns", "R_ppois_at_mean_ns"});
}
BENCHMARK(BM_RPerValue)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
