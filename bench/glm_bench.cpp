// glm_bench.cpp: logistic fits of 1e6 rows with 10 and with 5 predictors and a Poisson fit of
// 1e6 rows with 5 predictors, and in the same run R's glm on the same data (when Rscript is
// installed). The goal: faster than glm. One run on the shared 8-core build machine (load
// about 16): the engine 1.58 s, 1.28 s and 0.87 s; R 4.2's glm 3.41 s, 1.92 s and 2.19 s.
// At this size first touching the arrays costs about as much as the passes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "analyses/glm/glm_fit_computation.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::glm;

constexpr int32_t kRows = 1'000'000;
constexpr int32_t kPredictors = 10;

// Normal predictors; 0/1 responses with logit 0.3 + sum b_j x_j and counts with log mean
// 0.2 + sum c_j x_j over the first five.
struct TheData {
    std::vector<double> x;  // kRows x kPredictors, row-major
    std::vector<double> binary, counts;
};

const TheData& Data() {
    static const TheData data = [] {
        TheData d;
        std::mt19937_64 rng(20261216);
        std::normal_distribution<double> z(0, 1);
        std::uniform_real_distribution<double> u(0, 1);
        d.x.reserve(static_cast<size_t>(kRows) * kPredictors);
        for (int32_t i = 0; i < kRows; ++i) {
            double logit = 0.3;
            double logMean = 0.2;
            for (int32_t j = 0; j < kPredictors; ++j) {
                const double x = z(rng);
                d.x.push_back(x);
                logit += (0.1 * (j + 1) - 0.5) * x;
                if (j < 5) {
                    logMean += 0.1 * (j - 2) * x;
                }
            }
            d.binary.push_back(u(rng) < 1 / (1 + std::exp(-logit)) ? 1.0 : 0.0);
            std::poisson_distribution<int> events(std::exp(logMean));
            d.counts.push_back(events(rng));
        }
        return d;
    }();
    return data;
}

GlmFitInput Input(int32_t predictors, bool logistic) {
    const TheData& d = Data();
    GlmFitInput in;
    in.n = kRows;
    in.p = predictors;
    in.k = predictors + 1;
    in.include.assign(static_cast<size_t>(predictors), 1);
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t j = 0; j < predictors; ++j) {
            in.design.push_back(d.x[static_cast<size_t>(i) * kPredictors + j]);
        }
    }
    in.response = logistic ? d.binary : d.counts;
    in.size.assign(static_cast<size_t>(kRows), 1.0);
    in.tolerance = 1e-8;  // glm's default epsilon
    in.iterationLimit = 200;
    return in;
}

void Fit(benchmark::State& state, int32_t predictors, bool logistic) {
    const GlmFitInput in = Input(predictors, logistic);
    for (auto _ : state) {
        const GlmFitResult r = logistic ? FitLogisticRegression(in) : FitPoissonRegression(in);
        if (r.fault != kGlmFitted) {
            state.SkipWithError("the fit failed");
        }
        state.counters["passes"] = r.iterations;
        benchmark::DoNotOptimize(r.deviance);
    }
}

void LogisticMillionByTen(benchmark::State& state) { Fit(state, 10, true); }
void LogisticMillionByFive(benchmark::State& state) { Fit(state, 5, true); }
void PoissonMillionByFive(benchmark::State& state) { Fit(state, 5, false); }
BENCHMARK(LogisticMillionByTen)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(LogisticMillionByFive)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PoissonMillionByFive)->Unit(benchmark::kSecond)->UseRealTime();

// R's elapsed seconds for glm on the same data, one counter per fit.
void RGlm(benchmark::State& state) {
    korvane::bench::TimeInR(
        state,
        [](std::ofstream& f) {
            const TheData& d = Data();
            f.precision(17);
            for (int32_t j = 1; j <= kPredictors; ++j) {
                f << 'x' << j << ',';
            }
            f << "y,count\n";
            for (int32_t i = 0; i < kRows; ++i) {
                for (int32_t j = 0; j < kPredictors; ++j) {
                    f << d.x[static_cast<size_t>(i) * kPredictors + j] << ',';
                }
                f << d.binary[size_t(i)] << ',' << d.counts[size_t(i)] << '\n';
            }
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "d <- read.csv('" << csv << "')\n"
              << "a <- system.time(glm(y ~ x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10, "
                 "family = binomial, data = d))[['elapsed']]\n"
              << "b <- system.time(glm(y ~ x1 + x2 + x3 + x4 + x5, family = binomial, "
                 "data = d))[['elapsed']]\n"
              << "p <- system.time(glm(count ~ x1 + x2 + x3 + x4 + x5, family = poisson, "
                 "data = d))[['elapsed']]\n"
              << "writeLines(as.character(c(a, b, p)), '" << out << "')\n";
        },
        {"R_glm_logistic10_s", "R_glm_logistic5_s", "R_glm_poisson5_s"});
}
BENCHMARK(RGlm)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
