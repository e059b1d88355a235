#!/usr/bin/env bash
# How fast the game pays: plays several autoplay policies side by side (one process
# each), each for HOURS of game time with --report, then draws the charts (money on a log
# scale, income per second, maps unlocked; one line per policy) and writes a table of the
# time each policy took to unlock map 1 and map 2.
#   scripts/balance.sh [--hours H] [OUTDIR]        (defaults: 24 hours, build/balance/)
#   scripts/balance.sh --charts-only [OUTDIR]      (draws again from the reports there)
# Writes OUTDIR/POLICY.csv (the minute rows), POLICY.json (the summary line), POLICY.err,
# money.png, income.png, maps.png and unlocks.md. BINARY sets the game binary (default
# build/pinspiral, built when missing); SEED the seed of every run (default 7).
# Installs Debian's python3-matplotlib when it is missing (apt-get, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

hours=24
out=build/balance
play=1
while [ $# -gt 0 ]; do
  case "$1" in
    --hours) hours=${2:?--hours needs a number of hours}; shift 2 ;;
    --hours=*) hours=${1#--hours=}; shift ;;
    --charts-only) play=0; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "balance: unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
if ! [[ "$hours" =~ ^[0-9]+([.][0-9]+)?$ ]] || [ "$(awk -v h="$hours" 'BEGIN { print (h > 0) }')" != 1 ]; then
  echo "balance: --hours needs a number of hours above 0, not \"$hours\"" >&2
  exit 2
fi
seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
seed=${SEED:-7}
binary=${BINARY:-build/pinspiral}

# Debian's own Python, the one its python3-matplotlib is for (another python3 may come
# first on the PATH).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if ! "$python" -c 'import matplotlib' 2>/dev/null; then
  echo "balance: installing python3-matplotlib" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q python3-matplotlib >/dev/null
fi
# name and options of each policy, in the charts' order
policies=(
  "greedy-ads|--autoplay greedy --tap-rate 1"
  "greedy-ads-fail|--autoplay greedy --tap-rate 1 --ads fail"
  "greedy-no-taps|--autoplay greedy"
  "greedy-5-taps|--autoplay greedy --tap-rate 5"
  "random|--autoplay random"
)

if [ "$play" = 1 ]; then
  if [ ! -x "$binary" ]; then
    echo "balance: building the game" >&2
    cmake --preset default >/dev/null
    cmake --build --preset default --target pinspiral -j "${PINSPIRAL_JOBS:-$(nproc)}" >/dev/null
  fi

  mkdir -p "$out"
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  echo "balance: $hours h of play ($seconds s) for ${#policies[@]} policies, side by side, into $out" >&2
  start=$(date +%s)
  pids=()
  for entry in "${policies[@]}"; do
    name=${entry%%|*}
    options=${entry#*|}
    rm -f "$out/$name.csv"
    # shellcheck disable=SC2086 # the options are words
    "$binary" --headless --seconds "$seconds" --seed "$seed" $options --data-dir "$data/$name" \
      --report "$out/$name.csv" > "$out/$name.json" 2> "$out/$name.err" &
    pids+=($!)
  done
  failed=0
  for i in "${!pids[@]}"; do
    name=${policies[$i]%%|*}
    rc=0
    wait "${pids[$i]}" || rc=$?
    # A random run that broke a play check still plays on and writes its report (status 1).
    if [ "$rc" != 0 ]; then
      echo "balance: $name ended with status $rc: $(head -c 300 "$out/$name.err")" >&2
      [ -s "$out/$name.csv" ] || failed=1
    fi
  done
  echo "balance: played in $(( $(date +%s) - start )) s of wall time" >&2
  [ "$failed" = 0 ] || { echo "balance: a policy left no report" >&2; exit 1; }
fi

names=()
for entry in "${policies[@]}"; do names+=("${entry%%|*}"); done
MPLBACKEND=Agg "$python" scripts/balance-charts.py "$out" "$seed" "${names[@]}"
