// program_state.cpp: the registry of the subsystems' state resets.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/program_state.h"

#include <algorithm>
#include <vector>

namespace korvane::platform::runtime {

namespace {

std::vector<StateReset>& Resets() {
    static std::vector<StateReset> resets;
    return resets;
}

}  // namespace

bool RegisterStateReset(StateReset reset) {
    std::vector<StateReset>& resets = Resets();
    if (reset != nullptr && std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
    return true;
}

void ResetRegisteredState() {
    // Copied: a reset may touch a subsystem that registers late.
    const std::vector<StateReset> resets = Resets();
    for (StateReset reset : resets) reset();
}

}  // namespace korvane::platform::runtime
