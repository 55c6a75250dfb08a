#!/usr/bin/env bash
# Builds Korinhub (and only what it needs: no tests, benchmarks or fuzz targets) and starts it
# from build/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" Korinhub
exec "$root/build/bin/Korinhub"
