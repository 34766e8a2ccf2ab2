// roc_statistics_bench.cpp: the statistics of one ROC series of 1e4, 1e5 and 1e6 values (half
// present, half absent, normal with means 1 and 0) from unsorted data as the ROC command meets
// it with its defaults (the rule preselected for a higher mean among the present, cut-off >= x,
// sensitivity:specificity weighting 1, 95% limits): the sort, the weighted optimum, the curve
// points, the area under the drawn curve, and the Mann-Whitney area with its DeLong standard
// error. Beside it R's pROC on the same machine and data kind at 1e6 values (R 4.2.2, pROC
// 1.18.0, set.seed(1); x <- rnorm(5e5, 1); y <- rnorm(5e5);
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

#include "bench/growth_sizes.h"
#include "graphics/roc_statistics.h"

namespace {

using namespace korvane::graphics;

// The command's defaults.
constexpr CutoffRule kRule = kCutoffAtLeast;
constexpr double kWeight = 1;

void Values(int64_t values, std::vector<double>& present, std::vector<double>& absent) {
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d;
    present.resize(size_t(values / 2));
    absent.resize(size_t(values - values / 2));
    for (double& x : present) x = d(gen) + 1;
    for (double& x : absent) x = d(gen);
}

void BM_RocSeriesStatistics(benchmark::State& state) {
    std::vector<double> present, absent;
    Values(state.range(0), present, absent);
    for (auto _ : state) {
        const SortedRocSeries s = SortRocSeries(present, absent);
        const RocOptimum best = FindOptimumCutoff(s, kRule, kWeight);
        const std::vector<RocPoint> points = RocCurvePoints(s, kRule);
        const double area = RocCurveArea(points, kRule);
        const RocAreaEstimate e = EstimateRocArea(s);
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_RocSeriesStatistics)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same without the sort, to show where the time goes.
void BM_RocSortedWalks(benchmark::State& state) {
    std::vector<double> present, absent;
    Values(state.range(0), present, absent);
    const SortedRocSeries s = SortRocSeries(present, absent);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindOptimumCutoff(s, kRule, kWeight));
        benchmark::DoNotOptimize(RocCurveArea(RocCurvePoints(s, kRule), kRule));
        benchmark::DoNotOptimize(EstimateRocArea(s));
    }
}
BENCHMARK(BM_RocSortedWalks)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
