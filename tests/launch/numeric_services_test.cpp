// numeric_services_test.cpp: guarded exponent and square root, and the pair sort.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/numeric_services.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/missing_value.h"

namespace rt = korvane::platform::runtime;
using namespace korvane::launch;

namespace {

TEST(NumericServices, ExpOrMissingKeepsToNormalDoubles) {
    constexpr double kEps = std::numeric_limits<double>::epsilon();
    // R 4.2: sprintf("%.16e", exp(709))
    EXPECT_NEAR(ExpOrMissing(709), 8.2184074615549724e+307, 4 * kEps * 8.2184074615549724e+307);
    // R 4.2: sprintf("%.16e", exp(-708))
    EXPECT_NEAR(ExpOrMissing(-708), 3.3075530036384078e-308, 4 * kEps * 3.3075530036384078e-308);
    EXPECT_EQ(ExpOrMissing(0), 1.0);
    EXPECT_EQ(ExpOrMissing(710), rt::MissingValue);   // beyond log(DBL_MAX)
    EXPECT_EQ(ExpOrMissing(-709), rt::MissingValue);  // below the smallest normal, not 0
    EXPECT_EQ(ExpOrMissing(std::numeric_limits<double>::quiet_NaN()), rt::MissingValue);
}

TEST(NumericServices, SqrtOrMissingRefusesZeroAndNegatives) {
    EXPECT_EQ(SqrtOrMissing(4), 2.0);
    EXPECT_EQ(SqrtOrMissing(0), rt::MissingValue);
    EXPECT_EQ(SqrtOrMissing(-1), rt::MissingValue);
    EXPECT_EQ(GetSmallerLong(-3, 12), -3);
    EXPECT_EQ(MaxLong(-3, 12), 12);
}

TEST(NumericServices, SortDoublePairsByKeyThenValue) {
    // Element 0 is not part of the sort.
    std::vector<double> keys{99, 3, 1, 2, 1};
    std::vector<double> values{-1, 30, 15, 20, 10};
    SortDoublePairs(keys, values);
    EXPECT_EQ(keys, (std::vector<double>{99, 1, 1, 2, 3}));
    EXPECT_EQ(values, (std::vector<double>{-1, 10, 15, 20, 30}));
    // Fewer values than keys: only the pairs that exist are sorted.
    std::vector<double> k2{0, 5, 4, 3};
    std::vector<double> v2{0, 50, 40};
    SortDoublePairs(k2, v2);
    EXPECT_EQ(k2, (std::vector<double>{0, 4, 5, 3}));
    EXPECT_EQ(v2, (std::vector<double>{0, 40, 50}));
}

}  // namespace
