// graph_statistics_bench.cpp: box statistics, histogram counts and normal scores of 1e6 normal
// values, each from unsorted data as the plots meet it, beside R on the same machine and data
// kind (R 4.2.2, set.seed(1); x <- rnorm(1e6), mean of 5 runs, on a loaded shared host):
//   quantile(x, c(.25, .5, .75), type = 6)          0.714 s
//   hist(x, breaks = seq(-6, 6, 0.5), plot = FALSE) 0.435 s
//   qnorm(rank(x) / (1e6 + 1))                      3.413 s
// The goal is within twice each figure.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/box_statistics.h"
#include "graphics/histogram_counts.h"
#include "graphics/normal_scores.h"

namespace {

std::vector<double> NormalValues() {
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d;
    std::vector<double> v(1000000);
    for (double& x : v) x = d(gen);
    return v;
}

void BM_BoxStatisticsQuartiles(benchmark::State& state) {
    const std::vector<double> x = NormalValues();
    for (auto _ : state) {
        std::vector<double> v = x;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(
            korvane::graphics::ComputeBoxStatistics(v, korvane::graphics::BoxKind::Quartiles, 0));
    }
}
BENCHMARK(BM_BoxStatisticsQuartiles)->Unit(benchmark::kMillisecond);

void BM_HistogramCounts(benchmark::State& state) {
    const std::vector<double> x = NormalValues();
    for (auto _ : state) {
        std::vector<double> v = x;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(korvane::graphics::CountHistogramBins(v, 24, -5.75, 0.5));
    }
}
BENCHMARK(BM_HistogramCounts)->Unit(benchmark::kMillisecond);

void BM_NormalScoresVanDerWaerden(benchmark::State& state) {
    const std::vector<double> x = NormalValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::graphics::ComputeNormalScores(
            x, korvane::graphics::NormalScoreMethod::VanDerWaerden));
}
BENCHMARK(BM_NormalScoresVanDerWaerden)->Unit(benchmark::kMillisecond);

}  // namespace
