// counts_bench.cpp: the counts calculator's Mantel-Haenszel test with exact methods on 300
// typed strata of 200 subjects, beside R's mantelhaen.test(exact = TRUE) on the same strata.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "analyses/counts/counts_report.h"
#include "analyses/counts/mantel_haenszel_report.h"
#include "bench/r_beside.h"
#include "report/report_template.h"

namespace {

using namespace korvane::analyses::counts;

struct Cells {
    double a, c, b, d;  // first group with and without the outcome, then the second
};

std::vector<Cells> Strata() {
    std::vector<Cells> s;
    for (int i = 0; i < 300; ++i) {
        const double a = 30 + i % 7, c = 70 - i % 7, b = 20 + i % 5, d = 80 - i % 5;
        s.push_back({a, c, b, d});
    }
    return s;
}

// The report with its questions answered: Yes to the exact methods.
class AnsweredReport final : public EngineCountsReport {
public:
    AnsweredReport() : EngineCountsReport(nullptr, nullptr) {}
    int32_t Message(const QString&, int32_t, const QString&) override { return kAnswerYes; }
    void SetBusy(bool) override {}
    void LetEventsThrough() override {}
};

void TypedMantelHaenszelExact300Strata(benchmark::State& state) {
    korvane::report::SetTemplateFolder(QStringLiteral(KORVANE_BENCH_BIN_DIR "/Template/"));
    CountsInput input;
    int row = 2;
    for (const Cells& c : Strata()) {
        input.grid.Set(row, 1, c.a);
        input.grid.Set(row, 2, c.c);
        input.grid.Set(row + 1, 1, c.b);
        input.grid.Set(row + 1, 2, c.d);
        row += 3;
    }
    input.grid.rows = 900;
    for (auto _ : state) {
        AnsweredReport report;
        if (!report.Load(QStringLiteral("mantel.rtf"))) {
            state.SkipWithError("mantel.rtf is not in the program folder");
            return;
        }
        RunTypedMantelHaenszel(input, report);
        benchmark::DoNotOptimize(korvane::report::reportBuffers().ReportOutputBuffer.size());
    }
}
BENCHMARK(TypedMantelHaenszelExact300Strata)->Unit(benchmark::kMillisecond);

void RMantelHaenszelExact300Strata(benchmark::State& state) {
    korvane::bench::TimeInR(
        state,
        [](std::ofstream& f) {
            f << "a,c,b,d\n";
            for (const Cells& c : Strata())
                f << c.a << ',' << c.c << ',' << c.b << ',' << c.d << '\n';
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "s <- read.csv('" << csv << "')\n"
              << "x <- array(0, c(2, 2, nrow(s)))\n"
              << "for (i in seq_len(nrow(s))) x[, , i] <- matrix(c(s$a[i], s$b[i], s$c[i], "
                 "s$d[i]), 2)\n"
              << "t <- system.time(mantelhaen.test(x, exact = TRUE))[['elapsed']]\n"
              << "writeLines(format(t), '" << out << "')\n";
        },
        {"R_seconds"});
}
BENCHMARK(RMantelHaenszelExact300Strata)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
