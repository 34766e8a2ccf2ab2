// glm_bench.cpp: logistic fits with 10 and with 5 predictors and a Poisson fit with 5
// predictors, of 1e4, 1e5 and 1e6 rows, two ways.
// - The user's whole path (LogisticByTenWindow, LogisticByFiveWindow, PoissonByFiveWindow): in
//   the program as main() starts it, the data in a workbook window, the menu command Analysis >
//   Regression  Correlation > Logistic... or Poisson with the window's defaults (individual 0/1
//   responses or counts of events, an intercept, accuracy 1E-7): the options form, the
//   selections, the fetch from the worksheet, the launcher's work, the regression window with
//   its base report, and that window closed with its report copied into a new report window.
// - The computation alone (LogisticByTen, LogisticByFive, PoissonByFive), as the window runs it
//   from the columns the launcher fetched to the figures of its report: the merge of covariate
//   patterns and hand-over, the preparation of the observations, the intercept-only fit and the
//   full fit with its separation check, and the report's P values.
// Each case gives the warmed median (the _median row of three repetitions) and, as first_call_s,
// the first call in a fresh process (for the whole path: the first analysis in a program started
// with the data in its workbook).
// In the same run R (when Rscript is installed), elapsed and CPU seconds, median and first call
// of a session, on the same data read by read.csv before the clock starts (R_read_csv_s gives
// that read apart): glm alone (R_glm_*), the anchor of the computation cases, and
// summary(glm(...)) (R_summary_glm_*), the anchor of the whole path, as a user of R with the
// data read has the fit and its table of coefficients. The goals: at most 0.3 of R's time at any
// load, and ten times the rows costing no more times the time than R's.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/glm/glm_launch_window.h"
#include "analyses/glm/glm_model_computation.h"
#include "analyses/regression/regression_window.h"
#include "bench/analysis_window_path.h"
#include "bench/first_call.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "numeric/huge_pages.h"
#include "numeric/tail_areas.h"

