// Stand-ins for file-layer calls the converters use until the library has them.
#include "zz_pending_conv.h"

#if !__has_include("qobos/qfile.h")
#include "platform.h"

int qexist(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 0;
  fclose(f);
  return 1;
}

long qfilesize(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fclose(f);
  return n;
}
#endif
