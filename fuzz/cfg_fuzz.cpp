// libFuzzer target of the configuration lookup and the token readers.
#include "cfg_fuzz.h"
#include "fuzzroot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_root("cfgfuzz");
  cfg_fuzz_one(data, size);
  return 0;
}
