// graph_statistics_bench.cpp: box statistics, histogram counts and normal scores of 1e4, 1e5 and
// 1e6 normal values in the order the worksheet holds them, with the plots' defaults (the
// median-and-quartiles box; the histogram's automatic bins, then the counts; van der Waerden
// scores); the box and whisker and the histogram windows' own paths from the workbook column
// (the fetch, the data range, the box with its whisker ends; the values the bin dialog reads,
// its automatic proposal and the counts); and in the same run R on the same values (when
// Rscript is installed), each R figure the median of five runs (each run timing a million
// values' worth of calls, R's clock counting milliseconds):
//   quantile(x, c(.25, .5, .75), type = 6)   beside the box statistics and the box window
//   hist(x, plot = FALSE)                    beside the bins and counts and the histogram window
//                                            (R chooses its breaks)
//   qnorm(rank(x) / (length(x) + 1))         beside the normal scores
// The goals: the box statistics and the histogram at most R's time at every size, and the two
// windows' paths at most half of R's at 1e5 and 1e6 values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "graphics/box_statistics.h"
#include "graphics/box_whisker_plot.h"
#include "graphics/histogram_bins.h"
#include "graphics/histogram_counts.h"
#include "graphics/histogram_plot.h"
#include "graphics/normal_scores.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_fetch.h"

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

// The values under a title in column A of a workbook, as the windows fetch them; the cells are
// written once per size, outside the timing.
korvane::platform::grid::Workbook& BookOf(int64_t values) {
    using namespace korvane::platform::grid;
    static std::map<int64_t, std::unique_ptr<Workbook>> books;
    std::unique_ptr<Workbook>& book = books[values];
    if (!book) {
        book = std::make_unique<Workbook>();
        Sheet& sheet = book->current();
        CellContent title;
        title.kind = ValueKind::Text;
        title.text = QStringLiteral("x");
        sheet.setContent(1, 1, title);
        const std::vector<double>& x = NormalValues(values);
        for (size_t r = 0; r < x.size(); ++r) {
            CellContent cell;
            cell.kind = ValueKind::Number;
            cell.number = x[r];
            sheet.setContent(int32_t(r) + 2, 1, cell);
        }
    }
    return *book;
}

// What the selection step hands over for the column: its title and values.
korvane::worksheet::ColumnSelection ColumnA(int64_t values) {
    korvane::worksheet::ColumnSelection s;
    s.columns = {1};
    s.firstRows = {1};
    s.rowCounts = {int32_t(values) + 1};
    s.count = 1;
    s.maxRowCount = int32_t(values) + 1;
    return s;
}

// The box and whisker window with its defaults (median and quartiles, no fences, no limits):
// the fetch of the column (mode 1), the data range of its scale, and the box it draws.
void BM_BoxWindow(benchmark::State& state) {
    namespace ws = korvane::worksheet;
    const auto& book = BookOf(state.range(0));
    for (auto _ : state) {
        if (!ws::ReadSelectedColumns(book, 1, ColumnA(state.range(0))))
            state.SkipWithError("the fetch failed");
        double min = 0, max = 0;
        ws::GetDataMatrixRange(min, max);
        const BoxFigures f = FetchedColumnBoxFigures(0, BoxKind::Quartiles, 0.025, false,
                                                     korvane::platform::runtime::MissingValue,
                                                     korvane::platform::runtime::MissingValue);
        benchmark::DoNotOptimize(f.box.centre + min + max);
    }
    ws::ReleaseAnalysisData();
}
BENCHMARK(BM_BoxWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The histogram window with its automatic bins: the fetch (mode 1), the range and the values
// its bin dialog reads (where they lie), the proposal the dialog opens with, and the counts of
// the column.
void BM_HistogramWindow(benchmark::State& state) {
    namespace ws = korvane::worksheet;
    const auto& book = BookOf(state.range(0));
    for (auto _ : state) {
        if (!ws::ReadSelectedColumns(book, 1, ColumnA(state.range(0))))
            state.SkipWithError("the fetch failed");
        double min = 0, max = 0;
        const std::span<const double> values = HistogramWindowValues(min, max);
        const HistogramSetup s = HistogramReset(values, min, max, true, QString());
        benchmark::DoNotOptimize(CountFetchedColumn(0, s.bins, s.minMid, s.interval));
    }
    ws::ReleaseAnalysisData();
}
BENCHMARK(BM_HistogramWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's median elapsed seconds on the same values, one counter per statistic.
void BM_R(benchmark::State& state) {
    const int64_t values = state.range(0);
    using korvane::bench::RMedianSecondsPerCall;
    // Each timing over about a million values' worth of calls.
    const int calls = int(std::max<int64_t>(1, 1'000'000 / values));
    korvane::bench::TimeInR(
        state,
        [values](std::ofstream& f) { korvane::bench::WriteColumn(f, "x", NormalValues(values)); },
        [calls](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "x <- read.csv('" << csv << "')$x\n"
              << "q <- " << RMedianSecondsPerCall("quantile(x, c(.25, .5, .75), type = 6)", calls)
              << "\n"
              << "h <- " << RMedianSecondsPerCall("hist(x, plot = FALSE)", calls) << "\n"
              << "s <- " << RMedianSecondsPerCall("qnorm(rank(x) / (length(x) + 1))", calls) << "\n"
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
