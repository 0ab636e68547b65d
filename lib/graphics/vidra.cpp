// Full windowing start and the copies out of the system image.
#include "qobos/vidra.h"

#include <cstdio>

#include "qobos/gl.h"
#include "qobos/msb.h"  // up: a missing system image is noted in the error buffer
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

vidrastaterec vidrastate;

void vidra_reset() { vidrastate = {}; }

int qob_vidraon() { return 0; }

void copyarea_wbm(const char* path, int x1, int y1, int x2, int y2, int dx, int dy, int transparent) {
  if (!qob_converter()) return;
  if (!glsystem.fb || (glsystem.bpp != 8 && glsystem.bpp != 32)) return;
  FILE* f = path ? qtfopen(path, "rb") : nullptr;
  if (!f) {
    msb_erradd("copyarea_wbm: error occured while accessing image.\n");
    return;
  }
  for (int r = y1; r <= y2; r++) {
    // Each row from the start of the image: the rows are 640 bytes apart.
    if (r < 0 || fseek(f, 640L * r + x1, SEEK_SET) != 0) continue;
    const int Y = dy + (r - y1);
    for (int k = 0; k <= x2 - x1; k++) {
      int v = getc(f);
      if (v == EOF) break;
      const int X = dx + k;
      if ((transparent == 1 && v == 0) || X < 0 || Y < 0 || X >= glsystem.width || Y >= glsystem.height) continue;
      size_t at = size_t(Y) * size_t(glsystem.width) + size_t(X);
      if (glsystem.bpp == 8) {
        glsystem.fb[at] = uint8_t(v);
      } else {
        const auto& e = glpalshadow.ent[size_t(v)];
        glsystem.fb[at * 4] = uint8_t(e[2] << 2);
        glsystem.fb[at * 4 + 1] = uint8_t(e[1] << 2);
        glsystem.fb[at * 4 + 2] = uint8_t(e[0] << 2);
      }
    }
    if (Y >= 0) gl_markdirty(Y, Y + 1);
  }
  qtfclose(f);
}
