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
# The server picks a display no other server holds and writes its number to the pipe once it
# accepts connections.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
number=
read -r -t 30 number <"$fifo" || true
[ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=:$number
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" &
prog=$!
sleep "$wait"
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window root "$out"
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
echo "wrote $out"
