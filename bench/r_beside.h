// Runs R on the same data beside a benchmark and reports R's elapsed seconds as counters.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace korvane::bench {

using RScriptWriter =
    std::function<void(std::ofstream&, const std::string& csv, const std::string& out)>;

// One R session of TimeInRSessions: the script's writer and the counters of its figures.
struct RSession {
    RScriptWriter writeScript;
    std::vector<std::string> counters;
};

// writeData fills data.csv; each session's writer writes an R script that reads it (csv) and
// writes its elapsed seconds, one a line, to out, and runs in an Rscript of its own (a fresh
// session, as a first call needs). Each figure becomes the counter of the same position in
// the session's counters. Without Rscript the benchmark is skipped with the message missing.
inline void TimeInRSessions(benchmark::State& state,
                            const std::function<void(std::ofstream&)>& writeData,
                            const std::vector<RSession>& sessions,
                            const char* missing = "Rscript is not available") {
    QTemporaryDir dir;
    const std::string csv = (dir.path() + QStringLiteral("/data.csv")).toStdString();
    {
        std::ofstream f(csv);
        writeData(f);
    }
    std::vector<std::string> scripts, outs;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const QString stem =
            dir.path() + QStringLiteral("/times") + (i == 0 ? QString() : QString::number(i));
        scripts.push_back((stem + QStringLiteral(".R")).toStdString());
        outs.push_back((stem + QStringLiteral(".txt")).toStdString());
        std::ofstream r(scripts.back());
        sessions[i].writeScript(r, csv, outs.back());
    }
    for (auto _ : state) {
        for (const std::string& script : scripts) {
            const std::string command = "Rscript " + script + " > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                state.SkipWithError(missing);
                return;
            }
        }
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        std::ifstream f(outs[i]);
        for (const std::string& name : sessions[i].counters) {
            double seconds = 0;
            f >> seconds;
            state.counters[name] = seconds;
        }
    }
}

// writeData fills data.csv; writeScript writes the R script that reads it (csv) and writes its
// elapsed seconds, one a line, to out. Each figure becomes the counter of the same position in
// counters. Without Rscript the benchmark is skipped with the message missing.
inline void TimeInR(benchmark::State& state, const std::function<void(std::ofstream&)>& writeData,
                    const RScriptWriter& writeScript, const std::vector<std::string>& counters,
                    const char* missing = "Rscript is not available") {
    TimeInRSessions(state, writeData, {{writeScript, counters}}, missing);
}

// R code for the median elapsed seconds of repetitions runs of expression, for the figures of a
// script of TimeInR: a single run of a call of a few milliseconds says little on a shared host.
inline std::string RMedianSeconds(const std::string& expression, int repetitions = 5) {
    return "median(replicate(" + std::to_string(repetitions) + ", system.time({" + expression +
           "})[['elapsed']]))";
}

// As RMedianSeconds, each run timing calls calls of expression and giving the time of one: R
// times to the millisecond, too coarse for a call of a few milliseconds alone.
inline std::string RMedianSecondsPerCall(const std::string& expression, int calls,
                                         int repetitions = 5) {
    return "median(replicate(" + std::to_string(repetitions) +
           ", system.time(for (i in 1:" + std::to_string(calls) + ") {" + expression +
           "})[['elapsed']])) / " + std::to_string(calls);
}

// R code for c(median elapsed, median CPU) seconds of repetitions runs of expression, the CPU
// seconds user plus system: on a shared machine they compare with a benchmark's CPU column.
// One call alone would count the first call's warm-up too.
inline std::string RMedianElapsedAndCpu(const std::string& expression, int repetitions) {
    return "{ t <- replicate(" + std::to_string(repetitions) + ", { s <- system.time({" +
           expression +
           "}); c(s[['elapsed']], s[['user.self']] + s[['sys.self']]) }); "
           "c(median(t[1, ]), median(t[2, ])) }";
}

// R code for c(elapsed, CPU) seconds of one run of expression, the CPU seconds user plus
// system: the first call of a session, with what it loads and compiles.
inline std::string RElapsedAndCpu(const std::string& expression) {
    return "{ s <- system.time({" + expression +
           "}); c(s[['elapsed']], s[['user.self']] + s[['sys.self']]) }";
}

// Writes values, one a line, under the column name, for TimeInR's data.
inline void WriteColumn(std::ofstream& f, const char* name, const std::vector<double>& values) {
    f.precision(17);
    f << name << '\n';
    for (const double v : values) f << v << '\n';
}

// Elapsed seconds of R's first call of expression in a fresh session (after setup, which reads
// data.csv as csv names it) and the median of repetitions warmed calls after it, for a figure
// beside a benchmark's own: {first, median}; empty without Rscript or when the script failed.
inline std::vector<double> RFirstAndMedianSeconds(
    const std::function<void(std::ofstream&)>& writeData,
    const std::function<std::string(const std::string& csv)>& setup, const std::string& expression,
    int repetitions) {
    QTemporaryDir dir;
    const std::string csv = (dir.path() + QStringLiteral("/data.csv")).toStdString();
    const std::string script = (dir.path() + QStringLiteral("/times.R")).toStdString();
    const std::string out = (dir.path() + QStringLiteral("/times.txt")).toStdString();
    {
        std::ofstream f(csv);
        writeData(f);
    }
    {
        std::ofstream r(script);
        r << setup(csv) << "\n"
          << "first <- system.time({" << expression << "})[['elapsed']]\n"
          << "warm <- " << RMedianSeconds(expression, repetitions) << "\n"
          << "writeLines(as.character(c(first, warm)), '" << out << "')\n";
    }
    const std::string command = "Rscript " + script + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream f(out);
    std::vector<double> t(2, 0.0);
    if (!(f >> t[0] >> t[1])) return {};
    return t;
}

}  // namespace korvane::bench
