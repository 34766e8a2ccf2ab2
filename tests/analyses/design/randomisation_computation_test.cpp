// randomisation_computation_test.cpp: the schedules of the four randomisation schemes and the
// allocations of preference allocation against goldens from an independent MT19937
// (init_genrand, (y + 0.5) / 2^32) running the same draw order, and their refusals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/randomisation_computation.h"

#include <gtest/gtest.h>

#include <string>

#include "analyses/design/preference_allocation_computation.h"
#include "numeric/numlib_routines.h"

namespace korvane::analyses::design {
namespace {

// Joins the schedule into one string in allocation order, with no mark between blocks, so a golden
// has to be read beside its block sizes: "BBAAABBA" with sizes {4, 4} is BBAA, then ABBA.
std::string Letters(const BlocksResult& r) {
    std::string s;
    for (int32_t t : r.treatments) s += TreatmentLetter(t);
    return s;
}

// "IC" for intervention first, "CI" for control first.
std::vector<std::string> Orders(const PairsResult& r) {
    std::vector<std::string> out;
    for (bool controlFirst : r.controlFirst) out.push_back(controlFirst ? "CI" : "IC");
    return out;
}

// Checks the raw stream before any scheme uses it: (1791095845 + 0.5) / 4294967296 = 0.41702. If
// this fails, the goldens further down fail because of the generator, not because of a scheme.
TEST(RandomisationStream, SeedOneStartsAsTheReferenceGenerator) {
    int32_t seed = 1;
    numeric::lib::INITMTRND(&seed);
    // init_genrand(1): outputs 1791095845, 4282876139, 3093770124.
    EXPECT_DOUBLE_EQ(numeric::lib::MTRND(), 0.41702199855353683);
    EXPECT_DOUBLE_EQ(numeric::lib::MTRND(), 0.9971848082495853);
    EXPECT_DOUBLE_EQ(numeric::lib::MTRND(), 0.7203244894044474);
}

TEST(RandomisationSchedules, MatchTheGoldens) {
    // Seed 1 gives the published worked examples.
    EXPECT_EQ(RandomiseSeries(1, 1, 5).order, (std::vector<int32_t>{3, 5, 2, 4, 1}));
    // The limits may come in either order: 10 and 3 give the eight whole numbers from 3 to 10,
    // each once.
    EXPECT_EQ(RandomiseSeries(12345, 10, 3).order, (std::vector<int32_t>{7, 10, 6, 9, 8, 5, 3, 4}));
    EXPECT_EQ(RandomiseSeries(-7, 0, 4).order, (std::vector<int32_t>{2, 1, 3, 4, 0}));
    // Equal limits are a valid series of one number.
    EXPECT_EQ(RandomiseSeries(3, 5, 5).order, (std::vector<int32_t>{5}));

    using V = std::vector<std::string>;
    // With balance asked for and an even count, each order gets exactly half the pairs, here three
    // IC and three CI. The next line asks for no balance and gets two against three.
    EXPECT_EQ(Orders(RandomisePairs(1, 6, true)), (V{"IC", "IC", "CI", "CI", "CI", "IC"}));
    EXPECT_EQ(Orders(RandomisePairs(1, 5, false)), (V{"IC", "CI", "CI", "CI", "IC"}));
    EXPECT_EQ(Orders(RandomisePairs(99, 8, true)),
              (V{"IC", "IC", "CI", "IC", "CI", "CI", "IC", "CI"}));
    // Seven pairs cannot be halved, so the request for balance is dropped altogether, not met as
    // nearly as possible: the split is five CI to two IC.
    EXPECT_EQ(Orders(RandomisePairs(99, 7, true)), (V{"CI", "CI", "IC", "CI", "CI", "CI", "IC"}));
    EXPECT_FALSE(RandomisePairs(99, 7, true).balanced);  // odd: never balanced

    // The two lists are halves of the subjects 1 to n, each in ascending order, so together they
    // must hold every number once.
    TwoGroupsResult g = RandomiseTwoGroups(1, 6);
    EXPECT_EQ(g.cases, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(g.controls, (std::vector<int32_t>{1, 2, 3}));
    g = RandomiseTwoGroups(4242, 10);
    EXPECT_EQ(g.cases, (std::vector<int32_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(g.controls, (std::vector<int32_t>{1, 2, 3, 9, 10}));

    // The inputs are the seed, the total n, the block size b (0 for random sizes) and the number
    // of treatments t, followed by the expected schedule and block sizes.
    struct Block {
        int32_t seed, n, b, t;
        const char* letters;
        std::vector<int32_t> sizes;
    };
    // Within each block every treatment appears equally often, even in a short last block: 10
    // subjects in blocks of 4 leave 2, "AB". In the last row the sizes 6, 9, 6, 9 and 9 use 39 of
    // 42, which leaves a block of 3.
    const Block blocks[] = {
        {1, 8, 4, 2, "BBAAABBA", {4, 4}},
        {1, 12, 0, 2, "BAAABBAAABBB", {6, 6}},
        {7, 24, 6, 3, "CCBBAAACBBCAAABBCCACBBAC", {6, 6, 6, 6}},
        {3, 10, 4, 2, "ABBAABABAB", {4, 4, 2}},
        {7, 42, 0, 3, "ACCABBCAACBBBACACBBACBBCACCBAACCAABABBCBCA", {6, 9, 6, 9, 9, 3}},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.letters);
        const BlocksResult r = RandomiseBlocks(b.seed, b.n, b.b, b.t);
        // Stops the test here on a refusal, as the schedule would then not be worth comparing.
        ASSERT_EQ(r.fault, 0);
        EXPECT_EQ(Letters(r), b.letters);
        EXPECT_EQ(r.blockSizes, b.sizes);
    }
}

TEST(RandomisationSchedules, AdjustmentsAndRefusals) {
    // Everything empty: n 4, random sizes, t 2, one block of 4.
    BlocksResult r = RandomiseBlocks(5, 0, 0, 0);
    EXPECT_EQ(r.fault, 0);
    EXPECT_TRUE(r.randomSizes);
    EXPECT_EQ(r.n, 4);
    EXPECT_EQ(r.t, 2);
    EXPECT_EQ(r.blockSizes, (std::vector<int32_t>{4}));
    EXPECT_TRUE(r.totalRaised);
    // The total as typed is kept beside the raised one, so 0 stays visible although n is now 4.
    EXPECT_EQ(r.typedTotal, 0);
    // A total of 4 already fills the smallest random block, 2t = 4, so nothing is raised.
    EXPECT_FALSE(RandomiseBlocks(5, 4, 0, 2).totalRaised);
    // A total below one block is raised to that block: b when fixed, 2t when random.
    struct Raise {
        // The expected n after adjustment is raisedTo. An empty sizes list marks a row whose
        // schedule is refused, so only its totals are compared.
        int32_t n, b, t, raisedTo;
        bool raised;
        std::vector<int32_t> sizes;
    };
    // The block size is settled before the total: in {1, 1, 2} b goes from 1 to 2, the number of
    // treatments, and then n from 1 to 2. In the last row 7 already exceeds the block of 4 and
    // stays, though it is no multiple of 2.
    const Raise raises[] = {
        {3, 6, 3, 6, true, {6}}, {2, 2, 2, 2, false, {2}}, {1, 1, 2, 2, true, {2}},
        {3, 0, 3, 6, true, {6}}, {5, 0, 3, 6, true, {6}},  {0, 8, 4, 8, true, {8}},
        {7, 4, 2, 7, false, {}},
    };
    for (const Raise& c : raises) {
        // Packs the inputs into one number for the failure message: n 3, b 6, t 3 shows as 363.
        SCOPED_TRACE(c.n * 100 + c.b * 10 + c.t);
        const BlocksResult q = RandomiseBlocks(5, c.n, c.b, c.t);
        EXPECT_EQ(q.n, c.raisedTo);
        EXPECT_EQ(q.totalRaised, c.raised);
        EXPECT_EQ(q.typedTotal, c.n);
        if (!c.sizes.empty()) {
            EXPECT_EQ(q.fault, 0);
            EXPECT_EQ(q.blockSizes, c.sizes);
        }
    }
    EXPECT_EQ(RandomiseBlocks(5, 7, 4, 2).fault, kRandomNotDivisibleByTreatments);
    // A block too large for any schedule is refused naming its box.
    EXPECT_EQ(RandomiseBlocks(5, 1, 100002, 2).box, 1);
    EXPECT_EQ(RandomiseBlocks(5, 8, 1, 2).b, 2);
    EXPECT_EQ(RandomiseBlocks(5, 10, 4, 2).finalBlock, 2);

    // Holds the fault actually returned; the expected one is the second half of the pair. The
    // schemes therefore run while the table is being built, before the loop compares anything.
    struct Case {
        const char* name;
        int32_t fault;
    };
    const std::pair<Case, int32_t> refused[] = {
        {{"series below 0", RandomiseSeries(1, -1, 5).fault}, kRandomInvalidInput},
        {{"series 0 to 0", RandomiseSeries(1, 0, 0).fault}, kRandomInvalidInput},
        {{"series of 100 001", RandomiseSeries(1, 1, 100001).fault}, kRandomInvalidInput},
        {{"series past 32 bits", RandomiseSeries(1, 0, 2147483647).fault}, kRandomInvalidInput},
        {{"no pairs", RandomisePairs(1, 0, false).fault}, kRandomInvalidInput},
        {{"pairs above 100 000", RandomisePairs(1, 100001, true).fault}, kRandomInvalidInput},
        {{"odd groups", RandomiseTwoGroups(1, 7).fault}, kRandomInvalidInput},
        {{"one subject", RandomiseTwoGroups(1, 1).fault}, kRandomInvalidInput},
        {{"groups above 100 000", RandomiseTwoGroups(1, 100002).fault}, kRandomInvalidInput},
        {{"n not a multiple of t", RandomiseBlocks(1, 9, 4, 2).fault},
         kRandomNotDivisibleByTreatments},
        {{"b not a multiple of t", RandomiseBlocks(1, 24, 6, 4).fault}, kRandomBlockNotDivisible},
        {{"27 treatments", RandomiseBlocks(1, 54, 0, 27).fault}, kRandomInvalidInput},
    };
    for (const auto& [c, fault] : refused) EXPECT_EQ(c.fault, fault) << c.name;
    // The box a refusal names: the limit at fault, after the exchange too.
    EXPECT_EQ(RandomiseSeries(1, -1, 5).box, 0);
    // Typed as 5 and -1, the bad limit is the second box, although it is the lower end once the
    // limits are exchanged.
    EXPECT_EQ(RandomiseSeries(1, 5, -1).box, 1);
    EXPECT_EQ(RandomiseSeries(1, 0, 0).box, 1);
    // Here neither limit is wrong by itself, only the count of 100001, so no box is named and the
    // value is -1.
    EXPECT_EQ(RandomiseSeries(1, 1, 100001).box, -1);
    EXPECT_EQ(RandomiseBlocks(1, 54, 0, 27).box, 2);
    EXPECT_EQ(RandomiseSeries(1, 1, 100000).fault, 0);
    // A refused scheme still reseeds the stream: the next draw is the seed's first.
    RandomiseTwoGroups(1, 7);
    // This must directly follow the refused call, since any draw or reseeding in between would
    // move the shared stream.
    EXPECT_DOUBLE_EQ(numeric::lib::MTRND(), 0.41702199855353683);
    // 26 treatments, one for each letter, is the largest number accepted; 27 is refused above.
    EXPECT_EQ(RandomiseBlocks(1, 52, 0, 26).fault, 0);
}

TEST(PreferenceAllocation, MatchesTheGoldens) {
    // The outer index of preferences is the rank of the choice and the inner one the subject;
    // groups holds the group each subject ends in, numbered from 1.
    struct Case {
        int32_t seed;
        std::vector<double> capacities;
        std::vector<std::vector<double>> preferences;
        std::vector<int32_t> groups;
    };
    // Subjects 1 to 3 all put group 1 first, but it holds two. With seed 1 subject 2 misses and
    // gets the second choice, 3. With the other seed subject 1 misses, finds second choice 2
    // filled by subjects 4 to 6, and ends in group 3.
    const std::vector<std::vector<double>> two = {{1, 1, 1, 2, 2, 2, 3}, {2, 3, 2, 1, 3, 1, 1}};
    const Case cases[] = {
        {1, {2, 3, 2}, two, {1, 3, 1, 2, 2, 2, 3}},
        {20261215, {2, 3, 2}, two, {3, 1, 1, 2, 2, 2, 3}},
        // One rank: those who miss their choice go to the final draw.
        {5, {1, 1, 2}, {{1, 1, 1, 1}}, {2, 1, 3, 3}},
        // Every first choice fits: every subject has it.
        {9, {2, 2}, {{1, 2, 2, 1}}, {1, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        int32_t seed = c.seed;
        // AllocatePreferences takes no seed and draws from the shared stream, so each case must
        // seed it immediately before the call.
        numeric::lib::INITMTRND(&seed);
        const PreferenceAllocationResult r = AllocatePreferences(c.capacities, c.preferences);
        ASSERT_EQ(r.fault, 0) << r.message.toStdString();
        EXPECT_EQ(r.group, c.groups) << c.seed;
    }
}

TEST(PreferenceAllocation, RefusalsAndTheirMessages) {
    struct Case {
        const char* name;
        std::vector<double> capacities;
        std::vector<std::vector<double>> preferences;
        int32_t fault;
        const char* message;
    };
    // The order of the checks shows in the last two rows: capacities 1 and 1.5 are also
    // fractional, yet the shortage of places is reported first. With 1.5 and 1.5 the total of 3
    // suffices for three subjects, so the fraction is what gets refused.
    const Case cases[] = {
        {"preference above G",
         {2, 2},
         {{1, 2}, {2, 3}},
         kPreferenceInvalid,
         "invalid preference in group 2at row 2"},
        {"preference 0",
         {2, 2},
         {{0, 2}},
         kPreferenceInvalid,
         "invalid preference in group 1at row 1"},
        {"fewer groups",
         {5},
         {{1, 1}, {1, 1}},
         kPreferenceFewerGroups,
         "fewer groups than preferences"},
        {"over capacity",
         {1, 1.5},
         {{1, 2, 2}},
         kPreferenceOverCapacity,
         "more subects (3) than total capacity of groups (2.5)"},
        {"fractional capacity",
         {1.5, 1.5},
         {{1, 2, 2}},
         kPreferenceFractionalCapacity,
         "the capacity of group 1 is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreferenceAllocationResult r = AllocatePreferences(c.capacities, c.preferences);
        EXPECT_EQ(r.fault, c.fault);
        // The text is compared character for character, so any change to a message has to be made
        // in this table too.
        EXPECT_EQ(r.message.toStdString(), c.message);
    }
}

}  // namespace
}  // namespace korvane::analyses::design
