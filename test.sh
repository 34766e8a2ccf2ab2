#!/usr/bin/env bash
# Installs what is missing, builds Korvane and runs every test.
#   ./test.sh             build in build/ and run the tests
#   ./test.sh --sanitize  the same under AddressSanitizer and UBSan, in build-sanitize/
# SPDX-License-Identifier: GPL-3.0-or-later
set -euo pipefail
cd "$(dirname "$0")"
source cmake/install_packages.sh
korvane_install_packages "${korvane_test_packages[@]}"

# --- Formatting: every C++ file as clang-format writes it (.clang-format) --------------------
echo "Checking the formatting of the C++ sources (clang-format)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
  find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
fi

# Every test file listed in its folder's CMakeLists.txt, so none is silently left unbuilt.
cmake/check_test_lists.sh
# Calls go down the layers: no file includes a folder above its own.
cmake/check_layers.sh

build_dir=build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  cmake_args+=(-DKORVANE_SANITIZE=ON)
  export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp"
fi

# KORVANE_JOBS caps the parallel jobs (several builds on one machine).
jobs=${KORVANE_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"
# Objects carry debug info, which by default ties ccache's entries to the build folder; a fresh
# clone elsewhere (as CI makes) then rebuilt everything. Only the folder recorded in the debug
# info differs.
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
cmake --build "$build_dir" -j "$jobs"

# --- Fuzzing: a short run of every reader's target (libFuzzer, clang) ---------------------
if command -v clang++ >/dev/null 2>&1 && [ "${1:-}" != "--sanitize" ]; then
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j "$jobs"
  fuzz_dir=$(mktemp -d)
  mkdir -p "$fuzz_dir/rtf" "$fuzz_dir/wmf" "$fuzz_dir/xls" "$fuzz_dir/xlsx" "$fuzz_dir/formula" \
    "$fuzz_dir/delimited_text" "$fuzz_dir/kvw" "$fuzz_dir/dos_worksheet" "$fuzz_dir/artifacts"
  cp fuzz/corpus/rtf/* tests/fixtures/rtf/*.rtf "$fuzz_dir/rtf/"
  cp fuzz/corpus/wmf/* "$fuzz_dir/wmf/"
  cp fuzz/corpus/xls/* tests/fixtures/xls/*.xls "$fuzz_dir/xls/"
  cp fuzz/corpus/xlsx/* tests/fixtures/xlsx/*.xlsx "$fuzz_dir/xlsx/"
  cp fuzz/corpus/formula/* "$fuzz_dir/formula/"
  cp fuzz/corpus/delimited_text/* "$fuzz_dir/delimited_text/"
  cp fuzz/corpus/kvw/* "$fuzz_dir/kvw/"
  cp fuzz/corpus/dos_worksheet/* "$fuzz_dir/dos_worksheet/"
  mkdir -p "$fuzz_dir/version_page" && cp fuzz/corpus/version_page/* "$fuzz_dir/version_page/"
  for corpus in settings_file help_map report_template hand_over_command clipboard_paste \
    plain_text; do
    mkdir -p "$fuzz_dir/$corpus" && cp fuzz/corpus/$corpus/* "$fuzz_dir/$corpus/"
  done
  cp help/contexts.map "$fuzz_dir/help_map/"
  # Leaks are reported, but for those of the system libraries named in cmake/lsan.supp.
  fuzz_lsan="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0"
  # A fixed seed and run count keep this step repeatable: the same commit always passes or
  # always fails. Open-ended fuzzing is run by hand without them.
  for fuzz_run in rtf:5000 wmf:30000 xls:3000 xlsx:6000 formula:5000 delimited_text:300 kvw:4000 \
    dos_worksheet:6000 version_page:20000 settings_file:4000 help_map:4000 \
    report_template:20000 hand_over_command:100000 clipboard_paste:6000 plain_text:6000; do
    target=${fuzz_run%%:*}
    runs=${fuzz_run##*:}
    echo "Fuzzing the $target reader ($runs runs)"
    # UBSan's findings (undefined behaviour: "runtime error") end the run as a crash does, with
    # the input kept; any the log shows all the same fail the step too.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="$fuzz_lsan" QT_QPA_PLATFORM=offscreen \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "build-fuzz/${target}_reader_fuzz" \
      -seed=1 -runs="$runs" -timeout=10 -print_final_stats=0 \
      -artifact_prefix="$fuzz_dir/artifacts/" "$fuzz_dir/$target" >"$fuzz_dir/$target.log" 2>&1 ||
      true
    tail -n 2 "$fuzz_dir/$target.log"
    if grep -q "runtime error" "$fuzz_dir/$target.log"; then
      grep -m 5 -A 3 "runtime error" "$fuzz_dir/$target.log" >&2
      echo "error: the $target reader fuzz target met undefined behaviour; log in" \
        "$fuzz_dir/$target.log" >&2
      exit 1
    fi
    if [ -n "$(ls -A "$fuzz_dir/artifacts")" ]; then
      echo "error: the $target reader fuzz target failed; inputs in $fuzz_dir/artifacts" >&2
      exit 1
    fi
  done
  rm -rf "$fuzz_dir"
else
  echo "Fuzzing skipped (no clang++, or a sanitizer build)"
fi

# The unit tests run last, so their summary closes the output.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600
