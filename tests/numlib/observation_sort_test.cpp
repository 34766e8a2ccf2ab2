// observation_sort_test.cpp: MXSRT, sorting observations by key variables.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "numlib/korvane.h"

namespace {

struct Sorted {
    std::vector<int32_t> iperm, ni;
    int32_t ngroup = -1;
    int32_t ifault = 0;
    std::vector<double> a;  // the matrix after the call
};

// A holds NVAR rows per observation; lda may exceed nvar.
Sorted Mxsrt(int32_t nvar, int32_t nobs, std::vector<double> a, int32_t lda,
             const std::vector<int32_t>& keys, int32_t ifault_in = 0) {
    Sorted s;
    s.iperm.assign(std::max(nobs, 1), -1);
    s.ni.assign(std::max(nobs, 1), -1);
    s.ifault = ifault_in;
    const int32_t m = std::max(nvar, nobs);
    const int32_t k = static_cast<int32_t>(
        std::log(static_cast<double>(std::max(m, 1))) * 1.4427000284194946 + 1);
    std::vector<double> wk(m);
    std::vector<int32_t> iwk(m + 2 * k);
    const int32_t nkey = static_cast<int32_t>(keys.size());
    MXSRT(&nvar, &nobs, a.data(), &lda, &nkey, keys.data(), s.iperm.data(), &s.ngroup, s.ni.data(),
          wk.data(), iwk.data(), &s.ifault);
    s.a = std::move(a);
    return s;
}

TEST(Mxsrt, OneKeyWithTies) {
    // Keys 3, 1, 2, 1: observations 2 and 4 tie and come first, in that order.
    const std::vector<double> a = {3, 1, 2, 1};
    const Sorted s = Mxsrt(1, 4, a, 1, {1});
    EXPECT_EQ(s.ifault, 0);
    EXPECT_EQ(s.iperm, (std::vector<int32_t>{2, 4, 3, 1}));
    EXPECT_EQ(s.ngroup, 3);
    EXPECT_EQ(std::vector<int32_t>(s.ni.begin(), s.ni.begin() + 3),
              (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(s.a, a) << "the matrix is restored";
}

TEST(Mxsrt, KeyOrderAndGroupsOverSeveralKeys) {
    // Three variables per observation (row 1, row 2, a passenger row 3), padded to LDA 4.
    const std::vector<std::vector<double>> obs = {{2, 1, 10}, {1, 5, 11}, {2, 0, 12},
                                                  {1, 5, 13}, {1, 3, 14}, {2, 1, 15}};
    std::vector<double> a;
    for (const auto& o : obs) {
        a.insert(a.end(), o.begin(), o.end());
        a.push_back(-1);
    }
    const struct {
        const char* what;
        std::vector<int32_t> keys;
        std::vector<int32_t> order;  // expected observation order; ties as the sort leaves them
        std::vector<int32_t> groups;
    } cases[] = {
        {"row 1 then row 2", {1, 2}, {}, {1, 2, 1, 2}},
        {"row 2 then row 1", {2, 1}, {}, {1, 2, 1, 2}},
        {"row 1 only", {1}, {}, {3, 3}},
        {"all three", {1, 2, 3}, {}, {1, 1, 1, 1, 1, 1}},
        {"passenger row", {3}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const Sorted s = Mxsrt(3, 6, a, 4, c.keys);
        ASSERT_EQ(s.ifault, 0) << c.what;
        EXPECT_EQ(s.a, a) << c.what;
        // A permutation in lexicographic key order, groups exactly the runs of equal keys.
        std::vector<int32_t> seen = s.iperm;
        std::sort(seen.begin(), seen.end());
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(seen[i], i + 1) << c.what;
        auto key_of = [&](int32_t o) {
            std::vector<double> k;
            for (int32_t r : c.keys) k.push_back(obs[o - 1][r - 1]);
            return k;
        };
        for (int32_t i = 0; i + 1 < 6; ++i)
            EXPECT_LE(key_of(s.iperm[i]), key_of(s.iperm[i + 1])) << c.what << " at " << i;
        EXPECT_EQ(s.ngroup, static_cast<int32_t>(c.groups.size())) << c.what;
        EXPECT_EQ(std::vector<int32_t>(s.ni.begin(), s.ni.begin() + c.groups.size()), c.groups)
            << c.what;
        if (!c.order.empty()) {
            EXPECT_EQ(s.iperm, c.order) << c.what;
        }
    }
}

TEST(Mxsrt, SmallAndDegenerateInputs) {
    const Sorted one = Mxsrt(2, 1, {4, 5}, 2, {2});
    EXPECT_EQ(one.iperm[0], 1);
    EXPECT_EQ(one.ngroup, 1);
    EXPECT_EQ(one.ni[0], 1);
    const Sorted same = Mxsrt(1, 5, {7, 7, 7, 7, 7}, 1, {1});
    EXPECT_EQ(same.ngroup, 1);
    EXPECT_EQ(same.ni[0], 5);
}

TEST(Mxsrt, LargeInputsGiveAValidAscendingOrder) {
    // Enough observations to exercise partitioning, the stack and insertion, with many ties.
    std::mt19937_64 rng(157);
    for (int32_t nobs : {12, 13, 40, 257, 1000}) {
        for (int32_t distinct : {3, 50, 100000}) {
            std::uniform_int_distribution<int> pick(1, distinct);
            std::vector<double> a(2 * static_cast<std::size_t>(nobs));
            for (double& v : a) v = pick(rng);
            // Also an already sorted and a reversed input.
            for (int pattern = 0; pattern < 3; ++pattern) {
                std::vector<double> input = a;
                if (pattern > 0) {
                    std::vector<double> keys(nobs);
                    for (int32_t i = 0; i < nobs; ++i) keys[i] = a[2 * i + 1];
                    std::sort(keys.begin(), keys.end());
                    if (pattern == 2) std::reverse(keys.begin(), keys.end());
                    for (int32_t i = 0; i < nobs; ++i) input[2 * i + 1] = keys[i];
                }
                const Sorted s = Mxsrt(2, nobs, input, 2, {2, 1});
                ASSERT_EQ(s.ifault, 0);
                ASSERT_EQ(s.a, input);
                std::vector<int32_t> seen = s.iperm;
                std::sort(seen.begin(), seen.end());
                for (int32_t i = 0; i < nobs; ++i) ASSERT_EQ(seen[i], i + 1);
                int32_t groups = 1;
                for (int32_t i = 0; i + 1 < nobs; ++i) {
                    const int32_t p = s.iperm[i] - 1, q = s.iperm[i + 1] - 1;
                    const auto kp = std::make_pair(input[2 * p + 1], input[2 * p]);
                    const auto kq = std::make_pair(input[2 * q + 1], input[2 * q]);
                    ASSERT_LE(kp, kq) << nobs << " " << distinct << " " << pattern << " at " << i;
                    if (kp != kq) ++groups;
                }
                ASSERT_EQ(s.ngroup, groups);
                int32_t total = 0;
                for (int32_t g = 0; g < s.ngroup; ++g) total += s.ni[g];
                ASSERT_EQ(total, nobs);
            }
        }
    }
}

TEST(Mxsrt, ArgumentFaultsTouchNothing) {
    const struct {
        const char* what;
        int32_t nvar, nobs, lda, nkey, ifault;
    } cases[] = {
        {"LDA < 1", 1, 3, 0, 1, 1},
        {"NVAR < 1", 0, 3, 1, 1, 2},
        {"LDA < NVAR", 2, 3, 1, 1, 2},
        {"NOBS < 1", 1, 0, 1, 1, 3},
        {"NKEY < 1", 1, 3, 1, 0, 7},
        {"NOBS and NKEY both bad: the later check wins", 1, 0, 1, 0, 7},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> keys(std::max(c.nkey, 1), 1);
        keys.resize(c.nkey);
        const Sorted s = Mxsrt(c.nvar, c.nobs, {3, 1, 2}, c.lda, keys);
        EXPECT_EQ(s.ifault, c.ifault) << c.what;
        EXPECT_EQ(s.iperm[0], -1) << c.what;
        EXPECT_EQ(s.ngroup, -1) << c.what;
        EXPECT_EQ(s.a, (std::vector<double>{3, 1, 2})) << c.what;
    }
    const Sorted entry = Mxsrt(1, 3, {3, 1, 2}, 1, {1}, 9);
    EXPECT_EQ(entry.ifault, 9);
    EXPECT_EQ(entry.iperm[0], -1);
}

}  // namespace
