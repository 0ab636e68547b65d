#!/usr/bin/env bash
# volp throughput, side by side in one run: a long and a short series of 320 x 200
# PCX frames against cat of the same files (the floor) and ImageMagick decoding
# them; a start against /bin/true; peak memory. Prints ratios of medians of
# interleaved runs. A timing never fails; a wrong animation does.
# Usage: bench/volp_bench.sh BUILD_DIR   (QOBOS_BENCH_QUICK=1: 100 and 10 frames, fewer repeats)
set -euo pipefail
build=${1:?usage: volp_bench.sh BUILD_DIR}
volp=$(cd "$build" && pwd)/tools/volp/volp
[ -x "$volp" ] || { echo "volp_bench: $volp not built" >&2; exit 1; }
if [ "${QOBOS_BENCH_QUICK:-0}" = 1 ]; then long=100 short=10 reps=3 starts=10
else long=1000 short=100 reps=7 starts=40; fi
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
mkdir -p "$work/long" "$work/short"
for ((i = 0; i < long; i++)); do ln "$work/frames/pic$i.pcx" "$work/long/pic$i.pcx"; done
for ((i = 0; i < short; i++)); do ln "$work/frames/pic$i.pcx" "$work/short/pic$i.pcx"; done

python3 - "$work" "$volp" "$convert" "$long" "$short" "$reps" "$starts" <<'PY'
import json, os, shutil, subprocess, sys, time
work, volp, convert = sys.argv[1], sys.argv[2], sys.argv[3]
long, short, reps, starts = (int(a) for a in sys.argv[4:8])
env = dict(os.environ, QOBOS_ROOT=work + "/root")

def run(argv):  # wall seconds of one run
    t = time.perf_counter()
    subprocess.run(argv, cwd=work, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t

def peak(argv):  # peak resident KB, from GNU time (a child of this process would count its fork)
    if not os.access("/usr/bin/time", os.X_OK):
        return 0
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=work, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return int(r.stderr.split()[-1])

def median(v):
    v = sorted(v)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2

def files(n):
    return ["%s/frames/pic%d.pcx" % (work, i) for i in range(n)]

# Interleaved, so that every command sees the same load on a shared machine.
tl, ts, tc, tm = [], [], [], []
for r in range(reps):
    tl.append(run([volp, "long/pic", "out_long.anm"]))
    ts.append(run([volp, "short/pic", "out_short.anm"]))
    tc.append(run(["cat"] + files(long)))
    if os.access(convert, os.X_OK) and r < 3:  # ImageMagick, fifty frames a process
        tm.append(sum(run([convert] + files(long)[i:i + 50] + ["null:"]) for i in range(0, long, 50)))
# Start-up: hyperfine spawns with less cost of its own than this script does.
tv, tw, tt = [], [], []
if shutil.which("hyperfine"):
    out = work + "/starts.json"
    subprocess.run(["hyperfine", "-N", "-w", "3", "-r", str(starts), "--export-json", out, volp,
                    volp + " version?", "/bin/true"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if os.path.exists(out):
        res = json.load(open(out))["results"]
        tv, tw, tt = res[0]["times"], res[1]["times"], res[2]["times"]
if not tv or not tt:
    tv, tw, tt = [], [], []
    for r in range(starts):
        tv.append(run([volp]))
        tw.append(run([volp, "version?"]))
        tt.append(run(["/bin/true"]))
ml = [peak([volp, "long/pic", "out_long.anm"])]
ms = [peak([volp, "short/pic", "out_short.anm"])]

TL, TS, TC, TV, TW, TT = median(tl), median(ts), median(tc), median(tv), median(tw), median(tt)
TM = median(tm) if tm else None
size = sum(os.path.getsize(f) for f in files(long))
print("volp_bench: %d frames of 320 x 200 PCX (%d bytes); medians of %d runs, %d starts"
      % (long, size, reps, starts))
print("  volp         %8.3f s  %7.0f frames/s  peak %6d KB" % (TL, long / TL, max(ml)))
print("  cat          %8.3f s  (reading the same frames)" % TC)
print("  ImageMagick  %8s s  (decoding the same frames)" % ("%.3f" % TM if TM else "-"))
print("  %4d frames   %8.3f s  peak %6d KB" % (short, TS, max(ms)))
print("  start-up     %8.4f s  version? %.4f s  /bin/true %.4f s" % (TV, TW, TT))
print("  ratios: volp/cat %.2f, ImageMagick/volp %s, t(%d)/t(%d) %.2f, peak %d/%d frames %.2f,"
      " start-up/true %.1f, version?/true %.1f" % (TL / TC, "%.1f" % (TM / TL) if TM else "-", long, short, TL / TS,
                               long, short, max(ml) / max(max(ms), 1), TV / TT, TW / TT))

# The animations must be right: every frame present and coded to exactly 4000
# bytes, and the short series the start of the long one.
def frames(path):
    b = open(path, "rb").read()
    assert b[:3] == b"\x00\x40\x00", "load address and fill byte"
    p, n = 3, 0
    while True:
        assert b[p] == 0x53, "frame mark at %d" % p
        if b[p + 1] == 0x53:
            assert p + 2 == len(b), "bytes after the end marker"
            return n, b
        p, k = p + 1, 0
        while k < 4000:
            c = b[p]
            assert c != 0x53, "frame mark inside a frame"
            if c == 0x54: k, p = k + b[p + 1], p + 2
            elif c == 0x56: k, p = k + b[p + 1], p + 3
            else: k, p = k + 1, p + 1
        assert k == 4000, "a frame covers %d bytes" % k
        n += 1
nl, bl = frames(work + "/out_long.anm")
ns, bs = frames(work + "/out_short.anm")
assert (nl, ns) == (long, short), "frame counts %d and %d" % (nl, ns)
assert bl[:len(bs) - 2] == bs[:-2], "the short series is not the start of the long one"
print("  check: %d and %d frames of 4000 bytes; the short series starts the long one" % (nl, ns))
PY
