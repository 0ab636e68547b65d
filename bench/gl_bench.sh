#!/usr/bin/env bash
# Runs the flip benchmark and prints the flip's speed as a share of memcpy's.
# Usage: bench/gl_bench.sh BUILD-FOLDER; QOBOS_BENCH_QUICK=1 keeps it short (CI).
set -euo pipefail
build=${1:?build folder}
bin="$build/bench/gl_bench"
[ -x "$bin" ] || { echo "gl_bench: $bin not built (Google Benchmark missing?)" >&2; exit 1; }
args=(--benchmark_format=csv)
[ "${QOBOS_BENCH_QUICK:-0}" = 1 ] && args+=(--benchmark_min_time=0.05)
out=$("$bin" "${args[@]}" </dev/null 2>/dev/null)
# A wrong result fails the run; a timing never does.
if grep -q 'true' <<<"$(cut -d, -f9 <<<"$out")"; then
  echo "$out"; echo "gl_bench: the flip gave a wrong screen" >&2; exit 1
fi
awk -F, 'NR > 1 { gsub(/"/, "", $1); bps[$1] = $6 } END {
  base = bps["BM_memcpy_frame"]
  if (base > 0)
    printf "flip 640x480x8 %8.1f MB/s   memcpy %8.1f MB/s   %.3f x memcpy\n",
      bps["BM_flip_frame"] / 1e6, base / 1e6, bps["BM_flip_frame"] / base
}' <<<"$out"
