// libFuzzer target of the start-up key reader: every key lands in its field within bounds.
#include <cstdlib>

#include "fuzzroot.h"
#include "startcfg_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_root("startcfgfuzz");
  if (startcfg_fuzz_one(data, size) == 2) abort();
  return 0;
}
