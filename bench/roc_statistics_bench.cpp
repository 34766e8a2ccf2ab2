// roc_statistics_bench.cpp: the statistics of one ROC series of 1e6 values (5e5 present,
// 5e5 absent, normal with means 1 and 0) from unsorted data as the command meets it: the sort,
// the weighted optimum, the curve points, the area under the drawn curve, and the Mann-Whitney
// area with its DeLong standard error. Beside it R's pROC on the same machine and data kind
// (R 4.2.2, pROC 1.18.0, set.seed(1); x <- rnorm(5e5, 1); y <- rnorm(5e5);
// r <- roc(controls = y, cases = x, direction = "<"); var(r, method = "delong");
// coords(r, "best", best.method = "youden"), elapsed time of the three, mean of 3 runs on a
// shared host at load 17 on 8 cores, runs 8.67, 9.30 and 3.34 s):
//   roc + var + coords                               7.10 s
// The goal is within twice that figure; this benchmark measured 0.63 s (mean of 3) on the same
// host at the same load.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "graphics/roc_statistics.h"

namespace {

using namespace korvane::graphics;

void Values(std::vector<double>& present, std::vector<double>& absent) {
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d;
    present.resize(500000);
    absent.resize(500000);
    for (double& x : present) x = d(gen) + 1;
    for (double& x : absent) x = d(gen);
}

void BM_RocSeriesStatistics(benchmark::State& state) {
    std::vector<double> present, absent;
    Values(present, absent);
    for (auto _ : state) {
        const SortedRocSeries s = SortRocSeries(present, absent);
        const RocOptimum best = FindOptimumCutoff(s, kCutoffAtLeast, 1);
        const std::vector<RocPoint> points = RocCurvePoints(s, kCutoffAtLeast);
        const double area = RocCurveArea(points, kCutoffAtLeast);
        const RocAreaEstimate e = EstimateRocArea(s);
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_RocSeriesStatistics)->Unit(benchmark::kMillisecond);

// The same without the sort, to show where the time goes.
void BM_RocSortedWalks(benchmark::State& state) {
    std::vector<double> present, absent;
    Values(present, absent);
    const SortedRocSeries s = SortRocSeries(present, absent);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindOptimumCutoff(s, kCutoffAtLeast, 1));
        benchmark::DoNotOptimize(RocCurveArea(RocCurvePoints(s, kCutoffAtLeast), kCutoffAtLeast));
        benchmark::DoNotOptimize(EstimateRocArea(s));
    }
}
BENCHMARK(BM_RocSortedWalks)->Unit(benchmark::kMillisecond);

}  // namespace
