#!/usr/bin/env bash
# Runs the picture decoding benchmark and prints its table. Usage: bench/img_bench.sh BUILD-FOLDER
# QOBOS_BENCH_QUICK=1 keeps each measurement short (CI).
set -euo pipefail
build=${1:?build folder}
bin="$build/bench/img_bench"
if [ ! -x "$bin" ]; then
  echo "img_bench: $bin not built (Google Benchmark missing?)" >&2
  exit 1
fi
args=()
[ "${QOBOS_BENCH_QUICK:-0}" = 1 ] && args+=(--benchmark_min_time=0.05)
"$bin" "${args[@]}" --benchmark_counters_tabular=true </dev/null
