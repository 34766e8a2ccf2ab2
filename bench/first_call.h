// The first call of a benchmark's work in a fresh process, beside the warmed median the
// benchmark times. A warmed call finds the memory that the calls before it freed; the program's
// first call (a window run once) touches fresh pages, which the kernel zeroes as they are first
// touched. The benchmark runs its own binary again for its case alone, with
// KORVANE_BENCH_FIRST_CALL set: there the case makes its data, times one call, prints the seconds
// and ends the process.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvane::bench {

inline constexpr const char* kFirstCallVariable = "KORVANE_BENCH_FIRST_CALL";
// Fresh processes per case; the counters are their medians.
inline constexpr int kFirstCallProcesses = 3;

inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct FirstCallSeconds {
    double elapsed = 0, cpu = 0;
    bool ok = false;
};

// Elapsed and CPU seconds of the case's first call: each of kFirstCallProcesses runs of this
// binary with the filter ^name/arg(/|$) prints them; the medians. A case spawns its processes
// once in a run, however often the benchmark is called.
inline FirstCallSeconds FirstCallInFreshProcesses(const std::string& name, int64_t arg) {
    static std::map<std::string, FirstCallSeconds> known;
    const std::string key = name + "/" + std::to_string(arg);
    if (const auto it = known.find(key); it != known.end()) return it->second;
    FirstCallSeconds result;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        const std::string command = std::string(kFirstCallVariable) + "=1 '" + self +
                                    "' '--benchmark_filter=^" + key + "(/|$)' 2>/dev/null";
        std::vector<double> elapsed, cpu;
        for (int run = 0; run < kFirstCallProcesses; ++run) {
            FILE* child = popen(command.c_str(), "r");
            if (child == nullptr) break;
            char line[512];
            double e = 0, c = 0;
            bool read = false;
            while (std::fgets(line, sizeof line, child) != nullptr)
                read = read || std::sscanf(line, "first_call %lf %lf", &e, &c) == 2;
            if (pclose(child) != 0 || !read) break;
            elapsed.push_back(e);
            cpu.push_back(c);
        }
        if (elapsed.size() == size_t(kFirstCallProcesses)) {
            auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            result = {median(elapsed), median(cpu), true};
        }
    }
    known[key] = result;
    return result;
}

// Times call(prepare()) as the benchmark's iterations, neither the preparation (the data the
// window is given) nor the release of what call returns counted, then reports the first call
// in a fresh process as first_call_s and first_call_cpu_s; after(state, result) reads the last
// result. In the spawned process it times one call, prints it and ends the process.
template <class Prepare, class Call, class After>
void TimeFirstAndWarmedCalls(benchmark::State& state, const std::string& name, Prepare prepare,
                             Call call, After after) {
    if (std::getenv(kFirstCallVariable) != nullptr) {
        auto given = prepare();
        const double cpu0 = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto result = call(std::move(given));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double cpu = ProcessCpuSeconds() - cpu0;
        benchmark::DoNotOptimize(result);
        std::printf("first_call %.6f %.6f\n", elapsed.count(), cpu);
        std::fflush(stdout);
        std::_Exit(0);
    }
    decltype(call(prepare())) last{};
    for (auto _ : state) {
        state.PauseTiming();
        auto given = prepare();
        last = {};
        state.ResumeTiming();
        last = call(std::move(given));
    }
    after(state, last);
    const FirstCallSeconds first = FirstCallInFreshProcesses(name, state.range(0));
    if (!first.ok) {
        state.SkipWithError("the first-call process failed");
        return;
    }
    state.counters["first_call_s"] = first.elapsed;
    state.counters["first_call_cpu_s"] = first.cpu;
}

}  // namespace korvane::bench
