// numlib_folder.cpp: linked into every benchmark, so that each binds the numeric library from
// the build tree's program folder, as the program binds it from its own, wherever the
// benchmark itself lies; KORVANE_NUMLIB_DIR, when set, names another folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

namespace {

const bool kNumlibFolder = [] {
    return setenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR, 0) == 0;
}();

}  // namespace
