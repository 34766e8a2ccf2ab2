// nonparametric_bench.cpp: what the nonparametric windows compute with their defaults (95%
// confidence): Kendall's statistics with the interval of tau for 1e4, 1e5 and 1e6 pairs, with
// and without ties; the nonparametric regression's Kendall statistics and Theil slope with its
// limits for 2000 pairs, the most the Theil line is computed for; and the Mann-Whitney test with
// the Hodges-Lehmann estimate and its interval for 1e4, 1e5 and 1e6 values in two samples of
// equal size, the computation alone; and the Mann-Whitney window's whole path in the program as
// main() starts it (BM_MannWhitneyWindow): from the workbook's menu command with both columns
// selected, through the fetch and the test with its interval, to the new report, first call
// in a fresh process and warmed median, beside R's first and warmed wilcox.test(x, y, conf.int
// = TRUE) on the same values in the same run, with the ratios (see TimeMenuCommand in
// program_start.h). The goal there: at most 0.3 of R's time.
// Run: build/bin/korvane_nonparametric_bench
// SPDX-License-Identifier: GPL-3.0-or-later
//
// In the same run R 4.2 on the same data (when Rscript is installed), each figure the median of
// three runs: cor.test(x, y, method = "kendall", exact = FALSE) at 1e4 pairs (its time grows
// with the square of n, so larger sizes are left to us alone); the Theil slope as the median of
// R's outer differences (s <- outer(y, y, "-") / outer(x, x, "-"); median(s[upper.tri(s)]));
// and wilcox.test(a, b, conf.int = TRUE) beside the window (at 1e6 one warmed run: it takes
// about two minutes). The goals: Kendall at 1e4 pairs
// at most a twentieth of cor.test's time, the Theil line and the Mann-Whitney interval at most
// R's time.
#include <benchmark/benchmark.h>

#include <QAction>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/nonparametric/rank_correlation_computation.h"
#include "analyses/nonparametric/rank_interval_computation.h"
#include "analyses/nonparametric/rank_test_computation.h"
#include "analyses/nonparametric/theil_regression_computation.h"
#include "bench/growth_sizes.h"
#include "bench/program_start.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::nonparametric;

// The windows' default confidence, and its normal quantile for Kendall's interval.
constexpr double kConfidence = 0.95;
constexpr double kZ = 1.959963984540054;

void Pairs(size_t n, std::vector<double>& x, std::vector<double>& y, bool ties) {
    std::mt19937_64 g(20261215);
    std::normal_distribution<double> d;
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = ties ? std::round(d(g) * 20) : d(g);
        y[i] = 0.5 * x[i] + (ties ? std::round(d(g) * 20) : d(g));
    }
}

void BM_KendallWithInterval(benchmark::State& state) {
    std::vector<double> x, y;
    Pairs(size_t(state.range(0)), x, y, state.range(1) != 0);
    for (auto _ : state) {
        const KendallStatistics k = ComputeKendallStatistics(kZ, x, y);
        benchmark::DoNotOptimize(k.lower);
    }
}
BENCHMARK(BM_KendallWithInterval)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The nonparametric regression window: Kendall's statistics, then the Theil line.
void BM_TheilSlopeAndLimits(benchmark::State& state) {
    std::vector<double> x, y;
    Pairs(2000, x, y, false);
    for (auto _ : state) {
        const KendallStatistics k = ComputeKendallStatistics(kZ, x, y);
        benchmark::DoNotOptimize(k.tau);
        const TheilRegression r = ComputeTheilRegression(x, y, kConfidence);
        benchmark::DoNotOptimize(r.upper);
    }
}
BENCHMARK(BM_TheilSlopeAndLimits)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Mann-Whitney window: the test, the critical count and the interval.
void BM_MannWhitneyInterval(benchmark::State& state) {
    std::vector<double> a, b;
    Pairs(size_t(state.range(0) / 2), a, b, false);
    for (auto _ : state) {
        const MannWhitneyTest t = ComputeMannWhitneyTest(a, b);
        benchmark::DoNotOptimize(t.P2);
        const MannWhitneyCount c = FindMannWhitneyCriticalCount(t.n2, t.n1, kConfidence);
        const ShiftInterval s = EstimateMannWhitneyInterval(a, b, c.K);
        benchmark::DoNotOptimize(s.upper);
    }
}
BENCHMARK(BM_MannWhitneyInterval)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The pairs for R, as x,y lines.
void WritePairs(std::ofstream& f, size_t n, bool ties) {
    std::vector<double> x, y;
    Pairs(n, x, y, ties);
    f.precision(17);
    f << "x,y\n";
    for (size_t i = 0; i < n; ++i) f << x[i] << ',' << y[i] << '\n';
}

