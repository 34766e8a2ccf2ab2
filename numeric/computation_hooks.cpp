// computation_hooks.cpp: the installed computation hooks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/computation_hooks.h"

#include "numeric/expression_evaluator.h"
#include "numeric/generator_seed.h"
#include "platform/runtime/program_state.h"

namespace korvane::numeric {

namespace {

// Keeps the one shared pointer to the computation hooks and hands callers the installed object, or
// a silent default when there is none. Nothing here deletes the installed object, so its owner
// must keep it alive until it is replaced or ResetState detaches it.
struct HooksState {
    ComputationHooks* installed = nullptr;
};

HooksState& hooksState() {
    static HooksState s;
    return s;
}

}  // namespace

ComputationHooks& computationHooks() {
    static ComputationHooks silent;
    ComputationHooks* installed = hooksState().installed;
    return installed != nullptr ? *installed : silent;
}

void SetComputationHooks(ComputationHooks* hooks) { hooksState().installed = hooks; }

void ResetState() {
    SetComputationHooks(nullptr);
    ResetLastResult();
    SetSeedProvider(nullptr);
}

namespace {
// The constant exists for its initialiser, which registers ResetState during static
// initialisation.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace

}  // namespace korvane::numeric
