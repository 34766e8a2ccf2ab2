// start_to_grid_bench.cpp: the user's whole path from the program's start with a 1,000,000 x 10
// CSV on its command line (the file of korvane_grid_bench's import benchmarks) to the
// workbook's grid painted holding it, as main() starts the program (offscreen, fresh settings
// and runtime folders): each run spawns korvane_first_import --to-painted-grid and times it from
// the spawn to the grid's paint (start_to_grid_s) and to the first window's paint
// (start_to_first_paint_s); the first run after the file is written (first_s) and the median of
// the runs after it (median_s). Beside it in the same run LibreOffice Calc's conversion of the
// same file (soffice --headless --convert-to ods, a profile of its own made by its first run):
// its first run and the median of the later ones (anchor_first_s, anchor_median_s), with the
// ratios of ours to them, and the machine's load over the last minute (load_1min). The goal:
// at most 0.3 of Calc's time.
// Run: build/bin/korvane_start_to_grid_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/large_csv.h"
#include "bench/program_start.h"

namespace {

constexpr int32_t kCsvRows = 1000000;
constexpr int32_t kCsvColumns = 10;
constexpr int kLaterRuns = 3;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The 1,000,000 x 10 study file, the same as korvane_grid_bench writes.
QString LargeCsv(const QTemporaryDir& dir) {
    return korvane::bench::WriteLargeCsv(dir.filePath("large.csv"), kCsvRows, kCsvColumns);
}

std::string Quoted(const QString& s) { return "'" + s.toStdString() + "'"; }

struct StartTimes {
    double grid = 0, firstPaint = 0;
    bool ok = false;
};

// One start of the program on the file, in fresh settings and runtime folders.
StartTimes StartToPaintedGrid(const QString& file) {
    QTemporaryDir settings, runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const std::string command =
        "QT_QPA_PLATFORM=offscreen KORVANE_SETTINGS_DIR=" + Quoted(settings.path()) +
        " XDG_RUNTIME_DIR=" + Quoted(runtime.path()) + " KORVANE_NUMLIB_DIR='" +
        KORVANE_BENCH_BIN_DIR + "' '" + KORVANE_BENCH_BIN_DIR +
        "/korvane_first_import' --to-painted-grid " + std::to_string(kCsvRows) + " " +
        Quoted(file) + " 2>/dev/null";
    StartTimes t;
    const double spawned = SteadySeconds();
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return t;
    double grid = 0, first = 0;
    const bool read = std::fscanf(child, "painted %lf %lf", &grid, &first) == 2;
    const int status = pclose(child);
    if (!read || status != 0) return t;
    return {grid - spawned, first - spawned, true};
}

// One conversion of the file by LibreOffice Calc with the profile in `profile`; seconds, or a
// negative number when it failed.
double CalcConversion(const QString& file, const QString& profile, const QString& out) {
    const std::string command = "soffice -env:UserInstallation=file://" + profile.toStdString() +
                                " --headless --convert-to ods --outdir " + Quoted(out) + " " +
                                Quoted(file) + " > /dev/null 2>&1";
    const double start = SteadySeconds();
    if (std::system(command.c_str()) != 0) return -1;
    const double seconds = SteadySeconds() - start;
    return QFile::exists(QDir(out).filePath(QStringLiteral("large.ods"))) ? seconds : -1;
}

void BM_StartToPaintedGrid(benchmark::State& state) {
    namespace bench = korvane::bench;
    QTemporaryDir dir;
    const QString file = LargeCsv(dir);
    if (file.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    double first = 0, firstPaint = 0;
    std::vector<double> later, laterPaint;
    for (auto _ : state) {
        for (int run = 0; run <= kLaterRuns; ++run) {
            const StartTimes t = StartToPaintedGrid(file);
            if (!t.ok) {
                state.SkipWithError("the program did not paint the file's grid");
                return;
            }
            if (run == 0) {
                first = t.grid;
                firstPaint = t.firstPaint;
            } else {
                later.push_back(t.grid);
                laterPaint.push_back(t.firstPaint);
            }
        }
    }
    const double median = bench::MedianOf(later);
    state.counters["first_s"] = first;
    state.counters["median_s"] = median;
    state.counters["first_start_to_first_paint_s"] = firstPaint;
    state.counters["median_start_to_first_paint_s"] = bench::MedianOf(laterPaint);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
    const QString profile = dir.filePath(QStringLiteral("calc_profile"));
    const QString out = dir.filePath(QStringLiteral("converted"));
    QDir().mkpath(out);
    const double calcFirst = CalcConversion(file, profile, out);
    std::vector<double> calcLater;
    for (int run = 0; run < kLaterRuns && calcFirst > 0; ++run) {
        QFile::remove(QDir(out).filePath(QStringLiteral("large.ods")));
        const double s = CalcConversion(file, profile, out);
        if (s < 0) break;
        calcLater.push_back(s);
    }
    if (calcFirst > 0 && calcLater.size() == size_t(kLaterRuns)) {
        const double calcMedian = bench::MedianOf(calcLater);
        state.counters["anchor_first_s"] = calcFirst;
        state.counters["anchor_median_s"] = calcMedian;
        state.counters["first_ratio"] = first / calcFirst;
        state.counters["median_ratio"] = median / calcMedian;
        state.SetLabel("anchor: LibreOffice Calc soffice --headless --convert-to ods");
    } else {
        state.SetLabel("anchor: LibreOffice Calc conversion failed: no anchor");
    }
}
BENCHMARK(BM_StartToPaintedGrid)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
