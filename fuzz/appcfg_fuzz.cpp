// libFuzzer target of the number-file reader: whatever the file holds, the table it reads writes back the same.
#include <cstdlib>

#include "appcfg_fuzz.h"
#include "fuzzroot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_root("appcfgfuzz");
  if (appcfg_fuzz_one(data, size) == 2) abort();
  return 0;
}
