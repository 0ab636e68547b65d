#!/usr/bin/env bash
# Runs the codec benchmark and prints each codec's speed as a share of memcpy's.
# Usage: bench/codec_bench.sh BUILD-FOLDER; QOBOS_BENCH_QUICK=1 keeps it short (CI).
set -euo pipefail
build=${1:?build folder}
bin="$build/bench/codec_bench"
[ -x "$bin" ] || { echo "codec_bench: $bin not built (Google Benchmark missing?)" >&2; exit 1; }
args=(--benchmark_format=csv)
[ "${QOBOS_BENCH_QUICK:-0}" = 1 ] && args+=(--benchmark_min_time=0.05)
out=$("$bin" "${args[@]}" </dev/null 2>/dev/null)
# A wrong result fails the run; a timing never does.
if grep -q 'true' <<<"$(cut -d, -f9 <<<"$out")"; then
  echo "$out"; echo "codec_bench: a codec gave a wrong result" >&2; exit 1
fi
awk -F, 'NR > 1 { gsub(/"/, "", $1); bps[$1] = $6 } END {
  base = bps["BM_memcpy_frame"]
  for (n in bps) if (n != "BM_memcpy_frame" && base > 0)
    printf "%-18s %8.1f MB/s   %.4f x memcpy\n", substr(n, 4), bps[n] / 1e6, bps[n] / base
}' <<<"$out" | sort