namespace {

using namespace korvane::analyses::glm;
using korvane::analyses::regression::GlmModelState;

constexpr int32_t kPredictors = 10;

// Normal predictors; 0/1 responses with logit 0.3 + sum b_j x_j and counts with log mean
// 0.2 + sum c_j x_j over the first five.
struct TheData {
    std::vector<double> x;  // rows x kPredictors, row-major
    std::vector<double> binary, counts;
};

TheData MakeData(int32_t rows) {
    TheData d;
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> z(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    d.x.reserve(static_cast<size_t>(rows) * kPredictors);
    for (int32_t i = 0; i < rows; ++i) {
        double logit = 0.3;
        double logMean = 0.2;
        for (int32_t j = 0; j < kPredictors; ++j) {
            const double x = z(rng);
            d.x.push_back(x);
            logit += (0.1 * (j + 1) - 0.5) * x;
            if (j < 5) {
                logMean += 0.1 * (j - 2) * x;
            }
        }
        d.binary.push_back(u(rng) < 1 / (1 + std::exp(-logit)) ? 1.0 : 0.0);
        std::poisson_distribution<int> events(std::exp(logMean));
        d.counts.push_back(events(rng));
    }
    return d;
}

const TheData& Data(int32_t rows) {
    return korvane::bench::DataOfSize<TheData>(rows,
                                               [](int64_t n) { return MakeData(int32_t(n)); });
}

// The columns the launcher fetched: the response (or events) and the predictors, rows 1..n
// (element 0 unused).
struct Fetched {
    std::vector<double> response;
    std::vector<std::vector<double>> x;
};

Fetched FetchedColumns(int32_t rows, int32_t predictors, bool logistic) {
    const TheData& d = Data(rows);
    Fetched f;
    f.response.reserve(size_t(rows) + 1);
    f.response.push_back(0);
    const std::vector<double>& y = logistic ? d.binary : d.counts;
    f.response.insert(f.response.end(), y.begin(), y.end());
    f.x.assign(size_t(predictors), std::vector<double>(size_t(rows) + 1, 0.0));
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < predictors; ++j)
            f.x[size_t(j)][size_t(i) + 1] = d.x[static_cast<size_t>(i) * kPredictors + j];
    return f;
}

// What the window keeps and prints; the launcher's columns stay until the window closes.
struct Shown {
    std::vector<std::vector<double>> columns;
    std::vector<korvane::worksheet::ColumnRecord> records;
    GlmModelState model;
    GlmFitResult full;
    std::vector<double> p;  // the deviance's, the comparison's, then each coefficient's
};

// The launcher's work from the fetched columns, then the window's, as far as the figures its
// report prints.
Shown WholePath(Fetched f, bool logistic) {
    const int32_t n = int32_t(f.response.size()) - 1;
    const int32_t p = int32_t(f.x.size());
    std::vector<std::vector<double>> base(3);
    std::vector<int32_t> rows;
    if (logistic) {
        // Individual responses: one subject a row, each of weight 1.
        korvane::numeric::AssignOnHugePages(base[0], size_t(n) + 1, 1.0);
        base[1] = std::move(f.response);
        korvane::numeric::AssignOnHugePages(base[2], size_t(n) + 1, 1.0);
        rows = MergeCovariatePatterns(base[0], base[1], base[2], f.x, n);
    } else {
        base[0] = std::move(f.response);
        korvane::numeric::AssignOnHugePages(base[1], size_t(n) + 1, 0.0);
        korvane::numeric::AssignOnHugePages(base[2], size_t(n) + 1, 0.0);
        rows = CompletePoissonRows(base, f.x, false, false, n);
    }
    Shown shown;
    shown.columns = GlmWindowColumns(std::move(base), std::move(f.x), rows, n);
    shown.records.resize(size_t(p) + 4);
    for (auto& r : shown.records) r.N = int32_t(rows.size());
    const GlmLaunchData data{&shown.columns, &shown.records, p + 2};
    int32_t dropped = 0;
    const GlmLaunchOptions options{true, 1e-7, false, false};
    if (logistic)
        PrepareLogisticData(shown.model, data, options, dropped);
    else
        PreparePoissonData(shown.model, data, options, dropped);
    shown.full = FitGlmModels(shown.model, !logistic, {});
    const GlmModelState& s = shown.model;
    using korvane::numeric::ChiSquareTailP;
    shown.p.push_back(ChiSquareTailP(s.Deviance, s.ResidualDf));
    shown.p.push_back(ChiSquareTailP(s.NullDeviance - s.Deviance, s.NullDf - s.ResidualDf));
    for (size_t k = 0; k < s.Coefficients.size(); ++k)
        shown.p.push_back(korvane::numeric::NormalTwoSidedP(s.Coefficients[k] / s.StdErrors[k]));
    return shown;
}

void Fit(benchmark::State& state, const char* name, int32_t predictors, bool logistic) {
    const int32_t rows = int32_t(state.range(0));
    korvane::bench::TimeFirstAndWarmedCalls(
        state, name, [&] { return FetchedColumns(rows, predictors, logistic); },
        [logistic](Fetched f) { return WholePath(std::move(f), logistic); },
        [](benchmark::State& st, const Shown& shown) {
            if (!GlmFitAccepted(shown.full.fault)) st.SkipWithError("the fit failed");
            st.counters["passes"] = shown.full.iterations;
        });
}

void LogisticByTen(benchmark::State& state) { Fit(state, "LogisticByTen", 10, true); }
void LogisticByFive(benchmark::State& state) { Fit(state, "LogisticByFive", 5, true); }
void PoissonByFive(benchmark::State& state) { Fit(state, "PoissonByFive", 5, false); }
BENCHMARK(LogisticByTen)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(LogisticByFive)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(PoissonByFive)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The workbook of the data: x1..x10 in columns 1-10, y in column 11 and count in 12, titles
// in row 1.
void FillBook(korvane::platform::grid::Workbook& book, int32_t rows) {
    const TheData& d = Data(rows);
    for (int32_t j = 1; j <= kPredictors; ++j) book.setEntry(1, j, QStringLiteral("x%1").arg(j));
    book.setEntry(1, kPredictors + 1, QStringLiteral("y"));
    book.setEntry(1, kPredictors + 2, QStringLiteral("count"));
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < kPredictors; ++j)
            book.setNumber(i + 2, j + 1, d.x[static_cast<size_t>(i) * kPredictors + j]);
        book.setNumber(i + 2, kPredictors + 1, d.binary[size_t(i)]);
        book.setNumber(i + 2, kPredictors + 2, d.counts[size_t(i)]);
    }
}

