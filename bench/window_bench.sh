#!/usr/bin/env bash
# The flip of a 640 x 480 x 8 frame with the window open beside the same flip
# without it, in one run under a virtual X server; prints the ratio of their times.
# Usage: bench/window_bench.sh BUILD-FOLDER; QOBOS_BENCH_QUICK=1 keeps it short (CI).
set -euo pipefail
build=${1:?build folder}
bin="$build/bench/gl_bench"
[ -x "$bin" ] || { echo "window_bench: $bin not built (Google Benchmark missing?)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "window_bench: skipped, Xvfb is not installed"; exit 0; }
dir=$(mktemp -d)
xpid=""
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$dir"' EXIT
exec 5>"$dir/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "window_bench: skipped, Xvfb did not start"; exit 0; }
args=(--benchmark_format=csv --benchmark_filter='BM_flip_frame')
[ "${QOBOS_BENCH_QUICK:-0}" = 1 ] && args+=(--benchmark_min_time=0.2)
out=$(DISPLAY=":$(head -1 "$dir/display")" QOBOS_WINDOW=1 timeout 120 "$bin" "${args[@]}" </dev/null 2>/dev/null)
# A wrong result fails the run; a timing never does.
if grep -q 'true' <<<"$(cut -d, -f9 <<<"$out")"; then
  echo "$out"; echo "window_bench: the flip gave a wrong screen" >&2; exit 1
fi
awk -F, 'NR > 1 { gsub(/"/, "", $1); real[$1] = $3; cpu[$1] = $4 } END {
  a = "BM_flip_frame"; b = "BM_flip_frame_window"
  if (real[a] > 0 && cpu[a] > 0 && (b in real))
    printf "flip 640x480x8 with the window %.1f us, without %.1f us: %.2f x (cpu %.2f x)\n",
      real[b] / 1e3, real[a] / 1e3, real[b] / real[a], cpu[b] / cpu[a]
  else
    print "window_bench: the window case did not run"
}' <<<"$out"
