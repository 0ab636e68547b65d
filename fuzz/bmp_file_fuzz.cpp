// libFuzzer target of the BMP reader through the file path volp takes: the file
// read by bmp_load must give what the memory reader gives for the same bytes, and
// volp's frame loader then takes it into its frame buffer and fits it.
#include <vector>

#include "bmp_fuzz.h"
#include "fuzz_tmp.h"
#include "volp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> frame;
  if (frame.empty()) {
    frame.assign(size_t(kVolpFrameBuf) + 4096, 0);  // the frame buffer and its slack
    volp_setrect(kVolpCanvasW, kVolpCanvasH, kVolpCanvasW / 2, kVolpCanvasH / 2);
  }
  std::string in = fuzz_putfile(data, size);
  size_t need = 1;
  if (size >= 26) {
    int64_t w = int32_t(data[18] | data[19] << 8 | data[20] << 16 | uint32_t(data[21]) << 24);
    int64_t h = int32_t(data[22] | data[23] << 8 | data[24] << 16 | uint32_t(data[25]) << 24);
    if (w > 0 && h > 0 && w <= 0xFFFF && h <= 0xFFFF) need = size_t(w * h);
  }
  if (need > kFuzzBmpCap) need = kFuzzBmpCap;
  std::vector<uint8_t> a(need, 0x5A), b(need, 0x5A);
  int ra = bmp_load(in.c_str(), a.data(), a.size());
  bmprec sa = bmpstate;
  int rb = bmp_decode_mem(data, size, b.data(), b.size());
  if (ra != rb || a != b || sa.depth != bmpstate.depth || sa.w != bmpstate.w ||
      sa.h != bmpstate.h || sa.stored != bmpstate.stored)
    abort();
  volp_loadbmp(in.c_str(), frame.data());
  return 0;
}
