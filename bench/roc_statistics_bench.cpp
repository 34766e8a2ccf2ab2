// roc_statistics_bench.cpp: the statistics of one ROC series of 1e4, 1e5 and 1e6 values (half
// present, half absent, normal with means 1 and 0) from unsorted data as the ROC command meets
// it with its defaults (the rule preselected for a higher mean among the present, cut-off >= x,
// sensitivity:specificity weighting 1, 95% limits): the sort, the weighted optimum, the curve
// points, the area under the drawn curve, and the Mann-Whitney area with its DeLong standard
// error; the ROC command's whole path on the same values in the program as main() starts it
// (BM_RocWindow: from the workbook's Graphics menu to the graph and the report in a new report
// window, first call in a fresh process and warmed median); and beside it in the same run R's
// pROC on the same values (when Rscript and pROC are installed): roc(controls = absent, cases =
// present, direction = "<"), var(r, method = "delong") and coords(r, "best", best.method =
// "youden"), R's first call in a fresh session and the median of three warmed runs, with the
// ratios (see TimeMenuCommand in program_start.h). The goal: at most 0.3 of R's time.
// BM_RocGraphPaint: the graph the command drew, decoded from its metafile and painted at the
// size the report shows it, as every paint of a report window that shows the graph does.
// Run: build/bin/korvane_roc_statistics_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "bench/program_start.h"
#include "bench/r_beside.h"
#include "graphics/graph_state.h"
#include "graphics/roc_cutoff_window.h"
#include "graphics/roc_statistics.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "platform/metafile/wmf_player.h"
#include "report/graph_picture.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "shell/startup.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace {

using namespace korvane::graphics;

// The command's defaults.
constexpr CutoffRule kRule = kCutoffAtLeast;
constexpr double kWeight = 1;

void Values(int64_t values, std::vector<double>& present, std::vector<double>& absent) {
    std::mt19937_64 gen(1);
    std::normal_distribution<double> d;
    present.resize(size_t(values / 2));
    absent.resize(size_t(values - values / 2));
    for (double& x : present) x = d(gen) + 1;
    for (double& x : absent) x = d(gen);
}

void BM_RocSeriesStatistics(benchmark::State& state) {
    std::vector<double> present, absent;
    Values(state.range(0), present, absent);
    for (auto _ : state) {
        const SortedRocSeries s = SortRocSeries(present, absent);
        const RocOptimum best = FindOptimumCutoff(s, kRule, kWeight);
        const std::vector<RocPoint> points = RocCurvePoints(s, kRule);
        const double area = RocCurveArea(points, kRule);
        const RocAreaEstimate e = EstimateRocArea(s);
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_RocSeriesStatistics)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same without the sort, to show where the time goes.
void BM_RocSortedWalks(benchmark::State& state) {
    std::vector<double> present, absent;
    Values(state.range(0), present, absent);
    const SortedRocSeries s = SortRocSeries(present, absent);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindOptimumCutoff(s, kRule, kWeight));
        benchmark::DoNotOptimize(RocCurveArea(RocCurvePoints(s, kRule), kRule));
        benchmark::DoNotOptimize(EstimateRocArea(s));
    }
}
BENCHMARK(BM_RocSortedWalks)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// OK on the cut-off calculator as soon as its modal loop runs.
class CutoffCalculatorOk : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* form = qobject_cast<korvane::graphics::Cutfrm*>(watched))
                QTimer::singleShot(0, form, [form] { form->Command1->click(); });
        return QObject::eventFilter(watched, e);
    }
};

korvane::bench::ScriptedProgram& Program() {
    korvane::bench::ScriptedProgram& program =
        korvane::bench::ScriptedProgram::Get("korvane_roc_statistics_bench");
    static CutoffCalculatorOk* ok = [] {
        auto* filter = new CutoffCalculatorOk;
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)ok;
    return program;
}

// A workbook window with the present values under "Present" in column A and the absent ones
// under "Absent" in column B, written once per size.
korvane::worksheet::WorksheetForm* BookOf(int64_t values) {
    static std::map<int64_t, korvane::worksheet::WorksheetForm*> books;
    korvane::worksheet::WorksheetForm*& form = books[values];
    if (form) return form;
    std::vector<double> present, absent;
    Values(values, present, absent);
    form = korvane::bench::NewBookOfColumns(
        Program(), {QStringLiteral("Present"), QStringLiteral("Absent")}, {present, absent});
    return form;
}

