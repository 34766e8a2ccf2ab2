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

// writeData fills data.csv; writeScript writes the R script that reads it (csv) and writes its
// elapsed seconds, one a line, to out. Each figure becomes the counter of the same position in
// counters. Without Rscript the benchmark is skipped with the message missing.
inline void TimeInR(benchmark::State& state, const std::function<void(std::ofstream&)>& writeData,
                    const std::function<void(std::ofstream&, const std::string& csv,
                                             const std::string& out)>& writeScript,
                    const std::vector<std::string>& counters,
                    const char* missing = "Rscript is not available") {
    QTemporaryDir dir;
    const std::string csv = (dir.path() + QStringLiteral("/data.csv")).toStdString();
    const std::string out = (dir.path() + QStringLiteral("/times.txt")).toStdString();
    {
        std::ofstream f(csv);
        writeData(f);
    }
    const std::string script = (dir.path() + QStringLiteral("/times.R")).toStdString();
    {
        std::ofstream r(script);
        writeScript(r, csv, out);
    }
    for (auto _ : state) {
        const std::string command = "Rscript " + script + " > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(missing);
            return;
        }
    }
    std::ifstream f(out);
    for (const std::string& name : counters) {
        double seconds = 0;
        f >> seconds;
        state.counters[name] = seconds;
    }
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

// Writes values, one a line, under the column name, for TimeInR's data.
inline void WriteColumn(std::ofstream& f, const char* name, const std::vector<double>& values) {
    f.precision(17);
    f << name << '\n';
    for (const double v : values) f << v << '\n';
}

}  // namespace korvane::bench
