#!/usr/bin/env bash
# Builds the game and starts it in a window; every argument goes to pinspiral (try
# --help). On a machine without a display and without arguments it plays ten minutes
# headless instead and prints the summary line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target pinspiral -j "$(nproc)"
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display here; playing 10 minutes headless (pinspiral --headless --seconds 600)" >&2
  exec ./build/pinspiral --headless --seconds 600
fi
exec ./build/pinspiral "$@"
