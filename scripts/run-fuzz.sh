#!/usr/bin/env bash
# Fuzzes the three loaders (the save, the preferences, the scene file) for SECONDS each
# (default 60). Builds the fuzz targets of the asan preset; each target runs in a temporary folder of its own
# (its corpus copy, its data files, its log), removed afterwards, on a copy of its seed
# corpus under fuzz/corpus/, side by side when the machine has more than one core. Prints
# one summary line per target and exits non-zero on any finding; findings are kept in
# build/asan/findings/.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: scripts/run-fuzz.sh [SECONDS]" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# name:corpus:max_len. Each max_len lies past its loader's size cap, so the fuzzer can
# cross it: the save's cap comes from the scene (about 256 KiB for the shipped one), the
# preferences' is 64 KiB, the scene file's 1 MiB.
targets=(
  "save_loader_fuzz:save:300000"
  "prefs_loader_fuzz:prefs:70000"
  "scene_loader_fuzz:scene:1100000"
)

# The sanitiser build (clang) holds the fuzz targets beside the tests; scripts/test.sh has
# built it already, so this builds nothing more there.
cmake --preset asan >/dev/null
cmake --build --preset asan --target save_loader_fuzz prefs_loader_fuzz scene_loader_fuzz \
  -j "${PINSPIRAL_JOBS:-$(nproc)}" >/dev/null

findings="$root/build/asan/findings"
mkdir -p "$findings"
runs=()
trap 'for d in "${runs[@]}"; do rm -rf "$d"; done' EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# Runs one target in its own folder; its log stays there and only its summary is printed.
run_one() {
  local name="$1" corpus="$2" max_len="$3" work="$4"
  mkdir -p "$work/corpus" "$work/tmp"
  cp -r "fuzz/corpus/$corpus/." "$work/corpus/"
  # The shipped scene is a seed as it stands, never a copy that could drift from it.
  if [[ "$corpus" == scene ]]; then cp assets/scene.json "$work/corpus/shipped-scene.json"; fi
  local status=0
  # TMPDIR points into the run's folder, so whatever the target makes goes with it.
  TMPDIR="$work/tmp" "$root/build/asan/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" \
    -artifact_prefix="$findings/$name-" -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

jobs=1
if (($(nproc) > 1)); then jobs=${#targets[@]}; fi
pids=()
for entry in "${targets[@]}"; do
  IFS=: read -r name corpus max_len <<<"$entry"
  work="$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-fuzz-$name.XXXXXX")"
  runs+=("$work")
  if ((jobs > 1)); then
    run_one "$name" "$corpus" "$max_len" "$work" &
    pids+=($!)
  else
    run_one "$name" "$corpus" "$max_len" "$work"
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done

failed=0
i=0
for entry in "${targets[@]}"; do
  IFS=: read -r name corpus max_len <<<"$entry"
  work="${runs[$i]}"
  i=$((i + 1))
  status="$(cat "$work/status" 2>/dev/null || echo 1)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)"
  peak="$(sed -n 's/^stat::peak_rss_mb: *//p' "$work/log" | tail -1)"
  size="$(find "$work/corpus" -type f | wc -l)"
  if [[ "$status" == 0 ]]; then
    echo "run-fuzz: $name: no findings in ${seconds}s (${execs:-?} runs, corpus $size, peak ${peak:-?} MB)"
  else
    failed=1
    echo "run-fuzz: $name: finding (exit $status) after ${execs:-?} runs; inputs in $findings"
    # The lines that say what was found, not the progress before them.
    grep -E 'ERROR|SUMMARY|==[0-9]+==|did not|past the cap|round-trip|Test unit written' "$work/log" | head -20 >&2 || true
  fi
done
exit "$failed"
