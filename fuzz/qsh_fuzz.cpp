// libFuzzer target of the script host.
#include "fuzzroot.h"
#include "qsh_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One drive folder for the whole run, never the user's own.
  fuzz_root("qshfuzz");
  qsh_fuzz_one(data, size);
  return 0;
}
