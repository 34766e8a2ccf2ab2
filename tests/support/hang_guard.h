// hang_guard.h: ends a test program that stops making progress, instead of leaving it to run
// until someone kills it.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_HANG_GUARD_H
#define KORVANE_TESTS_SUPPORT_HANG_GUARD_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace korvane::testing {

// While it lives, a watchdog thread waits; when the guarded work has not finished within the
// limit, the program is ended with a failure and the name of the work, since a hung test can
// report nothing itself. The limit is generous: it tells a hang from slow work, not speed.
class HangGuard {
public:
    HangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(60))
        : what_(std::move(what)), watchdog_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "Hung: %s did not finish within %lld s\n", what_.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        watchdog_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watchdog_;
};

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_HANG_GUARD_H
