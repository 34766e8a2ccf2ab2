// regression_bench.cpp: multiple regression of 1e4, 1e5 and 1e6 rows on 10 predictors (the fit,
// its analysis of variance and the influence statistics), and in the same run R's lm with
// lm.influence on the same data (when Rscript is installed).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/regression/influence_computation.h"
#include "analyses/regression/linear_model_computation.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::regression;

constexpr int32_t kPredictors = 10;

// Normal predictors and y = 1 + sum of j x_j / 10 + normal noise; columns used from row 1.
LinearModelInput MakeInput(int32_t rows) {
    LinearModelInput d;
    std::mt19937_64 rng(20261215);
    std::normal_distribution<double> z(0, 1);
    d.columns.assign(size_t(kPredictors) + 2, std::vector<double>(size_t(rows) + 1, 1.0));
    for (int32_t i = 1; i <= rows; ++i) {
        double y = 1;
        for (int32_t j = 0; j < kPredictors; ++j) {
            const double x = z(rng);
            d.columns[size_t(j) + 2][size_t(i)] = x;
            y += (j + 1) * x / 10;
        }
        d.columns[0][size_t(i)] = y + z(rng);
    }
    d.titles = {"y", "y"};
    for (int32_t j = 1; j <= kPredictors; ++j) d.titles.push_back(QStringLiteral("x%1").arg(j));
    d.rowCount = rows;
    return d;
}

const LinearModelInput& TheInput(int32_t rows) {
    return korvane::bench::DataOfSize<LinearModelInput>(
        rows, [](int64_t n) { return MakeInput(int32_t(n)); });
}

void MultipleRegression(benchmark::State& state) {
    const LinearModelInput& in = TheInput(int32_t(state.range(0)));
    for (auto _ : state) {
        int32_t dropped = 0;
        LinearModelFit fit = PrepareLinearModelData(in, dropped);
        FitLinearModel(fit);
        const LinearAnovaTable a = LinearModelAnova(fit, true, 0.95);
        const InfluenceStatistics s = ComputeInfluence(fit, 0.05);
        benchmark::DoNotOptimize(a.F);
        benchmark::DoNotOptimize(s.cook.back());
    }
}
BENCHMARK(MultipleRegression)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's elapsed seconds for lm, anova and the influence measures on the same data.
void RLmWithInfluence(benchmark::State& state) {
    const int32_t rows = int32_t(state.range(0));
    korvane::bench::TimeInR(
        state,
        [rows](std::ofstream& f) {
            const LinearModelInput& in = TheInput(rows);
            f << "y";
            for (int32_t j = 1; j <= kPredictors; ++j) f << ",x" << j;
            f << '\n';
            f.precision(17);
            for (int32_t i = 1; i <= rows; ++i) {
                f << in.columns[0][size_t(i)];
                for (int32_t j = 0; j < kPredictors; ++j)
                    f << ',' << in.columns[size_t(j) + 2][size_t(i)];
                f << '\n';
            }
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "d <- read.csv('" << csv << "')\n"
              << "t <- system.time({m <- lm(y ~ ., data = d); a <- anova(m); "
                 "i <- lm.influence(m); s <- rstandard(m); j <- rstudent(m); "
                 "c <- cooks.distance(m); f <- dffits(m)})[['elapsed']]\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_lm_influence_s"});
}
BENCHMARK(RLmWithInfluence)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
