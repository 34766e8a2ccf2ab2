// cox_bench.cpp: the Cox fit of 1e4, 1e5 and 1e6 observations with 3 covariates (one two-valued)
// and tied times (Breslow), as the Cox window runs it with its default options (tolerance
// 1E-7, splitting ratio 1000, 30 iterations, continuous covariates centred) from the columns
// the command fetched to the figures of its report: the time check, the terms and their
// classification, the centring, the fit, the model's rows and baseline subject, and the
// report's P values. Each case gives the warmed median and, as first_call_s, the first call in
// a fresh process. In the same run R's coxph(ties = "breslow") on the same data (when Rscript
// and the survival package are installed), elapsed and CPU seconds, median and first call of a
// session. The goals: at most 0.3 of coxph's time at any load, and ten times the observations
// costing no more times the time than coxph's.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "analyses/cox/cox_model_computation.h"
#include "bench/first_call.h"
#include "bench/growth_sizes.h"
#include "bench/r_beside.h"
#include "numeric/tail_areas.h"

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
BENCHMARK(CoxFit)->Apply(korvane::bench::GrowthSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// R's elapsed and CPU (user + system) seconds for coxph on the same data: the median of five
// calls (three at 1e6 observations) in one R session, and the first call of a session of its
// own, the data read and the package loaded before the clock starts.
void RCoxph(benchmark::State& state) {
    const int32_t observations = int32_t(state.range(0));
    const std::string call = "coxph(Surv(time, status) ~ x1 + x2 + x3, data = d, ties = 'breslow')";
    using korvane::bench::RSession;
    const std::string start = "suppressMessages(library(survival))\nd <- read.csv('";
    const RSession median{[observations, call, start](std::ofstream& r, const std::string& csv,
                                                      const std::string& out) {
                              const int repetitions = observations >= 1'000'000 ? 3 : 5;
                              r << start << csv << "')\n"
                                << "a <- "
                                << korvane::bench::RMedianElapsedAndCpu(call, repetitions) << "\n"
                                << "writeLines(as.character(a), '" << out << "')\n";
                          },
                          {"R_coxph_s", "R_coxph_cpu_s"}};
    const RSession first{
        [call, start](std::ofstream& r, const std::string& csv, const std::string& out) {
            r << start << csv << "')\n"
              << "writeLines(as.character(" << korvane::bench::RElapsedAndCpu(call) << "), '" << out
              << "')\n";
        },
        {"R_coxph_first_s", "R_coxph_first_cpu_s"}};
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
        {median, first}, "Rscript with the survival package is not available");
}
BENCHMARK(RCoxph)
    ->Apply(korvane::bench::GrowthSizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
