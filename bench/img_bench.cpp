// PCX decoding and BMP reading of one 320 x 200 frame, beside a memcpy of the same 64000 bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "qobos/bmp.h"
#include "qobos/gl.h"
#include "qobos/pcx.h"

namespace {

// Builds two synthetic frames and encodes them as PCX and BMP images in memory before main, then
// times the library's readers on those bytes, directly or through a temporary file. Each decoder's
// output is compared with the source pixels once the timed loop is over, so the comparison costs
// no measured time. Rates count the 64000 decoded bytes, not the file size, which keeps all rows
// comparable with memcpy.
constexpr int kW = 320, kH = 200, kN = kW * kH;

// A frame like a grey animation frame: smooth areas (runs) and detail (literals).
std::vector<uint8_t> frame_pixels() {
  // Tiles of 12 x 10 pixels hold one value, broken wherever x * y divides by 7. In row 1, pixels 0
  // to 6 are 0, pixel 7 is 7 and pixels 8 to 11 are 0 again; in rows that divide by 7 every pixel
  // has x added, so neighbours differ.
  std::vector<uint8_t> px(kN);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++)
      px[y * kW + x] = uint8_t(((x / 12) * 16 + (y / 10) * 8 + ((x * y) % 7 == 0 ? x : 0)) & 0xFF);
  return px;
}

std::vector<uint8_t> pcx_file(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  // The header stores the last column and row, not the size: 319 goes in as 0x3F, 0x01, low byte
  // first. The bytes per line are the full 320, as 0x40, 0x01.
  f[8] = (kW - 1) & 0xFF, f[9] = (kW - 1) >> 8, f[10] = kH - 1, f[65] = 1, f[66] = kW & 0xFF,
  f[67] = kW >> 8;
  // A run ends at 63 pixels, the most its six count bits hold, and at the end of a row. Row 60 of
  // the ramp frame has 100 pixels of 60, 60 of 240 and 160 of 60, which become runs of 63, 37, 60,
  // 63, 63 and 34: 12 bytes for 320 pixels.
  for (size_t i = 0; i < px.size();) {
    size_t n = 1;
    while (i + n < px.size() && px[i + n] == px[i] && n < 63 && (i + n) % kW) n++;
    // A lone value of 0xC0 or more would read as a count, so it gets a run of one: 0xF0 is stored
    // as 0xC1, 0xF0, while 0x20 stays a single byte.
    if (n > 1 || px[i] >= 0xC0) f.push_back(uint8_t(0xC0 | n));
    f.push_back(px[i]);
    i += n;
  }
  f.push_back(0x0C);
  for (int i = 0; i < 768; i++) f.push_back(uint8_t(i / 3));
  return f;
}

std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> f(bmphdr8.begin(), bmphdr8.end());
  for (int i = 0; i < 256; i++) f.insert(f.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  // BMP rows run from the bottom up and are padded to a multiple of 4 bytes; 320 already is one,
  // so no padding is written.
  for (int y = kH - 1; y >= 0; y--) f.insert(f.end(), px.begin() + y * kW, px.begin() + (y + 1) * kW);
  return f;
}

// A file of its own (several runs of the bench may share the folder), removed by the caller.
std::string temp_file(const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = std::string(P_tmpdir) + "/" + name + ".XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close comes first in the test so that the descriptor is released even after a short write.
  if (close(fd) != 0 || !ok) {
    remove(path.c_str());
    return "";
  }
  return path;
}

// A frame like those of the volp benchmark: grey rows, a ramp at the bottom and a
// flat block (long runs, literal stretches).
std::vector<uint8_t> ramp_pixels() {
  std::vector<uint8_t> px(kN);
  // Rows up to 150 are one value each; below them the value climbs by 3 a pixel, so no two
  // neighbours match and no run forms.
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) px[y * kW + x] = uint8_t((y + (y > 150 ? x * 3 : 0)) & 0xFF);
  for (int y = 60; y < 130; y++)
    for (int x = 100; x < 160; x++) px[y * kW + x] = 240;
  return px;
}

// The pixel vectors must stay above the files made from them, as these objects are initialised
// from top to bottom.
const std::vector<uint8_t> kPixels = frame_pixels();
const std::vector<uint8_t> kRampPixels = ramp_pixels();
const std::vector<uint8_t> kRampPcx = pcx_file(kRampPixels);
const std::vector<uint8_t> kPcx = pcx_file(kPixels);
const std::vector<uint8_t> kBmp = bmp_file(kPixels);

