#!/usr/bin/env bash
# volp throughput: whole-run time, frames per second and peak memory for a long
# and a short series of 320 x 200 PCX frames, beside ImageMagick decoding the
# same frames. Cost must grow linearly with the frames, memory must not grow.
# Usage: bench/volp_bench.sh BUILD_DIR   (QOBOS_BENCH_QUICK=1: 100 and 10 frames)
set -euo pipefail
build=${1:?usage: volp_bench.sh BUILD_DIR}
volp=$(cd "$build" && pwd)/tools/volp/volp
[ -x "$volp" ] || { echo "volp_bench: $volp not built" >&2; exit 1; }
if [ "${QOBOS_BENCH_QUICK:-0}" = 1 ]; then long=100 short=10; else long=1000 short=100; fi
convert=/usr/bin/convert   # by path: another "convert" may come first on PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/frames" "$work/root"

# Twenty distinct frames (a block moving over a ramp), copied round to the series length.
base=20
python3 - "$work" "$base" <<'PY'
import struct, sys
work, base = sys.argv[1], int(sys.argv[2])
def pcx(px):
    out = bytearray(128)
    out[0:4] = b"\x0a\x05\x01\x08"
    struct.pack_into("<HHHH", out, 4, 0, 0, 319, 199)
    out[65] = 1
    struct.pack_into("<HH", out, 66, 320, 1)
    for y in range(200):
        row = px[y * 320:(y + 1) * 320]
        x = 0
        while x < 320:
            n = 1
            while x + n < 320 and n < 63 and row[x + n] == row[x]:
                n += 1
            if n > 1 or row[x] >= 0xC0:
                out.append(0xC0 | n)
            out.append(row[x])
            x += n
    out.append(0x0C)
    for i in range(256):
        out += bytes((i, i, i))
    return bytes(out)
for f in range(base):
    px = bytearray((y + (x * 3 if y > 150 else 0)) & 0xFF for y in range(200) for x in range(320))
    for y in range(60, 130):
        for x in range(10 + f * 12, 70 + f * 12):
            px[y * 320 + x] = 240
    open(f"{work}/base{f}.pcx", "wb").write(pcx(px))
PY
for ((i = 0; i < long; i++)); do cp "$work/base$((i % base)).pcx" "$work/frames/pic$i.pcx"; done

# Runs a command; prints "seconds peak_kb".
measure() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v -o "$work/time.txt" "$@" </dev/null >/dev/null 2>&1 || true
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0;
                   for (i = 1; i <= n; i++) s = s * 60 + t[i]; el = s }
                /Maximum resident set size/ { kb = $2 }
                END { printf "%.3f %d\n", el, kb }' "$work/time.txt"
  else
    python3 - "$@" <<'PY'
import resource, subprocess, sys, time
t = time.monotonic()
subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ru = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f %d" % (time.monotonic() - t, ru.ru_maxrss))
PY
  fi
}

run_volp() {  # frames
  rm -rf "$work/series" && mkdir -p "$work/series"
  for ((i = 0; i < $1; i++)); do ln "$work/frames/pic$i.pcx" "$work/series/pic$i.pcx"; done
  (cd "$work" && QOBOS_ROOT="$work/root" measure "$volp" series/pic "$work/out$1.anm")
}

decode_im() {  # frames: ImageMagick decodes them all, fifty a process
  local t0 t1 i j files
  t0=$(date +%s.%N)
  for ((i = 0; i < $1; i += 50)); do
    files=()
    for ((j = i; j < i + 50 && j < $1; j++)); do files+=("$work/frames/pic$j.pcx"); done
    "$convert" "${files[@]}" null: 2>/dev/null
  done
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}

read -r tl ml < <(run_volp "$long")
read -r ts ms < <(run_volp "$short")
size_long=$(stat -c %s "$work/out$long.anm")
im=-
[ -x "$convert" ] && im=$(decode_im "$long")

printf 'volp_bench: %d frames of 320 x 200 PCX\n' "$long"
printf '  volp        %8.3f s  %8.1f frames/s  peak %6d KB  output %d bytes\n' \
  "$tl" "$(awk -v n="$long" -v t="$tl" 'BEGIN { print (t > 0 ? n / t : 0) }')" "$ml" "$size_long"
printf '  ImageMagick %8s s  (decoding the same %d frames)\n' "$im" "$long"
printf '  %d frames:   %8.3f s  peak %6d KB\n' "$short" "$ts" "$ms"

# Linear: the long run costs no more than its share of the short one, with room
# for noise and for the fixed start-up; memory does not follow the frame count.
verdict=$(awk -v tl="$tl" -v ts="$ts" -v ml="$ml" -v ms="$ms" -v n="$long" -v k="$short" 'BEGIN {
  lin = (tl <= ts * (n / k) * 1.5 + 0.5) ? "linear" : "NOT LINEAR";
  mem = (ml <= ms * 1.2 + 4096) ? "flat" : "GROWS";
  printf "%s %s (time ratio %.2f for %dx the frames, memory ratio %.2f)", lin, mem,
         (ts > 0 ? tl / ts : 0), n / k, (ms > 0 ? ml / ms : 0) }')
echo "  cost: $verdict"
case "$verdict" in *NOT*|*GROWS*) exit 1 ;; esac
