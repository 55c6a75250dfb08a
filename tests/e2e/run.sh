#!/usr/bin/env bash
# Korinhub and three Korintas in real X windows, driven through the X server.
#
#   bash tests/e2e/run.sh <folder of the built programs> <output folder>
#
# Runs in a network namespace of its own (root and unshare), so that Korinhub's port is the
# test's own, and on a session bus of its own, whose accessibility bus lets the driver read
# every window's lists.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)

if [ -z "${KORINTA_NETNS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare for a network namespace of its own" >&2
    exit 77
  fi
  exec env KORINTA_NETNS=1 unshare -n bash "$0" "$bin" "$out"
fi

for tool in Xvfb xdotool dbus-run-session ip; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
ip link set lo up
exec dbus-run-session -- /usr/bin/python3 "$here/three_clients.py" "$bin" "$out"
