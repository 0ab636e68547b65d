#!/usr/bin/env bash
# Runs the picture decoding benchmark, prints its table and each decode's throughput
# against a memcpy of its output. Usage: bench/img_bench.sh BUILD-FOLDER
# QOBOS_BENCH_QUICK=1 keeps each measurement short (CI). A timing never fails; a
# decode that gives wrong pixels does.
set -euo pipefail
build=${1:?build folder}
bin="$build/bench/img_bench"
if [ ! -x "$bin" ]; then
  echo "img_bench: $bin not built (Google Benchmark missing?)" >&2
  exit 1
fi
args=()
[ "${QOBOS_BENCH_QUICK:-0}" = 1 ] && args+=(--benchmark_min_time=0.05)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bin" "${args[@]}" --benchmark_counters_tabular=true --benchmark_out="$json" \
  --benchmark_out_format=json </dev/null
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
bad = [r["name"] for r in runs if r.get("error_occurred")]
rate = {r["name"]: r["bytes_per_second"] for r in runs if "bytes_per_second" in r}
copy = rate.get("BM_memcpy_frame", 0)
for name, r in rate.items():
    if name != "BM_memcpy_frame" and copy:
        print("  %-22s %8.0f MB/s of pixels, %5.1f%% of memcpy" % (name, r / 1e6, 100 * r / copy))
# Each decoder beside the plain loop of 8-byte stores on the same frame (the floor it must reach).
for name, r in rate.items():
    base = name.replace("_decode_", "_plain8_")
    if base != name and rate.get(base):
        print("  %-22s %5.2f x the plain 8-byte-store loop" % (name, r / rate[base]))
if bad:
    print("img_bench: wrong result in " + ", ".join(bad), file=sys.stderr)
    sys.exit(1)
PY
