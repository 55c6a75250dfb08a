#!/usr/bin/env bash
# The client's heap tuning part by part, side by side (build/bench/bench_client_heap, one client
# per run): the start and the resident memory once the list is measured, then the time of one
# edit (an add and a delete through the dialog and the list command, each saving the store) and
# the memory after the session; with every part of the tuning, without each one in turn, and
# without any. Sizes as "entries:edits" (default 100000:3000 1000000:40); RUNS runs of each
# (default 3), medians.
#   scripts/heap-bench.sh [entries:edits ...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench="$root/build/bench/bench_client_heap"
[ -x "$bench" ] || { echo "build first (bash scripts/setup.sh)" >&2; exit 1; }
exec /usr/bin/python3 - "$bench" "${RUNS:-3}" "$@" <<'EOF'
import json, os, statistics, subprocess, sys

bench, runs = sys.argv[1], int(sys.argv[2])
sizes = [tuple(int(x) for x in a.split(":")) for a in sys.argv[3:]] or [(100000, 3000), (1000000, 40)]
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
parts = subprocess.run([bench, "--heap=list"], capture_output=True, text=True, env=env, check=True).stdout.split()
# With every part, without each one in turn (one part alone: without it is without any), without any.
variants = ["all"] + (["all-" + p for p in parts] if len(parts) > 1 else []) + ["none"]
print("%-14s %9s %9s %10s %9s %11s" % ("heap", "entries", "start ms", "start MiB", "edit ms", "edits MiB"), flush=True)
for entries, edits in sizes:
    for v in variants:
        got = []
        for _ in range(runs):
            out = subprocess.run([bench, "--heap=" + v, "--entries=%d" % entries, "--edits=%d" % edits,
                                  "--benchmark_format=json"], capture_output=True, text=True, env=env, check=True)
            got.append(json.loads(out.stdout)["benchmarks"][0])
        med = lambda key: statistics.median(b[key] for b in got)
        print("%-14s %9d %9.0f %10.1f %9.1f %11.1f" % (v, entries, med("start_ms"), med("start_MiB"), med("edit_ms"),
                                                      med("edits_MiB")))
        sys.stdout.flush()
EOF
