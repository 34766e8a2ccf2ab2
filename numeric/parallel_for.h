// The pieces of a long computation run side by side on the processor's cores. The pieces are
// fixed by the computation's size alone and each writes apart; the caller combines what they
// wrote in their own order, so a figure is the same whichever threads ran which piece.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace korvane::numeric {

// Calls task(i) once for each i in [0, count) and returns when every call has returned: on up
// to ParallelWorkers() threads, the caller among them. A call from inside a task, or while
// another thread's calls are running, runs its tasks on the calling thread in order. The
// first exception a task throws is thrown again here once the others are done.
void ParallelFor(int32_t count, const std::function<void(int32_t)>& task);

// The threads ParallelFor uses: the processors the process may run on, at most 8.
int32_t ParallelWorkers();

// For the checks that a figure does not depend on the threads: while it lives, ParallelFor
// uses at most the threads given (1: the caller alone).
class ScopedParallelWorkers {
public:
    explicit ScopedParallelWorkers(int32_t workers);
    ~ScopedParallelWorkers();
    ScopedParallelWorkers(const ScopedParallelWorkers&) = delete;
    ScopedParallelWorkers& operator=(const ScopedParallelWorkers&) = delete;

private:
    int32_t previous_;
};

}  // namespace korvane::numeric
