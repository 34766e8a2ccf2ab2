// exact_enumeration_test.cpp: FINDNEXT, PAIRNEXT and WMWPX against documented steps, brute
// force over all pairs or arrangements, and R's pwilcox.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <sstream>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::CheckTable;
using korvane::test::kEps;

struct StepRow {
    std::vector<int32_t> x;
    std::vector<int32_t> y;  // empty for PAIRNEXT
    int32_t current;
    int32_t next;
    int32_t count;
};

TEST(Findnext, DocumentedSteps) {
    // The library's documented examples: differences of (1, 3) and (0, 2) are -1, 1, 1, 3.
    const StepRow rows[] = {
        {{1, 3}, {0, 2}, -2, -1, 1},
        {{1, 3}, {0, 2}, -1, 1, 2},
        {{5}, {1, 2, 3}, 0, 2, 1},
        {{5}, {1, 2, 3}, 4, 4, 1},  // nothing above: the largest comes back
        {{0, 3, 8}, {0, 1, 1, 6, 6}, 3, 7, 2},
    };
    for (const auto& row : rows) {
        int32_t count = -1;
        const int32_t nx = static_cast<int32_t>(row.x.size());
        const int32_t ny = static_cast<int32_t>(row.y.size());
        EXPECT_EQ(FINDNEXT(&count, &row.current, row.x.data(), &nx, row.y.data(), &ny), row.next)
            << "current " << row.current;
        EXPECT_EQ(count, row.count) << "current " << row.current;
    }
}

TEST(Pairnext, DocumentedSteps) {
    // The library's documented examples.
    const StepRow rows[] = {
        {{0, 0, 2, 2}, {}, 2, 4, 3}, {{1, 2, 4}, {}, 1, 2, 1},
        {{1, 2, 4}, {}, 5, 6, 1},    {{1, 2, 4}, {}, 8, 8, 1},  // past the end
        {{7}, {}, 0, 14, 1},
    };
    for (const auto& row : rows) {
        int32_t count = -1;
        const int32_t n = static_cast<int32_t>(row.x.size());
        EXPECT_EQ(PAIRNEXT(&count, &row.current, row.x.data(), &n), row.next)
            << "current " << row.current;
        EXPECT_EQ(count, row.count) << "current " << row.current;
    }
}

// Walking from below the smallest value must visit every distinct difference (sum) once, in
// order, with its multiplicity: compared with the sorted list of all pairs.
TEST(ExactEnumeration, WalksMatchAllPairsOnRandomTiedSamples) {
    std::mt19937 gen(20261215);
    for (int trial = 0; trial < 200; ++trial) {
        std::uniform_int_distribution<int> size(1, 9), value(-6, 6);
        std::vector<int32_t> x(size(gen)), y(size(gen));
        for (auto& v : x) v = value(gen);
        for (auto& v : y) v = value(gen);
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        const int32_t nx = static_cast<int32_t>(x.size()), ny = static_cast<int32_t>(y.size());

        std::vector<int32_t> diffs;
        for (int32_t a : x)
            for (int32_t b : y) diffs.push_back(a - b);
        std::sort(diffs.begin(), diffs.end());
        int32_t current = diffs.front() - 1;
        for (std::size_t at = 0; at < diffs.size();) {
            const std::size_t run =
                std::upper_bound(diffs.begin(), diffs.end(), diffs[at]) - diffs.begin() - at;
            int32_t count = 0;
            current = FINDNEXT(&count, &current, x.data(), &nx, y.data(), &ny);
            ASSERT_EQ(current, diffs[at]) << "trial " << trial;
            ASSERT_EQ(count, static_cast<int32_t>(run)) << "trial " << trial;
            at += run;
        }

        std::vector<int32_t> sums;
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t j = 0; j <= i; ++j) sums.push_back(x[i] + x[j]);
        std::sort(sums.begin(), sums.end());
        current = sums.front() - 1;
        for (std::size_t at = 0; at < sums.size();) {
            const std::size_t run =
                std::upper_bound(sums.begin(), sums.end(), sums[at]) - sums.begin() - at;
            int32_t count = 0;
            current = PAIRNEXT(&count, &current, x.data(), &nx);
            ASSERT_EQ(current, sums[at]) << "trial " << trial;
            ASSERT_EQ(count, static_cast<int32_t>(run)) << "trial " << trial;
            at += run;
        }
    }
}

// Doubled mid-ranks of a pooled sample, sorted ascending, with the work space the routine
// documents behind them.
std::vector<int32_t> ScoresWithWorkSpace(std::vector<int32_t> scores, int32_t m, int32_t n) {
    std::sort(scores.begin(), scores.end());
    scores.resize(scores.size() + 2 * std::min(m, n) + 2, 0);
    return scores;
}

double Wmwpx(int32_t m, int32_t n, std::vector<int32_t> scores, int32_t u2, int32_t* fault) {
    double p = -1.0;
    WMWPX(&m, &n, scores.data(), &u2, &p, fault);
    return p;
}

