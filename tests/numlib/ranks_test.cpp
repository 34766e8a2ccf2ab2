// ranks_test.cpp: RANK and the library's quicksorts (IQSORT, DQSORTPERM).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "numlib/korvane.h"
#include "numlib/sort.h"

namespace {

// One sample is ranked under seven kind values, because the kind must change the tie sum and leave
// the ranks alone. The value 1 takes rank 1, 2 takes rank 2, and the two 3s share positions 3 and
// 4 as 3.5. With one group of t = 2 the sums are (8 - 2)/12 = 0.5, 2*1/2 = 1, 2*1*9 = 18, 2*1*0 =
// 0 and 2*1*3 = 6. Kinds 0 and 6 lie outside 1..5 and must give 0.
TEST(Rank, MidRanksAndTieSumsOfEveryKind) {
    // The library's documented example: (3, 1, 3, 2) has one tie group of 2.
    const double x[] = {3, 1, 3, 2};
    const struct {
        int32_t kind;
        double tiesum;
    } kinds[] = {{1, 0.5}, {2, 1}, {3, 18}, {4, 0}, {5, 6}, {0, 0}, {6, 0}};
    for (const auto& k : kinds) {
        double r[4];
        // No expected sum is negative, so a call that leaves the output unwritten fails, even for
        // the kinds whose sum is 0.
        double tiesum = -1;
        const int32_t n = 4;
        RANK(x, r, &n, &k.kind, &tiesum);
        // Mid-ranks are whole or half numbers, which a double holds exactly, so no tolerance is
        // needed.
        EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{3.5, 1, 3.5, 2}));
        EXPECT_EQ(tiesum, k.tiesum) << "kind " << k.kind;
    }
}

// Quadratic counting serves as a second route to the ranks, independent of any sort.
TEST(Rank, AgreesWithPairwiseDefinition) {
    // Mid-rank = 1 + #smaller + (#equal - 1)/2; tie sums by hand from the group sizes.
    std::mt19937 gen(3);
    for (int trial = 0; trial < 50; ++trial) {
        // Sizes run from 1 to 23. With seven possible values, a sample of 8 or more is certain to
        // contain a tie, while the short ones also cover samples without ties.
        const int32_t n = 1 + trial % 23;
        std::vector<double> x(n);
        // The cast comes before the subtraction because gen() is unsigned, and taking 3 from a
        // smaller unsigned value would wrap. The values are the integers -3..3.
        for (auto& v : x) v = static_cast<double>(gen() % 7) - 3.0;
        for (int32_t kind = 1; kind <= 5; ++kind) {
            std::vector<double> r(n);
            double tiesum = -1;
            RANK(x.data(), r.data(), &n, &kind, &tiesum);
            double expected_sum = 0;
            // Marks members of a tie group already counted, so a group adds its term once and not
            // once per member.
            std::vector<bool> seen(n, false);
            for (int32_t i = 0; i < n; ++i) {
                int below = 0, equal = 0;
                for (int32_t k = 0; k < n; ++k) {
                    below += x[k] < x[i];
                    equal += x[k] == x[i];
                }
                // equal includes the element itself, so an untied value gets below + 1. For a 3 in
                // (3, 1, 3, 2), below = 2 and equal = 2 give 2 + 1.5 = 3.5.
                EXPECT_EQ(r[i], below + (equal + 1) / 2.0);
                if (!seen[i] && equal > 1) {
                    const double t = equal;
                    // The order must follow the kind numbers, since kind - 1 is the index. A group
                    // of t = 3 gives 2, 3, 66, 6 and 24.
                    const double terms[] = {(t * t * t - t) / 12, t * (t - 1) / 2,
                                            t * (t - 1) * (2 * t + 5), t * (t - 1) * (t - 2),
                                            t * (t - 1) * (t + 1)};
                    expected_sum += terms[kind - 1];
                }
                for (int32_t k = 0; k < n; ++k)
                    if (x[k] == x[i]) seen[k] = true;
            }
            // Exact equality holds whatever order the groups are added in: t^3 - t is divisible by
            // 6, so kind 1 terms are multiples of 0.5, and the other terms are integers.
            EXPECT_EQ(tiesum, expected_sum) << "trial " << trial << " kind " << kind;
        }
    }
}

