#!/usr/bin/env bash
# Whole-run time of each converter on a 320 x 200 picture (640 x 200 for ilaceconv),
# beside cp of the same file in the same run, and its ratio to that cp. A failed
# run fails the script; a timing never does. Usage: bench/conv_bench.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
reps=20
[ "${QOBOS_BENCH_QUICK:-}" = 1 ] && reps=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QOBOS_ROOT="$work/root"
mkdir -p "$QOBOS_ROOT"
cd "$work"
cp "$here/samples/pictures/sample.raw" pic.raw
cp "$here/samples/pictures/sample.pcx" pcx.pcx
cat pic.raw pic.raw >wide.raw   # 640 x 200 bytes
"$build/tools/converters/hrconv" </dev/null >/dev/null 2>&1 || true  # lays down the library's files

now() { date +%s%N; }
base=0   # nanoseconds of the last cp row: the ratios' unit
# time_runs LABEL FILE OUTPUTS -- COMMAND...: the mean time of one run, and its ratio to cp's
time_runs() {
  local label=$1 file=$2 outs=$3
  shift 4
  local total=0 t0 t1 i
  for ((i = 0; i < reps; i++)); do
    rm -f $outs
    t0=$(now)
    "$@" </dev/null >/dev/null 2>&1 || { echo "bench: $label failed" >&2; exit 1; }
    t1=$(now)
    total=$((total + t1 - t0))
  done
  [ "$label" = cp ] && base=$total
  awk -v l="$label" -v f="$file" -v t="$total" -v n="$reps" -v b="$base" \
    'BEGIN { printf "%-22s %-10s %10.3f %9.1f\n", l, f, t / n / 1000000, (b > 0 ? t / b : 0) }'
}

printf '%-22s %-10s %10s %9s\n' "run ($reps repetitions)" "input" "ms per run" "x cp"
time_runs "cp" pic.raw copy.raw -- cp pic.raw copy.raw
time_runs "mcconv" pic.raw pic.bmp -- "$build/tools/converters/mcconv" pic
time_runs "mcconv (PCX)" pcx.pcx pcx.bmp -- "$build/tools/converters/mcconv" pcx.pcx
time_runs "mcpix" pic.raw pic.bmp -- "$build/tools/converters/mcpix" pic
time_runs "mcpix (PCX)" pcx.pcx pcx.bmp -- "$build/tools/converters/mcpix" pcx
time_runs "hrconv" pic.raw pic.bmp -- "$build/tools/converters/hrconv" pic
time_runs "cp" wide.raw copy.raw -- cp wide.raw copy.raw
time_runs "ilaceconv" wide.raw "wide.64a wide.64b" -- "$build/tools/converters/ilaceconv" wide
