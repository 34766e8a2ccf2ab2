// Cells inserted and deleted among formulas. Targets: one cell inserted or deleted, or one row
// deleted, in a sheet of 100,000 formulas under 50 ms, costing what the step moves and the
// formulas that name the moved cells, not the sheet's formulas; a Search deletion of 10,000
// hits (one structural step) under 2 s.
// Run: build/bench/korvane_structural_step_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/formula_book.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

// The formula sheet with D1 the sum of column A.
std::unique_ptr<Workbook> FormulaBook(int32_t formulas) {
    std::unique_ptr<Sheet> sheet = korvane::bench::FormulaSheet(formulas);
    CellContent sum;
    sum.formula = QStringLiteral("SUM(A1:A%1)").arg(formulas);
    sheet->setContent(1, 4, sum);
    std::unique_ptr<Workbook> book = korvane::bench::BookOfSheet(std::move(sheet));
    book->recalculate();
    return book;
}

// One step fifty rows above the end of the formulas, as the grid's command makes it (one
// Undo step), undone outside the time.
template <class Change>
void OneStep(benchmark::State& state, Change change) {
    const int32_t n = int32_t(state.range(0));
    const std::unique_ptr<Workbook> book = FormulaBook(n);
    const int32_t row = n - 50;
    for (auto _ : state) {
        book->beginUndoStep();
        change(*book, row);
        book->commitUndoStep();
        benchmark::DoNotOptimize(book->number(1, 4));
        state.PauseTiming();
        book->undo();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_DeleteCellShiftUp(benchmark::State& state) {
    OneStep(state, [](Workbook& book, int32_t row) {
        book.deleteRange(CellRange{row, 1, row, 1}, ShiftKind::Vertical);
    });
}
BENCHMARK(BM_DeleteCellShiftUp)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_InsertCellShiftDown(benchmark::State& state) {
    OneStep(state, [](Workbook& book, int32_t row) {
        book.insertRange(CellRange{row, 1, row, 1}, ShiftKind::Vertical);
    });
}
BENCHMARK(BM_InsertCellShiftDown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DeleteRow(benchmark::State& state) {
    OneStep(state, [](Workbook& book, int32_t row) {
        book.deleteRange(CellRange{row, 1, row, 1}, ShiftKind::WholeRows);
    });
}
BENCHMARK(BM_DeleteRow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// As Search with deletion does: every tenth cell of column A a hit, all deleted with the cells
// below moving up, in one Undo step; the sheet's every formula reads a moved cell.
void BM_SearchDeletion(benchmark::State& state) {
    const int32_t hits = int32_t(state.range(0));
    const int32_t n = 10 * hits;
    const std::unique_ptr<Workbook> book = FormulaBook(n);
    std::vector<int32_t> rows;
    for (int32_t r = 10; r <= n; r += 10) rows.push_back(r);
    for (auto _ : state) {
        book->beginUndoStep();
        book->setRepaint(false);
        book->deleteCellsUp(1, rows);
        book->setRepaint(true);
        book->commitUndoStep();
        benchmark::DoNotOptimize(book->number(1, 4));
        state.PauseTiming();
        book->undo();
        state.ResumeTiming();
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SearchDeletion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
