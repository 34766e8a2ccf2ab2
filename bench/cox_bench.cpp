// cox_bench.cpp: the Cox fit of 1e4, 1e5 and 1e6 observations with 3 covariates (one two-valued)
// and tied times (Breslow) with the Cox window's default options (tolerance 1E-7, splitting
// ratio 1000, 30 iterations, continuous covariates centred), two ways.
// - The user's whole path (CoxWindow): in the program as main() starts it, the data in a
//   workbook window, the menu command Analysis > Survival > Cox Regression: the selections of
//   times, events and predictors (no strata), the fetch from the worksheet, the options dialog,
//   the fit, the results window with its main report, and that window closed with its report
//   copied into a new report window.
// - The computation alone (CoxFit), from the columns the command fetched to the figures of its
//   report: the time check, the terms and their classification, the centring, the fit, the
//   model's rows and baseline subject, and the report's P values.
// Each case gives the warmed median (the _median row of three repetitions) and, as first_call_s,
// the first call in a fresh process (for the whole path: the first analysis in a program started
// with the data in its workbook). In the same run R's coxph(ties = "breslow") on the same data
// (when Rscript and the survival package are installed), elapsed and CPU seconds, median and
// first call of a session, the data read by read.csv and the package loaded before the clock
// starts (R_read_csv_s gives that read apart): coxph alone (R_coxph_*), the anchor of the
// computation, and summary(coxph(...)) (R_summary_coxph_*), the anchor of the whole path, as a
// user of R with the data read has the fit and its table. The goals: at most 0.3 of R's time at
// any load, and ten times the observations costing no more times the time than R's.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/cox/cox_model_computation.h"
#include "analyses/cox/cox_regression_window.h"
#include "bench/analysis_window_path.h"
#include "bench/first_call.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "numeric/tail_areas.h"
#include "platform/richtext/rich_text_box.h"

