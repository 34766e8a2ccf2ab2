// anova_bench.cpp: the one-way table with its Tukey and Scheffe comparisons, and the
// Kruskal-Wallis table with its pairwise comparisons, on 1e4, 1e5 and 1e6 values in 10 groups
// (95% comparisons, the window's default), the computation alone; and the user's whole path in
// the program as main() starts it (BM_OneWayWindow, BM_KruskalWallisWindow): from the
// workbook's menu command with the ten columns selected, through the fetch, the window's table
// and the comparisons calculated in it, to the window closed and its results copied to a new
// report, beside R 4.2 on the same data in the same run (when Rscript is installed): aov with
// summary and TukeyHSD, and kruskal.test, each R's first call in a fresh session and its
// warmed median, with the ratios of ours to them (see TimeMenuCommand in program_start.h).
// The goal: at most 0.3 of R's time, first call and warmed median.
// Run: build/bin/korvane_anova_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/anova/anova_window.h"
#include "analyses/anova/kruskal_wallis_computation.h"
#include "analyses/anova/multiple_comparisons_computation.h"
#include "analyses/anova/one_way_anova_computation.h"
#include "bench/growth_sizes.h"
#include "bench/program_start.h"
#include "bench/r_beside.h"

namespace {

using namespace korvane::analyses::anova;

constexpr int32_t kGroups = 10;
// Normal values with group means 0, 0.01, ..., read to 0.001 so that values tie.
const std::vector<GroupCells>& TheGroups(int32_t values) {
    static std::map<int32_t, std::vector<GroupCells>> data;
    auto it = data.find(values);
    if (it != data.end()) return it->second;
    std::vector<GroupCells> g(kGroups);
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> z(0, 1);
    for (int32_t i = 0; i < values; ++i)
        g[size_t(i % kGroups)].push_back(std::round((z(rng) + 0.01 * (i % kGroups)) * 1000) / 1000);
    return data.emplace(values, std::move(g)).first->second;
}

std::vector<QString> Titles() {
    std::vector<QString> t;
    for (int32_t i = 0; i < kGroups; ++i) t.push_back(QString::number(i + 1));
    return t;
}

void OneWayWithComparisons(benchmark::State& state) {
    const std::vector<GroupCells>& groups = TheGroups(int32_t(state.range(0)));
    for (auto _ : state) {
        const OneWayAnovaResult r = ComputeOneWayAnova(groups);
        const GroupMeansSummary s{r.groupSizes, r.groupMeans, r.errorMeanSquare, r.errorDf,
                                  Titles()};
        const ContrastTable tukey = ComputeTukeyComparisons(s, 95);
        const ContrastTable scheffe = ComputeScheffeComparisons(s, 95);
        benchmark::DoNotOptimize(tukey.rows.data());
        benchmark::DoNotOptimize(scheffe.rows.data());
    }
}
BENCHMARK(OneWayWithComparisons)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void KruskalWallisWithComparisons(benchmark::State& state) {
    const std::vector<GroupCells>& groups = TheGroups(int32_t(state.range(0)));
    for (auto _ : state) {
        const KruskalWallisResult r = ComputeKruskalWallis(groups);
        const KruskalWallisComparisons c = CompareKruskalWallisGroups(groups, Titles(), r, 0.05);
        benchmark::DoNotOptimize(c.pairs.data());
    }
}
BENCHMARK(KruskalWallisWithComparisons)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The groups as R reads them, g,y a line.
void WriteGroups(std::ofstream& f, int32_t values) {
    f.precision(17);
    f << "g,y\n";
    const std::vector<GroupCells>& groups = TheGroups(values);
    for (int32_t g = 0; g < kGroups; ++g)
        for (double y : groups[size_t(g)]) f << g + 1 << ',' << y << '\n';
}

std::string ReadGroups(const std::string& csv) {
    return "d <- read.csv('" + csv + "'); d$g <- factor(d$g)";
}

// A workbook of the groups, one a column under the titles 1 to 10, made once per size.
korvane::worksheet::WorksheetForm* GroupsBook(int32_t values) {
    static std::map<int32_t, korvane::worksheet::WorksheetForm*> books;
    korvane::worksheet::WorksheetForm*& form = books[values];
    if (form != nullptr) return form;
    std::vector<std::vector<double>> columns;
    for (const GroupCells& g : TheGroups(values)) columns.push_back(g);
    std::vector<QString> titles = Titles();
    form = korvane::bench::NewBookOfColumns(
        korvane::bench::ScriptedProgram::Get("korvane_anova_bench"), titles, columns);
    return form;
}

// The menu item (M_ANOVA_1 One Way, M_ANOVA_7 Kruskal-Wallis) on the workbook of the groups,
// every column selected; in the window, follow-up calculated with the option chosen, then the
// window closed with its results copied to a new report. True when the report holds `heading`.
void TimeAnovaWindow(benchmark::State& state, const char* name, const QString& item,
                     std::function<void(AnovaWindow&)> followUp, const QString& heading,
                     const korvane::bench::RAnchor& anchor) {
    namespace bench = korvane::bench;
    const auto values = int32_t(state.range(0));
    korvane::worksheet::WorksheetForm* book = nullptr;
    auto prepare = [&] {
        bench::ScriptedProgram& program = bench::ScriptedProgram::Get("korvane_anova_bench");
        book = GroupsBook(values);
        if (book == nullptr) return;
        if (!bench::MakeCurrent(book)) book = nullptr;
        const int32_t rows = values / kGroups + 1;
        std::vector<korvane::platform::grid::CellRange> ranges;
        for (int32_t c = 1; c <= kGroups; ++c) ranges.push_back({1, c, rows, c});
        korvane::worksheet::selectionScript().steps.push_back(
            {ranges, korvane::worksheet::ScriptedSelection::Action::Ok});
        program.calculators->Queue([&program, followUp](QDialog* d) {
            auto* f = qobject_cast<AnovaWindow*>(d);
            if (f == nullptr) return;
            f->show();
            bench::Flush();
            followUp(*f);
            bench::Flush();
            program.messages->Queue(korvane::platform::dialogs::kResultYes);
            program.lists->answers = {QStringLiteral("New Report")};
            f->close();
        });
    };
    auto run = [&] {
        QAction* action = book != nullptr ? book->menuAction(item) : nullptr;
        if (action == nullptr || !action->isEnabled()) return false;
        const int32_t before = bench::OpenReports();
        action->trigger();
        bench::Flush();
        return bench::NewReportHolds(before, heading);
    };
    bench::TimeMenuCommand(
        state, name, prepare, run, [] { bench::CloseCurrentReport(); }, anchor);
}

void BM_OneWayWindow(benchmark::State& state) {
    const auto values = int32_t(state.range(0));
    TimeAnovaWindow(state, "BM_OneWayWindow", QStringLiteral("M_ANOVA_1"),
                    [](AnovaWindow& f) {
                        f.SelOne(1)->click();  // Tukey
                        f.CalcButton()->click();
                    },
                    QStringLiteral("Tukey"),
                    {"aov(y ~ g) with summary and TukeyHSD",
                     [values](std::ofstream& f) { WriteGroups(f, values); }, ReadGroups,
                     "fit <- aov(y ~ g, data = d); summary(fit); TukeyHSD(fit)", 5});
}
BENCHMARK(BM_OneWayWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_KruskalWallisWindow(benchmark::State& state) {
    const auto values = int32_t(state.range(0));
    TimeAnovaWindow(state, "BM_KruskalWallisWindow", QStringLiteral("M_ANOVA_7"),
                    [](AnovaWindow& f) {
                        f.SelKW(0)->click();  // the pairwise comparisons
                        f.CalcButton()->click();
                    },
                    QStringLiteral("Dwass-Steel-Critchlow-Fligner"),
                    {"kruskal.test(y ~ g)", [values](std::ofstream& f) { WriteGroups(f, values); },
                     ReadGroups, "kruskal.test(y ~ g, data = d)", 5});
}
BENCHMARK(BM_KruskalWallisWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
