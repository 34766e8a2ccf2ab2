// Entries into workbooks that hold formulas. Targets: a number typed into a cell that no formula
// reads costs under 1 ms in a sheet of 100,000 formulas, and an entry costs no more than the
// formulas that read it (the cell that every formula reads grows with the formulas; the others
// stay flat); a chain of 100,000 formulas entered cell by cell grows linearly; replacing 10,000
// cells read by a sheet of 100,000 formulas takes under 2 s.
// Run: build/bench/korvane_formula_recalculation_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/formula_book.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

std::unique_ptr<Workbook> FormulaBook(int32_t formulas) {
    return korvane::bench::BookOfSheet(korvane::bench::FormulaSheet(formulas));
}

// A typed number, as the grid's edit gives it: a command, recalculation and its signals.
void Enter(benchmark::State& state, int32_t row, int32_t column) {
    const std::unique_ptr<Workbook> book = FormulaBook(int32_t(state.range(0)));
    double k = 0;
    for (auto _ : state) {
        book->beginUndoStep();
        book->setNumber(row, column, ++k);
        book->commitUndoStep();
    }
    benchmark::DoNotOptimize(book->number(1, 2));
    state.SetComplexityN(state.range(0));
}

void BM_EntryIntoUnrelatedCell(benchmark::State& state) { Enter(state, 5, 4); }
BENCHMARK(BM_EntryIntoUnrelatedCell)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// One formula reads the cell.
void BM_EntryReadByOneFormula(benchmark::State& state) { Enter(state, 5, 1); }
BENCHMARK(BM_EntryReadByOneFormula)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// Every formula reads the cell: the cost is theirs.
void BM_EntryReadByEveryFormula(benchmark::State& state) { Enter(state, 1, 3); }
BENCHMARK(BM_EntryReadByEveryFormula)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A number typed into the cell that 5,000 and 50,000 formulas read (target: under 100 ms at
// 50,000, growing no faster than the formulas).
void BM_EntryReadByFormulas(benchmark::State& state) { Enter(state, 1, 3); }
BENCHMARK(BM_EntryReadByFormulas)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A1 = 1 and A{r} = A{r-1}+1 typed one after another down the column.
void BM_ChainEnteredCellByCell(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        Workbook book;
        book.setEntry(1, 1, QStringLiteral("1"));
        for (int32_t r = 2; r <= n; ++r) book.setEntry(r, 1, QStringLiteral("=A%1+1").arg(r - 1));
        benchmark::DoNotOptimize(book.number(n, 1));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ChainEnteredCellByCell)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// As Search/Replace does: every tenth number of column A replaced, with the update switch off.
void BM_ReplaceAmongFormulas(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::unique_ptr<Workbook> book;
    for (auto _ : state) {
        state.PauseTiming();
        book = FormulaBook(n);  // the last one freed outside the time
        book->beginUndoStep();
        state.ResumeTiming();
        book->setRepaint(false);
        for (int32_t r = 1; r <= n; r += 10) book->setEntry(r, 1, QStringLiteral("0"));
        book->setRepaint(true);
        book->commitUndoStep();
        benchmark::DoNotOptimize(book->number(1, 2));
    }
}
BENCHMARK(BM_ReplaceAmongFormulas)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
