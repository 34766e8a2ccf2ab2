// Cells inserted and deleted among formulas. Targets: one cell inserted or deleted, or one row
// deleted, in a sheet of 100,000 formulas under 50 ms, costing what the step moves and the
// formulas that name the moved cells, not the sheet's formulas; a Search deletion of 10,000
// hits (one structural step) under 2 s.
// Run: build/bench/korvane_structural_step_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

// Column A holds numbers, column B =A{r}*2+$C$1 (the sheet's formulas), C1 the shared constant
// and D1 the sum of column A.
std::unique_ptr<Workbook> FormulaBook(int32_t formulas) {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Sheet1"));
    for (int32_t r = 1; r <= formulas; ++r) {
        CellContent value;
        value.kind = ValueKind::Number;
        value.number = r;
        sheet->setContent(r, 1, value);
        CellContent formula;
        formula.formula = QStringLiteral("A%1*2+$C$1").arg(r);
        sheet->setContent(r, 2, formula);
    }
    CellContent constant;
    constant.kind = ValueKind::Number;
    constant.number = 1;
    sheet->setContent(1, 3, constant);
    CellContent sum;
    sum.formula = QStringLiteral("SUM(A1:A%1)").arg(formulas);
    sheet->setContent(1, 4, sum);
    auto book = std::make_unique<Workbook>();
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book->resetContents(std::move(sheets), StyleTable{}, 1);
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
