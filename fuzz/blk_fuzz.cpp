// libFuzzer target of the block stream reader: any stream ends, whatever its sizes say.
#include <cstdio>

#include "qobos/blk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  FILE* out = fopen("/dev/null", "wb");
  if (in && out) blk_expand_stream(in, out);
  if (in) fclose(in);
  if (out) fclose(out);
  return 0;
}
