// The row counts at which the analysis benchmarks run, so that growth shows, and the data each
// of them makes once per count.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>

namespace korvane::bench {

// 1e4, 1e5 and 1e6 rows.
inline void GrowthSizes(benchmark::internal::Benchmark* b) {
    for (const int64_t rows : {10'000, 100'000, 1'000'000}) b->Arg(rows);
}

// make(rows), made the first time it is asked for and kept for the later runs.
template <class Data, class Make>
const Data& DataOfSize(int64_t rows, Make make) {
    static std::map<int64_t, Data> data;
    auto it = data.find(rows);
    if (it == data.end()) it = data.emplace(rows, make(rows)).first;
    return it->second;
}

}  // namespace korvane::bench
