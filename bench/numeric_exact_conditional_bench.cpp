// numeric_exact_conditional_bench.cpp: exact conditional inference over 50 strata of 200
// subjects (the plain scale overflows, so this times the log-scale product and searches too).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <vector>

#include "numeric/exact_conditional.h"

namespace {

using namespace korvane::numeric;

std::vector<ExactStratum> FiftyStrata() {
    std::vector<ExactStratum> strata;
    for (int i = 0; i < 50; ++i) {
        const double a = 30 + i % 7, b = 20 + i % 5, c = 70 - i % 7, d = 80 - i % 5;
        ExactStratum s;
        s.Count = a;
        s.Total = a + b;
        s.SizeOne = a + c;
        s.SizeTwo = b + d;
        s.Informative = -1;
        strata.push_back(s);
    }
    return strata;
}

void ExactInferenceFiftyStrata(benchmark::State& state) {
    const std::vector<ExactStratum> strata = FiftyStrata();
    for (auto _ : state) {
        ExactConditionalOutputs out;
        bool logScale = false;
        int32_t code = 0;
        ComputeExactConditionalInference(50, kExactTwoByTwo, strata, 0.95, out, logScale, code);
        benchmark::DoNotOptimize(out.Estimate);
    }
}
BENCHMARK(ExactInferenceFiftyStrata)->Unit(benchmark::kMillisecond);

}  // namespace
