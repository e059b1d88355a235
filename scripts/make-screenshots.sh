#!/bin/bash
# Retakes the README's screenshots into docs/screenshots/ (or the folder given) with the
# built game (build/pinspiral) under xvfb-run, in a 540 x 960 window: a fresh game, map 0
# after an autoplayed hour, a merge (from a touch script), and maps 1 and 2 from the save
# of two autoplayed hours (a touch script presses the next-map button). Every picture is
# made on the fixed 1/60 s step, so the same build gives the same pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshots}
game=$root/build/pinspiral
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shot() {  # NAME FRAMES DATA [more options]
  local name=$1 frames=$2 data=$3
  shift 3
  xvfb-run -a -s "-screen 0 540x960x24" "$game" --window 540x960 --data-dir "$data" \
    --screenshot "$out/$name.png" --frames "$frames" "$@" 2>/dev/null
}

"$game" --headless --seconds 3600 --autoplay greedy --tap-rate 1 --seed 7 --data-dir "$work/hour" >/dev/null
"$game" --headless --seconds 7200 --autoplay greedy --tap-rate 1 --seed 7 --data-dir "$work/hours" >/dev/null

shot fresh 120 "$work/fresh"
cp -r "$work/hour" "$work/busy"
shot busy-map0 240 "$work/busy"
# Two balls bought, then the merge pressed; the picture is a second into the merge.
printf '0.5 down 0 75 128\n0.55 up 0 75 128\n1.0 down 0 75 128\n1.05 up 0 75 128\n6.0 down 0 335 128\n6.05 up 0 335 128\n' \
  >"$work/merge.txt"
shot merge 420 "$work/merge" --touch-script "$work/merge.txt"
printf '0.5 down 0 496 690\n0.55 up 0 496 690\n' >"$work/map1.txt"
printf '0.5 down 0 496 690\n0.55 up 0 496 690\n1.5 down 0 496 690\n1.55 up 0 496 690\n' >"$work/map2.txt"
for m in 1 2; do
  cp -r "$work/hours" "$work/map$m"
  shot "map$m" 240 "$work/map$m" --touch-script "$work/map$m.txt"
done
echo "screenshots in $out"
