#!/usr/bin/env bash
# Korinhub and three Korintas in real X windows, driven through the X server.
#
#   bash tests/e2e/run.sh <folder of the built programs> <output folder>
#
# Runs in network, mount and process namespaces of its own (root and unshare) with a /tmp of its
# own, so that Korinhub's port, the X server's display, lock, sockets and keymaps and the
# accessibility bus are the test's own: several runs at once never meet, no lock a killed run
# left behind is in the way, and no program outlives the run. A session bus of its own carries
# the accessibility bus through which the driver reads every window's lists.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)

if [ -z "${KORINTA_NETNS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare for namespaces of its own" >&2
    exit 77
  fi
  exec env KORINTA_NETNS=1 unshare --net --mount --pid --fork --mount-proc bash "$0" "$bin" "$out"
fi

for tool in Xvfb xdotool dbus-run-session ip; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
ip link set lo up
# The shared /tmp stays reachable as /mnt, for folders that lie below it.
mkdir -p /mnt
mount --bind /tmp /mnt
mount -t tmpfs -o mode=1777 tmpfs /tmp
below_mnt() { case "$1/" in /tmp/*) echo "/mnt/${1#/tmp/}" ;; *) echo "$1" ;; esac; }
here=$(below_mnt "$here") bin=$(below_mnt "$bin") out=$(below_mnt "$out")
# The X server's compiled keymaps are named by display number, and every run is display 0.
[ -d /var/lib/xkb ] && mount -t tmpfs tmpfs /var/lib/xkb
mkdir -m 700 /tmp/runtime
export XDG_RUNTIME_DIR=/tmp/runtime
exec dbus-run-session -- /usr/bin/python3 "$here/three_clients.py" "$bin" "$out"
