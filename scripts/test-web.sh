#!/usr/bin/env bash
# The browser tests: builds the web version (scripts/web.sh --build-only) and the native
# game it is compared with, installs chromium and the test driver (puppeteer-core, into
# tests/web/node_modules from its package-lock), then runs tests/web/run-tests.mjs in
# headless chromium with its software WebGL 2. The last line says "N passed, N failed";
# the exit status is non-zero on any failure. Works on a fresh Debian 12 machine as root.
#   PINSPIRAL_WEB_SECONDS=60 bash scripts/test-web.sh   a shorter autoplayed run to compare
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The browser, and node with npm (a node of its own that brings npm counts too).
missing=()
command -v chromium > /dev/null || missing+=(chromium)
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

bash scripts/web.sh --build-only
# The release build's own settings (ccache when installed comes with them).
cmake --preset default > /dev/null
cmake --build --preset default -j "${PINSPIRAL_JOBS:-$(nproc)}" --target pinspiral

(cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; })

shots=()
[ -n "${PINSPIRAL_WEB_SHOTS:-}" ] && shots=(--shots "$PINSPIRAL_WEB_SHOTS")
exec node tests/web/run-tests.mjs --site build-web --native build/pinspiral \
  --reference docs/screenshots/fresh.png --probe build/web/pinspiral_by_value_tail_call.js --seconds "${PINSPIRAL_WEB_SECONDS:-3600}" "${shots[@]}"
