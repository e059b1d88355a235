#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: the release build and all its
# tests (the pinned values included), the sanitiser build (asserts and the costly
# invariant checks on) and its tests, the 64-bit ARM cross build, the fuzzers with the
# crash test beside them, the browser build with its tests (while the emulated hour plays), and
# the emulated tests with the byte-for-byte comparisons. Each stage prints
# its name and time; the last lines list every stage, whether it passed and how long it
# took. Works on a fresh Debian 12 machine as root.
#
# PINSPIRAL_JOBS sets the parallelism (default: the cores this process may use).
# PINSPIRAL_FUZZ_SECONDS sets how long each fuzz target runs (default 45).
# Nothing is written outside the clone and fresh temporary directories; ccache, when
# installed, keeps its cache in build/ccache (PINSPIRAL_CCACHE_DIR to share one).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs="${PINSPIRAL_JOBS:-$(nproc)}"
export PINSPIRAL_JOBS="$jobs"
export CCACHE_DIR="${PINSPIRAL_CCACHE_DIR:-$root/build/ccache}"
export CCACHE_BASEDIR="$root"
export CTEST_PARALLEL_LEVEL="$jobs"
fuzz_seconds="${PINSPIRAL_FUZZ_SECONDS:-45}"

names=()
results=()
times=()
cpus=()
failed=0
started=$(date +%s)

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# The processor seconds (user and system) of every process this script has waited for,
# into cpu_now (read in this shell: a subshell would have no children of its own).
cpu_now=0
child_cpu() {
  local f
  read -r -a f < /proc/$$/stat
  cpu_now=$(((f[15] + f[16]) / 100))
}

# stage NAME NEEDS COMMAND...: runs COMMAND as one stage, unless the stage NEEDS (or
# "-" for none) did not pass.
stage() {
  local name="$1" needs="$2"
  shift 2
  local i result
  if [ "$needs" != - ]; then
    for i in "${!names[@]}"; do
      if [ "${names[$i]}" = "$needs" ] && [ "${results[$i]}" != passed ]; then
        names+=("$name"); results+=("skipped ($needs did not pass)"); times+=(0); cpus+=(0)
        echo "=== $name: skipped, $needs did not pass"
        return
      fi
    done
  fi
  echo "=== $name"
  local start=$(date +%s) cpu_start
  child_cpu; cpu_start=$cpu_now
  if "$@"; then result=passed; else result="FAILED (exit $?)"; failed=1; fi
  child_cpu
  local took=$(($(date +%s) - start)) cpu=$((cpu_now - cpu_start))
  names+=("$name"); results+=("$result"); times+=("$took"); cpus+=("$cpu")
  echo "=== $name: $result in $(clock "$took") ($(clock "$cpu") processor time)"
}

# beside NAME NEEDS COMMAND...: starts COMMAND as a stage that runs beside the next ones
# (its output held back), unless NEEDS did not pass; collect NAME waits for it, prints its
# output and records it. It runs outside this shell's children, so its processor time is
# its own figure, added to the total.
declare -A beside_dir=()
extra_cpu=0
beside() {
  local name="$1" needs="$2"
  shift 2
  local i
  if [ "$needs" != - ]; then
    for i in "${!names[@]}"; do
      if [ "${names[$i]}" = "$needs" ] && [ "${results[$i]}" != passed ]; then
        return
      fi
    done
  fi
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-stage.XXXXXX") || return
  beside_dir[$name]=$dir
  date +%s > "$dir/start"
  echo "=== $name: started beside the next stages"
  ( (
    echo "$BASHPID" > "$dir/pid"
    rc=0
    "$@" > "$dir/log" 2>&1 || rc=$?
    read -r -a f < "/proc/$BASHPID/stat"
    echo $(((f[15] + f[16]) / 100)) > "$dir/cpu"
    echo "$rc" > "$dir/rc"
  ) & )
}
collect() {
  local name="$1" needs="$2"
  local dir="${beside_dir[$name]:-}"
  if [ -z "$dir" ]; then
    names+=("$name"); results+=("skipped ($needs did not pass)"); times+=(0); cpus+=(0)
    echo "=== $name: skipped, $needs did not pass"
    return
  fi
  while [ ! -f "$dir/rc" ]; do sleep 0.2; done
  local rc took cpu result
  rc=$(cat "$dir/rc")
  took=$(($(date +%s) - $(cat "$dir/start")))
  cpu=$(cat "$dir/cpu")
  extra_cpu=$((extra_cpu + cpu))
  echo "=== $name (beside the stages before)"
  cat "$dir/log"
  if [ "$rc" = 0 ]; then result=passed; else result="FAILED (exit $rc)"; failed=1; fi
  names+=("$name"); results+=("$result"); times+=("$took"); cpus+=("$cpu")
  echo "=== $name: $result in $(clock "$took") ($(clock "$cpu") processor time)"
  rm -rf "$dir"
  unset "beside_dir[$name]"
}

