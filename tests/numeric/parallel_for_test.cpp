// parallel_for_test.cpp: every piece runs once, a task's exception reaches the caller after the
// others finish, and calls from inside a task or from a second thread meanwhile still run all
// their pieces.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace korvane::numeric;

TEST(ParallelFor, EveryPieceRunsOnceWhateverTheThreads) {
    for (const int32_t workers : {1, 2, ParallelWorkers()}) {
        const ScopedParallelWorkers limit(workers);
        for (const int32_t count : {0, 1, 3, 100, 1000}) {
            std::vector<std::atomic<int32_t>> runs(size_t(count) + 1);
            for (int32_t again = 0; again < 3; ++again)
                ParallelFor(count, [&](int32_t i) { runs[size_t(i)].fetch_add(1); });
            for (int32_t i = 0; i < count; ++i) EXPECT_EQ(runs[size_t(i)].load(), 3) << i;
            EXPECT_EQ(runs[size_t(count)].load(), 0);
        }
    }
}

TEST(ParallelFor, ATasksExceptionReachesTheCallerAfterTheOthersFinish) {
    std::atomic<int32_t> finished{0};
    EXPECT_THROW(ParallelFor(64,
                             [&](int32_t i) {
                                 if (i == 5) throw std::runtime_error("piece 5");
                                 finished.fetch_add(1);
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 63);
    // The pool serves the next call.
    std::atomic<int32_t> after{0};
    ParallelFor(16, [&](int32_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 16);
}

TEST(ParallelFor, NestedAndConcurrentCallsRunAllTheirPieces) {
    std::atomic<int32_t> inner{0};
    ParallelFor(8, [&](int32_t) { ParallelFor(8, [&](int32_t) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 64);

    std::atomic<int64_t> sums[2] = {0, 0};
    auto caller = [&](int32_t which) {
        for (int32_t round = 0; round < 50; ++round)
            ParallelFor(32, [&](int32_t i) { sums[which].fetch_add(i); });
    };
    std::thread other(caller, 1);
    caller(0);
    other.join();
    EXPECT_EQ(sums[0].load(), 50 * (31 * 32 / 2));
    EXPECT_EQ(sums[1].load(), 50 * (31 * 32 / 2));
}

}  // namespace
