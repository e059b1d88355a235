#!/usr/bin/env bash
# The game's code on 64-bit ARM: cross-builds the engine, the game and the tests whose
# results hang on the machine's arithmetic with Debian's g++-aarch64-linux-gnu, runs
# them under qemu-aarch64, then checks that a headless hour gives the same summary line
# and the same files on 64-bit ARM as on this machine, and ten minutes of a fully grown
# road the same digest; and in the browser when build-web/ holds its build. Expects the native release build in build/ (scripts/test.sh).
#
#   bash scripts/test-arm.sh          both parts
#   bash scripts/test-arm.sh build    the cross build only
#   bash scripts/test-arm.sh check    the emulated tests and the comparisons only
#   bash scripts/test-arm.sh hour DIR the emulated hour alone, into DIR (DIR/arm64.txt,
#                                     DIR/arm64/, and DIR/done when it has ended); a
#                                     later check with PINSPIRAL_ARM_HOUR_DIR=DIR waits
#                                     for it instead of playing it (scripts/test.sh plays
#                                     it while the fuzzers run)
#
# What runs under emulation, and why: emulation is there to catch a different result on
# the phones' processor, so it runs what computes the game's numbers (prices, incomes,
# money text, IntMath, splines and followers, physics, tweens, transforms, the sound
# synthesis, the float text of the saves, the roads, ball looks, camera steps and the
# full-road digest) and the byte-for-byte comparisons. The HUD, the command line, ads, analytics,
# files, frame tasks and threads are the same logic on both machines (and qemu does not
# model ARM's memory ordering); they run natively in the release and sanitiser builds.
set -euo pipefail
cd "$(dirname "$0")/.."

part="${1:-all}"
jobs="${PINSPIRAL_JOBS:-$(nproc)}"
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

if [ "$part" = all ] || [ "$part" = build ]; then
  bash scripts/install-deps.sh
  # Only the header-only libraries are shared with the build machine, from a folder that
  # holds nothing else (its /usr/include would shadow the ARM C library's headers).
  mkdir -p build/arm64-headers
  ln -sfn /usr/include/nlohmann build/arm64-headers/nlohmann
  ln -sfn /usr/include/glm build/arm64-headers/glm
  cmake --preset arm64
  # The cross build has only the test files that compute the game's numbers
  # (PINSPIRAL_EMULATED_TESTS in tests/CMakeLists.txt).
  cmake --build --preset arm64 -j "$jobs"
fi
# The autoplayed hour (the same command line as the pinned one), fresh data directories:
# the line (with what the HUD shows) and the files must match to the byte.
args=(--headless --seconds "${PINSPIRAL_CROSS_SECONDS:-3600}" --autoplay greedy --tap-rate 1 --seed 7 --dump-hud)
if [ "$part" = hour ]; then
  dir="${2:?usage: test-arm.sh hour DIR}"
  code=0
  "${qemu[@]}" build/arm64/pinspiral "${args[@]}" --data-dir "$dir/arm64" > "$dir/arm64.txt" &
  child=$!
  trap 'kill "$child" 2>/dev/null || true' TERM INT
  wait "$child" || code=$?
  echo "$code" > "$dir/done"
  exit "$code"
fi
if [ "$part" != all ] && [ "$part" != check ]; then
  [ "$part" = build ] && exit 0
  echo "usage: test-arm.sh [build|check|hour DIR]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-arm.XXXXXX")
hour_pid=""
cleanup() {
  if [ -n "$hour_pid" ]; then kill "$hour_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The emulated hour is the longest single run, so it plays while the emulated tests run,
# or has been playing since the cross build (PINSPIRAL_ARM_HOUR_DIR).
hour_dir="${PINSPIRAL_ARM_HOUR_DIR:-}"
if [ -z "$hour_dir" ]; then
  hour_dir="$work"
  bash "$0" hour "$hour_dir" &
  hour_pid=$!
fi

status=0
# The full-road digest runs once under emulation, against the pinned value, and leaves
# its text for the comparison below (its second, same-process run is native only).
export PINSPIRAL_DIGEST_FILE="$work/arm64.digest"
ctest --preset arm64 -j "$jobs" -E '^FullRoadDigest\.TheSameRun' || status=1
unset PINSPIRAL_DIGEST_FILE

build/pinspiral "${args[@]}" --data-dir "$work/x86-64" > "$work/x86-64.txt"
PINSPIRAL_DIGEST_FILE="$work/x86-64.digest" build/tests/game_tests --gtest_filter='FullRoadDigest.IsThePinnedDigest' \
  > /dev/null || true
if [ -n "$hour_pid" ]; then wait "$hour_pid" || true; hour_pid=""; fi
while [ ! -f "$hour_dir/done" ]; do sleep 1; done
if [ "$(cat "$hour_dir/done")" != 0 ]; then echo "cross-check: the emulated hour failed" >&2; status=1; fi

if ! cmp -s "$work/x86-64.txt" "$hour_dir/arm64.txt"; then
  echo "cross-check: the summary lines differ" >&2
  diff "$work/x86-64.txt" "$hour_dir/arm64.txt" >&2 || true
  status=1
fi
for file in playerdata.json prefs.json; do
  if ! cmp -s "$work/x86-64/$file" "$hour_dir/arm64/$file"; then
    echo "cross-check: $file differs between x86-64 and 64-bit ARM" >&2
    status=1
  fi
done
# The heaviest play (a full road for ten minutes): every ball's place to the bit.
if [ ! -s "$work/arm64.digest" ] || ! cmp -s "$work/x86-64.digest" "$work/arm64.digest"; then
  echo "cross-check: the full road's state differs between x86-64 and 64-bit ARM" >&2
  diff "$work/x86-64.digest" "$work/arm64.digest" 2>&1 | head -20 >&2 || true
  status=1
fi
# The browser build plays the same hour in chromium, when it has been built and its test
# driver installed (scripts/test-web.sh): its line and files must match too.
if [ "${PINSPIRAL_CROSS_WEB:-1}" != 0 ] && [ -f build-web/pinspiral.wasm ] && [ -d tests/web/node_modules/puppeteer-core ] && command -v chromium > /dev/null; then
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
echo "cross-check: x86-64 and 64-bit ARM agree: $(cat "$hour_dir/arm64.txt")"
echo "cross-check: the full road agrees: $(head -2 "$work/arm64.digest" | tr '\n' ' ')"
