// libFuzzer target of the device description files: any file loads, and its memory image stays in bounds.
#include "fuzzroot.h"
#include "platform_test.h"
#include "vdev_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The manual clock: waits never sleep on the host.
  pc_clock_manual(true);
  fuzz_root("vdevfuzz");
  vdev_fuzz_one(data, size);
  return 0;
}
