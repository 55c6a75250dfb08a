#!/usr/bin/env bash
# Builds everything and starts Korinta from build/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
if [ -x "$root/build/bin/Korinta" ]; then
  exec "$root/build/bin/Korinta"
fi
echo "Korinta is not part of the build yet: everything else was built into $root/build."
