// anova_bench.cpp: the one-way table with its Tukey and Scheffe comparisons, and the
// Kruskal-Wallis table with its pairwise comparisons, on 1e4, 1e5 and 1e6 values in 10 groups
// (95% comparisons, the window's default); in the same
// run R's aov with TukeyHSD and kruskal.test on the same data (when Rscript is installed).
// The numeric library is loaded from KORVANE_NUMLIB_DIR (the build's bin/).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/anova/kruskal_wallis_computation.h"
#include "analyses/anova/multiple_comparisons_computation.h"
#include "analyses/anova/one_way_anova_computation.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::anova;

constexpr int32_t kGroups = 10;
// Normal values with group means 0, 0.01, ..., read to 0.001 so that values tie.
const std::vector<GroupCells>& TheGroups(int32_t values) {
    static std::map<int32_t, std::vector<GroupCells>> data;
    auto it = data.find(values);
    if (it != data.end()) return it->second;
    std::vector<GroupCells> g(kGroups);
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> z(0, 1);
    for (int32_t i = 0; i < values; ++i)
        g[size_t(i % kGroups)].push_back(std::round((z(rng) + 0.01 * (i % kGroups)) * 1000) / 1000);
    return data.emplace(values, std::move(g)).first->second;
}

std::vector<QString> Titles() {
    std::vector<QString> t;
    for (int32_t i = 0; i < kGroups; ++i) t.push_back(QString::number(i + 1));
    return t;
}

void OneWayWithComparisons(benchmark::State& state) {
    const std::vector<GroupCells>& groups = TheGroups(int32_t(state.range(0)));
    for (auto _ : state) {
        const OneWayAnovaResult r = ComputeOneWayAnova(groups);
        const GroupMeansSummary s{r.groupSizes, r.groupMeans, r.errorMeanSquare, r.errorDf,
                                  Titles()};
        const ContrastTable tukey = ComputeTukeyComparisons(s, 95);
        const ContrastTable scheffe = ComputeScheffeComparisons(s, 95);
        benchmark::DoNotOptimize(tukey.rows.data());
        benchmark::DoNotOptimize(scheffe.rows.data());
    }
}
BENCHMARK(OneWayWithComparisons)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void KruskalWallisWithComparisons(benchmark::State& state) {
    const std::vector<GroupCells>& groups = TheGroups(int32_t(state.range(0)));
    for (auto _ : state) {
        const KruskalWallisResult r = ComputeKruskalWallis(groups);
        const KruskalWallisComparisons c = CompareKruskalWallisGroups(groups, Titles(), r, 0.05);
        benchmark::DoNotOptimize(c.pairs.data());
    }
}
BENCHMARK(KruskalWallisWithComparisons)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's elapsed seconds for aov with TukeyHSD and for kruskal.test, as counters.
void RAovAndKruskalTest(benchmark::State& state) {
    const int32_t values = int32_t(state.range(0));
    korvane::bench::TimeInR(
        state,
        [values](std::ofstream& f) {
            f << "g,y\n";
            const std::vector<GroupCells>& groups = TheGroups(values);
            for (int32_t g = 0; g < kGroups; ++g)
                for (double y : groups[size_t(g)]) f << g + 1 << ',' << y << '\n';
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "d <- read.csv('" << csv << "'); d$g <- factor(d$g)\n"
              << "a <- system.time({fit <- aov(y ~ g, data = d); summary(fit); "
                 "TukeyHSD(fit)})[['elapsed']]\n"
              << "b <- system.time(kruskal.test(y ~ g, data = d))[['elapsed']]\n"
              << "writeLines(as.character(c(a, b)), '" << out << "')\n";
        },
        {"R_aov_TukeyHSD_s", "R_kruskal_test_s"});
}
BENCHMARK(RAovAndKruskalTest)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
