#!/usr/bin/env bash
# Korinhub and three Korintas in real X windows, driven through the X server.
#
#   bash tests/e2e/run.sh <folder of the built programs> <output folder>
#
# Runs in network and mount namespaces of its own (root and unshare), so that Korinhub's port and
# the X server's sockets are the test's own, and on a session bus of its own, whose
# accessibility bus lets the driver read every window's lists.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)

if [ -z "${KORINTA_NETNS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare for namespaces of its own" >&2
    exit 77
  fi
  exec env KORINTA_NETNS=1 unshare --net --mount bash "$0" "$bin" "$out"
fi

for tool in Xvfb xdotool dbus-run-session ip; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
ip link set lo up
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
exec dbus-run-session -- /usr/bin/python3 "$here/three_clients.py" "$bin" "$out"
