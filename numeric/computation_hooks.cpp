// computation_hooks.cpp: the installed computation hooks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/computation_hooks.h"

namespace korvane::numeric {

namespace {
ComputationHooks* g_hooks = nullptr;
}

ComputationHooks& computationHooks() {
    static ComputationHooks silent;
    return g_hooks != nullptr ? *g_hooks : silent;
}

void SetComputationHooks(ComputationHooks* hooks) { g_hooks = hooks; }

}  // namespace korvane::numeric
