// preference_allocation_computation.h: places subjects in groups of limited capacity by their
// ranked choices, ties and the subjects left over decided by draws from the numeric
// library's Mersenne Twister stream.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::design {

inline constexpr int32_t kPreferenceInvalid = 1;       // a preference outside 1..G
inline constexpr int32_t kPreferenceFewerGroups = 2;   // G < P
inline constexpr int32_t kPreferenceOverCapacity = 3;  // S > total capacity
inline constexpr int32_t kPreferenceFractionalCapacity = 4;

struct PreferenceAllocationResult {
    int32_t fault = 0;
    QString message;  // the text of the fault's message, without "Error: "
    int32_t groups = 0;
    double capacity = 0;
    int32_t subjects = 0;
    std::vector<int32_t> group;  // the group of each subject
};

// capacities: one per group; preferences[r][s]: the group of rank r + 1 chosen by subject
// s + 1. The caller has seeded the stream; the draws continue it.
PreferenceAllocationResult AllocatePreferences(const std::vector<double>& capacities,
                                               const std::vector<std::vector<double>>& preferences);

}  // namespace korvane::analyses::design
