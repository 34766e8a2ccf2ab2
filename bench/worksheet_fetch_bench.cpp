// Speed of the worksheet data fetch on a large selection: 1,000,000 rows by 4 columns read as
// packed numbers (mode 1), as numbers in their rows (mode 2, as the regression windows read
// them) and as one combined categorical variable (mode 5).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/grid/workbook.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_fetch.h"

namespace {

using korvane::platform::grid::CellContent;
using korvane::platform::grid::ValueKind;
using korvane::platform::grid::Workbook;
namespace ws = korvane::worksheet;

constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 4;

// Cells go straight into the sheet's storage: the fill is set-up, not what is measured.
std::unique_ptr<Workbook> makeBook(bool text) {
    auto book = std::make_unique<Workbook>();
    auto& sheet = book->current();
    const QString levels[] = {QStringLiteral("North"), QStringLiteral("South"),
                              QStringLiteral("East"), QStringLiteral("West"),
                              QStringLiteral("Centre")};
    for (int32_t c = 1; c <= kColumns; ++c) {
        CellContent title;
        title.kind = ValueKind::Text;
        title.text = QStringLiteral("Column %1").arg(c);
        sheet.setContent(1, c, title);
        for (int32_t r = 2; r <= kRows + 1; ++r) {
            CellContent cell;
            if (text) {
                cell.kind = ValueKind::Text;
                cell.text = levels[(r * (c + 1)) % 5];
            } else {
                cell.kind = ValueKind::Number;
                cell.number = r * 0.5 + c;
            }
            sheet.setContent(r, c, cell);
        }
    }
    return book;
}

ws::ColumnSelection selection() {
    ws::ColumnSelection s;
    for (int32_t c = 1; c <= kColumns; ++c) {
        s.columns.push_back(c);
        s.firstRows.push_back(1);
        s.rowCounts.push_back(kRows + 1);
    }
    s.count = kColumns;
    s.maxRowCount = kRows + 1;
    return s;
}

void fetch(benchmark::State& state, int32_t mode) {
    const std::unique_ptr<Workbook> book = makeBook(mode > 2);
    for (auto _ : state) {
        const bool ok = ws::ReadSelectedColumns(*book, mode, selection());
        benchmark::DoNotOptimize(ok);
        if (!ok || ws::analysisData().ColumnRecords[0].N != kRows)
            state.SkipWithError("fetch failed");
    }
    ws::ReleaseAnalysisData();
}

void BM_FetchNumericPacked(benchmark::State& state) { fetch(state, 1); }
void BM_FetchNumericInPlace(benchmark::State& state) { fetch(state, 2); }
void BM_FetchCombinedCategories(benchmark::State& state) { fetch(state, 5); }

BENCHMARK(BM_FetchNumericPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchNumericInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchCombinedCategories)->Unit(benchmark::kMillisecond);

}  // namespace
