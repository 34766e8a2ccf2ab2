// randomisation_computation.h: the four randomisation schemes (a random order of x to y,
// intervention-control pairs, two equal groups, blocks) drawn from the numeric library's one
// Mersenne Twister stream, which each scheme reseeds first.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::design {

inline constexpr int32_t kRandomInvalidInput = 1;
inline constexpr int32_t kRandomNotDivisibleByTreatments = 2;  // n not a multiple of t
inline constexpr int32_t kRandomBlockNotDivisible = 3;         // b not a multiple of t

// Above these a schedule is refused: it would not be read, and its tables would be huge.
inline constexpr int64_t kMostRandomised = 100000;
inline constexpr int32_t kMostTreatments = 26;

// Each result names the input box (0 to 2) whose value a kRandomInvalidInput refuses, or -1
// for a refusal of the inputs together.
struct SeriesResult {
    int32_t fault = 0;
    int32_t box = -1;
    int32_t x = 0, y = 0;        // ordered
    std::vector<int32_t> order;  // order[i - x] is the number drawn for position i
};
SeriesResult RandomiseSeries(int32_t seed, int32_t x, int32_t y);

struct PairsResult {
    int32_t fault = 0;
    int32_t box = -1;
    bool balanced = false;
    std::vector<bool> controlFirst;  // one flag per pair
};
// Balanced allocation is asked for only when n is even and at least 2.
bool PairsOfferBalance(int32_t n);
PairsResult RandomisePairs(int32_t seed, int32_t n, bool balanced);

struct TwoGroupsResult {
    int32_t fault = 0;
    int32_t box = -1;
    std::vector<int32_t> cases, controls;  // ascending
};
TwoGroupsResult RandomiseTwoGroups(int32_t seed, int32_t n);

struct BlocksResult {
    int32_t fault = 0;
    int32_t box = -1;
    int32_t n = 0, b = 0, t = 0;  // as adjusted; b 0 for random sizes
    int32_t typedTotal = 0;       // n as given, when it was raised to the fewest subjects
    bool totalRaised = false;
    bool randomSizes = false;
    int32_t finalBlock = 0;  // n mod b when it is not 0 (fixed sizes)
    std::vector<int32_t> blockSizes;
    std::vector<int32_t> treatments;  // 1..t, one per subject in schedule order
};
// The fewest subjects a schedule of blocks allocates, one block: b for a fixed size (2 for a
// size of 1), 2t for random sizes (t at least 2). A smaller total is raised to it.
int32_t FewestInBlocks(int32_t b, int32_t t);
BlocksResult RandomiseBlocks(int32_t seed, int32_t n, int32_t b, int32_t t);
// The letter of treatment k: "A" for 1.
char TreatmentLetter(int32_t k);

}  // namespace korvane::analyses::design
