// roc_statistics_bench.cpp: the statistics of one ROC series of 1e4, 1e5 and 1e6 values (half
// present, half absent, normal with means 1 and 0) from unsorted data as the ROC command meets
// it with its defaults (the rule preselected for a higher mean among the present, cut-off >= x,
// sensitivity:specificity weighting 1, 95% limits): the sort, the weighted optimum, the curve
// points, the area under the drawn curve, and the Mann-Whitney area with its DeLong standard
// error; the ROC command's whole path on the same values in the program as main() starts it
// (BM_RocWindow: from the workbook's Graphics menu to the graph and the report in a new report
// window); and in the same run R's pROC on the same values (when Rscript and pROC are
// installed): roc(controls = absent, cases = present, direction = "<"), var(r, method =
// "delong") and coords(r, "best", best.method = "youden"), the median of three runs. The goal:
// at most R's time at every size, and the command's path growing no faster than its values.
// Run: build/bin/korvane_roc_statistics_bench
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "graphics/roc_cutoff_window.h"
#include "graphics/roc_statistics.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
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

// The program as main() starts it, offscreen with a fresh settings folder, its dialogs
// answered by script; started once, by the first window benchmark, outside the timing.
class StartedProgram : public QObject {
public:
    static StartedProgram& Get() {
        static StartedProgram* program = new StartedProgram;
        return *program;
    }
    korvane::shell::MainWindow* main = nullptr;
    korvane::platform::dialogs::ScopedScriptedInput inputs;
    korvane::launch::ScopedScriptedOptions options;

    static void Flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

protected:
    // OK on the cut-off calculator as soon as its modal loop runs.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* form = qobject_cast<korvane::graphics::Cutfrm*>(watched))
                QTimer::singleShot(0, form, [form] { form->Command1->click(); });
        return QObject::eventFilter(watched, e);
    }

private:
    StartedProgram() {
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("KORVANE_SETTINGS_DIR", settings_.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR);
        static int argc = 1;
        static char name[] = "korvane_roc_statistics_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        korvane::report::SetListChooser(std::make_shared<korvane::report::ScriptedListChooser>());
        korvane::worksheet::selectionScript().active = true;
        qApp->installEventFilter(this);
        QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
        int code = 0;
        main = korvane::shell::StartProgram(*qApp, {}, code);
        Flush();
    }
    static void CloseOpeningDialogWhenShown() {
        if (auto* d = korvane::shell::CurrentOpeningDialog(); d && d->isVisible())
            d->done(0);
        else
            QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
    }
    QTemporaryDir settings_, runtime_;
};

// A workbook window with the present values under "Present" in column A and the absent ones
// under "Absent" in column B, written once per size.
korvane::worksheet::WorksheetForm* BookOf(int64_t values) {
    static std::map<int64_t, korvane::worksheet::WorksheetForm*> books;
    korvane::worksheet::WorksheetForm*& form = books[values];
    if (form) return form;
    StartedProgram& program = StartedProgram::Get();
    program.main->MenuAction(QStringLiteral("New &Workbook"))->trigger();
    StartedProgram::Flush();
    form = korvane::worksheet::workbookTable().currentWorkbook();
    if (!form) return nullptr;
    std::vector<double> present, absent;
    Values(values, present, absent);
    korvane::platform::grid::Workbook& book = form->book();
    book.setRepaint(false);
    book.setEntry(1, 1, QStringLiteral("Present"));
    book.setEntry(1, 2, QStringLiteral("Absent"));
    for (size_t i = 0; i < present.size(); ++i) book.setNumber(int32_t(i) + 2, 1, present[i]);
    for (size_t i = 0; i < absent.size(); ++i) book.setNumber(int32_t(i) + 2, 2, absent[i]);
    book.setRepaint(true);
    StartedProgram::Flush();
    return form;
}

// The ROC command from the workbook's Graphics menu with its defaults (one series, the rule
// preselected, weighting 1, the proposed label and title, OK on the cut-off calculator): the
// fetch of both columns, the statistics, the graph drawn into its metafile and sent to a new
// report, and the report of areas and cut-offs. Every run counts, the first included; the
// report window is closed between runs, outside the timing. first_s is the first run alone.
void BM_RocWindow(benchmark::State& state) {
    using korvane::worksheet::selectionScript;
    using Press = korvane::launch::ScriptedOptionsDialogService::Press;
    StartedProgram& program = StartedProgram::Get();
    if (!program.main) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int64_t values = state.range(0);
    korvane::worksheet::WorksheetForm* book = BookOf(values);
    QAction* roc = nullptr;
    if (book)
        for (QAction* a : book->H_Graphics->actions())
            if (a->text() == QStringLiteral("&ROC")) roc = a;
    if (!roc) {
        state.SkipWithError("no workbook or no ROC command");
        return;
    }
    const int32_t present = int32_t(values / 2), absent = int32_t(values - values / 2);
    double first = -1;
    for (auto _ : state) {
        state.PauseTiming();
        book->Activate();
        StartedProgram::Flush();
        program.inputs->Queue(QStringLiteral("1"));
        program.options->Queue(Press::Ok);
        selectionScript().steps.push_back(
            {{korvane::platform::grid::CellRange{1, 1, present + 1, 1}}});
        selectionScript().steps.push_back(
            {{korvane::platform::grid::CellRange{1, 2, absent + 1, 2}}});
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        roc->trigger();
        StartedProgram::Flush();
        if (first < 0) first = double(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        korvane::report::ReportForm* report = korvane::report::reportTable().currentReport();
        if (!report || !report->Out->RTFString().contains(QStringLiteral("Area under ROC curve"))) {
            state.SkipWithError("the report was not written");
            state.ResumeTiming();
            break;
        }
        bool unchanged = false;
        report->Out->setChanged(unchanged);
        if (korvane::worksheet::WindowRecord* r = report->record()) r->Changed = false;
        if (QWidget* frame = report->parentWidget()) frame->close();
        StartedProgram::Flush();
        state.ResumeTiming();
    }
    state.counters["first_s"] = first;
}
BENCHMARK(BM_RocWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// R's median elapsed seconds for pROC on the same values.
void BM_RProc(benchmark::State& state) {
    const int64_t values = state.range(0);
    korvane::bench::TimeInR(
        state,
        [values](std::ofstream& f) {
            std::vector<double> present, absent;
            Values(values, present, absent);
            f.precision(17);
            f << "value,present\n";
            for (const double v : present) f << v << ",1\n";
            for (const double v : absent) f << v << ",0\n";
        },
        [](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << "suppressMessages(library(pROC))\n"
              << "d <- read.csv('" << csv << "')\n"
              << "x <- d$value[d$present == 1]\n"
              << "y <- d$value[d$present == 0]\n"
              << "t <- "
              << korvane::bench::RMedianSeconds(
                     "r <- roc(controls = y, cases = x, direction = '<'); "
                     "var(r, method = 'delong'); coords(r, 'best', best.method = 'youden')",
                     3)
              << "\n"
              << "writeLines(as.character(t), '" << out << "')\n";
        },
        {"R_pROC_s"}, "Rscript with the pROC package is not available");
}
BENCHMARK(BM_RProc)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
