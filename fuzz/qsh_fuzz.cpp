// libFuzzer target of the script host.
#include <cstdlib>

#include "qsh_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One drive folder for the whole run.
  static bool ready = false;
  if (!ready) {
    char tmpl[] = "/tmp/qshfuzzXXXXXX";
    if (!getenv("QOBOS_ROOT") && mkdtemp(tmpl)) setenv("QOBOS_ROOT", tmpl, 1);
    ready = true;
  }
  qsh_fuzz_one(data, size);
  return 0;
}