void BM_RKendall(benchmark::State& state) {
    const bool ties = state.range(1) != 0;
    const size_t n = size_t(state.range(0));
    korvane::bench::TimeInR(
        state, [n, ties](std::ofstream& f) { WritePairs(f, n, ties); },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "d <- read.csv('" << csv << "')\n"
              << "t <- "
              << korvane::bench::RMedianSeconds(
                     "cor.test(d$x, d$y, method = 'kendall', exact = FALSE)", 3)
              << "\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_cor_test_kendall_s"});
}
BENCHMARK(BM_RKendall)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_RTheil(benchmark::State& state) {
    korvane::bench::TimeInR(
        state, [](std::ofstream& f) { WritePairs(f, 2000, false); },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "d <- read.csv('" << csv << "')\n"
              << "t <- "
              << korvane::bench::RMedianSeconds(
                     "cor.test(d$x, d$y, method = 'kendall', exact = FALSE); "
                     "s <- outer(d$y, d$y, '-') / outer(d$x, d$x, '-'); "
                     "median(s[upper.tri(s)])",
                     3)
              << "\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_kendall_and_outer_median_s"});
}
BENCHMARK(BM_RTheil)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A workbook of the two samples, x in column A and y in column B, made once per size.
korvane::worksheet::WorksheetForm* SamplesBook(size_t n) {
    static std::map<size_t, korvane::worksheet::WorksheetForm*> books;
    korvane::worksheet::WorksheetForm*& form = books[n];
    if (form != nullptr) return form;
    std::vector<double> x, y;
    Pairs(n, x, y, false);
    form = korvane::bench::NewBookOfColumns(
        korvane::bench::ScriptedProgram::Get("korvane_nonparametric_bench"),
        {QStringLiteral("x"), QStringLiteral("y")}, {x, y});
    return form;
}

// Nonparametric > Mann-Whitney on both columns into a new report.
void BM_MannWhitneyWindow(benchmark::State& state) {
    namespace bench = korvane::bench;
    const size_t n = size_t(state.range(0) / 2);
    korvane::worksheet::WorksheetForm* book = nullptr;
    auto prepare = [&] {
        bench::ScriptedProgram& program =
            bench::ScriptedProgram::Get("korvane_nonparametric_bench");
        book = SamplesBook(n);
        if (book == nullptr) return;
        if (!bench::MakeCurrent(book)) book = nullptr;
        const auto rows = int32_t(n) + 1;
        korvane::worksheet::selectionScript().steps.push_back(
            {{korvane::platform::grid::CellRange{1, 1, rows, 1},
              korvane::platform::grid::CellRange{1, 2, rows, 2}},
             korvane::worksheet::ScriptedSelection::Action::Ok});
        program.lists->answers = {QStringLiteral("New Report")};
    };
    auto run = [&] {
        QAction* action =
            book != nullptr ? book->menuAction(QStringLiteral("M_nonparametric_1")) : nullptr;
        if (action == nullptr || !action->isEnabled()) return false;
        const int32_t before = bench::OpenReports();
        action->trigger();
        bench::Flush();
        return bench::NewReportHolds(before, QStringLiteral("estimate"));
    };
    bench::TimeMenuCommand(
        state, "BM_MannWhitneyWindow", prepare, run, [] { bench::CloseCurrentReport(); },
        {"wilcox.test(x, y, conf.int = TRUE)", [n](std::ofstream& f) { WritePairs(f, n, false); },
         [](const std::string& csv) { return "d <- read.csv('" + csv + "')"; },
         "wilcox.test(d$x, d$y, conf.int = TRUE)", n >= 500'000 ? 1 : 3});
}
BENCHMARK(BM_MannWhitneyWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
