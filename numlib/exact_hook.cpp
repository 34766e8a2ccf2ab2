// exact_hook.cpp: the process-wide progress and cancel hook of the exact routines
// (KVSETEXACTHOOK).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: nothing; keeps the caller's hook and hands it progress estimates from RCNWA and
//           WMWPX, which end with the cancel fault when the hook returns non-zero.
// Method:   a plain function pointer and context, read once at the start of each computation;
//           off (null) by default.
// Accuracy: not applicable.
// Special cases: the hook is process-wide state, like the random stream: set it from the
//           thread that calls the exact routines.
#include "numlib/exact_hook.h"

#include "numlib/korvane.h"

namespace {

struct ExactHookState {
    KVEXACTHOOKFN hook = nullptr;
    void* context = nullptr;
};

ExactHookState& hookState() {
    static ExactHookState s;
    return s;
}

}  // namespace

extern "C" void KVSETEXACTHOOK(KVEXACTHOOKFN hook, void* context) {
    hookState().hook = hook;
    hookState().context = hook != nullptr ? context : nullptr;
}

namespace korvane::numlib {

ExactProgress::ExactProgress(uint32_t interval)
    : hook_(hookState().hook),
      context_(hookState().context),
      interval_(interval == 0 ? 1 : interval) {}

bool ExactProgress::Call(double fraction) {
    if (cancelled_) return true;
    const double clamped = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
    if (hook_(&clamped, context_) != 0) cancelled_ = true;
    return cancelled_;
}

}  // namespace korvane::numlib
