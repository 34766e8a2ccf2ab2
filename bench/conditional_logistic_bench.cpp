// conditional_logistic_bench.cpp: conditional logistic regression of 1e4, 1e5 and 1e6 rows of
// matched sets with 4 covariates, as the window runs it with its defaults (accuracy 1E-6, 95%
// limits): the null model and the full fit with its further Newton steps. Sets of 1:4 matching,
// of 2 cases in 6 and of 3 cases in 10.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analyses/glm/conditional_logistic_computation.h"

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

}  // namespace
