#!/usr/bin/env bash
# Calls go down the layers, never up: a file includes nothing of a folder above its own.
# Run by test.sh; prints each include that reaches up and fails when there is one.
# SPDX-License-Identifier: GPL-3.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# folder  pattern of the project folders it may not include
rules=(
  "numlib|^(?!numlib/)"
  "platform|^(?!platform/)"
  "numeric|^(?!(numeric|numlib|platform)/)"
  "services|^(shell|worksheet|report|launch|analyses|calculator|calcapp|updater)/"
  "worksheet|^(shell|graphics|analyses|calculator|calcapp|updater)/"
  "report|^(shell|analyses|calculator|calcapp|updater)/"
  "launch|^(shell|analyses|calculator|calcapp|updater)/"
)
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  pattern=${rule#*|}
  while IFS= read -r hit; do
    echo "error: $hit reaches above $folder/" >&2
    status=1
  done < <(grep -rnoP '^#include "\K[^"]+' "$folder" --include='*.cpp' --include='*.h' |
    while IFS=: read -r file line target; do
      # Only project folders count; system and Qt headers use angle brackets.
      if [[ $target == */* ]] && grep -qP "$pattern" <<<"$target"; then
        echo "$file:$line includes \"$target\""
      fi
    done)
done
exit $status
