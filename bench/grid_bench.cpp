// Loading and saving a workbook of 1,000,000 rows x 20 columns (target: load under 3 s and
// under 1 GB of memory). Run: build/bench/korvane_grid_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 20;

// Numbers in most columns, a text category column and a title row, as study data look.
void fillLarge(Workbook& book) {
    std::mt19937_64 random(42);
    std::normal_distribution<double> normal(50, 10);
    Sheet& sheet = book.current();
    for (int32_t c = 1; c <= kColumns; ++c) {
        CellContent title;
        title.kind = ValueKind::Text;
        title.text = QStringLiteral("Var%1").arg(c);
        sheet.setContent(1, c, title);
    }
    const QString groups[] = {QStringLiteral("control"), QStringLiteral("treated"),
                              QStringLiteral("placebo")};
    for (int32_t r = 2; r <= kRows; ++r) {
        for (int32_t c = 1; c <= kColumns; ++c) {
            CellContent cell;
            if (c == 2) {
                cell.kind = ValueKind::Text;
                cell.text = groups[r % 3];
            } else if (c == 1) {
                cell.kind = ValueKind::Number;
                cell.number = r - 1;
            } else {
                cell.kind = ValueKind::Number;
                cell.number = std::round(normal(random) * 100) / 100;
            }
            sheet.setContent(r, c, cell);
        }
    }
}

QString largeFile() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        Workbook book;
        fillLarge(book);
        path = dir.filePath("large.kvw");
        if (!saveWorkbookFile(book, path).ok) path.clear();
    }
    return path;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LoadLargeWorkbook(benchmark::State& state) {
    const QString path = largeFile();
    if (path.isEmpty()) {
        state.SkipWithError("could not write the workbook");
        return;
    }
    for (auto _ : state) {
        Workbook book;
        const FileResult r = loadWorkbookFile(book, path);
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
        benchmark::DoNotOptimize(book.lastUsedRow());
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["peak_RSS_MB"] = peakMegabytes();
}
BENCHMARK(BM_LoadLargeWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLargeWorkbook(benchmark::State& state) {
    Workbook book;
    fillLarge(book);
    QTemporaryDir dir;
    const QString path = dir.filePath("save.kvw");
    for (auto _ : state) {
        const FileResult r = saveWorkbookFile(book, path);
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
    }
    state.counters["peak_RSS_MB"] = peakMegabytes();
}
BENCHMARK(BM_SaveLargeWorkbook)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
