#!/usr/bin/env bash
# Korinta in a real X session of an unprivileged user: a virtual screen with a window manager, a
# session bus and, for the input method, ibus with the mozc engine. The driver (desktop.py) types
# and clicks through the X server and reads the program's files.
#
#   bash tests/desktop/run.sh <folder of the built programs> <output folder> input-method|title-move
#
# Runs as root in process, mount and network namespaces of its own, with a /tmp of its own, like
# the e2e test. mozc refuses to run as root, so the session runs as a user that exists only in
# the namespace's /etc/passwd: nothing of the run outlives it or stays behind on the machine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
mode=$3
case "$mode" in input-method | title-move) ;; *) echo "usage: run.sh <bin> <out> input-method|title-move" >&2; exit 2 ;; esac

if [ -z "${KORINTA_DESKTOP_NS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare for namespaces of its own" >&2
    exit 77
  fi
  exec env KORINTA_DESKTOP_NS=1 unshare --net --mount --pid --fork --mount-proc bash "$0" "$bin" "$out" "$mode"
fi

for tool in Xvfb xdotool dbus-run-session setpriv; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "missing: python3-xlib (bash scripts/setup.sh installs it)" >&2; exit 1; }
# The window manager and the input method are installed where the machine's packages have them.
missing=()
command -v openbox >/dev/null || missing+=(openbox)
if [ "$mode" = input-method ]; then
  command -v ibus-daemon >/dev/null || missing+=(ibus)
  [ -x /usr/lib/ibus-mozc/ibus-engine-mozc ] || missing+=(ibus-mozc)
  [ -x /usr/lib/mozc/mozc_server ] || missing+=(mozc-server)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: not installed: ${missing[*]} (bash scripts/setup.sh installs them where it can)" >&2
  exit 77
fi

# The shared /tmp stays reachable as /mnt, for folders that lie below it.
mkdir -p /mnt
mount --bind /tmp /mnt
mount -t tmpfs -o mode=1777 tmpfs /tmp
below_mnt() { case "$1/" in /tmp/*) echo "/mnt/${1#/tmp/}" ;; *) echo "$1" ;; esac; }
here=$(below_mnt "$here") bin=$(below_mnt "$bin") out=$(below_mnt "$out")
# The X server's compiled keymaps are named by display number, and every run is display 0.
[ -d /var/lib/xkb ] && mount -t tmpfs -o mode=1777 tmpfs /var/lib/xkb

# The session's user, known only inside the namespace.
user=korinta-desktop
uid=
for n in $(seq 20000 20999); do
  if ! getent passwd "$n" >/dev/null && ! getent group "$n" >/dev/null; then uid=$n; break; fi
done
[ -n "$uid" ] || { echo "no free user id for the session's user" >&2; exit 1; }
home=/tmp/home
mkdir -m 700 "$home"
cp /etc/passwd /tmp/passwd
cp /etc/group /tmp/group
echo "$user:x:$uid:$uid::$home:/bin/sh" >>/tmp/passwd
echo "$user:x:$uid:" >>/tmp/group
mount --bind /tmp/passwd /etc/passwd
mount --bind /tmp/group /etc/group

# The program folder and the driver, the user's own.
run=/tmp/run
mkdir -p "$run/korinta" "$run/out"
cp "$bin/Korinta" "$run/korinta/"
for sub in skin help; do [ -d "$bin/$sub" ] && cp -r "$bin/$sub" "$run/korinta/"; done
cp "$here/desktop.py" "$here/../support/xsession.py" "$run/"
mkdir -m 700 /tmp/runtime
mkdir -m 1777 /tmp/.X11-unix
chown -R "$uid:$uid" "$home" "$run" /tmp/runtime

# Only what the session needs, and a sanitizer's options where a sanitizer build runs the test.
vars=(HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR=/tmp/runtime
      LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do [ -n "${!v:-}" ] && vars+=("$v=${!v}"); done
status=0
setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i "${vars[@]}" \
  dbus-run-session -- /usr/bin/python3 "$run/desktop.py" "$mode" "$run" || status=$?
rm -rf "${out:?}"/*
cp -r "$run/out/." "$out/" || true
exit "$status"
