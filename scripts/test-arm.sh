#!/usr/bin/env bash
# The game's code on 64-bit ARM: cross-builds the engine, the game and every test that
# needs no window with Debian's g++-aarch64-linux-gnu, runs the tests under qemu-aarch64,
# then checks that a headless run gives the same summary line and the same files on
# 64-bit ARM as on this machine, and in the browser when build-web/ holds its build.
# Expects the native build in build/ (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
start=$(date +%s)

# Only the header-only libraries are shared with the build machine, from a folder that
# holds nothing else (its /usr/include would shadow the ARM C library's headers).
mkdir -p build/arm64-headers
ln -sfn /usr/include/nlohmann build/arm64-headers/nlohmann
ln -sfn /usr/include/glm build/arm64-headers/glm

cmake --preset arm64
cmake --build --preset arm64 -j "$jobs"
# The full-road digest test runs once, below, where its result is compared; the
# autoplayed hour, which takes minutes under emulation, is played on ARM below too and
# compared line for line and file for file with the native one.
ctest --preset arm64 -j "$jobs" -E '^FullRoadDigest\.|^AutoplayedHour\.'

# Same autoplayed hour, fresh data directories: the line (with what the HUD shows) and
# the files must match to the byte.
args=(--headless --seconds "${PINSPIRAL_CROSS_SECONDS:-3600}" --autoplay greedy --tap-rate 1 --seed 7 --dump-hud)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/pinspiral "${args[@]}" --data-dir "$work/x86-64" > "$work/x86-64.txt"
qemu-aarch64 -L /usr/aarch64-linux-gnu build/arm64/pinspiral "${args[@]}" --data-dir "$work/arm64" > "$work/arm64.txt"
status=0
if ! cmp -s "$work/x86-64.txt" "$work/arm64.txt"; then
  echo "cross-check: the summary lines differ" >&2
  diff "$work/x86-64.txt" "$work/arm64.txt" >&2 || true
  status=1
fi
for file in playerdata.json prefs.json; do
  if ! cmp -s "$work/x86-64/$file" "$work/arm64/$file"; then
    echo "cross-check: $file differs between x86-64 and 64-bit ARM" >&2
    status=1
  fi
done
# The heaviest play (a full road for ten minutes): every ball's place to the bit.
PINSPIRAL_DIGEST_FILE="$work/x86-64.digest" build/tests/game_tests --gtest_filter='FullRoadDigest.*' > /dev/null
PINSPIRAL_DIGEST_FILE="$work/arm64.digest" qemu-aarch64 -L /usr/aarch64-linux-gnu build/arm64/tests/game_tests \
  --gtest_filter='FullRoadDigest.*' > /dev/null
if ! cmp -s "$work/x86-64.digest" "$work/arm64.digest"; then
  echo "cross-check: the full road's state differs between x86-64 and 64-bit ARM" >&2
  diff "$work/x86-64.digest" "$work/arm64.digest" | head -20 >&2 || true
  status=1
fi
# The browser build plays the same hour in chromium, when it has been built and its test
# driver installed (scripts/test-web.sh): its line and files must match too.
if [ -f build-web/pinspiral.wasm ] && [ -d tests/web/node_modules/puppeteer-core ] && command -v chromium > /dev/null; then
  if ! node tests/web/run-tests.mjs --site build-web --native build/pinspiral --reference docs/screenshots/fresh.png \
       --seconds "${PINSPIRAL_CROSS_SECONDS:-3600}" --only "autoplayed hour" > "$work/wasm.txt"; then
    echo "cross-check: the browser's run differs from x86-64's" >&2
    cat "$work/wasm.txt" >&2
    status=1
  else
    echo "cross-check: the browser (wasm) agrees too"
  fi
fi
if [ "$status" -ne 0 ]; then exit "$status"; fi
echo "cross-check: x86-64 and 64-bit ARM agree: $(cat "$work/arm64.txt")"
echo "cross-check: the full road agrees: $(head -2 "$work/arm64.digest" | tr '\n' ' ')"
echo "64-bit ARM part: $(( $(date +%s) - start )) s"