void BM_memcpy_frame(benchmark::State& st) {
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    memcpy(out.data(), kPixels.data(), kN);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_pcx_decode_memory(benchmark::State& st) {
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    if (pcx_decode_mem(kPcx.data(), kPcx.size(), out.data(), out.size(), 0) != 0) st.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != kPixels) st.SkipWithError("wrong pixels");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_pcx_decode_memory_ramp(benchmark::State& st) {
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    if (pcx_decode_mem(kRampPcx.data(), kRampPcx.size(), out.data(), out.size(), 0) != 0)
      st.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != kRampPixels) st.SkipWithError("wrong pixels");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

// The floor to beat: a plain decoder whose runs are 8-byte stores, writing up
// to 63 bytes past the picture into slack of its own.
size_t plain8_decode(const std::vector<uint8_t>& f, uint8_t* dst, size_t n) {
  const uint8_t* p = f.data() + 128;
  const uint8_t* e = f.data() + f.size();
  size_t i = 0;
  while (p < e && i < n) {
    uint8_t c = *p++;
    if ((c & 0xC0) == 0xC0) {
      if (p == e) break;
      // The multiplication repeats the byte in all eight places of the word: 0x3C becomes
      // 0x3C3C3C3C3C3C3C3C.
      uint64_t w = *p++ * 0x0101010101010101ull;
      size_t k = c & 0x3F;
      if (k > n - i) k = n - i;
      // Whole words are stored, so a run of 60 writes 64 bytes and the next codes overwrite the
      // extra 4. With k already cut to the room left, the last store ends at most 7 bytes past n,
      // and dst must have that much slack.
      for (size_t j = 0; j < k; j += 8) memcpy(dst + i + j, &w, 8);
      i += k;
    } else {
      dst[i++] = c;
    }
  }
  return i;
}

void plain8(benchmark::State& st, const std::vector<uint8_t>& file, const std::vector<uint8_t>& want) {
  std::vector<uint8_t> out(kN + 64);
  for (auto _ : st) {
    if (plain8_decode(file, out.data(), kN) != kN) st.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  // Drops the slack, which would otherwise make the sizes differ in the comparison.
  out.resize(kN);
  if (out != want) st.SkipWithError("wrong pixels");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}
void BM_pcx_plain8_memory(benchmark::State& st) { plain8(st, kPcx, kPixels); }
void BM_pcx_plain8_memory_ramp(benchmark::State& st) { plain8(st, kRampPcx, kRampPixels); }

void BM_pcx_load_file(benchmark::State& st) {
  std::string path = temp_file("qobos_bench.pcx", kPcx);
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    if (pcx_load(path.c_str(), out.data(), out.size()) != 0) st.SkipWithError("load");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != kPixels) st.SkipWithError("wrong pixels");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
  remove(path.c_str());
}

void BM_bmp_read_memory(benchmark::State& st) {
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    if (bmp_decode_mem(kBmp.data(), kBmp.size(), out.data(), out.size()) != 0) st.SkipWithError("read");
    benchmark::DoNotOptimize(out.data());
  }
  // The file holds its rows bottom first, so this matches only if the reader has turned them over.
  if (out != kPixels) st.SkipWithError("wrong pixels");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

void BM_bmp_load_file(benchmark::State& st) {
  std::string path = temp_file("qobos_bench.bmp", kBmp);
  std::vector<uint8_t> out(kN);
  for (auto _ : st) {
    if (bmp_load(path.c_str(), out.data(), out.size()) != 0) st.SkipWithError("load");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != kPixels) st.SkipWithError("wrong pixels");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
  remove(path.c_str());
}

BENCHMARK(BM_memcpy_frame);
BENCHMARK(BM_pcx_decode_memory);
BENCHMARK(BM_pcx_decode_memory_ramp);
BENCHMARK(BM_pcx_plain8_memory);
BENCHMARK(BM_pcx_plain8_memory_ramp);
BENCHMARK(BM_pcx_load_file);
BENCHMARK(BM_bmp_read_memory);
BENCHMARK(BM_bmp_load_file);

}  // namespace

BENCHMARK_MAIN();
