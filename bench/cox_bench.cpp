// cox_bench.cpp: the Cox fit of 1e4, 1e5 and 1e6 observations with 3 covariates and tied times
// (Breslow) with the Cox window's default options (tolerance 1E-7, splitting ratio 1000, 30
// iterations), and in the same run R's coxph(ties = "breslow") on the same data (when Rscript
// and the survival package are installed). The goals: ten times the observations cost at most
// twelve times the time, and the fit takes at most 0.3 of coxph's.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/cox/cox_fit_computation.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::cox;

// Exponential times with rate exp(0.5 x1 - 0.3 x2 + 0.2 x3), read to 0.01 so that they tie,
// a quarter censored; x1 two-valued, x2 and x3 normal.
CoxFitInput MakeData(int32_t observations) {
    CoxFitInput d;
    d.terms.resize(3);
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> z(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t i = 0; i < observations; ++i) {
        const double x1 = i % 2, x2 = z(rng), x3 = z(rng);
        const double rate = std::exp(0.5 * x1 - 0.3 * x2 + 0.2 * x3);
        std::exponential_distribution<double> e(rate);
        d.time.push_back(std::round(e(rng) * 100) / 100 + 0.01);
        d.censoring.push_back(u(rng) < 0.25 ? 1.0 : 0.0);
        d.terms[0].push_back(x1);
        d.terms[1].push_back(x2);
        d.terms[2].push_back(x3);
    }
    // The window's defaults.
    d.tolerance = 1e-7;
    d.splittingRatio = 1000;
    d.iterationLimit = 30;
    return d;
}

const CoxFitInput& TheData(int32_t observations) {
    return korvane::bench::DataOfSize<CoxFitInput>(observations,
                                                   [](int64_t n) { return MakeData(int32_t(n)); });
}

void CoxFit(benchmark::State& state) {
    const CoxFitInput& in = TheData(int32_t(state.range(0)));
    for (auto _ : state) {
        const CoxFitResult r = FitCoxModel(in);
        if (r.fault != 0) state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(r.logLikelihood);
    }
}
BENCHMARK(CoxFit)->Apply(korvane::bench::GrowthSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// R's elapsed and CPU seconds for coxph on the same data, as counters, each the median of five
// calls (three at 1e6 observations) in one R session.
void RCoxph(benchmark::State& state) {
    const int32_t observations = int32_t(state.range(0));
    korvane::bench::TimeInR(
        state,
        [observations](std::ofstream& f) {
            const CoxFitInput& d = TheData(observations);
            f.precision(17);
            f << "time,status,x1,x2,x3\n";
            for (int32_t i = 0; i < observations; ++i)
                f << d.time[size_t(i)] << ',' << (d.censoring[size_t(i)] == 0 ? 1 : 0) << ','
                  << d.terms[0][size_t(i)] << ',' << d.terms[1][size_t(i)] << ','
                  << d.terms[2][size_t(i)] << '\n';
        },
        [observations](std::ofstream& r, const std::string& csv, const std::string& out) {
            const int repetitions = observations >= 1'000'000 ? 3 : 5;
            r << "suppressMessages(library(survival))\n"
              << "d <- read.csv('" << csv << "')\n"
              << "a <- "
              << korvane::bench::RMedianElapsedAndCpu(
                     "coxph(Surv(time, status) ~ x1 + x2 + x3, data = d, ties = 'breslow')",
                     repetitions)
              << "\n"
              << "writeLines(as.character(a), '" << out << "')\n";
        },
        // Elapsed and CPU (user + system) seconds.
        {"R_coxph_s", "R_coxph_cpu_s"}, "Rscript with the survival package is not available");
}
BENCHMARK(RCoxph)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
