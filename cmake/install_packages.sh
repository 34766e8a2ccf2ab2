#!/usr/bin/env bash
# Installs the Debian packages Korvane builds with, when they are missing. Sourced by run.sh
# and test.sh.
# SPDX-License-Identifier: GPL-3.0-or-later
korvane_packages=(
  cmake ninja-build g++ ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libx11-dev
  liblapack-dev libblas-dev
  libfreeimage-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2
  clang libclang-rt-14-dev clang-format
)
# Only for the tests that open our files in an office suite (test.sh): the Writer and Calc of
# LibreOffice without their GUI, and the PDF tools that read its output. The clipboard tests
# run the program on an X server of their own and read the clipboard with xclip.
korvane_test_packages=(
  libreoffice-writer-nogui libreoffice-calc-nogui poppler-utils
  xvfb xclip
)

# Extra package names given as arguments are installed with the build's own.
korvane_install_packages() {
  local missing=()
  local pkg
  for pkg in "${korvane_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}
