// crosstabs_bench.cpp: Crosstabs of 1e4, 1e5 and 1e6 records by two classifiers of 100 categories
// each (category lists, the counts and the r x c statistics), the computation alone; and the
// Crosstabs command's whole path in the program as main() starts it (BM_CrosstabsWindow): from
// the workbook's menu command, both classifiers selected, the large table let through, no
// strata, the options with the exact test off, through the categorical fetch, the counts and
// the statistics to the new report, first call in a fresh process and warmed median, beside R
// 4.2's first and warmed run of what the report shows, on the same data in the same run (when
// Rscript is installed), with the ratios (see TimeMenuCommand in program_start.h). The report
// prints the cross table, then the table with its row and column totals and each cell's row and
// column percentages, then the chi-square test and the measures of association; R's anchor
// prints the table, addmargins() of it, its row and column percentages (prop.table, rounded to
// two decimals) and chisq.test() of it, to a null sink (Rscript's output goes to /dev/null).
// Run: build/bin/korvane_crosstabs_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCheckBox>
#include <QString>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/crosstab_counts_computation.h"
#include "analyses/tables/rxc_statistics_computation.h"
#include "bench/growth_sizes.h"
#include "bench/program_start.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::tables;

constexpr int32_t kCategories = 100;

// Codes as a categorical fetch leaves them: the position of the record's label among the
// column's labels in order of first appearance; the labels are the numbers 1 to 100, so the
// lists sort by value.
struct Data {
    std::vector<double> x, y;
    std::vector<QString> labels{QString()};
    explicit Data(int32_t records) {
        std::mt19937_64 rng(20261216);
        std::uniform_int_distribution<int32_t> u(1, kCategories);
        for (int32_t i = 0; i < records; ++i) {
            x.push_back(u(rng));
            y.push_back(u(rng));
        }
        for (int32_t k = 1; k <= kCategories; ++k) labels.push_back(QString::number(k));
    }
};

const Data& TheData(int32_t records) {
    return korvane::bench::DataOfSize<Data>(records, [](int64_t n) { return Data(int32_t(n)); });
}

void Crosstabs(benchmark::State& state) {
    const Data& d = TheData(int32_t(state.range(0)));
    std::vector<double> u, v;
    for (int32_t k = 1; k <= kCategories; ++k) {
        u.push_back(k);
        v.push_back(k);
    }
    for (auto _ : state) {
        const CategoryList rows = CategoriesOfLabels(d.labels, kCategories);
        const CategoryList columns = CategoriesOfLabels(d.labels, kCategories);
        const ContingencyTable t = CountCrossTables(d.x, rows, d.y, columns).front();
        const RxCStatistics s = ComputeRxCStatistics(t, u, v, 0.95, false);
        benchmark::DoNotOptimize(s.X2);
        benchmark::DoNotOptimize(s.tauBAse1.SE);
    }
}
BENCHMARK(Crosstabs)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void WriteCodes(std::ofstream& f, int32_t records) {
    const Data& d = TheData(records);
    f << "x,y\n";
    for (int32_t i = 0; i < records; ++i) f << d.x[size_t(i)] << ',' << d.y[size_t(i)] << '\n';
}

// A workbook of the two classifiers, the numbers 1 to 100, under x and y; made once per size.
korvane::worksheet::WorksheetForm* CodesBook(int32_t records) {
    static std::map<int32_t, korvane::worksheet::WorksheetForm*> books;
    korvane::worksheet::WorksheetForm*& form = books[records];
    if (form != nullptr) return form;
    const Data& d = TheData(records);
    form = korvane::bench::NewBookOfColumns(
        korvane::bench::ScriptedProgram::Get("korvane_crosstabs_bench"),
        {QStringLiteral("x"), QStringLiteral("y")}, {d.x, d.y});
    return form;
}

void BM_CrosstabsWindow(benchmark::State& state) {
    namespace bench = korvane::bench;
    using korvane::platform::grid::CellRange;
    using korvane::worksheet::ScriptedSelection;
    const auto records = int32_t(state.range(0));
    korvane::worksheet::WorksheetForm* book = nullptr;
    auto prepare = [&] {
        bench::ScriptedProgram& program = bench::ScriptedProgram::Get("korvane_crosstabs_bench");
        book = CodesBook(records);
        if (book == nullptr) return;
        if (!bench::MakeCurrent(book)) book = nullptr;
        auto& steps = korvane::worksheet::selectionScript().steps;
        steps.push_back({{CellRange{1, 1, records + 1, 1}}, ScriptedSelection::Action::Ok});
        steps.push_back({{CellRange{1, 2, records + 1, 2}}, ScriptedSelection::Action::Ok});
        steps.push_back({{}, ScriptedSelection::Action::Cancel});  // no strata
        // The large-table warning: go on.
        program.messages->Queue(korvane::platform::dialogs::kResultYes);
        program.lists->answers = {QStringLiteral("New Report")};
        program.options->Queue(korvane::launch::ScriptedOptionsDialogService::Press::Ok,
                               [](korvane::launch::OptForm& form) {
                                   form.Chk(0)->setChecked(false);  // no exact test
                               });
    };
    auto run = [&] {
        QAction* action =
            book != nullptr ? book->menuAction(QStringLiteral("M_CrossTabs")) : nullptr;
        if (action == nullptr || !action->isEnabled()) return false;
        const int32_t before = bench::OpenReports();
        action->trigger();
        bench::Flush();
        return bench::NewReportHolds(before, QStringLiteral("Chi-square"));
    };
    bench::TimeMenuCommand(
        state, "BM_CrosstabsWindow", prepare, run, [] { bench::CloseCurrentReport(); },
        {"print of table(x, y), addmargins(), row and column percentages and chisq.test()",
         [records](std::ofstream& f) { WriteCodes(f, records); },
         [](const std::string& csv) { return "d <- read.csv('" + csv + "')"; },
         "t <- table(d$x, d$y); print(t); print(addmargins(t)); "
         "print(round(100 * prop.table(t, 1), 2)); print(round(100 * prop.table(t, 2), 2)); "
         "print(suppressWarnings(chisq.test(t)))",
         5});
}
BENCHMARK(BM_CrosstabsWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
