// One import of a delimited file into a new workbook, in a process of its own: the program's
// first import, whose memory is fresh pages. Prints the import's elapsed seconds and the rows
// read; korvane_grid_bench spawns it (BM_FirstImportInFreshProcess).
// Run: build/bench/korvane_first_import file.csv
// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstdio>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.csv\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    Workbook book;
    const DelimitedImport r =
        importDelimitedFile(book, QString::fromLocal8Bit(argv[1]), CellRef{1, 1}, nullptr);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%.6f %d\n", elapsed.count(), int(book.lastUsedRow()));
    return 0;
}
