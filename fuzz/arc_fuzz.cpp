// libFuzzer target of the archive index reader: whatever the index says, nothing is written outside its folder.
#include <cstdlib>
#include <string>

#include "arc_fuzz.h"

static std::string top;

// The run's folder goes when the fuzzer ends.
static void arc_fuzz_cleanup() {
  arc_fuzz_empty(top);
  rmdir(top.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (top.empty()) {
    char tmpl[] = "/tmp/arcfuzzXXXXXX";
    if (!mkdtemp(tmpl)) abort();
    top = tmpl;
    setenv("QOBOS_ROOT", top.c_str(), 1);
    atexit(arc_fuzz_cleanup);
  }
  if (arc_fuzz_one(data, size, top) == 2) abort();
  return 0;
}
