// exact_hook.h: the progress and cancel hook that long exact computations poll.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_EXACT_HOOK_H
#define KORVANE_NUMLIB_EXACT_HOOK_H

#include <cstdint>

namespace korvane::numlib {

// Fault code of an exact routine whose run the hook cancelled.
inline constexpr int32_t kCancelledFault = 9;

// One per computation. Poll() is meant for inner loops: with no hook installed it is one
// test; with a hook it calls it every `interval` polls.
class ExactProgress {
public:
    explicit ExactProgress(uint32_t interval = 4096);
    // Reports `fraction` (0..1, an estimate) now and then; true once the hook asked to stop.
    bool Poll(double fraction) {
        if (hook_ == nullptr) return false;
        if (++polls_ < interval_) return cancelled_;
        polls_ = 0;
        return Call(fraction);
    }
    bool cancelled() const { return cancelled_; }
    // Whether a hook listens: work done only for the progress estimate can be skipped.
    bool active() const { return hook_ != nullptr; }

private:
    bool Call(double fraction);
    using Hook = int32_t (*)(const double*, void*);
    Hook hook_;
    void* context_;
    uint32_t interval_;
    uint32_t polls_ = 0;
    bool cancelled_ = false;
};

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_EXACT_HOOK_H
