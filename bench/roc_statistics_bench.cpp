// roc_statistics_bench.cpp: the statistics of one ROC series of 1e4, 1e5 and 1e6 values (half
// present, half absent, normal with means 1 and 0) from unsorted data as the ROC command meets
// it with its defaults (the rule preselected for a higher mean among the present, cut-off >= x,
// sensitivity:specificity weighting 1, 95% limits): the sort, the weighted optimum, the curve
// points, the area under the drawn curve, and the Mann-Whitney area with its DeLong standard
// error; and in the same run R's pROC on the same values (when Rscript and pROC are installed):
// roc(controls = absent, cases = present, direction = "<"), var(r, method = "delong") and
// coords(r, "best", best.method = "youden"), the median of three runs. The goal: at most
// R's time at every size.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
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

// R's median elapsed seconds for pROC on the same values.
void BM_RProc(benchmark::State& state) {
    const int64_t values = state.range(0);
    korvane::bench::TimeInR(
        state,
        [values](std::ofstream& f) {
            std::vector<double> present, absent;
            Values(values, present, absent);
            f.precision(17);
            f << "value,present\n";
            for (const double v : present) f << v << ",1\n";
            for (const double v : absent) f << v << ",0\n";
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "suppressMessages(library(pROC))\n"
              << "d <- read.csv('" << csv << "')\n"
              << "x <- d$value[d$present == 1]\n"
              << "y <- d$value[d$present == 0]\n"
              << "t <- "
              << korvane::bench::RMedianSeconds(
                     "r <- roc(controls = y, cases = x, direction = '<'); "
                     "var(r, method = 'delong'); coords(r, 'best', best.method = 'youden')",
                     3)
              << "\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_pROC_s"}, "Rscript with the pROC package is not available");
}
BENCHMARK(BM_RProc)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
