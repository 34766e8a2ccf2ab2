// glm_bench.cpp: logistic fits with 10 and with 5 predictors and a Poisson fit with 5
// predictors, of 1e4, 1e5 and 1e6 rows, as the GLM window runs them (the intercept-only fit and
// the full fit, accuracy 1E-7, at most 200 passes), and in the same run R's glm on the same data
// (when Rscript is installed), elapsed and CPU seconds. The goals: at most 0.3 of glm's time at
// 1e6 rows, and ten times the rows costing at most twelve times the time.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/glm/glm_fit_computation.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::glm;

constexpr int32_t kPredictors = 10;

// Normal predictors; 0/1 responses with logit 0.3 + sum b_j x_j and counts with log mean
// 0.2 + sum c_j x_j over the first five.
struct TheData {
    std::vector<double> x;  // rows x kPredictors, row-major
    std::vector<double> binary, counts;
};

TheData MakeData(int32_t rows) {
    TheData d;
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> z(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    d.x.reserve(static_cast<size_t>(rows) * kPredictors);
    for (int32_t i = 0; i < rows; ++i) {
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
}

const TheData& Data(int32_t rows) {
    return korvane::bench::DataOfSize<TheData>(rows,
                                               [](int64_t n) { return MakeData(int32_t(n)); });
}

GlmFitInput Input(int32_t rows, int32_t predictors, bool logistic) {
    const TheData& d = Data(rows);
    GlmFitInput in;
    in.n = rows;
    in.p = predictors;
    in.k = predictors + 1;
    in.include.assign(static_cast<size_t>(predictors), 1);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < predictors; ++j) {
            in.design.push_back(d.x[static_cast<size_t>(i) * kPredictors + j]);
        }
    }
    in.response = logistic ? d.binary : d.counts;
    in.size.assign(static_cast<size_t>(rows), 1.0);
    // The window's defaults.
    in.tolerance = 1e-7;
    in.iterationLimit = 200;
    return in;
}

// The window's intercept-only fit, for the null deviance.
GlmFitInput NullInput(const GlmFitInput& full) {
    GlmFitInput in = full;
    in.intercept = false;
    in.p = 1;
    in.k = 1;
    in.include = {1};
    in.design.assign(static_cast<size_t>(full.n), 1.0);
    return in;
}

void Fit(benchmark::State& state, int32_t predictors, bool logistic) {
    const GlmFitInput in = Input(int32_t(state.range(0)), predictors, logistic);
    const GlmFitInput null = NullInput(in);
    for (auto _ : state) {
        const GlmFitResult n0 = logistic ? FitLogisticRegression(null) : FitPoissonRegression(null);
        benchmark::DoNotOptimize(n0.deviance);
        const GlmFitResult r = logistic ? FitLogisticRegression(in) : FitPoissonRegression(in);
        if (r.fault != kGlmFitted) {
            state.SkipWithError("the fit failed");
        }
        state.counters["passes"] = r.iterations;
        benchmark::DoNotOptimize(r.deviance);
    }
}

void LogisticByTen(benchmark::State& state) { Fit(state, 10, true); }
void LogisticByFive(benchmark::State& state) { Fit(state, 5, true); }
void PoissonByFive(benchmark::State& state) { Fit(state, 5, false); }
BENCHMARK(LogisticByTen)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LogisticByFive)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PoissonByFive)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's elapsed and CPU seconds for glm on the same data, one pair of counters per fit, each the
// median of five calls (three at 1e6 rows) in one R session.
void RGlm(benchmark::State& state) {
    const int32_t rows = int32_t(state.range(0));
    korvane::bench::TimeInR(
        state,
        [rows](std::ofstream& f) {
            const TheData& d = Data(rows);
            f.precision(17);
            for (int32_t j = 1; j <= kPredictors; ++j) {
                f << 'x' << j << ',';
            }
            f << "y,count\n";
            for (int32_t i = 0; i < rows; ++i) {
                for (int32_t j = 0; j < kPredictors; ++j) {
                    f << d.x[static_cast<size_t>(i) * kPredictors + j] << ',';
                }
                f << d.binary[size_t(i)] << ',' << d.counts[size_t(i)] << '\n';
            }
        },
        [rows](std::ofstream& r, const std::string& csv, const std::string& out) {
            // Elapsed and CPU (user + system) seconds, each the median of several calls: on a
            // shared machine the CPU figures compare with the benchmark's own CPU column.
            const int repetitions = rows >= 1'000'000 ? 3 : 5;
            using korvane::bench::RMedianElapsedAndCpu;
            r << "d <- read.csv('" << csv << "')\n"
              << "a <- "
              << RMedianElapsedAndCpu(
                     "glm(y ~ x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10, "
                     "family = binomial, data = d)",
                     repetitions)
              << "\n"
              << "b <- "
              << RMedianElapsedAndCpu(
                     "glm(y ~ x1 + x2 + x3 + x4 + x5, family = binomial, data = d)", repetitions)
              << "\n"
              << "p <- "
              << RMedianElapsedAndCpu(
                     "glm(count ~ x1 + x2 + x3 + x4 + x5, family = poisson, data = d)", repetitions)
              << "\n"
              << "writeLines(as.character(c(a, b, p)), '" << out << "')\n";
        },
        {"R_glm_logistic10_s", "R_glm_logistic10_cpu_s", "R_glm_logistic5_s",
         "R_glm_logistic5_cpu_s", "R_glm_poisson5_s", "R_glm_poisson5_cpu_s"});
}
BENCHMARK(RGlm)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
