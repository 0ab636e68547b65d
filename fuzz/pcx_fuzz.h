// One input through the PCX decoding loops, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "qobos/pcx.h"

// Larger pictures are refused (result 2), and bytes past kFuzzInputCap are not read:
// small enough for thousands of inputs a second through both loops.
constexpr size_t kFuzzPictureCap = size_t(1) << 10;
constexpr size_t kFuzzInputCap = size_t(1) << 9;

// Decodes through the fast loops and through the line-tracking one into buffers of
// the same pattern; any difference in result, count or bytes aborts. Buffers are
// heap blocks of exactly the size passed, so the sanitizer sees any byte written
// past them. Result: the result of the decoder.
inline int pcx_fuzz_both(const uint8_t* data, size_t size, size_t room, int mode) {
  uint8_t* a = static_cast<uint8_t*>(malloc(room));
  uint8_t* b = static_cast<uint8_t*>(malloc(room));
  for (size_t i = 0; i < room; i++) a[i] = b[i] = uint8_t(i * 7 + 3);
  int ra = pcx_decode_mem(data, size, a, room, mode);
  int64_t na = pcxstate.stored;
  int rb = pcx_decode_mem_general(data, size, b, room, mode);
  if (ra != rb || na != pcxstate.stored || memcmp(a, b, room) != 0) abort();
  free(a);
  free(b);
  return ra;
}

inline int pcx_fuzz_one(const uint8_t* data, size_t size) {
  if (size > kFuzzInputCap) size = kFuzzInputCap;
  size_t need = 1;
  if (size >= 12) {
    size_t w = size_t(data[8] | data[9] << 8) + 1, h = size_t(data[10] | data[11] << 8) + 1;
    need = w * h;
  }
  if (need > kFuzzPictureCap) need = kFuzzPictureCap;
  int rc = pcx_fuzz_both(data, size, need, 0);
  // The converter build's decoder: a buffer the picture's size (its 64 KB bound is a
  // test case of its own), and a short one.
  for (size_t room : {kFuzzPictureCap, size_t(100)}) pcx_fuzz_both(data, size, room, 1);
  return rc;
}
