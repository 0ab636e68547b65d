// One input through the PCX decoding loops, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "qobos/pcx.h"

constexpr size_t kFuzzPictureCap = size_t(1) << 18;  // larger pictures are refused (result 2)

// Buffers are heap blocks of exactly the size passed, so the sanitizer sees any byte
// written past them. Result: the result of the picture decoder.
inline int pcx_fuzz_one(const uint8_t* data, size_t size) {
  size_t need = 1;
  if (size >= 12) {
    size_t w = size_t(data[8] | data[9] << 8) + 1, h = size_t(data[10] | data[11] << 8) + 1;
    need = w * h;
  }
  if (need > kFuzzPictureCap) need = kFuzzPictureCap;
  uint8_t* pic = static_cast<uint8_t*>(malloc(need));
  int rc = pcx_decode_mem(data, size, pic, need, 0);
  free(pic);
  for (size_t room : {kPcx64k, size_t(1000)}) {  // the converter build's decoder, full and short
    uint8_t* buf = static_cast<uint8_t*>(malloc(room));
    pcx_decode_mem(data, size, buf, room, 1);
    free(buf);
  }
  return rc;
}
