// value_sort_test.cpp: doubles in ascending order, short samples and long ones (the radix
// sort), against std::sort.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/value_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace korvane::numeric {
namespace {

// Every sign, -0 and +0, the extremes and infinities, ties; sorted as std::sort sorts them (the
// zeros compare equal, so they are compared by value, and -0 comes first among them here).
TEST(SortAscending, AgreesWithStdSortAtEverySize) {
    std::mt19937_64 gen(5);
    std::normal_distribution<double> normal(0, 1e3);
    for (const size_t n : {0u, 1u, 7u, 4095u, 4096u, 50000u}) {
        std::vector<double> v(n);
        for (double& x : v) x = gen() % 3 == 0 ? std::round(normal(gen)) : normal(gen);
        if (n > 10) {
            v[0] = -0.0;
            v[1] = 0.0;
            v[2] = std::numeric_limits<double>::infinity();
            v[3] = -std::numeric_limits<double>::infinity();
            v[4] = std::numeric_limits<double>::denorm_min();
            v[5] = -std::numeric_limits<double>::max();
        }
        std::vector<double> expected = v;
        std::sort(expected.begin(), expected.end());
        SortAscending(v);
        ASSERT_EQ(v, expected) << n;
        if (n > 4096) {
            const auto zero = std::find(v.begin(), v.end(), 0.0);
            EXPECT_TRUE(std::signbit(*zero)) << "-0 first among the zeros";
        }
    }
}

}  // namespace
}  // namespace korvane::numeric
