// Raw 24-bit pictures: red, green, blue triples into blue, green, red, 0 pixels.
#include "qobos/raw.h"

#include "qobos/imgrd.h"
#include "qobos/qfile.h"

int raw_load24(const char* path, uint8_t* dst, size_t dstsize) {
  FILE* f = qtfopen(path, "rb");
  if (!f) return 1;
  imgrd rd;
  imgrd_file(&rd, f);
  size_t room = dstsize / 4, n = 0;
  int rc = 0;
  uint8_t t[3];
  while (imgrd_read(&rd, t, 3) == 3) {
    if (n == room) {
      rc = 2;
      break;
    }
    uint8_t* p = dst + 4 * n++;
    p[0] = t[2];
    p[1] = t[1];
    p[2] = t[0];
    p[3] = 0;
  }
  qtfclose(f);
  return rc;
}
