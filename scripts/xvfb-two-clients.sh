#!/usr/bin/env bash
# Korinhub and two Korintas (each in its own program folder) in real X windows under Xvfb: an
# entry added through client A's entry dialog with real input, then deleted from client B; both
# "yotei.dat" files are compared after each step and screenshots are taken.
#
#   bash scripts/xvfb-two-clients.sh [output folder]     (default: build/two-clients)
#
# Runs in a network namespace of its own when it can (root and unshare), so that Korinhub's
# first listen on its stored port cannot meet another program's socket.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/two-clients}
out=$(mkdir -p "$out" && cd "$out" && pwd)

if [ -z "${KORINTA_NETNS:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
  exec env KORINTA_NETNS=1 unshare -n bash -c 'ip link set lo up && exec bash "$0" "$1"' "$0" "$out"
fi

for tool in Xvfb xdotool import ss; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$root/build/bin/Korinta" ] || { echo "build first: bash scripts/setup.sh" >&2; exit 1; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Waits up to 20 s for a command to succeed.
wait_for() {
  local what=$1; shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  echo "timed out waiting for: $what" >&2
  import -window root "$out/timed-out.png" 2>/dev/null || true
  exit 1
}

# Xvfb picks a free display and tells it on a pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1700x560x24 -nolisten tcp 2>"$out/xvfb.log")
read -r -u 3 display
export DISPLAY=":$display"
pids+=("$(pgrep -n -x Xvfb)")
echo "Xvfb on $DISPLAY"

# A free port for Korinhub.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

for c in A B; do
  rm -rf "$out/$c"
  cp -r "$root/build/bin" "$out/$c"
  rm -f "$out/$c/yotei.dat"
done
x_of() { [ "$1" = A ] && echo 0 || echo 700; }
for c in A B; do
  printf '[Window]\r\nPos.X=%s\r\nPos.Y=0\r\n[NetWork]\r\nServer=127.0.0.1\r\nPort=%s\r\nLocal=0\r\n' \
    "$(x_of $c)" "$port" >"$out/$c/Korinta.ini"
  : >"$out/$c/User.dat"
done

export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# Korinhub from a folder of its own, with a settings file so that it asks nothing; it listens
# on its default port first, then on the free one typed into its port box.
hub="$out/hub"
rm -rf "$hub" && mkdir -p "$hub" && cp "$root/build/bin/Korinhub" "$hub/"
printf '[NetWork]\r\nServer=127.0.0.1\r\n' >"$hub/Korinta.ini"
"$hub/Korinhub" >"$out/hub.log" 2>&1 &
pids+=($!)
hubpid=$!
hubwin=$(xdotool search --all --sync --pid "$hubpid" --name 'Korinta用サーバ' | head -1)
listening() { ss -ltn "sport = :$1" | grep -q LISTEN; }
wait_for "Korinhub on its default port" listening 901
xdotool windowmap --sync "$hubwin" 2>/dev/null || true
xdotool windowmove --sync "$hubwin" 1400 0
# 待機終了, the port typed into Edit1, 待機状態.
xdotool mousemove --window "$hubwin" 165 52 click 1
wait_for "Korinhub to stop" bash -c "! ss -ltn 'sport = :901' | grep -q LISTEN"
xdotool mousemove --window "$hubwin" 132 18 click 1
xdotool windowfocus --sync "$hubwin"
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "$port"
xdotool mousemove --window "$hubwin" 85 52 click 1
wait_for "Korinhub on port $port" listening "$port"
echo "Korinhub listens on $port"

declare -A pid win
for c in A B; do
  (cd "$out/$c" && exec ./Korinta >"$out/$c.log" 2>&1) &
  pid[$c]=$!
  pids+=("${pid[$c]}")
  win[$c]=$(xdotool search --all --sync --onlyvisible --pid "${pid[$c]}" --name 'Korinta' | head -1)
done
connections() { [ "$(ss -tnH state established "dport = :$port" | wc -l)" -ge 2 ]; }
wait_for "both clients connected" connections
for c in A B; do xdotool windowmove --sync "${win[$c]}" "$(x_of $c)" 0; done
sleep 0.5  # the windows repaint after the move
import -window root "$out/0-connected.png"

# A: a double click on a day of the monthly calendar opens the entry dialog.
xdotool mousemove --window "${win[A]}" 110 170 click --repeat 2 --delay 80 1
dialog=$(xdotool search --all --sync --onlyvisible --pid "${pid[A]}" --name '予定入力' | head -1)
xdotool windowfocus --sync "$dialog"
# The person box has the focus: a name, Enter to the text box, the text, then 反映.
xdotool type --delay 30 "Alice"
xdotool key Return
xdotool type --delay 30 "Meeting"
import -window root "$out/1-dialog.png"
# The dialog opened inside the calendar's second press: a first click on a free spot of the
# dialog ends that press, then 反映.
xdotool mousemove --window "$dialog" 150 40 click 1 sleep 0.2 mousemove --window "$dialog" 230 114 sleep 0.2 click 1

has_line() { grep -q "$2" "$out/$1/yotei.dat" 2>/dev/null; }
wait_for "the entry in A's store" has_line A 'AliceMeeting'
wait_for "the entry in B's store" has_line B 'AliceMeeting'
sleep 0.5
cmp "$out/A/yotei.dat" "$out/B/yotei.dat"
echo "after the add, both yotei.dat:"; cat -A "$out/A/yotei.dat"
import -window root "$out/2-added.png"

# B: the entry's list line selected, then the delete button of the toolbar.
xdotool mousemove --window "${win[B]}" 300 74 click 1
xdotool mousemove --window "${win[B]}" 55 36 sleep 0.2 click 1
empty() { [ -f "$out/$1/yotei.dat" ] && [ ! -s "$out/$1/yotei.dat" ]; }
wait_for "the entry gone from A's store" empty A
wait_for "the entry gone from B's store" empty B
sleep 0.5
cmp "$out/A/yotei.dat" "$out/B/yotei.dat"
echo "after the delete from B, both yotei.dat are empty"
import -window root "$out/3-deleted.png"
echo "screenshots in $out"
