#!/usr/bin/env bash
# Pictures of Korinta's chrome and skins in real X windows on a virtual screen, in
# build/artifacts/ (one run of the program, driven with xdotool):
#   chrome-main.png      the main window with the default skin (shaped strip, three buttons)
#   chrome-rolled.png    the same window rolled up to its title strip
#   chrome-fortune.png   the fortune panel's box
#   chrome-jump.png      the jump dialog
#   chrome-settings.png  the settings dialog from the toolbar
#   chrome-skin.png      the skin dialog as it opens
#   chrome-skin-load.png the skin dialog with the second skin picked and loaded
#   chrome-second.png    the main window with the second skin applied
#   chrome-jump-second.png, chrome-settings-second.png  the two dialogs in the second skin
#   chrome-entry.png     the entry dialog in the second skin (a double click on a day)
#   chrome-daysheet.png  the day sheet in the centre (the toolbar's first button)
# The second skin is drawn by skinart into the run's folder only.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/bin"
art="$root/build/artifacts"
[ -x "$bin/Korinta" ] && [ -x "$bin/skinart" ] || { echo "build Korinta and skinart first" >&2; exit 1; }
for tool in Xvfb import xdotool; do
  command -v "$tool" >/dev/null || { echo "needs Xvfb, imagemagick's import and xdotool" >&2; exit 1; }
done
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

dir="$art/korinta-chrome"
rm -rf "$dir"
mkdir -p "$dir"
cp "$bin/Korinta" "$dir/"
cp -r "$bin/skin" "$bin/help" "$dir/"
QT_QPA_PLATFORM=offscreen "$bin/skinart" "$dir" Rose 150 >/dev/null 2>&1
y=$(date +%Y) m=$(date +%m)
printf '%s\r\n' "$y,$y,$m,03,,,[山田年休]" "$y,$y,$m,08,,,[佐藤出張]" "$y,$y,$m,17,,,[高橋午後半休]" \
  | iconv -f UTF-8 -t CP932 > "$dir/yotei.dat"
printf '[NetWork]\r\nLocal=1\r\n' > "$dir/Korinta.ini"

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
prog=
trap '[ -n "$prog" ] && kill "$prog" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
number=
read -r -t 30 number <"$fifo" || true
[ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
QT_QPA_PLATFORM=xcb "$dir/Korinta" &
prog=$!

# The window of a title (the newest one when several match), its left and top.
window() { xdotool search --sync --onlyvisible --name "$1" | tail -1; }
# The same, or nothing when no such window comes within three seconds.
maybe_window() {
  local i w
  for i in 1 2 3 4 5 6; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.5
  done
  return 0
}
origin() { xdotool getwindowgeometry "$1" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}'; }
# Clicks (or double-clicks with 2) at a point of a window.
click() {
  local w=$1 x=$2 y=$3 n=${4:-1} ox oy
  read -r ox oy < <(origin "$w")
  xdotool mousemove $((ox + x)) $((oy + y)) click --repeat "$n" --delay 80 1
  sleep 0.7
}
shot() { import -window root "$art/$1"; echo "wrote $art/$1"; }

sleep 3
main=$(window "Korinta")
shot chrome-main.png

click "$main" 607 11           # the roll button
shot chrome-rolled.png
click "$main" 607 11           # down again (450)

click "$main" 587 230 2        # the fortune panel
shot chrome-fortune.png
xdotool key Return; sleep 0.7

click "$main" 170 58           # the month caption's jump button
shot chrome-jump.png
xdotool key Escape; sleep 0.7

settings() {
  click "$main" 135 37         # the toolbar's settings button
  local w
  w=$(window "^設定$")
  shot "$1"
  click "$w" 350 185           # its close button
}
settings chrome-settings.png

click "$main" 158 37           # the toolbar's skin button
skin=$(window "^スキン設定$")
shot chrome-skin.png
click "$skin" 430 62           # the skin name
xdotool key ctrl+a type Rose
xdotool key Return; sleep 0.7  # load
shot chrome-skin-load.png
click "$skin" 533 146          # apply
shot chrome-second.png

click "$main" 170 58
shot chrome-jump-second.png
xdotool key Escape; sleep 0.7
settings chrome-settings-second.png

click "$main" 60 200 2         # a day of the monthly calendar
entry=$(maybe_window "^予定入力$")
if [ -n "$entry" ]; then
  shot chrome-entry.png
  xdotool key Escape; sleep 0.7  # Esc in the person box, which has the focus
else
  echo "the entry dialog did not open (the new-entry command is not built here)" >&2
fi

click "$main" 10 37            # the toolbar's first button: the day sheet
shot chrome-daysheet.png