void WriteSeries(std::ofstream& f, int64_t values) {
    std::vector<double> present, absent;
    Values(values, present, absent);
    f.precision(17);
    f << "value,present\n";
    for (const double v : present) f << v << ",1\n";
    for (const double v : absent) f << v << ",0\n";
}

// The command's answers queued and its menu item found; null when the workbook is missing.
QAction* PrepareRocCommand(int64_t values) {
    namespace bench = korvane::bench;
    using korvane::worksheet::selectionScript;
    using Press = korvane::launch::ScriptedOptionsDialogService::Press;
    const int32_t present = int32_t(values / 2), absent = int32_t(values - values / 2);
    bench::ScriptedProgram& program = Program();
    korvane::worksheet::WorksheetForm* book = BookOf(values);
    if (book == nullptr) return nullptr;
    QAction* roc = nullptr;
    for (QAction* a : book->H_Graphics->actions())
        if (a->text() == QStringLiteral("&ROC")) roc = a;
    if (!bench::MakeCurrent(book)) return nullptr;
    program.inputs->Queue(QStringLiteral("1"));
    program.options->Queue(Press::Ok);
    program.lists->answers = {QStringLiteral("New Report")};
    selectionScript().steps.push_back({{korvane::platform::grid::CellRange{1, 1, present + 1, 1}}});
    selectionScript().steps.push_back({{korvane::platform::grid::CellRange{1, 2, absent + 1, 2}}});
    return roc;
}

bool RunRocCommand(QAction* roc) {
    namespace bench = korvane::bench;
    if (roc == nullptr) return false;
    const int32_t before = bench::OpenReports();
    roc->trigger();
    bench::Flush();
    return bench::NewReportHolds(before, QStringLiteral("Area under ROC curve"));
}

// The ROC command from the workbook's Graphics menu with its defaults (one series, the rule
// preselected, weighting 1, the proposed label and title, OK on the cut-off calculator): the
// fetch of both columns, the statistics, the graph drawn into its metafile and sent to a new
// report, and the report of areas and cut-offs; beside pROC (see the file's head).
void BM_RocWindow(benchmark::State& state) {
    namespace bench = korvane::bench;
    const int64_t values = state.range(0);
    QAction* roc = nullptr;
    auto prepare = [&] { roc = PrepareRocCommand(values); };
    auto run = [&] { return RunRocCommand(roc); };
    bench::TimeMenuCommand(
        state, "BM_RocWindow", prepare, run, [] { bench::CloseCurrentReport(); },
        {"pROC roc(controls = y, cases = x, direction = '<'), var(r, method = 'delong'), "
         "coords(r, 'best', best.method = 'youden')",
         [values](std::ofstream& f) { WriteSeries(f, values); },
         [](const std::string& csv) {
             return "suppressMessages(library(pROC))\nd <- read.csv('" + csv +
                    "')\nx <- d$value[d$present == 1]\ny <- d$value[d$present == 0]";
         },
         "r <- roc(controls = y, cases = x, direction = '<'); var(r, method = 'delong'); "
         "coords(r, 'best', best.method = 'youden')",
         3});
}
BENCHMARK(BM_RocWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The graph of the command's metafile painted as the report paints it: decoded, then played
// antialiased onto a white image of its placeable size at 96 pixels an inch.
void BM_RocGraphPaint(benchmark::State& state) {
    namespace bench = korvane::bench;
    const bool ran = RunRocCommand(PrepareRocCommand(state.range(0)));
    QFile file(korvane::graphics::GraphMetafilePath());
    const QByteArray bytes = ran && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    bench::CloseCurrentReport();
    if (bytes.isEmpty()) {
        state.SkipWithError("the ROC command drew no graph");
        return;
    }
    const korvane::graphics::GraphState& g = korvane::graphics::Graph();
    const double inch = korvane::report::kGraphUnitsPerInch;
    QImage image(int(g.CanvasWidth * 96 / inch + 0.5), int(g.CanvasHeight * 96 / inch + 0.5),
                 QImage::Format_RGB32);
    for (auto _ : state) {
        const auto picture = korvane::platform::metafile::WmfPicture::fromBytes(bytes);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture.play(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    state.counters["metafile_bytes"] = double(bytes.size());
}
BENCHMARK(BM_RocGraphPaint)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
