#!/usr/bin/env bash
# Plays N seeds of the random player (seeds FIRST .. FIRST+N-1, default from 1), each for
# SECONDS of play (default 600), in parallel over the machine's cores, through the
# headless game binary with its play checks on; then prints how many seeds ran, the
# breaks by check and the first seed of each.
#   scripts/soak-robot.sh N [FIRST] [SECONDS]
# JOBS=k sets the number of runs at once; BINARY the game binary (default build/pinspiral);
# LOGS=DIR keeps each seed's messages there as SEED.err.
# Exits 1 when any seed broke a check.
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:?usage: scripts/soak-robot.sh N [FIRST] [SECONDS]}
first=${2:-1}
seconds=${3:-600}
jobs=${JOBS:-$(nproc)}
binary=${BINARY:-build/pinspiral}
[ -x "$binary" ] || { echo "soak-robot: no game binary at $binary (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play() {
  local seed=$1
  local dir="$work/data-$seed"
  mkdir -p "$dir"
  set +e
  "$binary" --headless --autoplay random --seed "$seed" --seconds "$seconds" --data-dir "$dir" \
    > /dev/null 2> "$work/$seed.err"
  echo "$?" > "$work/$seed.rc"
  rm -rf "$dir"
}
export -f play
export work binary seconds

seq "$first" $((first + count - 1)) | xargs -P "$jobs" -I{} bash -c 'play {}'

# One line per break: "seed<TAB>check<TAB>the whole message".
breaks="$work/breaks.tsv"
: > "$breaks"
failed=0
crashed=0
for seed in $(seq "$first" $((first + count - 1))); do
  rc=$(cat "$work/$seed.rc")
  [ "$rc" = 0 ] && continue
  failed=$((failed + 1))
  if [ "$rc" != 1 ]; then
    crashed=$((crashed + 1))
    printf '%s\t%s\t%s\n' "$seed" "exit-$rc" "$(tail -n 3 "$work/$seed.err" | tr '\n' ' ')" >> "$breaks"
  fi
  sed -n 's/^pinspiral: \(seed [0-9]*, [0-9.]* s: \)\([a-z-]*\): \(.*\)$/\2\t\1\2: \3/p' "$work/$seed.err" |
    while IFS=$'\t' read -r check message; do printf '%s\t%s\t%s\n' "$seed" "$check" "$message"; done >> "$breaks"
done

echo "seeds run: $count ($first to $((first + count - 1))), $seconds s of play each"
echo "seeds with a break: $failed (crashed or refused: $crashed)"
if [ -s "$breaks" ]; then
  echo "breaks by check (seeds; the first seed's message):"
  cut -f2 "$breaks" | sort | uniq -c | sort -rn | while read -r n check; do
    line=$(awk -F'\t' -v c="$check" '$2 == c { print; exit }' "$breaks")
    echo "  $check: $n; first $(printf '%s' "$line" | cut -f3)"
  done
fi
if [ -n "${LOGS:-}" ]; then
  mkdir -p "$LOGS"
  cp "$work"/*.err "$LOGS"/
fi
[ "$failed" = 0 ]
