// libFuzzer target of the menu files: any file draws within the screen and a choice ends.
#include "fuzzroot.h"
#include "platform_test.h"
#include "menu_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The manual clock: waits never sleep on the host.
  pc_clock_manual(true);
  fuzz_root("menufuzz");
  menu_fuzz_one(data, size);
  return 0;
}
