// program_state.h: the one reset of each subsystem's program-wide state, and running them all
// (a fresh program without a new process: tests).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::platform::runtime {

using StateReset = void (*)();

// Registers a subsystem's reset; each subsystem registers its own from the file that holds its
// state, so every subsystem a program links is reached. Returns true, for a namespace-scope
// constant.
bool RegisterStateReset(StateReset reset);

// Runs every registered reset, in the order of registration.
void ResetRegisteredState();

}  // namespace korvane::platform::runtime
