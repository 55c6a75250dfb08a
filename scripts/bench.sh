#!/usr/bin/env bash
# Builds everything and runs every benchmark program under build/bench (or those named).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
cd "$root/build/bench"
for b in ${@:-*}; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # programs only, not the CMakeFiles folder
  echo "== $b"
  "./$b" --benchmark_min_time=0.2
done
