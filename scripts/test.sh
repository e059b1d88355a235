#!/usr/bin/env bash
# Builds everything and runs every test: the unit and whole-program suites under CTest
# (plain and under the sanitisers), and the save-loader fuzzer for a minute.
# Works on a fresh Debian 12 machine as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j "$jobs"

# Every suite once more under the address and undefined-behaviour sanitisers; this
# build also turns warnings into errors, so the code stays warning-free.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The save loader under libFuzzer with the address and undefined-behaviour sanitisers.
bash scripts/run-fuzz.sh 60

ctest --preset default -j "$jobs"

# The same code on 64-bit ARM: cross-built, tested under emulation, compared byte for
# byte with this machine's run.
bash scripts/test-arm.sh
