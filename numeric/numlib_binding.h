// numlib_binding.h: the numeric library bound by name at first use, as the programs bind it.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The programs never link libkorvane.so: they load it from the program folder on the first
// call of any routine and look each routine up by its plain name on its own first call, so a
// missing or broken library is a message, not a loader failure at start.
#ifndef KORVANE_NUMERIC_NUMLIB_BINDING_H
#define KORVANE_NUMERIC_NUMLIB_BINDING_H

#include <stdexcept>
#include <string>

#include "numlib/korvane.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

// The library and the program mark a missing number alike; results pass between them as they
// stand.
static_assert(KORVANE_MISSING_VALUE == platform::runtime::MissingValue);

// A routine of the numeric library could not be reached (library or entry missing).
class NumlibUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Folder that holds libkorvane.so: KORVANE_NUMLIB_DIR when set, else the program's folder.
std::string NumlibFolder();
// True when the library loads; loads it on the first call.
bool NumlibLoaded();
// Address of the named routine; throws NumlibUnavailable when it cannot be had.
void* NumlibEntry(const char* name);

// One routine of the library, resolved by name on its first call and kept.
template <typename Fn>
class Routine {
public:
    explicit constexpr Routine(const char* name) : name_(name) {}

    template <typename... Args>
    decltype(auto) operator()(Args&&... args) const {
        if (entry_ == nullptr) entry_ = reinterpret_cast<Fn*>(NumlibEntry(name_));
        return entry_(std::forward<Args>(args)...);
    }

private:
    const char* name_;
    mutable Fn* entry_ = nullptr;
};

}  // namespace korvane::numeric

#endif  // KORVANE_NUMERIC_NUMLIB_BINDING_H
