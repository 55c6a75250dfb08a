#!/usr/bin/env bash
# Builds Korinta (and only what it needs: no tests, benchmarks or fuzz targets) and starts it
# from build/bin (its program folder: the settings file, "yotei.dat" and "User.dat" are kept
# there, with the skins and the help page the build copies beside it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" Korinta
exec "$root/build/bin/Korinta"