namespace {

using namespace korvane::analyses::cox;

constexpr int32_t kTerms = 3;

// Exponential times with rate exp(0.5 x1 - 0.3 x2 + 0.2 x3), read to 0.01 so that they tie,
// a quarter censored; x1 two-valued, x2 and x3 normal.
struct TheData {
    std::vector<double> time, status;  // status: 1 event, 0 censored
    std::vector<std::vector<double>> x;
};

TheData MakeData(int32_t observations) {
    TheData d;
    d.x.resize(kTerms);
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> z(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t i = 0; i < observations; ++i) {
        const double x1 = i % 2, x2 = z(rng), x3 = z(rng);
        const double rate = std::exp(0.5 * x1 - 0.3 * x2 + 0.2 * x3);
        std::exponential_distribution<double> e(rate);
        d.time.push_back(std::round(e(rng) * 100) / 100 + 0.01);
        d.status.push_back(u(rng) < 0.25 ? 0.0 : 1.0);
        d.x[0].push_back(x1);
        d.x[1].push_back(x2);
        d.x[2].push_back(x3);
    }
    return d;
}

const TheData& Data(int32_t observations) {
    return korvane::bench::DataOfSize<TheData>(observations,
                                               [](int64_t n) { return MakeData(int32_t(n)); });
}

// A column as the command fetched it: rows 1..n, element 0 unused.
std::vector<double> Fetched(const std::vector<double>& values) {
    std::vector<double> column;
    column.reserve(values.size() + 1);
    column.push_back(0);
    column.insert(column.end(), values.begin(), values.end());
    return column;
}

CoxFetchedColumns FetchedColumns(int32_t observations) {
    const TheData& d = Data(observations);
    CoxFetchedColumns f;
    f.time = Fetched(d.time);
    f.events = Fetched(d.status);
    for (const std::vector<double>& x : d.x) f.predictors.push_back(Fetched(x));
    return f;
}

// What the window keeps and prints.
struct Shown {
    int32_t fault = -1;
    CoxModelState model;
    std::vector<double> p;  // the likelihood ratio's, then each coefficient's
};

// The command's work from the fetched columns, then the window's, as far as the figures of its
// report.
Shown WholePath(CoxFetchedColumns f) {
    const int32_t n = int32_t(f.time.size()) - 1;
    CoxWindowOptions options;  // the window's defaults
    options.timeShift = CoxTimeShift(f.time, n);
    std::vector<CoxTermRecord> terms = CoxTerms(
        f.predictors, {QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3")}, n);
    Shown shown;
    shown.fault = FitCoxWindowModel(std::move(f), n, std::move(terms), options, shown.model);
    if (shown.fault != 0) return shown;
    const CoxModelState& m = shown.model;
    shown.p.push_back(korvane::numeric::ChiSquareTailP(
        std::fabs(2 * (m.logLikelihood - m.nullLogLikelihood)), m.estimatedTerms));
    for (size_t k = 0; k < m.z.size(); ++k)
        shown.p.push_back(korvane::numeric::NormalTwoSidedP(m.z[k]));
    return shown;
}

void CoxFit(benchmark::State& state) {
    const int32_t observations = int32_t(state.range(0));
    korvane::bench::TimeFirstAndWarmedCalls(
        state, "CoxFit", [&] { return FetchedColumns(observations); },
        [](CoxFetchedColumns f) { return WholePath(std::move(f)); },
        [](benchmark::State& st, const Shown& shown) {
            if (shown.fault != 0) st.SkipWithError("the fit failed");
        });
}
BENCHMARK(CoxFit)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The workbook of the data: time, status, x1, x2 and x3 in columns 1-5, titles in row 1.
void FillBook(korvane::platform::grid::Workbook& book, int32_t observations) {
    const TheData& d = Data(observations);
    const char* titles[] = {"time", "status", "x1", "x2", "x3"};
    for (int32_t c = 0; c < 5; ++c) book.setEntry(1, c + 1, QString::fromLatin1(titles[c]));
    for (int32_t i = 0; i < observations; ++i) {
        book.setNumber(i + 2, 1, d.time[size_t(i)]);
        book.setNumber(i + 2, 2, d.status[size_t(i)]);
        for (int32_t k = 0; k < kTerms; ++k)
            book.setNumber(i + 2, k + 3, d.x[size_t(k)][size_t(i)]);
    }
}

// The results window closed, its report copied into a new report window, once its main
// report is written (at its first activation).
void CloseWhenReported(CoxRegressionWindow* w, int tries) {
    using korvane::bench::ProgramForAnalyses;
    if (w->Out()->toPlainText().isEmpty() && tries > 0) {
        QTimer::singleShot(1, w, [w, tries] { CloseWhenReported(w, tries - 1); });
        return;
    }
    ProgramForAnalyses& program = ProgramForAnalyses::Get();
    program.messages->Queue(korvane::platform::dialogs::kResultYes);
    program.listChooser->answers.push_back(QStringLiteral("New Report"));
    w->CloseButton()->click();
}

// The run's answers queued, outside the timing: the selections, OK on the options dialog as it
// opens, and the results window closed once it has reported. Returns the menu item; nullptr
// when the program or the workbook is not there.
QAction* QueueWindowRun(int32_t observations) {
    using korvane::bench::ProgramForAnalyses;
    ProgramForAnalyses& program = ProgramForAnalyses::Get();
    if (program.main() == nullptr) return nullptr;
    korvane::worksheet::WorksheetForm* form = program.Book(
        observations,
        [observations](korvane::platform::grid::Workbook& b) { FillBook(b, observations); });
    if (form == nullptr) return nullptr;
    ProgramForAnalyses::CloseReports();
    form->Activate();
    korvane::bench::Flush();
    program.messages->ClearShown();
    const int32_t lastRow = observations + 1;
    korvane::bench::SelectNext(1, 1, lastRow);  // times
    korvane::bench::SelectNext(2, 2, lastRow);  // events
    korvane::bench::SelectNext(3, 2 + kTerms, lastRow);
    korvane::bench::SelectNext(0, 0, 0);  // all one stratum
    program.WhenShown<CoxOptionsDialog>(
        [](CoxOptionsDialog* d) { d->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click(); });
    program.WhenShown<CoxRegressionWindow>(
        [](CoxRegressionWindow* w) { CloseWhenReported(w, 10000); });
    return korvane::bench::AnalysisMenuItem(
        form, {QStringLiteral("Survival"), QStringLiteral("Cox Regression")});
}

void CoxWindow(benchmark::State& state) {
    const int32_t observations = int32_t(state.range(0));
    korvane::bench::TimeFirstAndWarmedCalls(
        state, "CoxWindow", [=] { return QueueWindowRun(observations); },
        [](QAction* item) {
            if (item == nullptr) return QString();
            item->trigger();
            korvane::bench::Flush();
            return korvane::bench::ProgramForAnalyses::ReportText();
        },
        [](benchmark::State& st, const QString& report) {
            // The report's table of coefficients, down to the last covariate.
            if (!report.contains(QStringLiteral("x3"))) st.SkipWithError("no report of the fit");
        });
}
BENCHMARK(CoxWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// R's elapsed and CPU (user + system) seconds on the same data, coxph alone and
// summary(coxph(...)): the median of five calls (three at 1e6 observations) in one R session,
// and the first call of a session of its own, the data read and the package loaded before the
// clock starts; R_read_csv_s is that read's elapsed seconds.
void RCoxph(benchmark::State& state) {
    const int32_t observations = int32_t(state.range(0));
    const std::string call = "coxph(Surv(time, status) ~ x1 + x2 + x3, data = d, ties = 'breslow')";
    const std::string summary = "summary(" + call + ")";
    using korvane::bench::RSession;
    const std::string start = "suppressMessages(library(survival))\n";
    const RSession median{
        [observations, call, summary, start](std::ofstream& r, const std::string& csv,
                                             const std::string& out) {
            const int repetitions = observations >= 1'000'000 ? 3 : 5;
            r << start << "readTime <- system.time(d <- read.csv('" << csv << "'))[['elapsed']]\n"
              << "a <- " << korvane::bench::RMedianElapsedAndCpu(call, repetitions) << "\n"
              << "b <- " << korvane::bench::RMedianElapsedAndCpu(summary, repetitions) << "\n"
              << "writeLines(as.character(c(readTime, a, b)), '" << out << "')\n";
        },
        {"R_read_csv_s", "R_coxph_s", "R_coxph_cpu_s", "R_summary_coxph_s",
         "R_summary_coxph_cpu_s"}};
    auto firstOf = [start](const std::string& expression, const std::string& prefix) {
        return RSession{
            [start, expression](std::ofstream& r, const std::string& csv, const std::string& out) {
                r << start << "d <- read.csv('" << csv << "')\n"
                  << "writeLines(as.character(" << korvane::bench::RElapsedAndCpu(expression)
                  << "), '" << out << "')\n";
            },
            {prefix + "_first_s", prefix + "_first_cpu_s"}};
    };
    const RSession first = firstOf(call, "R_coxph");
    const RSession firstSummary = firstOf(summary, "R_summary_coxph");
    korvane::bench::TimeInRSessions(
        state,
        [observations](std::ofstream& f) {
            const TheData& d = Data(observations);
            f.precision(17);
            f << "time,status,x1,x2,x3\n";
            for (int32_t i = 0; i < observations; ++i)
                f << d.time[size_t(i)] << ',' << d.status[size_t(i)] << ',' << d.x[0][size_t(i)]
                  << ',' << d.x[1][size_t(i)] << ',' << d.x[2][size_t(i)] << '\n';
        },
        {median, first, firstSummary}, "Rscript with the survival package is not available");
}
BENCHMARK(RCoxph)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
