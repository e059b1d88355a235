#!/usr/bin/env bash
# Builds the game and starts it; every argument goes to pinspiral (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target pinspiral -j "$(nproc)"
exec ./build/pinspiral "$@"
