#!/usr/bin/env bash
# Runs a program in a real X window on a virtual screen and writes a screenshot:
#   bash scripts/xvfb-shot.sh <out.png> <seconds> <program> [args…]
# The picture is taken <seconds> after the start; then the program is ended.
set -euo pipefail
out=$1 wait=$2
shift 2
command -v Xvfb >/dev/null && command -v import >/dev/null || {
  echo "needs Xvfb and imagemagick's import (apt-get install xvfb imagemagick)" >&2
  exit 1
}
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" &
prog=$!
sleep "$wait"
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window root "$out"
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
echo "wrote $out"
