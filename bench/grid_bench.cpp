// Loading and saving a workbook of 1,000,000 rows x 20 columns (target: load under 3 s and
// under 1 GB of memory), and importing a comma-separated file of 1,000,000 rows x 10 columns
// beside R's read.csv and data.table's fread on the same file.
// Run: build/bench/korvane_grid_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <string>

#include "bench/large_csv.h"
#include "bench/r_beside.h"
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

// The peak since resetPeak (VmHWM), so a benchmark's set-up does not count; 0 where the system
// cannot tell. What earlier benchmarks freed goes back to the system first, so that it is not
// counted in the peak. In megabytes of 10^6 bytes, as the file's size is given.
void resetPeak() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}
double peakSinceResetMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toDouble() * 1024 / 1e6;
    return 0;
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

constexpr int32_t kCsvRows = 1000000;
constexpr int32_t kCsvColumns = 10;

// The 1,000,000 x 10 study file, written once.
QString largeCsv() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty())
        path = korvane::bench::WriteLargeCsv(dir.filePath("large.csv"), kCsvRows, kCsvColumns);
    return path;
}

// The import the File > Import and Open commands run on a new workbook, from the file to the
// cells (the shell adds only the progress calls), five times for the median. R reads the same
// file beside it (RReadCsvAndFread): the goal is at most twice data.table's fread on one
// thread, with a peak no larger than the cells (16 bytes each: 160 MB here) and the file.
// Measured on nproc 8, AMD EPYC (a virtual machine), the default RelWithAssert build, load
// average 5: median 246 ms elapsed and CPU, peak RSS 109 MB; in the same run R 4.2.2 read.csv
// 6.74 s, data.table 1.14.8 fread(nThread = 1) 0.258 s, so 0.95 times fread. Reading the
// numbers is about half of the import and the kernel's zeroing of the cells' fresh pages a
// tenth or more (its first touch of memory is slow on this machine, and varies).
void BM_ImportLargeCsv(benchmark::State& state) {
    const QString path = largeCsv();
    if (path.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    resetPeak();
    for (auto _ : state) {
        Workbook book;
        const DelimitedImport r = importDelimitedFile(book, path, CellRef{1, 1}, nullptr);
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
        benchmark::DoNotOptimize(book.lastUsedRow());
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["peak_RSS_MB"] = peakSinceResetMegabytes();
}
BENCHMARK(BM_ImportLargeCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// R 4.2 reading the file above: read.csv and data.table's fread on one thread, five times each
// in turn, their medians (elapsed and CPU seconds) as counters.
void RReadCsvAndFread(benchmark::State& state) {
    const QString path = largeCsv();
    if (path.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    const std::string file = path.toStdString();
    korvane::bench::TimeInR(
        state, [](std::ofstream&) {},  // R reads the benchmark's own file, not a copy
        [&file](std::ofstream& r, const std::string&, const std::string& out) {
            r << "suppressMessages(library(data.table))\n"
              << "f <- '" << file << "'\n"
              << "a <- b <- ac <- bc <- numeric(5)\n"
              << "for (i in 1:5) {\n"
              << "  t <- system.time(d <- read.csv(f)); a[i] <- t[['elapsed']]\n"
              << "  ac[i] <- t[['user.self']] + t[['sys.self']]\n"
              << "  t <- system.time(d <- fread(f, nThread = 1)); b[i] <- t[['elapsed']]\n"
              << "  bc[i] <- t[['user.self']] + t[['sys.self']]\n"
              << "}\n"
              << "writeLines(as.character(c(median(a), median(b), median(ac), median(bc))), '"
              << out << "')\n";
        },
        {"R_read_csv_s", "R_fread_1_thread_s", "R_read_csv_cpu_s", "R_fread_1_thread_cpu_s"},
        "Rscript with the data.table package is not available");
}
BENCHMARK(RReadCsvAndFread)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The first import in a process, the program's real case, which the median above hides: its
// memory is all fresh pages, which the kernel zeroes as they are first touched. Each repetition
// spawns korvane_first_import, which times the import alone, elapsed and CPU seconds (the
// kernel's share, mostly the zeroing of fresh pages, apart); R's first fread on one thread in a
// fresh Rscript runs beside it (RFirstFreadInFreshProcess): the goal is at most fread's time.
// Measured as above, load average 5 to 7, the machine's speed changing by a third from minute
// to minute: medians of five 0.27 to 0.37 s elapsed (CPU the same, the kernel 0.03 to 0.09 s),
// 0.57 to 0.89 times R's first fread in the same minutes (0.44 to 0.47 s); 0.90 before numbers
// were read eight bytes at a time and written straight into their blocks.
void BM_FirstImportInFreshProcess(benchmark::State& state) {
    const QString path = largeCsv();
    if (path.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    for (auto _ : state) {
        const std::string command =
            std::string("'") + KORVANE_FIRST_IMPORT + "' '" + path.toStdString() + "'";
        FILE* child = popen(command.c_str(), "r");
        double seconds = 0, user = 0, system = 0;
        int rows = 0;
        const bool read =
            child && std::fscanf(child, "%lf %d %lf %lf", &seconds, &rows, &user, &system) == 4;
        const int status = child ? pclose(child) : -1;
        if (!read || status != 0 || rows != kCsvRows) {
            state.SkipWithError("the import process failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_s"] = user + system;
        state.counters["kernel_cpu_s"] = system;
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_FirstImportInFreshProcess)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime();

// R 4.2's first data.table fread(nThread = 1) of the same file in a fresh Rscript, the package
// loaded before the clock starts: elapsed and CPU seconds as counters, one process a repetition.
void RFirstFreadInFreshProcess(benchmark::State& state) {
    const QString path = largeCsv();
    if (path.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    const std::string file = path.toStdString();
    korvane::bench::TimeInR(
        state, [](std::ofstream&) {},
        [&file](std::ofstream& r, const std::string&, const std::string& out) {
            r << "suppressMessages(library(data.table))\n"
              << "t <- system.time(d <- fread('" << file << "', nThread = 1))\n"
              << "writeLines(as.character(c(t[['elapsed']], t[['user.self']] + t[['sys.self']])), '"
              << out << "')\n";
        },
        {"R_first_fread_1_thread_s", "R_first_fread_1_thread_cpu_s"},
        "Rscript with the data.table package is not available");
}
BENCHMARK(RFirstFreadInFreshProcess)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

// A file whose quote on its second line never closes, with about 30 MB after it: the import reads
// to the end but keeps one cell's 32,767 characters, so time and memory stay those of the bytes.
void BM_ImportUnclosedQuote(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString path = dir.filePath("quote.csv");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("could not write the file");
            return;
        }
        file.write("a,b\r\n1,\"2\r\n");
        const QByteArray lines = QByteArray("3,4\r\n").repeated(1 << 20);
        for (int k = 0; k < 6; ++k) file.write(lines);
    }
    resetPeak();
    for (auto _ : state) {
        Workbook book;
        const DelimitedImport r = importDelimitedFile(book, path, CellRef{1, 1}, nullptr);
        if (!r.ok || r.note.isEmpty()) state.SkipWithError("the quote was not reported");
        benchmark::DoNotOptimize(book.lastUsedRow());
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["peak_RSS_MB"] = peakSinceResetMegabytes();
}
BENCHMARK(BM_ImportUnclosedQuote)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int32_t kXlsxRows = 200000;

// A spreadsheet workbook of 200,000 rows x 10 columns in the layout of the file above (shared
// strings for the groups, numbers with two decimals), zipped with libzip.
QString largeXlsx() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) return path;
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::vector<std::pair<const char*, QByteArray>> parts;
    parts.emplace_back("[Content_Types].xml",
                       head +
                           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                           "content-types\"/>");
    parts.emplace_back("_rels/.rels", head +
                                          "<Relationships xmlns=\"http://schemas.openxmlformats."
                                          "org/package/2006/relationships\"><Relationship "
                                          "Id=\"rId1\" Type=\"" +
                                          rel +
                                          "officeDocument\" Target=\"xl/workbook.xml\"/>"
                                          "</Relationships>");
    parts.emplace_back("xl/_rels/workbook.xml.rels",
                       head +
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                           "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                           rel +
                           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship "
                           "Id=\"rId2\" Type=\"" +
                           rel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    parts.emplace_back("xl/workbook.xml",
                       head +
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                           "2006/main\" xmlns:r=\"" +
                           rel.chopped(1) +
                           "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "</sheets></workbook>");
    parts.emplace_back("xl/sharedStrings.xml",
                       head +
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                           "main\"><si><t>control</t></si><si><t>treated</t></si><si><t>"
                           "placebo</t></si></sst>");
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(50, 10);
    QByteArray sheet = head +
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                       "2006/main\"><sheetData>";
    for (int32_t r = 1; r <= kXlsxRows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r) +
                 "</v></c><c t=\"s\"><v>" + QByteArray::number(r % 3) + "</v></c>";
        for (int32_t c = 3; c <= kCsvColumns; ++c)
            sheet += "<c><v>" + QByteArray::number(normal(random), 'f', 2) + "</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    parts.emplace_back("xl/worksheets/sheet1.xml", std::move(sheet));
    const QByteArray name = QFile::encodeName(dir.filePath("large.xlsx"));
    int error = 0;
    zip_t* zip = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return QString();
    for (const auto& [part, bytes] : parts) {
        zip_source_t* source =
            zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(zip, part, source, ZIP_FL_OVERWRITE) < 0) {
            zip_discard(zip);
            return QString();
        }
    }
    if (zip_close(zip) != 0) return QString();
    path = dir.filePath("large.xlsx");
    return path;
}

// Reading the workbook into a new window's grid, as File > Open does. Same machine and load:
// 4.0 s with a peak RSS of 54 MB (2,000,000 values: 64 MB is four times them as doubles).
// Again with load average near 21: 4.1 s CPU, peak RSS 54 MB (/usr/bin/time -v: 55.6 MB for
// the whole benchmark); R 4.2.2 readxl::read_excel(path, col_names = FALSE) of a file of the
// same layout (6.1 MB) in the same hour: 11.1 s CPU, peak RSS 811 MB. The sheet is streamed
// from the archive, never held whole.
void BM_ReadLargeXlsx(benchmark::State& state) {
    const QString path = largeXlsx();
    if (path.isEmpty()) {
        state.SkipWithError("could not write the workbook");
        return;
    }
    resetPeak();
    for (auto _ : state) {
        Workbook book;
        int16_t type = 0;
        const FileResult r = readGridFile(book, path, type);
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
        benchmark::DoNotOptimize(book.lastUsedRow());
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["peak_RSS_MB"] = peakSinceResetMegabytes();
}
BENCHMARK(BM_ReadLargeXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
