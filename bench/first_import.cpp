// One import of a delimited file into a new workbook, in a process of its own: the program's
// first import, whose memory is fresh pages. Prints the import's elapsed seconds, the rows read
// and the import's CPU seconds, user and system (the kernel's share: mostly the zeroing of fresh
// pages); korvane_grid_bench spawns it (BM_FirstImportInFreshProcess).
// Run: build/bench/korvane_first_import file.csv
// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

namespace {

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.csv\n", argv[0]);
        return 2;
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    Workbook book;
    const DelimitedImport r =
        importDelimitedFile(book, QString::fromLocal8Bit(argv[1]), CellRef{1, 1}, nullptr);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%.6f %d %.6f %.6f\n", elapsed.count(), int(book.lastUsedRow()),
                seconds(after.ru_utime) - seconds(before.ru_utime),
                seconds(after.ru_stime) - seconds(before.ru_stime));
    return 0;
}
