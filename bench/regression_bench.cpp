// regression_bench.cpp: multiple regression of 1e6 rows on 10 predictors (the fit, its
// analysis of variance and the influence statistics), and in the same run R's lm with
// lm.influence on the same data (when Rscript is installed).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "analyses/regression/influence_computation.h"
#include "analyses/regression/linear_model_computation.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::regression;

constexpr int32_t kRows = 1'000'000;
constexpr int32_t kPredictors = 10;

// Normal predictors and y = 1 + sum of j x_j / 10 + normal noise; columns used from row 1.
const LinearModelInput& TheInput() {
    static const LinearModelInput in = [] {
        LinearModelInput d;
        std::mt19937_64 rng(20261215);
        std::normal_distribution<double> z(0, 1);
        d.columns.assign(size_t(kPredictors) + 2, std::vector<double>(size_t(kRows) + 1, 1.0));
        for (int32_t i = 1; i <= kRows; ++i) {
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
        d.rowCount = kRows;
        return d;
    }();
    return in;
}

void MultipleRegressionMillion(benchmark::State& state) {
    const LinearModelInput& in = TheInput();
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
BENCHMARK(MultipleRegressionMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

// R's elapsed seconds for lm, anova and the influence measures on the same data.
void RLmWithInfluence(benchmark::State& state) {
    korvane::bench::TimeInR(
        state,
        [](std::ofstream& f) {
            const LinearModelInput& in = TheInput();
            f << "y";
            for (int32_t j = 1; j <= kPredictors; ++j) f << ",x" << j;
            f << '\n';
            f.precision(17);
            for (int32_t i = 1; i <= kRows; ++i) {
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
BENCHMARK(RLmWithInfluence)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
