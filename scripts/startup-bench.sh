#!/usr/bin/env bash
# Start-up to the first paint and resident memory of build/bin/Korinta against the floor program,
# on a virtual X screen, at 1,000, 10,000 and 100,000 entries (or the sizes given), on a store in
# the written shape and on one with an entry in a hundred of another shape (STORES, RUNS: see the
# script).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ -x "$root/build/bin/Korinta" ] && [ -x "$root/build/bench/floor/startup_floor" ] ||
  { echo "build first (bash scripts/setup.sh)" >&2; exit 1; }
exec /usr/bin/python3 "$root/scripts/startup-bench.py" "$@"
