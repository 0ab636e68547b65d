// libFuzzer target of the BMP reader.
#include "bmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bmp_fuzz_one(data, size);
  return 0;
}
