// window_row_steps_bench.cpp: the resident memory of a workbook window of 1,200 cells (a sixth
// of them formulas) over 600 row steps (sort the block, insert a row, delete it, in turn): made
// through the commands of its menus, each an undo step of its own; made on the window's
// workbook between two commands, as a tool makes its changes, all in the window's open undo
// step; and beside them the same steps on a workbook with no window. Counters: the resident
// megabytes at the start and after each hundred steps, the growth per step, and the copies of
// cells the open undo step keeps at the end. The goal: the window's memory follows its cells,
// so that after the 600 steps it holds what it held at the start, give or take one copy of the
// sheet for Undo.
// Run: build/bin/korvane_window_row_steps_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/program_start.h"
#include "platform/grid/grid_dialogs.h"
#include "platform/grid/workbook.h"
#include "shell/document_windows.h"
#include "shell/main_window.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_commands.h"
#include "worksheet/worksheet_form.h"

namespace {

using korvane::bench::Flush;
using korvane::bench::ResidentMegabytes;

namespace shell = korvane::shell;
namespace grid = korvane::platform::grid;
namespace worksheet = korvane::worksheet;

constexpr int32_t kRows = 200;
constexpr int32_t kColumns = 6;
constexpr int kSteps = 600;
constexpr int kEvery = 100;
// The row the inserts and deletes act on.
constexpr int32_t kStepRow = 50;

// Five columns of numbers and a sixth of formulas that read them, 1,200 cells, entered in an
// undo step that is then closed.
void FillCells(grid::Workbook& book) {
    for (int32_t r = 1; r <= kRows; ++r) {
        for (int32_t c = 1; c < kColumns; ++c)
            book.setNumber(r, c, double((r * 7919 + c * 104729) % 1009));
        book.setEntry(r, kColumns, QStringLiteral("=A%1+B%1*C%1-SUM(D%1:E%1)").arg(r));
    }
    book.commitUndoStep();
}

// Steps 1, 4, 7... sort the block by column A, ascending and descending in turn; the others
// insert a row at row 50 and delete it again, so that the cells stay as many.
enum class StepKind { Sort, Insert, Delete };
StepKind KindOf(int step) {
    return step % 3 == 1 ? StepKind::Sort : step % 3 == 2 ? StepKind::Insert : StepKind::Delete;
}
bool Ascending(int step) { return (step / 3) % 2 == 0; }

// The step on the workbook itself, as a tool makes its changes.
void BookStep(grid::Workbook& book, int step) {
    switch (KindOf(step)) {
        case StepKind::Sort:
            book.sortRange(grid::CellRange{1, 1, kRows, kColumns},
                           {grid::SortKey{1, Ascending(step)}});
            break;
        case StepKind::Insert:
            book.insertRange(grid::CellRange{kStepRow, 1, kStepRow, 1}, grid::ShiftKind::WholeRows);
            break;
        case StepKind::Delete:
            book.deleteRange(grid::CellRange{kStepRow, 1, kStepRow, 1}, grid::ShiftKind::WholeRows);
            break;
    }
}

// The step through the command its menu item calls, the sort's dialog answered as the user
// answers it.
void CommandStep(worksheet::WorksheetForm& form, grid::ScopedScriptedGridDialogs& dialogs,
                 int step) {
    grid::Workbook& book = form.book();
    switch (KindOf(step)) {
        case StepKind::Sort: {
            const bool ascending = Ascending(step);
            dialogs->Queue([ascending](grid::GridDialogData& d) {
                d.keys = {grid::SortKey{1, ascending}};
            });
            book.setSelection(1, 1, kRows, kColumns);
            worksheet::SortInPlaceCommand(form);
            break;
        }
        case StepKind::Insert:
            book.setSelection(kStepRow, 1, kStepRow, 1);
            worksheet::InsertCommand(form, 2);
            break;
        case StepKind::Delete:
            book.setSelection(kStepRow, 1, kStepRow, 1);
            worksheet::DeleteCommand(form, 3);
            break;
    }
}

// The 600 steps, the events of each handled as the program's loop handles them; the resident
// memory at the start and after each hundred, and the growth per step over the run, as counters
// named after the prefix.
template <class Step>
void RunSteps(benchmark::State& state, const std::string& prefix, const grid::Workbook& book,
              Step step) {
    std::vector<double> marks{ResidentMegabytes()};
    for (int i = 1; i <= kSteps; ++i) {
        step(i);
        Flush();
        if (i % kEvery == 0) marks.push_back(ResidentMegabytes());
    }
    state.counters[prefix + "start_MB"] = marks.front();
    for (size_t k = 1; k < marks.size(); ++k)
        state.counters[prefix + std::to_string(k * kEvery) + "_MB"] = marks[k];
    state.counters[prefix + "per_step_KB"] = (marks.back() - marks.front()) * 1000 / kSteps;
    state.counters[prefix + "undo_cells"] = double(book.undoStepCells());
}

// A new workbook window holding the cells, as the user has it after entering them: its undo
// step open.
worksheet::WorksheetForm* WindowWithCells() {
    shell::NewDocumentWindow(0);
    Flush();
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (form == nullptr) return nullptr;
    FillCells(form->book());
    form->book().beginUndoStep();
    Flush();
    return form;
}

void CloseWindow(worksheet::WorksheetForm* form) {
    if (worksheet::WindowRecord* r = form->record()) r->Changed = false;
    form->closeWithQuestion(1);
    Flush();
}

void BM_RowStepsInAWindow(benchmark::State& state) {
    const korvane::bench::StartedProgram program("korvane_window_row_steps_bench");
    if (program.main() == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        // No window: each step an undo step of its own, as the commands make them.
        {
            grid::Workbook book;
            FillCells(book);
            RunSteps(state, "book_", book, [&](int i) {
                book.commitUndoStep();
                book.beginUndoStep();
                BookStep(book, i);
            });
        }
        // The window, through its menus' commands.
        worksheet::WorksheetForm* form = WindowWithCells();
        if (form == nullptr) {
            state.SkipWithError("no workbook window");
            break;
        }
        {
            grid::ScopedScriptedGridDialogs dialogs;
            RunSteps(state, "window_", form->book(),
                     [&](int i) { CommandStep(*form, dialogs, i); });
        }
        CloseWindow(form);
        state.counters["window_closed_MB"] = ResidentMegabytes();
        // The window, its workbook changed between two commands: one open undo step.
        form = WindowWithCells();
        if (form == nullptr) {
            state.SkipWithError("no workbook window");
            break;
        }
        RunSteps(state, "open_step_", form->book(), [&](int i) { BookStep(form->book(), i); });
        CloseWindow(form);
        state.counters["open_step_closed_MB"] = ResidentMegabytes();
    }
}
BENCHMARK(BM_RowStepsInAWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
