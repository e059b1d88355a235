#!/usr/bin/env bash
# Rewrites the values pinned in tests/pinned/ (the full-road digest and the autoplayed
# hour's summary line) from the release build's own tests, and shows what changed. Run
# it when a change to the game's arithmetic is meant, then commit tests/pinned/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${PINSPIRAL_JOBS:-$(nproc)}"
cmake --preset default > /dev/null
cmake --build --preset default -j "$jobs" --target game_tests app_tests pinspiral

work=$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-pinned.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The tests write what they got into PINSPIRAL_PINNED_OUT, and fail where it is new.
PINSPIRAL_PINNED_OUT="$work" build/tests/game_tests --gtest_filter='FullRoadDigest.IsThePinnedDigest' > /dev/null || true
PINSPIRAL_PINNED_OUT="$work" build/tests/app_tests --gtest_filter='AutoplayedHour.*' > /dev/null || true

changed=0
for file in full-road-digest.txt autoplayed-hour.txt; do
  if [ ! -s "$work/$file" ]; then
    echo "refresh-pinned: the tests made no $file (see build/tests/*_tests)" >&2
    exit 1
  fi
  if [ -f "tests/pinned/$file" ] && cmp -s "$work/$file" "tests/pinned/$file"; then
    echo "refresh-pinned: $file unchanged"
    continue
  fi
  changed=1
  echo "refresh-pinned: $file changed:"
  if [ -f "tests/pinned/$file" ]; then
    # The summary is one JSON line: one member a line shows which ones moved.
    diff <(tr ',' '\n' < "tests/pinned/$file") <(tr ',' '\n' < "$work/$file") | grep '^[<>]' | head -40 || true
  fi
  cp "$work/$file" "tests/pinned/$file"
done
if ((changed)); then echo "refresh-pinned: commit tests/pinned/ with the change that moved them"; fi
