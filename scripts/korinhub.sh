#!/usr/bin/env bash
# Builds everything and starts Korinhub from build/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
exec "$root/build/bin/Korinhub"