note() {
  names+=("$1"); results+=("$2"); times+=(0); cpus+=(0)
  echo "=== $1: $2"
}

summary() {
  echo
  child_cpu
  echo "=== test.sh: $jobs jobs, $(clock $(($(date +%s) - started))) in all, $(clock $((cpu_now + extra_cpu))) processor time"
  local i
  printf '  %-16s %6s %8s\n' stage took cpu
  for i in "${!names[@]}"; do
    printf '  %-16s %6s %8s  %s\n' "${names[$i]}" "$(clock "${times[$i]}")" "$(clock "${cpus[$i]}")" "${results[$i]}"
  done
  if ((failed)); then echo "=== test.sh: FAILED"; else echo "=== test.sh: every stage passed"; fi
}

release_build() {
  cmake --preset default -DPINSPIRAL_BUILD_BENCH=OFF && cmake --build --preset default -j "$jobs"
}
# The release build runs every test once: it is the optimised code the game ships, the
# one the ARM comparison and the pinned values are made with; it plays the robot
# player's two hundred seeded games (label robot).
release_tests() { TMPDIR="$test_tmp" ctest --preset default -j "$jobs"; }
# Every suite once more under the address and undefined-behaviour sanitisers (twenty of
# the robot's seeds), with the asserts and the costly invariant checks on; this build also turns
# warnings into errors, so the code stays warning-free.
asan_build() {
  cmake --preset asan && cmake --build --preset asan -j "$jobs"
}
asan_tests() { TMPDIR="$test_tmp" ctest --preset asan -j "$jobs"; }
fuzz() { bash scripts/run-fuzz.sh "$fuzz_seconds"; }
crash() { bash scripts/crash-test.sh 200; }
arm_build() { bash scripts/test-arm.sh build; }
# The browser stage has compared its own hour with the native one already.
arm_check() { PINSPIRAL_ARM_HOUR_DIR="$hour_dir" PINSPIRAL_CROSS_WEB=0 bash scripts/test-arm.sh check; }
web() { bash scripts/test-web.sh; }

# The emulated hour is one long single-threaded run: it plays from the end of the cross
# build (made right after the release build) on, beside every later stage, and
# arm64-check compares it at the end.
hour_dir=""
hour_pid=""
# The tests' own folders go to a fresh one in memory where the machine has one: every
# save they make is synced to disk, and on a disk that is a large part of the robot's
# seeds. The crash test keeps the real disk.
scratch="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
test_tmp=$(mktemp -d "$scratch/pinspiral-tests.XXXXXX") || test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-tests.XXXXXX")
cleanup() {
  if [ -n "$hour_pid" ]; then kill "$hour_pid" 2>/dev/null || true; fi
  if [ -n "$hour_dir" ]; then rm -rf "$hour_dir"; fi
  rm -rf "$test_tmp"
  local name dir
  for name in "${!beside_dir[@]}"; do
    dir=${beside_dir[$name]}
    if [ -f "$dir/pid" ] && [ ! -f "$dir/rc" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; fi
    rm -rf "$dir"
  done
}
trap cleanup EXIT
start_hour() {
  hour_dir=$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-arm-hour.XXXXXX") || return 1
  bash scripts/test-arm.sh hour "$hour_dir" > /dev/null 2>&1 &
  hour_pid=$!
}

stage deps - bash scripts/install-deps.sh
stage release-build deps release_build
stage arm64-build deps arm_build
if [ "${results[-1]}" = passed ]; then start_hour; fi
stage release-tests release-build release_tests
stage asan-build deps asan_build
stage asan-tests asan-build asan_tests
# The fuzzers run for a set time whatever the load, so the crash test (one process at a
# time, mostly waiting for its kills) plays beside them.
if [ -f scripts/crash-test.sh ]; then beside crash-test release-build crash; fi
stage fuzz deps fuzz
if [ -f scripts/crash-test.sh ]; then
  collect crash-test release-build
else
  note crash-test "skipped: scripts/crash-test.sh is not in this tree"
fi
# The browser build and its tests in headless chromium, while the emulated hour goes on.
stage web deps web
stage arm64-check arm64-build arm_check
hour_pid=""

summary
exit "$failed"
