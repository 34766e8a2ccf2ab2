// rc_exact_hard_bench.cpp: the exact r x c test (RCNWA) on the hardest 5 x 5 tables with
// N = 60 met in a random search (uniform margins), and in the same run R's
// fisher.test(matrix(cells, 5), workspace = 2e8) on the same tables (when Rscript is
// installed), CPU seconds (user + system) as counters, the median of three runs: on a shared
// machine CPU time compares more fairly than elapsed time; and the whole path of table A in the
// program as main() starts it (BM_RxCWorksheetExactWindow): Chi-Square Tests > r by c >
// Worksheet Data on the table in a workbook, "Try exact test" ticked, to the new report with
// the exact P, first call in a fresh process and warmed median, beside R's first and warmed
// fisher.test of the same table (elapsed), with the ratios (see TimeMenuCommand in
// program_start.h). The goal: at most 0.3 of R's time.
// Run: build/bin/korvane_rc_exact_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCheckBox>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_start.h"
#include "bench/r_beside.h"
#include "numlib/korvane.h"

namespace {

// The tables, by columns as RCNWA and R's matrix() read them.
const std::vector<std::vector<double>> kTables = {
    {6, 2, 1, 0, 1, 4, 2, 6, 1, 2, 1, 1, 4, 1, 2, 1, 3, 0, 7, 2, 3, 2, 6, 2, 0},
    {1, 3, 2, 2, 2, 1, 2, 6, 1, 8, 5, 0, 2, 1, 2, 3, 1, 4, 0, 1, 7, 1, 3, 2, 0},
    {5, 1, 0, 0, 4, 0, 5, 1, 3, 2, 1, 3, 2, 4, 1, 5, 1, 0, 2, 6, 6, 2, 2, 1, 3},
    {4, 2, 1, 4, 1, 5, 3, 1, 0, 2, 4, 3, 2, 4, 0, 4, 1, 5, 1, 3, 1, 4, 3, 0, 2}};

void RunRcnwa(benchmark::State& state, std::vector<double> cells) {
    const int32_t n = 5;
    const double expect = 0.0;
    for (auto _ : state) {
        double prt = 0, pre = 0;
        int32_t fault = 0;
        RCNWA(&n, &n, cells.data(), &expect, &prt, &pre, &fault);
        benchmark::DoNotOptimize(pre);
        if (fault != 0) state.SkipWithError("RCNWA fault");
    }
}

// P = 0.0108.
void BM_Rcnwa5x5HardA(benchmark::State& state) { RunRcnwa(state, kTables[0]); }
BENCHMARK(BM_Rcnwa5x5HardA)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.0351.
void BM_Rcnwa5x5HardB(benchmark::State& state) { RunRcnwa(state, kTables[1]); }
BENCHMARK(BM_Rcnwa5x5HardB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.0250.
void BM_Rcnwa5x5HardC(benchmark::State& state) { RunRcnwa(state, kTables[2]); }
BENCHMARK(BM_Rcnwa5x5HardC)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// P = 0.177.
void BM_Rcnwa5x5HardD(benchmark::State& state) { RunRcnwa(state, kTables[3]); }
BENCHMARK(BM_Rcnwa5x5HardD)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// R's median CPU seconds for fisher.test on each table.
void BM_RFisherTest(benchmark::State& state) {
    korvane::bench::TimeInR(
        state, [](std::ofstream&) {},
        [](std::ofstream& r, const std::string&, const std::string& out) {
            r << "cpu <- function(cells) median(replicate(3, sum(system.time(fisher.test("
                 "matrix(cells, 5), workspace = 2e8))[c('user.self', 'sys.self')])))\n"
              << "t <- c(";
            for (size_t t = 0; t < kTables.size(); ++t) {
                r << (t ? ", " : "") << "cpu(c(";
                for (size_t c = 0; c < kTables[t].size(); ++c)
                    r << (c ? ", " : "") << kTables[t][c];
                r << "))";
            }
            r << ")\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_A_cpu_s", "R_B_cpu_s", "R_C_cpu_s", "R_D_cpu_s"});
}
BENCHMARK(BM_RFisherTest)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Table A in a new workbook, its 5 x 5 counts in A1:E5, made once.
korvane::worksheet::WorksheetForm* TableBook() {
    static korvane::worksheet::WorksheetForm* form = nullptr;
    if (form != nullptr) return form;
    korvane::bench::ScriptedProgram& program =
        korvane::bench::ScriptedProgram::Get("korvane_rc_exact_bench");
    if (program.main() == nullptr) return nullptr;
    program.main()->MenuAction(QStringLiteral("New &Workbook"))->trigger();
    korvane::bench::Flush();
    form = korvane::worksheet::workbookTable().currentWorkbook();
    if (form == nullptr) return nullptr;
    for (int32_t c = 0; c < 5; ++c)
        for (int32_t r = 0; r < 5; ++r)
            form->book().setNumber(r + 1, c + 1, kTables[0][size_t(c * 5 + r)]);
    korvane::bench::Flush();
    return form;
}

void BM_RxCWorksheetExactWindow(benchmark::State& state) {
    namespace bench = korvane::bench;
    korvane::worksheet::WorksheetForm* book = nullptr;
    auto prepare = [&] {
        bench::ScriptedProgram& program = bench::ScriptedProgram::Get("korvane_rc_exact_bench");
        book = TableBook();
        if (book == nullptr) return;
        if (!bench::MakeCurrent(book)) book = nullptr;
        korvane::worksheet::selectionScript().steps.push_back(
            {{korvane::platform::grid::CellRange{1, 1, 5, 5}},
             korvane::worksheet::ScriptedSelection::Action::Ok});
        program.lists->answers = {QStringLiteral("New Report")};
        program.options->Queue(
            korvane::launch::ScriptedOptionsDialogService::Press::Ok,
            [](korvane::launch::OptForm& form) { form.Chk(0)->setChecked(true); });
    };
    auto run = [&] {
        QAction* action = bench::WorkbookMenuItem(
            book, {QStringLiteral("Analysis"), QStringLiteral("Chi-Square Tests"),
                   QStringLiteral("r by c"), QStringLiteral("Worksheet Data")});
        if (action == nullptr || !action->isEnabled()) return false;
        const int32_t before = bench::OpenReports();
        action->trigger();
        bench::Flush();
        return bench::NewReportHolds(before, QStringLiteral("Fisher-Freeman-Halton exact P"));
    };
    std::string cells;
    for (size_t c = 0; c < kTables[0].size(); ++c)
        cells += (c ? ", " : "") + std::to_string(int(kTables[0][c]));
    bench::TimeMenuCommand(state, "BM_RxCWorksheetExactWindow", prepare, run,
                           [] { bench::CloseCurrentReport(); },
                           {"fisher.test(matrix(cells, 5), workspace = 2e8) of table A",
                            [](std::ofstream&) {}, [](const std::string&) { return std::string(); },
                            "fisher.test(matrix(c(" + cells + "), 5), workspace = 2e8)", 3});
}
// A single size: the argument only names the case.
BENCHMARK(BM_RxCWorksheetExactWindow)
    ->Arg(25)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
