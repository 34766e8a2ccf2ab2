// key_sort_test.cpp: the radix sorts of double keys against std::stable_sort: ties in row
// order both ways, the two zeros as one key, negative, huge and subnormal numbers; values
// sorted by themselves bit for bit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace korvane::worksheet::tools {
namespace {

using Limits = std::numeric_limits<double>;

// What the record sort of the sorted copy did: a stable merge sort on < or >.
std::vector<uint32_t> StableSortOrder(const std::vector<double>& keys, bool descending) {
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return descending ? keys[a] > keys[b] : keys[a] < keys[b];
    });
    return order;
}

// The values sorted by themselves as std::stable_sort sorts them, compared bit for bit (so
// that each zero's sign shows where it went).
void ExpectValuesSortLikeStableSort(const std::vector<double>& values, bool descending) {
    std::vector<double> expected = values;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](double a, double b) { return descending ? a > b : a < b; });
    std::vector<double> sorted = values;
    StableSortValues(sorted, descending);
    ASSERT_EQ(sorted.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(sorted[i]), std::bit_cast<uint64_t>(expected[i]))
            << "at " << i << ": " << sorted[i] << " for " << expected[i];
}

TEST(StableKeyOrder, SmallCasesBothWays) {
    struct Case {
        const char* what;
        std::vector<double> keys;
        std::vector<uint32_t> ascending, descending;
    };
    const double tiny = Limits::denorm_min();
    const double epsilon = Limits::epsilon();
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"one", {4}, {0}, {0}},
        {"negatives", {-1, -3, 2, -2.5}, {1, 3, 0, 2}, {2, 0, 3, 1}},
        // -0.0 and +0.0 are one key: rows 0, 1, 3, 4 stay in row order both ways.
        {"zeros", {0.0, -0.0, -1, -0.0, 0.0, 1}, {2, 0, 1, 3, 4, 5}, {5, 0, 1, 3, 4, 2}},
        {"ties", {2, 1, 2, 1, 3}, {1, 3, 0, 2, 4}, {4, 0, 2, 1, 3}},
        // Keys that differ in their last bits only (one pass), and keys all equal (none).
        {"last bits", {1 + 2 * epsilon, 1, 1 + epsilon, 1}, {1, 3, 2, 0}, {0, 2, 1, 3}},
        {"all zeros", {-0.0, 0.0, -0.0}, {0, 1, 2}, {0, 1, 2}},
        {"magnitudes",
         {Limits::max(), -Limits::infinity(), 1e300, -Limits::max(), Limits::infinity(), -1e-300},
         {1, 3, 5, 2, 0, 4},
         {4, 0, 2, 5, 3, 1}},
        {"subnormals",
         {2 * tiny, -tiny, Limits::min(), 0.0, tiny, -Limits::min(), -0.0},
         {5, 1, 3, 6, 4, 0, 2},
         {2, 0, 4, 3, 6, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StableKeyOrder(c.keys, false), c.ascending);
        EXPECT_EQ(StableKeyOrder(c.keys, true), c.descending);
        EXPECT_EQ(StableSortOrder(c.keys, false), c.ascending);
        EXPECT_EQ(StableSortOrder(c.keys, true), c.descending);
        ExpectValuesSortLikeStableSort(c.keys, false);
        ExpectValuesSortLikeStableSort(c.keys, true);
    }
}

// Random bit patterns (every byte of the key varies) mixed with a few values drawn often,
// so that most keys are tied with others.
TEST(StableKeyOrder, RandomKeysWithManyTiesAgreeWithStableSort) {
    std::mt19937_64 random(20261216);
    const double often[] = {-3.5, -0.0, 0.0, 2, 1e300, -Limits::denorm_min(), 7, -1e-310};
    for (size_t n : {size_t(2), size_t(17), size_t(1000), size_t(100000)}) {
        std::vector<double> keys(n);
        for (double& k : keys) {
            const uint64_t draw = random();
            if (draw % 3 != 0) {
                k = often[(draw >> 8) % std::size(often)];
            } else {
                k = std::bit_cast<double>(random());
                if (std::isnan(k)) k = double(draw % 1000) - 500;
            }
        }
        for (bool descending : {false, true}) {
            SCOPED_TRACE(testing::Message() << n << (descending ? " descending" : " ascending"));
            EXPECT_EQ(StableKeyOrder(keys, descending), StableSortOrder(keys, descending));
            ExpectValuesSortLikeStableSort(keys, descending);
        }
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools
