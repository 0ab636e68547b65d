// libFuzzer target of the PCX decoder.
#include "pcx_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcx_fuzz_one(data, size);
  return 0;
}
