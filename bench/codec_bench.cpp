// The frame-delta and block codecs over 64000-byte frames, beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "qobos/blk.h"
#include "qobos/cmp.h"

namespace {

// Times both codecs on one pair of synthetic 320 x 200 frames, built before main and constant from
// then on. Rates count frame bytes rather than coded bytes, so they compare directly with the
// memcpy row. The delta codec gets its frames through the global cmpstate, while the block codec
// takes a buffer and a vector. The expanding cases prepare their coded input before the timed
// loop.
constexpr int kW = 320, kH = 200, kN = kW * kH;

// A smooth grey frame, and the next one with a moving patch.
std::vector<uint8_t> frame(int shift) {
  std::vector<uint8_t> px(kN);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      // The patch's pattern depends on x and y alone, so only its outline moves: between shift 0
      // and shift 8, pixels can differ just in columns 100 to 107 and 160 to 167 of rows 50 to
      // 109, at most 960 of 64000.
      bool patch = x >= 100 + shift && x < 160 + shift && y >= 50 && y < 110;
      px[y * kW + x] = uint8_t(patch ? (x * 7 + y * 3) & 0xFF : (x + y) / 3);
    }
  return px;
}

const std::vector<uint8_t> kPrev = frame(0);
const std::vector<uint8_t> kCur = frame(8);

// What blk_compress codes: its input with every 'T' turned into 'U'.
std::vector<uint8_t> escaped(std::vector<uint8_t> px) {
  for (auto& c : px)
    if (c == kBlkAveraged) c = kBlkAveraged + 1;
  return px;
}
const std::vector<uint8_t> kBlkIn = escaped(kCur);

std::vector<uint8_t> cmp_items() {
  cmpstate.prev = kPrev;
  cmpstate.cur = kCur;
  cmpstate.len = kN;
  cmpstate.tolerance = 1;
  cmp_escape();
  std::vector<uint8_t> items;
  cmp_code(&items);
  return items;
}

void BM_memcpy_frame(benchmark::State& st) {
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    memcpy(out.data(), kCur.data(), kN);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_cmp_write(benchmark::State& st) {
  std::vector<uint8_t> items;
  for (auto _ : st) {
    items.clear();
    cmpstate.prev = kPrev;
    cmpstate.cur = kCur;
    cmp_escape();
    cmp_code(&items);
    benchmark::DoNotOptimize(items.data());
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_cmp_apply(benchmark::State& st) {
  std::vector<uint8_t> file{0x00, 0x20};
  std::vector<uint8_t> items = cmp_items();
  file.insert(file.end(), items.begin(), items.end());
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    // The stream is applied in place over the previous frame, so each round has to restore that
    // frame first; this copy and the fmemopen are timed too.
    memcpy(out.data(), cmpstate.prev.data(), kN);
    FILE* f = fmemopen(file.data(), file.size(), "rb");
    if (cmp_apply_stream(f, out.data(), out.size()) != kN) st.SkipWithError("wrong length");
    fclose(f);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != cmpstate.cur) st.SkipWithError("wrong frame");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_blk_compress(benchmark::State& st) {
  std::vector<uint8_t> out;
  for (auto _ : st) {
    out.assign(1, kBlkSize);
    blk_code(kBlkIn.data(), kN, 4, &out);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_blk_expand(benchmark::State& st) {
  std::vector<uint8_t> stream{kBlkSize};
  blk_code(kBlkIn.data(), kN, 4, &stream);
  // Twice the frame, so that an overlong expansion shows in the length check instead of being cut
  // at 64000.
  std::vector<uint8_t> out(2 * kN);
  size_t got = 0;
  for (auto _ : st) {
    FILE* in = fmemopen(stream.data(), stream.size(), "rb");
    FILE* o = fmemopen(out.data(), out.size(), "wb");
    blk_expand_stream(in, o);
    // The position has to be read before fclose ends the stream.
    got = size_t(ftell(o));
    fclose(in);
    fclose(o);
  }
  if (got != size_t(kN)) st.SkipWithError("wrong length");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

BENCHMARK(BM_memcpy_frame);
BENCHMARK(BM_cmp_write);
BENCHMARK(BM_cmp_apply);
BENCHMARK(BM_blk_compress);
BENCHMARK(BM_blk_expand);

}  // namespace

BENCHMARK_MAIN();
