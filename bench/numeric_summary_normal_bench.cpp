// numeric_summary_normal_bench.cpp: Summary over 1e4, 1e5, 1e6 and 1e7 standard normal values
// with the quick summary window's defaults (95% limits, the 5th and 95th centiles), and in the
// same run R on the same values (when Rscript is installed): mean(x); sd(x); quantile(x), the
// median of five runs. The goal: at most R's time at 1e7.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Summary computes more than that call (geometric mean, skewness, kurtosis, two user
// centiles, the confidence limits of the mean); its order statistics are selected, not
// sorted (the extremes taken while copying), and the rest is the copying pass for the sums
// and logarithms, one for the mean's correction, and one for the variance and the higher
// moments together.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "numeric/summary.h"

namespace {

const std::vector<double>& NormalValues(int64_t values) {
    static std::map<int64_t, std::vector<double>> data;
    auto it = data.find(values);
    if (it != data.end()) return it->second;
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(values));
    for (double& e : x) e = d(gen);
    return data.emplace(values, std::move(x)).first->second;
}

void SummaryOfNormal(benchmark::State& state) {
    const auto& x = NormalValues(state.range(0));
    for (auto _ : state) {
        korvane::numeric::Summary s;
        benchmark::DoNotOptimize(s.FullSummaryFromX(x, "x", 0.95, 5, 95, 1));
        benchmark::DoNotOptimize(s.median);
    }
}
BENCHMARK(SummaryOfNormal)
    ->Apply(korvane::bench::GrowthSizes)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);

// R's median elapsed seconds on the same values, handed over as raw doubles (a text file of
// 1e7 values would take R longer to read than the figures take).
void SummaryInR(benchmark::State& state) {
    const int64_t values = state.range(0);
    korvane::bench::TimeInR(
        state,
        [values](std::ofstream& f) {
            const auto& x = NormalValues(values);
            f.write(reinterpret_cast<const char*>(x.data()),
                    std::streamsize(x.size() * sizeof(double)));
        },
        [values](std::ofstream& r, const std::string& data, const std::string& out) {
            r << "x <- readBin('" << data << "', 'double', " << values << ")\n"
              << "t <- " << korvane::bench::RMedianSeconds("mean(x); sd(x); quantile(x)") << "\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_mean_sd_quantile_s"});
}
BENCHMARK(SummaryInR)
    ->Apply(korvane::bench::GrowthSizes)
    ->Arg(10'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
