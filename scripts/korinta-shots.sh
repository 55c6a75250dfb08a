#!/usr/bin/env bash
# Pictures of Korinta in a real X window on a virtual screen, in build/artifacts/:
#   korinta-main.png      the main window with a few entries of this month (local mode)
#   korinta-settings.png  the first start without a settings file: the settings dialog
# Each runs a copy of the program in a folder of its own, so build/bin keeps no data files.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/bin"
art="$root/build/artifacts"
[ -x "$bin/Korinta" ] || { echo "build Korinta first (bash scripts/setup.sh)" >&2; exit 1; }
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

folder() {
  local dir="$art/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$bin/Korinta" "$dir/"
  cp -r "$bin/skin" "$bin/help" "$dir/"
  echo "$dir"
}

main=$(folder korinta-main)
y=$(date +%Y) m=$(date +%m)
printf '%s\r\n' \
  "$y,$y,$m,03,,,[山田年休]" "$y,$y,$m,08,,,[佐藤出張]" "$y,$y,$m,08,,,[鈴木午前半休]" \
  "$y,$y,$m,17,,,[高橋午後半休]" "$y,$y,$m,22,,,[伊藤午前出張]" "$y,$y,$m,24,,,[田中年休]" \
  | iconv -f UTF-8 -t CP932 > "$main/yotei.dat"
printf '[NetWork]\r\nLocal=1\r\n' > "$main/Korinta.ini"
bash "$root/scripts/xvfb-shot.sh" "$art/korinta-main.png" 3 "$main/Korinta"

settings=$(folder korinta-settings)
bash "$root/scripts/xvfb-shot.sh" "$art/korinta-settings.png" 3 "$settings/Korinta"
