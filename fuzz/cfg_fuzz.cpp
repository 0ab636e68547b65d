// libFuzzer target of the configuration lookup and the token readers.
#include <cstdlib>
#include <string>

#include "cfg_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One drive folder for the whole run.
  static bool ready = false;
  if (!ready) {
    char tmpl[] = "/tmp/cfgfuzzXXXXXX";
    if (!getenv("QOBOS_ROOT") && mkdtemp(tmpl)) setenv("QOBOS_ROOT", tmpl, 1);
    ready = true;
  }
  cfg_fuzz_one(data, size);
  return 0;
}
