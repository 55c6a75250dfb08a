#!/usr/bin/env bash
# Installs what the build needs (when missing), then configures and builds into build/.
#   scripts/setup.sh                 everything: the programs, tools, tests, benchmarks and fuzz targets
#   scripts/setup.sh Korinta|Korinhub  that program and what it needs at run time only; a fresh
#                                    build/ is configured without tests, benchmarks and fuzz targets
#   scripts/setup.sh sanitized       everything but the benchmarks, built with gcc and the address
#                                    and undefined-behaviour sanitizers into build-asan/
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
program=${1:-}
sanitized=
case "$program" in
  "" | Korinta | Korinhub) ;;
  sanitized) build="$root/build-asan" program= sanitized=1 ;;
  *) echo "usage: scripts/setup.sh [Korinta|Korinhub|sanitized]" >&2; exit 2 ;;
esac

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev
          fonts-ipafont-gothic locales)
# Only the tests and benchmarks use these.
[ -n "$program" ] || packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick
                                dbus at-spi2-core python3-pyatspi python3-xlib iproute2 qt6-base-private-dev)
# The desktop tests' window manager and input method (ibus with mozc): where they cannot be
# installed, those tests skip and say so.
optional=()
[ -n "$program" ] || optional=(openbox ibus ibus-mozc mozc-server)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_optional=()
for p in "${optional[@]}"; do installed "$p" || missing_optional+=("$p"); done
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_optional[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]} ${missing_optional[*]}"
  as_root apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing_optional[@]}" ||
    echo "Not installed: ${missing_optional[*]} (the desktop tests that need them skip)"
fi
# The tests run under the Japanese user locale.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen
fi

# Configuring again is quick and picks up folders that joined the build since.
if [ -n "$sanitized" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DKORINTA_SANITIZE=ON -DKORINTA_BUILD_TESTS=ON -DKORINTA_BUILD_BENCHMARKS=OFF -DKORINTA_BUILD_FUZZ=ON >/dev/null
  cmake --build "$build" -j "$(nproc)"
elif [ -z "$program" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORINTA_BUILD_TESTS=ON -DKORINTA_BUILD_BENCHMARKS=ON -DKORINTA_BUILD_FUZZ=ON >/dev/null
  cmake --build "$build" -j "$(nproc)"
else
  # A build the test command made keeps its options; only the program is built.
  options=()
  [ -f "$build/CMakeCache.txt" ] ||
    options=(-DKORINTA_BUILD_TESTS=OFF -DKORINTA_BUILD_BENCHMARKS=OFF -DKORINTA_BUILD_FUZZ=OFF)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "$program"
fi
