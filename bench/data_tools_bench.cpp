// The Data menu's tools over long columns: a log transformation written into a workbook, a
// sorted copy, a random-number fill and a search-and-replace, each at 100,000 and 1,000,000
// rows. Target: the cost grows linearly, ten times the rows costing at most twelve times the
// time (the reported complexity should be O(N)).
// The writes of the fill and of the replace go through the grid's setNumber and setEntry with
// the update switch off, which the grid records as one undo command for the run (one command
// a cell left a million small blocks live and made each allocation slower than the last).
// Run: build/bench/korvane_data_tools_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>

#include "analyses/design/random_fill_window.h"
#include "platform/grid/workbook.h"
#include "worksheet/tools/column_transform_computation.h"
#include "worksheet/tools/rank_scores_computation.h"
#include "worksheet/tools/search_computation.h"
#include "worksheet/tools/tool_road.h"

namespace {

namespace tools = korvane::worksheet::tools;
using korvane::platform::grid::Workbook;

// The numeric library is bound by name from the build tree's program folder.
const bool kNumlibFolder = [] {
    return setenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR, 0) == 0;
}();

// Each size runs for at least two seconds, so that a large run is timed over several
// iterations and not by the first one alone, whose fresh pages the kernel has yet to map.
// Freed blocks stay with the allocator, so every size reuses its memory from the run before:
// otherwise only the large runs pay the kernel for fresh zeroed pages on every iteration, and
// the ratio measures the machine's page faults instead of the tools.
const bool kKeepFreedMemory = [] {
    return mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1 && mallopt(M_TRIM_THRESHOLD, -1) == 1;
}();

std::vector<double> Values(int64_t n) {
    std::vector<double> v(size_t(n) + 1, 0);
    uint64_t x = 88172645463325252ull;
    for (size_t i = 1; i < v.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v[i] = double(x % 1000000) / 100.0 - 100.0;
    }
    return v;
}

void BM_LogTransformWritten(benchmark::State& state) {
    const std::vector<double> values = Values(state.range(0));
    for (auto _ : state) {
        Workbook book;
        book.beginUndoStep();
        const std::vector<double> logs =
            tools::TransformColumn(tools::TransformMode::NaturalLog, values, 101, 1);
        tools::WriteColumnValues(book, 2, 2, logs);
        benchmark::DoNotOptimize(book.number(2, 2));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LogTransformWritten)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Complexity();

void BM_SortedCopyWritten(benchmark::State& state) {
    const std::vector<double> values = Values(state.range(0));
    for (auto _ : state) {
        Workbook book;
        book.beginUndoStep();
        tools::WriteColumnValues(book, 2, 2, tools::SortedColumn(values, {}, false));
        benchmark::DoNotOptimize(book.number(2, 2));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortedCopyWritten)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Complexity();

// 50,000 rows a column (the fill's row limit is 65,000), 2 or 20 columns.
void BM_RandomNormalFill(benchmark::State& state) {
    const int32_t columns = int32_t(state.range(0) / 50000);
    for (auto _ : state) {
        Workbook book;
        book.beginUndoStep();
        int32_t column = 0;
        korvane::analyses::design::FillNormalDeviates(column, 1, 50000, columns, 0, 1, 7, &book);
        benchmark::DoNotOptimize(book.number(50001, columns));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RandomNormalFill)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Complexity();

// "greater than 90" over the column (98 cells in 100 pass), each hit replaced.
void BM_SearchAndReplace(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::vector<double> values = Values(n);
    tools::SearchCriterion criterion;
    tools::BuildSearchCriterion(tools::SearchMode::Numerical, 1, QStringLiteral("90"), criterion);
    for (auto _ : state) {
        state.PauseTiming();
        Workbook book;
        tools::WriteColumnValues(book, 1, 1, values);
        book.beginUndoStep();
        state.ResumeTiming();
        // As the command does: the hits first, then the writes with the update switch off.
        std::vector<int32_t> hits;
        for (int32_t r = 1; r <= int32_t(n); ++r) {
            tools::SearchCell cell{tools::SearchCell::Kind::Number, book.number(r, 1), {}};
            if (tools::CellPasses(criterion, cell)) hits.push_back(r);
        }
        book.setRepaint(false);
        for (int32_t r : hits) book.setEntry(r, 1, QStringLiteral("0"));
        book.setRepaint(true);
        benchmark::DoNotOptimize(hits.size());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SearchAndReplace)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Complexity();

}  // namespace
