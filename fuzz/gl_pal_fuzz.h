// One input through every palette file reader and the picture loaders, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "qobos/gl.h"
#include "qobos/qfile.h"

// The readers take file names: the input is written to path first. The arrays and the
// frame are heap blocks of exactly their size, so the sanitizer sees a byte past them.
// Result: gl_readpal_jasc's (0 read, 3 not a JASC-PAL file); -1 when path cannot be written.
inline int gl_pal_fuzz_one(const uint8_t* data, size_t size, const char* path) {
  FILE* f = fopen(path, "wb");
  if (!f) return -1;
  size_t put = size ? fwrite(data, 1, size, f) : 0;
  fclose(f);
  if (put != size) return -1;
  qobstdio_reset();  // tracked slots are never reused; every input starts with all of them
  uint8_t* pal = static_cast<uint8_t*>(malloc(768));
  gl_loadpal_raw(path, pal);
  gl_loadpal_text(path, pal);
  free(pal);
  int rc = gl_readpal_jasc(path);
  gl_loadpal_tail(path);
  gl_loadpal_grey(path);
  gl_loadpic6(path);
  uint8_t* fb = static_cast<uint8_t*>(malloc(8 * 8 * 4));
  glsystemrec saved = glsystem;
  glsystem.fb = fb;
  glsystem.width = 8;
  glsystem.height = 8;
  for (uint8_t bpp : {8, 32}) {
    glsystem.bpp = bpp;
    gl_loadrgbraw(path, 12, 10);  // larger than the frame
  }
  glsystem = saved;
  free(fb);
  return rc;
}
