// survival_bench.cpp: the Kaplan-Meier estimates and the log-rank and Wilcoxon tests of 1e4, 1e5
// and 1e6 subjects in two groups as their windows run them (the log-rank window's whole path
// with its defaults: the exact conditional hazard ratio of two groups, Peto-Prentice weights,
// 95% limits, from the fetched columns to the filled report), and in the same run R's survfit
// and survdiff on the same data (when Rscript and the survival package are installed). The
// goals: the log-rank window within R's survfit + survdiff at every size, and growing no faster
// than they do from one size to the next.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/survival/kaplan_meier_computation.h"
#include "analyses/survival/log_rank_computation.h"
#include "analyses/survival/log_rank_window.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "report/report_template.h"

namespace {

using namespace korvane::analyses::survival;

// Exponential times (rate 1 and 1.25) read to 0.01, so that times tie as recorded data do,
// with a third censored; columns used from row 1.
struct Data {
    std::vector<double> group{0}, time{0}, event{0}, stratum{0};
    explicit Data(int32_t subjects) {
        std::mt19937_64 rng(20261215);
        std::exponential_distribution<double> e1(1.0), e2(1.25);
        std::uniform_real_distribution<double> u(0, 1);
        for (int32_t i = 0; i < subjects; ++i) {
            const int g = i % 2 + 1;
            group.push_back(g);
            time.push_back(std::round((g == 1 ? e1(rng) : e2(rng)) * 100) / 100);
            event.push_back(u(rng) < 2.0 / 3 ? 1 : 0);
            stratum.push_back(0);
        }
    }
};

const Data& TheData(int32_t subjects) {
    return korvane::bench::DataOfSize<Data>(subjects, [](int64_t n) { return Data(int32_t(n)); });
}

void KaplanMeier(benchmark::State& state) {
    const int32_t subjects = int32_t(state.range(0));
    const Data& d = TheData(subjects);
    for (auto _ : state) {
        const std::vector<SurvivalRecord> sorted =
            SortSurvivalRecords(d.group, d.time, d.event, subjects);
        for (int32_t g = 1; g <= 2; ++g) {
            const ProductLimitTable tb = SortSurvivalTimes(sorted, g);
            const KaplanMeierSummary s = SummariseProductLimit(tb, 0.95, 1.959963984540054);
            benchmark::DoNotOptimize(s.mean);
        }
    }
}
BENCHMARK(KaplanMeier)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The log-rank window's path with its defaults, from the columns the worksheet fetch gives (a
// copy of each, as the window takes) to the filled report: the rebuilt analysis data, both
// tests and the exact conditional hazard ratio, every figure formatted into the template. Each
// size runs a fixed number of calls, the first one of the process at that size among them;
// first_call_ms is that call alone.
void LogRankWindow(benchmark::State& state) {
    korvane::report::SetTemplateFolder(QStringLiteral(KORVANE_BENCH_BIN_DIR "/Template/"));
    const int32_t subjects = int32_t(state.range(0));
    const Data& d = TheData(subjects);
    bool first = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!korvane::report::LoadReportTemplate(QStringLiteral("logrank.rtf"))) {
            state.SkipWithError("logrank.rtf is not in the program folder");
            return;
        }
        LogRankSelection sel;
        // The group column as the categorical fetch leaves it: codes 1 and 2 in the order the
        // labels first appear.
        sel.GroupLabels = {QString(), QStringLiteral("1"), QStringLiteral("2")};
        sel.GroupTitle = QStringLiteral("group");
        sel.EventTitle = QStringLiteral("status");
        std::vector<double> c(d.group), t(d.time), e(d.event), st(d.stratum);
        if (!RebuildLogRankData(sel, c, t, e, st, subjects)) {
            state.SkipWithError("the rows were refused");
            return;
        }
        WriteLogRankReport(sel, kPetoPrentice);
        korvane::report::CloseReportText();
        benchmark::DoNotOptimize(korvane::report::reportBuffers().ReportOutputBuffer.size());
        if (first) {
            state.counters["first_call_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            first = false;
        }
    }
    // The exact block's figures, not its missing marks.
    if (!korvane::report::reportBuffers().ReportOutputBuffer.contains(QStringLiteral("P = *")))
        return;
    state.SkipWithError("a figure of the report is missing");
}
BENCHMARK(LogRankWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's elapsed seconds for survfit and survdiff on the same data, as counters, each the median
// of five calls in one R session.
void RSurvfitAndSurvdiff(benchmark::State& state) {
    const int32_t subjects = int32_t(state.range(0));
    korvane::bench::TimeInR(
        state,
        [subjects](std::ofstream& f) {
            const Data& d = TheData(subjects);
            f << "group,time,status\n";
            for (int32_t i = 1; i <= subjects; ++i)
                f << d.group[size_t(i)] << ',' << d.time[size_t(i)] << ',' << d.event[size_t(i)]
                  << '\n';
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            using korvane::bench::RMedianSeconds;
            r << "suppressMessages(library(survival))\n"
              << "d <- read.csv('" << csv << "')\n"
              << "a <- "
              << RMedianSeconds(
                     "summary(survfit(Surv(time, status) ~ group, data = d, "
                     "conf.type = 'log-log'), rmean = 'individual')")
              << "\n"
              << "b <- " << RMedianSeconds("survdiff(Surv(time, status) ~ group, data = d)") << "\n"
              << "writeLines(as.character(c(a, b)), '" << out << "')\n";
        },
        {"R_survfit_s", "R_survdiff_s"}, "Rscript with the survival package is not available");
}
BENCHMARK(RSurvfitAndSurvdiff)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
