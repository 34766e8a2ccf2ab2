// crosstabs_bench.cpp: Crosstabs of 1e4, 1e5 and 1e6 records by two classifiers of 100 categories
// each (category lists, the counts and the r x c statistics), and in the same run R's table() and
// chisq.test() on the same data (when Rscript is installed). The target is within 2x of R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/crosstab_counts_computation.h"
#include "analyses/tables/rxc_statistics_computation.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::tables;

constexpr int32_t kCategories = 100;

// Codes as a categorical fetch leaves them: the position of the record's label among the
// column's labels in order of first appearance; the labels are the numbers 1 to 100, so the
// lists sort by value.
struct Data {
    std::vector<double> x, y;
    std::vector<QString> labels{QString()};
    explicit Data(int32_t records) {
        std::mt19937_64 rng(20261216);
        std::uniform_int_distribution<int32_t> u(1, kCategories);
        for (int32_t i = 0; i < records; ++i) {
            x.push_back(u(rng));
            y.push_back(u(rng));
        }
        for (int32_t k = 1; k <= kCategories; ++k) labels.push_back(QString::number(k));
    }
};

const Data& TheData(int32_t records) {
    return korvane::bench::DataOfSize<Data>(records, [](int64_t n) { return Data(int32_t(n)); });
}

void Crosstabs(benchmark::State& state) {
    const Data& d = TheData(int32_t(state.range(0)));
    std::vector<double> u, v;
    for (int32_t k = 1; k <= kCategories; ++k) {
        u.push_back(k);
        v.push_back(k);
    }
    for (auto _ : state) {
        const CategoryList rows = CategoriesOfLabels(d.labels, kCategories);
        const CategoryList columns = CategoriesOfLabels(d.labels, kCategories);
        const ContingencyTable t = CountCrossTables(d.x, rows, d.y, columns).front();
        const RxCStatistics s = ComputeRxCStatistics(t, u, v, 0.95, false);
        benchmark::DoNotOptimize(s.X2);
        benchmark::DoNotOptimize(s.tauBAse1.SE);
    }
}
BENCHMARK(Crosstabs)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's elapsed seconds for table() and chisq.test() of the same codes, as a counter.
void RTableAndChisqTest(benchmark::State& state) {
    const int32_t records = int32_t(state.range(0));
    korvane::bench::TimeInR(
        state,
        [records](std::ofstream& f) {
            const Data& d = TheData(records);
            f << "x,y\n";
            for (int32_t i = 0; i < records; ++i)
                f << d.x[size_t(i)] << ',' << d.y[size_t(i)] << '\n';
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "d <- read.csv('" << csv << "')\n"
              << "a <- system.time(suppressWarnings(chisq.test(table(d$x, d$y))))[['elapsed']]\n"
              << "writeLines(as.character(a), '" << out << "')\n";
        },
        {"R_table_chisq_s"});
}
BENCHMARK(RTableAndChisqTest)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
