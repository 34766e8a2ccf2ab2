// graph_statistics_bench.cpp: box statistics, histogram counts and normal scores of 1e4, 1e5 and
// 1e6 normal values, each from unsorted data as the plots meet it with their windows' defaults
// (the median-and-quartiles box; the histogram's automatic bins; van der Waerden scores), beside
// R on the same machine and data kind at 1e6 values (R 4.2.2, set.seed(1); x <- rnorm(1e6), mean
// of 5 runs, on a loaded shared host):
//   quantile(x, c(.25, .5, .75), type = 6)          0.714 s
//   hist(x, breaks = seq(-6, 6, 0.5), plot = FALSE) 0.435 s
//   qnorm(rank(x) / (1e6 + 1))                      3.413 s
// The goal is within twice each figure.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "graphics/box_statistics.h"
#include "graphics/histogram_bins.h"
#include "graphics/histogram_counts.h"
#include "graphics/normal_scores.h"

namespace {

using namespace korvane::graphics;

const std::vector<double>& NormalValues(int64_t values) {
    static std::map<int64_t, std::vector<double>> data;
    auto it = data.find(values);
    if (it != data.end()) return it->second;
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d;
    std::vector<double> v(static_cast<size_t>(values));
    for (double& x : v) x = d(gen);
    return data.emplace(values, std::move(v)).first->second;
}

void BM_BoxStatisticsQuartiles(benchmark::State& state) {
    const std::vector<double>& x = NormalValues(state.range(0));
    for (auto _ : state) {
        std::vector<double> v = x;
        std::sort(v.begin(), v.end());
        // The plot passes its 95% tail; the quartile box does not read it.
        benchmark::DoNotOptimize(ComputeBoxStatistics(v, BoxKind::Quartiles, 0.025));
    }
}
BENCHMARK(BM_BoxStatisticsQuartiles)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sort, the automatic proposal the bin dialog opens with, and the counts.
void BM_HistogramCounts(benchmark::State& state) {
    const std::vector<double>& x = NormalValues(state.range(0));
    for (auto _ : state) {
        std::vector<double> v = x;
        std::sort(v.begin(), v.end());
        double min = v.front(), max = v.back();
        const HistogramSetup s = HistogramReset(v, min, max, true, QString());
        benchmark::DoNotOptimize(CountHistogramBins(v, s.bins, s.minMid, s.interval));
    }
}
BENCHMARK(BM_HistogramCounts)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NormalScoresVanDerWaerden(benchmark::State& state) {
    const std::vector<double>& x = NormalValues(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeNormalScores(x, NormalScoreMethod::VanDerWaerden));
}
BENCHMARK(BM_NormalScoresVanDerWaerden)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
