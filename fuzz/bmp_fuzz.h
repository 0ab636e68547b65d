// One input through the BMP reader, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "qobos/bmp.h"

constexpr size_t kFuzzBmpCap = size_t(1) << 20;  // larger pictures are refused (result 4)

// The buffer is a heap block of exactly the size passed (the picture's size from
// the header, and once half of it), so the sanitizer sees any byte written past it.
// Result: the reader's result with the full buffer.
inline int bmp_fuzz_one(const uint8_t* data, size_t size) {
  size_t need = 1;
  if (size >= 26) {
    int64_t w = int32_t(data[18] | data[19] << 8 | data[20] << 16 | uint32_t(data[21]) << 24);
    int64_t h = int32_t(data[22] | data[23] << 8 | data[24] << 16 | uint32_t(data[25]) << 24);
    if (w > 0 && h > 0 && w <= 0xFFFF && h <= 0xFFFF) need = size_t(w * h);
  }
  if (need > kFuzzBmpCap) need = kFuzzBmpCap;
  int rc = 0;
  for (size_t room : {need, need / 2 + 1}) {
    uint8_t* buf = static_cast<uint8_t*>(malloc(room));
    int r = bmp_decode_mem(data, size, buf, room);
    if (room == need) rc = r;
    free(buf);
  }
  return rc;
}
