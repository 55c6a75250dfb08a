#!/usr/bin/env bash
# Builds everything and starts Korinta from build/bin (its program folder: the settings file,
# "yotei.dat" and "User.dat" are kept there).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
exec "$root/build/bin/Korinta"