// Samples long enough for the radix sort (from 4096 values): negative and positive values,
// -0 beside +0, ties of every size; the mid-ranks as the sorted values' positions give them,
// the tie sum in ascending order of the values.
TEST(Rank, LongSamplesAgreeWithSortedPositions) {
    std::mt19937 gen(11);
    for (const int32_t n : {4096, 20000}) {
        std::vector<double> x(static_cast<size_t>(n));
        // Eighths from -125 to 125 are exact in binary. There are 2001 possible values, so 4096
        // draws must contain ties.
        for (auto& v : x) v = (static_cast<double>(gen() % 2001) - 1000.0) / 8.0;
        // The two zeros differ in their bits but compare equal, so the expected ranks put them in
        // one tie group. A sort keyed on the raw bits has to bring them together.
        x[5] = -0.0;
        x[6] = 0.0;
        x[7] = 1e300;
        x[8] = -1e-300;
        std::vector<double> sorted = x;
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> r(static_cast<size_t>(n));
        const int32_t kind = 1;
        double tiesum = -1;
        RANK(x.data(), r.data(), &n, &kind, &tiesum);
        double expected_sum = 0;
        // Each pass takes one run [i, j) of equal sorted values and then jumps to its end, so j -
        // i is the group size.
        for (size_t i = 0; i < sorted.size();) {
            size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
            const double t = static_cast<double>(j - i);
            if (t > 1) expected_sum += (t * t * t - t) / 12;
            i = j;
        }
        EXPECT_EQ(tiesum, expected_sum) << n;
        for (int32_t i = 0; i < n; ++i) {
            // lo counts the values below x[i] and hi - lo those equal to it. With lo = 2 and hi =
            // 4 the mid-rank is 2 + 3/2 = 3.5.
            const auto lo = std::lower_bound(sorted.begin(), sorted.end(), x[i]) - sorted.begin();
            const auto hi = std::upper_bound(sorted.begin(), sorted.end(), x[i]) - sorted.begin();
            // ASSERT leaves the test at the first wrong rank, which avoids thousands of follow-on
            // messages.
            ASSERT_EQ(r[i], static_cast<double>(lo) + static_cast<double>(hi - lo + 1) / 2.0)
                << n << " " << i;
        }
    }
}

TEST(Rank, LargeTieGroupNeedsNoWrapAround) {
    // 2000 equal values: t^3 - t passes 2^31 (it wrapped in 32-bit arithmetic).
    const int32_t n = 2000, kind = 1;
    std::vector<double> x(n, 4.0), r(n);
    double tiesum = 0;
    RANK(x.data(), r.data(), &n, &kind, &tiesum);
    // 2000^3 is 8e9, against a 32-bit limit of about 2.1e9. The expected sum is 7999998000 / 12 =
    // 666666500.
    EXPECT_EQ(tiesum, (2000.0 * 2000.0 * 2000.0 - 2000.0) / 12.0);
    // The whole sample is one group, so its rank is the mean of 1..2000, which is 2001 / 2.
    EXPECT_EQ(r[0], 1000.5);
}

TEST(Iqsort, SortsLikeStdSortAcrossSizes) {
    std::mt19937 gen(11);
    for (int32_t n : {1, 2, 3, 5, 11, 12, 13, 40, 1000, 100000}) {
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<int32_t> a(n);
            for (int32_t i = 0; i < n; ++i) {
                switch (variant) {
                    case 0:
                        // Converting to signed before subtracting keeps the range at -500..499
                        // instead of wrapping below zero.
                        a[i] = static_cast<int32_t>(gen() % 1000) - 500;
                        break;
                    case 1:
                        a[i] = i;
                        break;  // already sorted
                    case 2:
                        a[i] = n - i;
                        break;  // reversed
                    default:
                        a[i] = static_cast<int32_t>(gen() % 3);
                        break;  // many ties
                }
            }
            std::vector<int32_t> b(n, 0), expected = a;
            std::sort(expected.begin(), expected.end());
            // The run with a separate output goes first, since the in-place run below overwrites
            // a, its input.
            korvane::numlib::IQSORT(&n, a.data(), b.data());
            EXPECT_EQ(b, expected) << "n " << n << " variant " << variant;
            korvane::numlib::IQSORT(&n, a.data(), a.data());  // in place
            EXPECT_EQ(a, expected) << "n " << n << " variant " << variant;
        }
    }
}

TEST(Dqsortperm, SortsAbsoluteValuesAndCarriesSignedPermutation) {
    // The library's documented example.
    double a[] = {-3, 1, 2};
    int32_t p[] = {1, 2, 3};
    const int32_t n = 3;
    korvane::numlib::DQSORTPERM(&n, a, a, p);
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{1, 2, 3}));
    // The entries are 1-based origins, negated where the original value was negative: 1 came from
    // position 2, 2 from position 3, and 3 from position 1, which held -3.
    EXPECT_EQ(std::vector<int32_t>(p, p + 3), (std::vector<int32_t>{2, 3, -1}));

    std::mt19937 gen(5);
    for (int32_t size : {7, 12, 64, 5000}) {
        std::vector<double> x(size), b(size);
        std::vector<int32_t> perm(size);
        for (int32_t i = 0; i < size; ++i) {
            // Quarters from -5 to 5 give many equal magnitudes with opposite signs, as well as
            // zeros.
            x[i] = static_cast<double>(static_cast<int>(gen() % 41) - 20) / 4.0;
            // Numbering starts at 1 because an index of 0 could not carry a sign.
            perm[i] = i + 1;
        }
        korvane::numlib::DQSORTPERM(&size, x.data(), b.data(), perm.data());
        EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
        std::vector<int32_t> seen(size, 0);
        for (int32_t i = 0; i < size; ++i) {
            const int32_t from = std::abs(perm[i]) - 1;
            ++seen[from];
            // This ties each output to its origin without fixing the order of equal magnitudes,
            // which the test leaves open.
            EXPECT_EQ(b[i], std::fabs(x[from]));
            // A zero counts as not negative, so its index must stay positive.
            EXPECT_EQ(perm[i] < 0, x[from] < 0);
        }
        // With tied magnitudes an origin could be named twice and still match in value, so the
        // counts have to show that each index occurs exactly once.
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int32_t c) { return c == 1; }));
    }
}

}  // namespace
