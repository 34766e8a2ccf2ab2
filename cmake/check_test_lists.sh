#!/usr/bin/env bash
# Checks that every *_test.cpp under tests/ is listed in a CMakeLists.txt: korvane_gtest builds
# only the files it is given, so a test file no list names would never run.
#   cmake/check_test_lists.sh
# A name in a CMakeLists.txt counts relative to that CMakeLists' folder.
# SPDX-License-Identifier: GPL-3.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
listed=$(find tests -name CMakeLists.txt -exec awk '
  FNR == 1 { dir = FILENAME; sub(/\/CMakeLists\.txt$/, "", dir) }
  { sub(/#.*/, "") }
  { for (i = 1; i <= NF; i++) {
      word = $i; gsub(/[()"]/, "", word)
      if (word ~ /_test\.cpp$/) print dir "/" word } }' {} + | sort -u)
unlisted=$(comm -23 <(find tests -name '*_test.cpp' | sort) <(echo "$listed"))
if [ -n "$unlisted" ]; then
  sed 's/$/ is listed in no CMakeLists.txt (korvane_gtest SOURCES)/; s/^/error: /' <<<"$unlisted" >&2
  exit 1
fi