// The run's answers queued, outside the timing: the options form with the window's defaults,
// the response (or events) and the predictors selected, and the regression window shown, its
// base report read and the window closed, copying its results into a new report window.
// Returns the menu item; nullptr when the program or the workbook is not there.
QAction* QueueWindowRun(int32_t rows, int32_t predictors, bool logistic) {
    using korvane::bench::ProgramForAnalyses;
    ProgramForAnalyses& program = ProgramForAnalyses::Get();
    if (program.main() == nullptr) return nullptr;
    korvane::worksheet::WorksheetForm* form =
        program.Book(rows, [rows](korvane::platform::grid::Workbook& b) { FillBook(b, rows); });
    if (form == nullptr) return nullptr;
    ProgramForAnalyses::CloseReports();
    form->Activate();
    korvane::bench::Flush();
    program.messages->ClearShown();
    program.calculators->Queue([logistic](QDialog* d) {
        auto* f = qobject_cast<LogisticOptionsForm*>(d);
        if (f == nullptr) return;
        // Individual 0/1 responses, or counts of events without exposure.
        f->Response(logistic ? 1 : 0)->setChecked(true);
        f->Accuracy()->setText(QStringLiteral("0.0000001"));
        f->Intercept()->setChecked(true);
        f->Weights()->setChecked(false);
        f->findChild<QPushButton*>(QStringLiteral("btn_OK"))->click();
    });
    const int32_t response = logistic ? kPredictors + 1 : kPredictors + 2;
    korvane::bench::SelectNext(response, response, rows + 1);
    korvane::bench::SelectNext(1, predictors, rows + 1);
    program.calculators->Queue([&program](QDialog* d) {
        auto* w = qobject_cast<korvane::analyses::regression::RegressionWindow*>(d);
        if (w == nullptr) return;
        w->show();
        korvane::bench::Flush();
        program.messages->Queue(korvane::platform::dialogs::kResultYes);
        program.listChooser->answers.push_back(QStringLiteral("New Report"));
        w->close();
    });
    return korvane::bench::AnalysisMenuItem(
        form, {QStringLiteral("Regression  Correlation"),
               logistic ? QStringLiteral("Logistic...") : QStringLiteral("Poisson")});
}

void WindowPath(benchmark::State& state, const char* name, int32_t predictors, bool logistic) {
    const int32_t rows = int32_t(state.range(0));
    korvane::bench::TimeFirstAndWarmedCalls(
        state, name, [=] { return QueueWindowRun(rows, predictors, logistic); },
        [](QAction* item) {
            if (item == nullptr) return QString();
            item->trigger();
            korvane::bench::Flush();
            return korvane::bench::ProgramForAnalyses::ReportText();
        },
        [predictors](benchmark::State& st, const QString& report) {
            // The report's table of coefficients, down to the last predictor.
            if (!report.contains(QStringLiteral("Intercept")) ||
                !report.contains(QStringLiteral("x%1").arg(predictors)))
                st.SkipWithError("no report of the fit");
        });
}

