// libFuzzer target of the ".cmp" reader: any file applied onto a frame stays inside it.
#include <cstdio>
#include <cstdlib>

#include "qobos/cmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  size_t room = 1 + data[0] * 37;  // a heap block of exactly this size
  uint8_t* frame = static_cast<uint8_t*>(malloc(room));
  cmp_apply_stream(f, frame, room);
  free(frame);
  fclose(f);
  return 0;
}
