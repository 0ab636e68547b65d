// libFuzzer target of the palette file readers.
#include <unistd.h>

#include <string>

#include "gl_pal_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/gl_pal_fuzz." + std::to_string(getpid());
  gl_pal_fuzz_one(data, size, path.c_str());
  return 0;
}