void LogisticByTenWindow(benchmark::State& state) {
    WindowPath(state, "LogisticByTenWindow", 10, true);
}
void LogisticByFiveWindow(benchmark::State& state) {
    WindowPath(state, "LogisticByFiveWindow", 5, true);
}
void PoissonByFiveWindow(benchmark::State& state) {
    WindowPath(state, "PoissonByFiveWindow", 5, false);
}
BENCHMARK(LogisticByTenWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(LogisticByFiveWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(PoissonByFiveWindow)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The fits in R, named as R's counters name them.
struct RModel {
    const char* name;
    const char* call;
};
const RModel kRModels[] = {
    {"logistic10",
     "glm(y ~ x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10, family = binomial, data = d)"},
    {"logistic5", "glm(y ~ x1 + x2 + x3 + x4 + x5, family = binomial, data = d)"},
    {"poisson5", "glm(count ~ x1 + x2 + x3 + x4 + x5, family = poisson, data = d)"}};

// R's elapsed and CPU (user + system) seconds on the same data, glm alone and
// summary(glm(...)): for each fit the median of five calls (three at 1e6 rows) in one R
// session, and the first call of a session of its own, the data read by read.csv before the
// clock starts; R_read_csv_s is that read's elapsed seconds. On a shared machine the CPU
// figures compare with the benchmark's own CPU column.
void RGlm(benchmark::State& state) {
    const int32_t rows = int32_t(state.range(0));
    using korvane::bench::RSession;
    std::vector<RSession> sessions;
    RSession medians;
    medians.writeScript = [rows](std::ofstream& r, const std::string& csv, const std::string& out) {
        const int repetitions = rows >= 1'000'000 ? 3 : 5;
        r << "readTime <- system.time(d <- read.csv('" << csv << "'))[['elapsed']]\n";
        std::string all = "readTime";
        for (const RModel& m : kRModels) {
            r << m.name << " <- " << korvane::bench::RMedianElapsedAndCpu(m.call, repetitions)
              << "\n";
            r << m.name << "Summary <- "
              << korvane::bench::RMedianElapsedAndCpu(std::string("summary(") + m.call + ")",
                                                      repetitions)
              << "\n";
            all += std::string(", ") + m.name + ", " + m.name + "Summary";
        }
        r << "writeLines(as.character(c(" << all << ")), '" << out << "')\n";
    };
    medians.counters.push_back("R_read_csv_s");
    for (const RModel& m : kRModels) {
        medians.counters.push_back(std::string("R_glm_") + m.name + "_s");
        medians.counters.push_back(std::string("R_glm_") + m.name + "_cpu_s");
        medians.counters.push_back(std::string("R_summary_glm_") + m.name + "_s");
        medians.counters.push_back(std::string("R_summary_glm_") + m.name + "_cpu_s");
    }
    sessions.push_back(medians);
    for (const bool summary : {false, true}) {
        for (const RModel& m : kRModels) {
            const std::string call = summary ? std::string("summary(") + m.call + ")" : m.call;
            const std::string prefix = summary ? "R_summary_glm_" : "R_glm_";
            sessions.push_back(
                {[call](std::ofstream& r, const std::string& csv, const std::string& out) {
                     r << "d <- read.csv('" << csv << "')\n"
                       << "writeLines(as.character(" << korvane::bench::RElapsedAndCpu(call)
                       << "), '" << out << "')\n";
                 },
                 {prefix + m.name + "_first_s", prefix + m.name + "_first_cpu_s"}});
        }
    }
    korvane::bench::TimeInRSessions(
        state,
        [rows](std::ofstream& f) {
            const TheData& d = Data(rows);
            f.precision(17);
            for (int32_t j = 1; j <= kPredictors; ++j) {
                f << 'x' << j << ',';
            }
            f << "y,count\n";
            for (int32_t i = 0; i < rows; ++i) {
                for (int32_t j = 0; j < kPredictors; ++j) {
                    f << d.x[static_cast<size_t>(i) * kPredictors + j] << ',';
                }
                f << d.binary[size_t(i)] << ',' << d.counts[size_t(i)] << '\n';
            }
        },
        sessions);
}
BENCHMARK(RGlm)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
