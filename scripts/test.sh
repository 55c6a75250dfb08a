#!/usr/bin/env bash
# Builds everything and runs every test, then builds and runs them again under the address and
# undefined-behaviour sanitizers (scripts/test-sanitized.sh). Fails when either run fails.
#   scripts/test.sh [ctest options]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
status=0
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" "$@" || status=$?
bash "$root/scripts/test-sanitized.sh" "$@" || status=$?
exit "$status"
