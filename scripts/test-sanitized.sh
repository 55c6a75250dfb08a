#!/usr/bin/env bash
# Builds everything but the benchmarks with the address and undefined-behaviour sanitizers into
# build-asan/ and runs every test there. A memory error, a leak or undefined behaviour ends the
# program it happens in with an error, which fails its test; the report is in that test's output.
#   scripts/test-sanitized.sh [ctest options]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" sanitized
ctest --test-dir "$root/build-asan" --output-on-failure -j "$(nproc)" "$@"
