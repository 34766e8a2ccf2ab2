#!/usr/bin/env bash
# Installs what is missing, builds Korvane and starts it: ./run.sh [file]
# SPDX-License-Identifier: GPL-3.0-or-later
set -euo pipefail
cd "$(dirname "$0")"
source cmake/install_packages.sh
korvane_install_packages

# KORVANE_JOBS caps the parallel jobs (several builds on one machine), as in ./test.sh.
jobs=${KORVANE_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1  # debug info alone must not tie cache entries to this folder
cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target Korvane korvane KorvaneEd KorvaneCalculator KorvaneUpdater

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if [ "${1:-}" = "FileConvert" ]; then
    export QT_QPA_PLATFORM=offscreen
  else
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): Korvane needs a desktop session." >&2
    echo "Only 'FileConvert <file>' runs without one." >&2
    exit 1
  fi
fi
exec build/bin/Korvane "$@"
