#!/usr/bin/env bash
# Checks the naming rule of analyses/README.md with clang-tidy's readability-identifier-naming
# over the folders the rule has been applied to, and that headers use #pragma once.
#   cmake/check_naming.sh [build-dir] [folder...]
# The build directory must hold compile_commands.json (a configured and built tree: the Qt
# sources need their generated headers). KORVANE_JOBS caps the parallel clang-tidy runs.
# SPDX-License-Identifier: GPL-3.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(graphics worksheet)
[ -f "$build_dir/compile_commands.json" ] || {
  echo "error: $build_dir/compile_commands.json is missing; configure and build first" >&2
  exit 2
}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) || {
  echo "error: run-clang-tidy is not installed (clang-tidy)" >&2
  exit 2
}
status=0
regex=$(IFS='|'; echo "${folders[*]}")
for folder in "${folders[@]}"; do
  if grep -L '^#pragma once' "$folder"/*.h | grep .; then
    echo "error: the headers above do not open with #pragma once" >&2
    status=1
  fi
done
log=$(mktemp)
"$tidy" -quiet -p "$build_dir" -j "${KORVANE_JOBS:-2}" -checks='-*,readability-identifier-naming' \
  -header-filter="^$PWD/($regex)/" "^$PWD/($regex)/[^/]*\\.cpp\$" >"$log" 2>&1 || true
# run-clang-tidy colours its output; the colour codes go before matching.
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
# An unreadable .clang-tidy or a source clang cannot parse leaves names unchecked: that fails
# the check rather than passing it.
if grep -qE '^Error parsing|error:' "$log"; then
  grep -E '^Error parsing|error:' "$log" | sort -u >&2
  echo "error: clang-tidy could not check every file (above)" >&2
  status=1
fi
if grep -q 'warning: invalid case style' "$log"; then
  grep 'warning: invalid case style' "$log" | sort -u >&2
  echo "error: names that break the naming rule (above)" >&2
  status=1
fi
rm -f "$log"
exit $status