TEST(Wmwpx, DocumentedValues) {
    int32_t fault = -1;
    EXPECT_EQ(Wmwpx(1, 1, ScoresWithWorkSpace({2, 4}, 1, 1), 0, &fault), 0.5);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(Wmwpx(1, 1, ScoresWithWorkSpace({2, 4}, 1, 1), 2, &fault), 1.0);  // the maximum
    EXPECT_EQ(Wmwpx(1, 1, ScoresWithWorkSpace({3, 3}, 1, 1), 1, &fault), 1.0);  // tied maximum
    EXPECT_EQ(fault, 0);
}

struct WilcoxRow {
    int32_t m, n, u;
    double expected;
    double tol_eps;
};

TEST(Wmwpx, UntiedAgreesWithR) {
    // R 4.2.2: pwilcox(u, m, n), the lower tail of U of the first sample; untied doubled ranks.
    const WilcoxRow rows[] = {
        {5, 7, 10, 0.13383838383838387, 64},
        {10, 12, 30, 0.025162144357190799, 64},
        {3, 20, 5, 0.0090344438170525121, 64},
        {20, 3, 50, 0.97007340485601357, 64},
        {30, 30, 300, 0.013165980151289721, 256},
        {15, 15, 2, 2.57869001515754e-08, 64},
        {25, 40, 20, 4.1645716304879517e-15, 256},
        {40, 25, 980, 0.99999999999999678, 64},
        {1, 1, 0, 0.5, 0},
        {8, 8, 63, 0.99992229992229986, 64},
    };
    CheckTable<WilcoxRow>(
        "WMWPX vs pwilcox", std::span<const WilcoxRow>(rows),
        [](const WilcoxRow& row) {
            std::vector<int32_t> scores;
            for (int32_t i = 1; i <= row.m + row.n; ++i) scores.push_back(2 * i);
            int32_t fault = -1;
            const double p =
                Wmwpx(row.m, row.n, ScoresWithWorkSpace(scores, row.m, row.n), 2 * row.u, &fault);
            EXPECT_EQ(fault, 0);
            return p;
        },
        [](const WilcoxRow& row) {
            std::ostringstream s;
            s << "m " << row.m << " n " << row.n << " u " << row.u;
            return s.str();
        });
}

// Brute force over every choice of the first sample's items among the pooled, tied scores.
TEST(Wmwpx, TiedAgreesWithEnumerationOfAllArrangements) {
    std::mt19937 gen(7);
    for (int trial = 0; trial < 60; ++trial) {
        std::uniform_int_distribution<int> size(1, 6), value(0, 4);
        const int32_t m = size(gen), n = size(gen), t = m + n;
        std::vector<int> raw(t);
        for (auto& v : raw) v = value(gen);
        std::sort(raw.begin(), raw.end());
        std::vector<int32_t> scores(t);  // doubled mid-ranks
        for (int32_t i = 0; i < t;) {
            int32_t j = i;
            while (j < t && raw[j] == raw[i]) ++j;
            for (int32_t q = i; q < j; ++q) scores[q] = i + j + 1;  // 2 * ((i+1 + j)/2)
            i = j;
        }
        std::vector<int64_t> u2s;
        std::vector<bool> pick(t, false);
        std::fill(pick.begin(), pick.begin() + m, true);
        do {
            int64_t sum = 0;
            for (int32_t i = 0; i < t; ++i)
                if (pick[i]) sum += scores[i];
            u2s.push_back(sum - int64_t{m} * (m + 1));
        } while (std::prev_permutation(pick.begin(), pick.end()));
        std::sort(u2s.begin(), u2s.end());
        for (int64_t u2 = u2s.front() - 1; u2 <= u2s.back(); ++u2) {
            const double expected =
                static_cast<double>(std::upper_bound(u2s.begin(), u2s.end(), u2) - u2s.begin()) /
                static_cast<double>(u2s.size());
            int32_t fault = -1;
            const double p =
                Wmwpx(m, n, ScoresWithWorkSpace(scores, m, n), static_cast<int32_t>(u2), &fault);
            ASSERT_EQ(fault, 0);
            EXPECT_NEAR(p, expected, 64 * kEps) << "trial " << trial << " u2 " << u2;
        }
    }
}

TEST(Wmwpx, RefusesWorkSpaceItCannotHave) {
    // About 2e5 items per sample would need terabytes of work space: a fault, not a crash.
    const int32_t m = 200000, n = 200000;
    std::vector<int32_t> scores(m + n);
    for (int32_t i = 0; i < m + n; ++i) scores[i] = 2 * (i + 1);
    int32_t fault = 0;
    double p = -7.0;
    int32_t u2 = 10;
    WMWPX(&m, &n, scores.data(), &u2, &p, &fault);
    EXPECT_EQ(fault, 10);
    EXPECT_EQ(p, -7.0);
}

int32_t CancelAtOnce(const double*, void* calls) {
    ++*static_cast<int*>(calls);
    return 1;
}

TEST(Wmwpx, HookCancelsLongRun) {
    int calls = 0;
    KVSETEXACTHOOK(&CancelAtOnce, &calls);
    std::vector<int32_t> scores;
    for (int32_t i = 1; i <= 400; ++i) scores.push_back(2 * i);
    int32_t fault = 0;
    const double p = Wmwpx(200, 200, ScoresWithWorkSpace(scores, 200, 200), 100, &fault);
    KVSETEXACTHOOK(nullptr, nullptr);
    (void)p;
    EXPECT_EQ(fault, 9);
    EXPECT_EQ(calls, 1);
}

}  // namespace
