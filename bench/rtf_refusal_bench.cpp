// rtf_refusal_bench.cpp: refusing a report whose one table of 1e6 cells (rows of three) would
// pass the height the report can lay out. The goal: refused in under 5 s, the time of reading
// the table once, with nothing of it made and taken out again. And reading and laying out
// tables of ordinary cells, which sets the reader's limit of cells: on the machine it was
// measured on, 10,000 cells took 0.3 s, 50,000 1.5 s and 100,000 3.6 s (the program's window
// about twice that), so that a document of the limit, 50,000, is shown in a few seconds.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

#include "platform/richtext/rtf_reader.h"

namespace {

using namespace korvane::platform;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "rtf_refusal_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

void BM_RefuseTableTooLongToShow(benchmark::State& state) {
    ensureApplication();
    const int64_t cells = state.range(0);
    QByteArray rtf = "{\\rtf1\\ansi\\pard Table\\par\r\n";
    for (int64_t k = 0; k < cells; ++k) {
        if (k % 3 == 0) rtf += "\\trowd\\cellx1500\\cellx3000\\cellx4500";
        rtf += "\\pard\\intbl " + QByteArray::number(k) + "\\cell";
        if (k % 3 == 2) rtf += "\\row\r\n";
    }
    rtf += "\\pard After\\par}";
    for (auto _ : state) {
        QTextDocument doc;
        if (richtext::readRtf(doc, rtf).ok()) state.SkipWithError("the report was not refused");
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_RefuseTableTooLongToShow)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A read table of ordinary cells, rows of ten, laid out as the report window lays it out:
// the time that grows with its cells, which the reader's limit of cells keeps to seconds.
void BM_ReadAndLayOutTable(benchmark::State& state) {
    ensureApplication();
    const int64_t cells = state.range(0);
    QByteArray rtf = "{\\rtf1\\ansi\\pard Table\\par\r\n";
    for (int64_t k = 0; k < cells; ++k) {
        if (k % 10 == 0) {
            rtf += "\\trowd";
            for (int c = 1; c <= 10; ++c) rtf += "\\cellx" + QByteArray::number(c * 900);
        }
        rtf += "\\pard\\intbl " + QByteArray::number(k * 7) + ".25\\cell";
        if (k % 10 == 9) rtf += "\\row\r\n";
    }
    rtf += "\\pard After\\par}";
    for (auto _ : state) {
        QTextDocument doc;
        doc.setTextWidth(800);
        const richtext::RtfReadResult read = richtext::readRtf(doc, rtf);
        if (!read.ok()) {
            state.SkipWithError("the table was refused");
            break;
        }
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_ReadAndLayOutTable)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
