// distribution_calculator_bench.cpp: the distribution window's calculations, forward and
// inverse, at the centre and in the far tail, where the chi-square quantile is searched on
// the upper tail itself.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "calculator/distribution_computation.h"

namespace {

using korvane::calculator::ChiSquareUpperQuantile;
using korvane::calculator::ComputeInverse;
using korvane::calculator::ComputeTailProbabilities;
using korvane::calculator::DistributionFields;
using korvane::calculator::ProbabilityField;

void ChiSquareQuantile(benchmark::State& state, double P, double df) {
    for (auto _ : state) {
        int32_t fault = 0;
        benchmark::DoNotOptimize(ChiSquareUpperQuantile(P, df, fault));
    }
}
BENCHMARK_CAPTURE(ChiSquareQuantile, centre_df4, 0.05, 4.0);
BENCHMARK_CAPTURE(ChiSquareQuantile, tail_1e - 300_df10, 1e-300, 10.0);
BENCHMARK_CAPTURE(ChiSquareQuantile, tail_1e - 20_df1000, 1e-20, 1000.0);

// Every forward calculation of the table once, as the window runs them.
void EveryForward(benchmark::State& state) {
    const char* inputs[10][3] = {{"1.96", "", ""},  {"2.2", "10", ""},  {"3.5", "4", "12"},
                                 {"3.84", "1", ""}, {"3.5", "20", "3"}, {"0.5", "10", "5"},
                                 {"", "3", "2.5"},  {"", "10", "15"},   {"", "6", "10"},
                                 {"2", "10", "1"}};
    for (auto _ : state)
        for (int i = 0; i < 10; ++i) {
            DistributionFields f;
            f.edpdf = QString::fromLatin1(inputs[i][0]);
            f.eddf = QString::fromLatin1(inputs[i][1]);
            f.eddf2 = QString::fromLatin1(inputs[i][2]);
            benchmark::DoNotOptimize(ComputeTailProbabilities(i, f));
        }
}
BENCHMARK(EveryForward);

// The Poisson mean search behind the confidence-limit buttons.
void PoissonLimit(benchmark::State& state) {
    for (auto _ : state) {
        DistributionFields f;
        f.eddf = QString::number(state.range(0));
        benchmark::DoNotOptimize(ComputeInverse(6, 0.025, ProbabilityField::Upper, f));
    }
}
BENCHMARK(PoissonLimit)->Arg(5)->Arg(1000)->Arg(100000);

}  // namespace
