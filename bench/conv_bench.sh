#!/usr/bin/env bash
# Whole-run time of each converter on a 320 x 200 picture (640 x 200 for ilaceconv)
# beside cp of the same file, timed in one run: the medians and the ratio to cp's.
# The processes are started directly, by hyperfine -N where it is installed (in short
# rounds, the two commands in turn), else by the build's spawn_timer (in turn too):
# nothing else is forked inside a timed interval. A run that fails or a file that comes out wrong fails the
# script; a timing never does. Usage: bench/conv_bench.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
reps=20
[ "${QOBOS_BENCH_QUICK:-}" = 1 ] && reps=5
conv="$build/tools/converters"
timer="$build/bench/spawn_timer"
use_hyperfine=0
# QOBOS_BENCH_SPAWN_TIMER=1 takes the timer even where hyperfine is there.
[ "${QOBOS_BENCH_SPAWN_TIMER:-}" != 1 ] && command -v hyperfine >/dev/null && use_hyperfine=1
[ $use_hyperfine = 1 ] || [ -x "$timer" ] || { echo "conv_bench: neither hyperfine nor $timer" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QOBOS_ROOT="$work/root"
mkdir -p "$QOBOS_ROOT"
cd "$work"
cp "$here/samples/pictures/sample.raw" pic.raw
cp "$here/samples/pictures/sample.pcx" pcx.pcx
cat pic.raw pic.raw >wide.raw   # 640 x 200 bytes
"$conv/hrconv" </dev/null >/dev/null 2>&1 || true  # lays down the library's files

# pair OUTPUTS INPUT -- COMMAND...: the median seconds of cp INPUT and of COMMAND,
# each run with its outputs removed first, as "cp-median command-median".
pair() {
  local outs=$1 input=$2
  shift 3
  if [ $use_hyperfine = 1 ]; then
    local prep=(--prepare "rm -f copy.raw")
    local prep2=(--prepare "rm -f $outs")
    # In rounds of two runs each, the two commands in turn: a machine whose speed
    # drifts (a disk that syncs slower for a while) then weighs on both alike.
    local r
    rm -f times.*.json
    for ((r = 0; r < (reps + 1) / 2; r++)); do
      hyperfine -N -w 1 -r 2 --export-json times.$r.json "${prep[@]}" "cp $input copy.raw" \
        "${prep2[@]}" "$*" </dev/null >/dev/null 2>hyperfine.err ||
        { cat hyperfine.err >&2; echo "conv_bench: $* failed" >&2; exit 1; }
    done
    python3 -c '
import glob, json, statistics
t = [[], []]
for f in glob.glob("times.*.json"):
    for i, r in enumerate(json.load(open(f))["results"]):
        t[i] += r["times"]
print(statistics.median(t[0]), statistics.median(t[1]))'
  else
    local rms=()
    for o in $outs; do rms+=(--rm "$o"); done
    "$timer" "$reps" --rm copy.raw -- cp "$input" copy.raw ::: "${rms[@]}" -- "$@" | awk '{ printf "%s ", $1 } END { print "" }' ||
      { echo "conv_bench: $* failed" >&2; exit 1; }
  fi
}

# check FILE SIZE ADDRESS: the C64 file is whole, behind its load address.
check() {
  local got
  got=$(od -An -tx1 -N2 "$1" | tr -d ' ')
  [ -f "$1" ] && [ "$(stat -c %s "$1")" = "$2" ] && [ "$got" = "$3" ] ||
    { echo "conv_bench: $1 is wrong (size $(stat -c %s "$1" 2>/dev/null), address $got)" >&2; exit 1; }
}

# row LABEL INPUT OUTPUTS -- COMMAND...: times the pair, then checks that the
# outputs are the ones a run outside the timing writes.
row() {
  local label=$1 input=$2 outs=$3
  shift 3
  rm -f $outs
  "${@:2}" </dev/null >/dev/null 2>&1 || { echo "conv_bench: $label failed" >&2; exit 1; }
  for o in $outs; do mv "$o" "$o.first"; done
  read -r tcp trun < <(pair "$outs" "$input" "$@")
  for o in $outs; do cmp -s "$o" "$o.first" || { echo "conv_bench: $label wrote another $o when timed" >&2; exit 1; }; done
  awk -v l="$label" -v f="$input" -v c="$tcp" -v t="$trun" \
    'BEGIN { printf "%-14s %-9s %9.3f %9.3f %7.2f\n", l, f, c * 1000, t * 1000, t / c }'
}

echo "conv_bench: medians of $reps runs, $([ $use_hyperfine = 1 ] && echo "hyperfine -N" || echo spawn_timer)"
printf '%-14s %-9s %9s %9s %7s\n' "converter" "input" "cp ms" "run ms" "x cp"
row mcconv pic.raw pic.bmp -- "$conv/mcconv" pic
check pic.bmp 8002 0020
row "mcconv (PCX)" pcx.pcx pcx.bmp -- "$conv/mcconv" pcx.pcx
check pcx.bmp 8002 0020
row mcpix pic.raw pic.bmp -- "$conv/mcpix" pic
check pic.bmp 8002 0020
row "mcpix (PCX)" pcx.pcx pcx.bmp -- "$conv/mcpix" pcx
check pcx.bmp 8002 0020
row hrconv pic.raw pic.bmp -- "$conv/hrconv" pic
check pic.bmp 8002 0020
row ilaceconv wide.raw "wide.64a wide.64b" -- "$conv/ilaceconv" wide
check wide.64a 8002 0020
check wide.64b 8002 0060
