// program_state.h: a fresh program state for a test, through each linked subsystem's reset.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_PROGRAM_STATE_H
#define KORVANE_TESTS_SUPPORT_PROGRAM_STATE_H

#include "platform/runtime/program_state.h"

namespace korvane::testing {

// Every subsystem the test program links goes back to its start-up state: its records, its
// installed hosts and hooks (the quiet defaults) and its test services.
inline void ResetProgramState() { platform::runtime::ResetRegisteredState(); }

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_PROGRAM_STATE_H
