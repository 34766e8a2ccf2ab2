// graph_statistics_bench.cpp: box statistics, histogram counts and normal scores of 1e4, 1e5 and
// 1e6 normal values in the order the worksheet holds them, with the plots' defaults (the
// median-and-quartiles box; the histogram's automatic bins, then the counts; van der Waerden
// scores), and in the same run R on the same values (when Rscript is installed), each R figure
// the median of five runs:
//   quantile(x, c(.25, .5, .75), type = 6)   beside the box statistics
//   hist(x, plot = FALSE)                    beside the bins and counts (R chooses its breaks)
//   qnorm(rank(x) / (length(x) + 1))         beside the normal scores
// The goals: the box statistics and the histogram at most R's time at every size.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "graphics/box_statistics.h"
#include "graphics/histogram_bins.h"
#include "graphics/histogram_counts.h"
#include "graphics/normal_scores.h"

namespace {

using namespace korvane::graphics;

const std::vector<double>& NormalValues(int64_t values) {
    return korvane::bench::DataOfSize<std::vector<double>>(values, [](int64_t n) {
        std::mt19937_64 gen(1);
        std::normal_distribution<double> d;
        std::vector<double> v(static_cast<size_t>(n));
        for (double& x : v) x = d(gen);
        return v;
    });
}

void BM_BoxStatisticsQuartiles(benchmark::State& state) {
    const std::vector<double>& x = NormalValues(state.range(0));
    for (auto _ : state) {
        // The plot passes its 95% tail; the quartile box does not read it.
        benchmark::DoNotOptimize(ComputeBoxStatistics(x, BoxKind::Quartiles, 0.025));
    }
}
BENCHMARK(BM_BoxStatisticsQuartiles)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The data range, the automatic proposal the bin dialog opens with, and the counts.
void BM_HistogramCounts(benchmark::State& state) {
    const std::vector<double>& x = NormalValues(state.range(0));
    for (auto _ : state) {
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        double min = *lo, max = *hi;
        const HistogramSetup s = HistogramReset(x, min, max, true, QString());
        benchmark::DoNotOptimize(CountHistogramBins(x, s.bins, s.minMid, s.interval));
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

// R's median elapsed seconds on the same values, one counter per statistic.
void BM_R(benchmark::State& state) {
    const int64_t values = state.range(0);
    using korvane::bench::RMedianSeconds;
    korvane::bench::TimeInR(
        state,
        [values](std::ofstream& f) { korvane::bench::WriteColumn(f, "x", NormalValues(values)); },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "x <- read.csv('" << csv << "')$x\n"
              << "q <- " << RMedianSeconds("quantile(x, c(.25, .5, .75), type = 6)") << "\n"
              << "h <- " << RMedianSeconds("hist(x, plot = FALSE)") << "\n"
              << "s <- " << RMedianSeconds("qnorm(rank(x) / (length(x) + 1))") << "\n"
              << "writeLines(as.character(c(q, h, s)), '" << out << "')\n";
        },
        {"R_quantile_s", "R_hist_s", "R_qnorm_rank_s"});
}
BENCHMARK(BM_R)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
