// help_markers_bench.cpp: removing the help markers from a report before it is printed,
// previewed, copied or dragged.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>

#include "reporteditor/help_markers.h"

namespace {

// A report's RTF with one result per marker: the hidden marker, a heading and a few lines.
QString makeReport(int markers) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ");
    for (int i = 0; i < markers; ++i) {
        rtf += QStringLiteral("{\\v /h/%1/}\\b Analysis %2\\b0\\par ").arg(1000 + i % 500).arg(i);
        for (int line = 0; line < 5; ++line)
            rtf += QStringLiteral("Variable %1\\tab mean = %2\\tab SD = 0.5\\par ")
                       .arg(line)
                       .arg(line * 1.25);
    }
    return rtf + QLatin1Char('}');
}

void BM_StripHelpMarkers(benchmark::State& state) {
    const QString report = makeReport(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString text = report;
        korvane::reporteditor::StripHelpMarkers(text);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * report.size() * 2);
}
BENCHMARK(BM_StripHelpMarkers)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
