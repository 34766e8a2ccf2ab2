// workbook_windows_bench.cpp: the resident memory of the program as main() starts it (offscreen,
// a fresh settings folder) while 30 new workbook windows are opened and closed, twice: what a
// window holds while open, and what the process keeps of it once it is closed; then while 250
// report windows are opened and closed one after another: what each leaves behind. The goals:
// an empty workbook window costs well under a megabyte, the second round of 30 ends where the
// first ended, and a closed report window leaves nothing behind.
// Run: build/bin/korvane_workbook_windows_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "bench/program_start.h"
#include "report/report_form.h"
#include "shell/document_windows.h"
#include "shell/main_window.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace {

using korvane::bench::Flush;
using korvane::bench::ResidentMegabytes;

namespace shell = korvane::shell;

constexpr int kWindows = 30;

void BM_ThirtyWorkbookWindowsTwice(benchmark::State& state) {
    const korvane::bench::StartedProgram program("korvane_workbook_windows_bench");
    if (program.main() == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    const double started = ResidentMegabytes();
    double open[2] = {0, 0}, closed[2] = {0, 0};
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < kWindows; ++i) {
                shell::NewDocumentWindow(0);
                Flush();
            }
            open[round] = ResidentMegabytes();
            for (QWidget* w : shell::OpenDocumentWindows())
                if (auto* form = qobject_cast<korvane::worksheet::WorksheetForm*>(w))
                    form->Unload();
            Flush();
            closed[round] = ResidentMegabytes();
        }
    }
    // Report windows one after another, each shown, painted and closed: the growth over the
    // last 200, after the first 50 have filled the program's caches.
    double reportsAfter50 = 0, reportsAfter250 = 0;
    for (int i = 1; i <= 250; ++i) {
        shell::NewDocumentWindow(1);
        Flush();
        for (QWidget* w : shell::OpenDocumentWindows()) {
            w->repaint();
            // Closed by its frame's close box, as the user closes it.
            if (qobject_cast<korvane::report::ReportForm*>(w))
                if (QWidget* frame = w->parentWidget()) frame->close();
        }
        Flush();
        if (i == 50) reportsAfter50 = ResidentMegabytes();
        if (i == 250) reportsAfter250 = ResidentMegabytes();
    }
    state.counters["report_window_left_KB"] = (reportsAfter250 - reportsAfter50) * 1000 / 200;
    state.counters["started_MB"] = started;
    state.counters["open_30_MB"] = open[0];
    state.counters["closed_MB"] = closed[0];
    state.counters["open_30_again_MB"] = open[1];
    state.counters["closed_again_MB"] = closed[1];
    state.counters["per_window_MB"] = (open[0] - started) / kWindows;
}
BENCHMARK(BM_ThirtyWorkbookWindowsTwice)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
