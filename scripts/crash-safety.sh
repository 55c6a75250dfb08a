#!/usr/bin/env bash
# Kills a saver with SIGKILL at random moments of its saves of a 10,000-line store, [count]
# times (default 1000), and reports the whole old and whole new files and the temporary files
# left. The seed comes from KORINTA_CRASH_SEED, or is random and printed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-1000}
build="$root/build"
if [ ! -f "$build/build.ninja" ]; then bash "$root/scripts/setup.sh" || exit 1; fi
cmake --build "$build" --target rtl_crash_safety_test crash_saver >/dev/null || exit 1
KORINTA_CRASH_KILLS=$count "$build/tests/rtl_crash_safety_test" --gtest_brief=1
