// glm_bench.cpp: logistic fits with 10 and with 5 predictors and a Poisson fit with 5
// predictors, of 1e4, 1e5 and 1e6 rows, as the GLM window runs them from the columns the
// launcher fetched (individual 0/1 responses or counts of events, the window's defaults: an
// intercept, accuracy 1E-7, at most 200 passes) to the figures of its report: the launcher's
// merge of covariate patterns and hand-over, the preparation of the observations, the
// intercept-only fit and the full fit with its separation check, and the report's P values.
// Each case gives the warmed median and, as first_call_s, the first call in a fresh process.
// In the same run R's glm on the same data (when Rscript is installed), elapsed and CPU
// seconds, median and first call. The goals: at most 0.3 of glm's time at any load, and ten
// times the rows costing no more times the time than glm's.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/glm/glm_model_computation.h"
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
    ->UseRealTime();
BENCHMARK(LogisticByFive)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PoissonByFive)
    ->Apply(korvane::bench::GrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// R's elapsed and CPU (user + system) seconds for glm on the same data: for each fit the median
// of five calls (three at 1e6 rows) in one R session, and the first call of a session of its
// own, the data read before the clock starts. On a shared machine the CPU figures compare with
// the benchmark's own CPU column.
void RGlm(benchmark::State& state) {
    const int32_t rows = int32_t(state.range(0));
    using korvane::bench::RSession;
    std::vector<RSession> sessions;
    RSession medians;
    medians.writeScript = [rows](std::ofstream& r, const std::string& csv, const std::string& out) {
        const int repetitions = rows >= 1'000'000 ? 3 : 5;
        r << "d <- read.csv('" << csv << "')\n";
        for (const RModel& m : kRModels)
            r << m.name << " <- " << korvane::bench::RMedianElapsedAndCpu(m.call, repetitions)
              << "\n";
        r << "writeLines(as.character(c(logistic10, logistic5, poisson5)), '" << out << "')\n";
    };
    for (const RModel& m : kRModels) {
        medians.counters.push_back(std::string("R_glm_") + m.name + "_s");
        medians.counters.push_back(std::string("R_glm_") + m.name + "_cpu_s");
    }
    sessions.push_back(medians);
    for (const RModel& m : kRModels) {
        sessions.push_back({[&m](std::ofstream& r, const std::string& csv, const std::string& out) {
                                r << "d <- read.csv('" << csv << "')\n"
                                  << "writeLines(as.character("
                                  << korvane::bench::RElapsedAndCpu(m.call) << "), '" << out
                                  << "')\n";
                            },
                            {std::string("R_glm_") + m.name + "_first_s",
                             std::string("R_glm_") + m.name + "_first_cpu_s"}});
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
