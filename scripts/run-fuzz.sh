#!/usr/bin/env bash
# Fuzzes the save loader for SECONDS (default 60). Builds the fuzz preset, runs on a copy
# of the seed corpus so the repository stays clean, and exits non-zero on a finding.
# Findings are kept in build/fuzz/findings/.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target save_loader_fuzz -j4

work="$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -r fuzz/corpus/save "$work/corpus"
findings="$root/build/fuzz/findings"
mkdir -p "$findings"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
status=0
"$root/build/fuzz/fuzz/save_loader_fuzz" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$work/corpus" || status=$?
if ((status != 0)); then
  echo "run-fuzz: finding (exit $status); inputs in $findings" >&2
  exit "$status"
fi
echo "run-fuzz: no findings in ${seconds}s"
