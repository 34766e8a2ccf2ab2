// conditional_logistic_bench.cpp: conditional logistic regression of 1e4, 1e5 and 1e6 rows of
// matched sets with 4 covariates, as the window runs it with its defaults (accuracy 1E-6, 95%
// limits): the null model and the full fit with its further Newton steps. Sets of 1:4 matching,
// of 2 cases in 6 and of 3 cases in 10. In the same run R's
// survival::clogit(case ~ x1 + x2 + x3 + x4 + strata(set), method = "exact") on the same sets
// (when Rscript and the survival package are installed) at 1e4 and 1e5 rows, the median of
// three runs. The goal: at most R's time.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <vector>

#include "analyses/glm/conditional_logistic_computation.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::glm;

constexpr int32_t kCovariates = 4;
// The window's defaults.
constexpr double kAccuracy = 1e-6;
constexpr double kConfidence = 0.95;

// Sets of `size` rows with `cases` cases each, as many as fill `rows`; the covariates of cases
// are shifted so the fit has a non-trivial optimum.
ConditionalLogisticInput MatchedSets(int32_t rows, int32_t size, int32_t cases) {
    std::mt19937_64 rng(500);
    std::normal_distribution<double> normal(0.0, 1.0);
    ConditionalLogisticInput in;
    in.strata = rows / size;
    in.covariates.assign(kCovariates, {});
    for (int32_t s = 1; s <= in.strata; ++s)
        for (int32_t i = 0; i < size; ++i) {
            in.stratum.push_back(s);
            in.caseCode.push_back(i < cases ? 1 : 0);
            for (int32_t a = 0; a < kCovariates; ++a)
                in.covariates[size_t(a)].push_back(normal(rng) +
                                                   (i < cases ? 0.4 * (a + 1) / kCovariates : 0.0));
        }
    return in;
}

void BM_ConditionalLogistic(benchmark::State& state) {
    const ConditionalLogisticInput in =
        MatchedSets(int32_t(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)));
    int32_t iterations = 0;
    for (auto _ : state) {
        const ConditionalLogisticResult r = ComputeConditionalLogistic(in, kAccuracy, kConfidence);
        if (r.fault != 0) {
            state.SkipWithError("the fit failed");
            break;
        }
        iterations = r.iterations;
        benchmark::DoNotOptimize(r.deviance);
    }
    state.counters["passes"] = iterations;
}
BENCHMARK(BM_ConditionalLogistic)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {5}, {1}})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {6}, {2}})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {10}, {3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's median elapsed seconds for clogit on the same sets.
void BM_RClogit(benchmark::State& state) {
    const int32_t rows = int32_t(state.range(0)), size = int32_t(state.range(1)),
                  cases = int32_t(state.range(2));
    korvane::bench::TimeInR(
        state,
        [=](std::ofstream& f) {
            const ConditionalLogisticInput in = MatchedSets(rows, size, cases);
            f.precision(17);
            f << "set,case,x1,x2,x3,x4\n";
            for (size_t i = 0; i < in.stratum.size(); ++i) {
                f << in.stratum[i] << ',' << in.caseCode[i];
                for (int32_t a = 0; a < kCovariates; ++a) f << ',' << in.covariates[size_t(a)][i];
                f << '\n';
            }
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "suppressMessages(library(survival))\n"
              << "d <- read.csv('" << csv << "')\n"
              << "t <- "
              << korvane::bench::RMedianSeconds(
                     "clogit(case ~ x1 + x2 + x3 + x4 + strata(set), data = d, method = 'exact')",
                     3)
              << "\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_clogit_s"}, "Rscript with the survival package is not available");
}
BENCHMARK(BM_RClogit)
    ->ArgsProduct({{10'000, 100'000}, {5}, {1}})
    ->ArgsProduct({{10'000, 100'000}, {6}, {2}})
    ->ArgsProduct({{10'000, 100'000}, {10}, {3}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
