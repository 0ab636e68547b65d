// Palette files (raw, JASC-PAL, tail, grey table, word-and-number text) and the picture loaders into the frame.
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "platform.h"
#include "qobos/gl.h"
#include "qobos/qfile.h"

constexpr int kPalBytes = 768;
constexpr int kPalWord = 256;          // "%s" words: 255 characters and the end
constexpr int kPic6Bytes = 64000;      // gl_loadpic6 shifts this many
constexpr long kPic6Slack = 1024;      // its buffer is the file's size plus this

// A word of at most kPalWord - 1 characters; 0 at the end of the file.
static int gl_palword(FILE* f, char* w) { return fscanf(f, "%255s", w) == 1; }

int gl_loadpal_raw(const char* name, uint8_t* pal768) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return -1;
  size_t got = fread(pal768, 1, kPalBytes, f);
  (void)got;  // a short file leaves the rest of the array as it was
  return qtfclose(f);
}

int gl_loadpal_text(const char* name, uint8_t* pal768) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return -1;
  char w[kPalWord];
  for (int k = 0; k < 3; k++)
    if (!gl_palword(f, w)) break;
  for (int i = 0; i < kPalBytes; i++) {
    unsigned v = 0;
    if (fscanf(f, "%u", &v) != 1) break;  // the rest stays as it was
    pal768[i] = static_cast<uint8_t>(v);
  }
  return qtfclose(f);
}

int gl_savepal_jasc(const char* name, const uint8_t* pal768) {
  qwhole w;
  FILE* f = qwhole_open(&w, name, kQWholeTracked);
  if (!f) return -1;
  // A DOS text file: every line ends in CR LF.
  bool ok = fputs("JASC-PAL\r\n0100\r\n256\r\n", f) >= 0;
  for (int i = 0; i < kPalEntries && ok; i++)
    ok = fprintf(f, "%u %u %u\r\n", pal768[3 * i], pal768[3 * i + 1], pal768[3 * i + 2]) > 0;
  return qwhole_close(&w) == 0 && ok ? 0 : -1;
}

int gl_readpal_jasc(const char* name) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return 1;
  char w[kPalWord];
  if (!gl_palword(f, w) || strcasecmp(w, "JASC-PAL") != 0) {
    qtfclose(f);
    return 3;
  }
  unsigned version = 0, count = 0;  // read past, not used
  if (fscanf(f, "%u %u", &version, &count) != 2) version = count = 0;
  for (unsigned i = 0; i < kPalEntries; i++) {
    unsigned c[3] = {0, 0, 0};
    if (fscanf(f, "%u %u %u", &c[0], &c[1], &c[2]) != 3) break;  // a short file sets the entries it has
    gl_setpal(i, c[0] & 0xFF, c[1] & 0xFF, c[2] & 0xFF);
  }
  qtfclose(f);
  return 0;
}

int gl_loadpal_jasc(const char* name) {
  int rc = gl_readpal_jasc(name);
  if (rc != 0) pc_exit(rc);
  return 0;
}

int gl_loadpal_tail(const char* name) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return 1;
  // A file shorter than a palette is read from its start; bytes past its end read as -1.
  if (fseek(f, -kPalBytes, SEEK_END) != 0) rewind(f);
  for (unsigned i = 0; i < kPalEntries; i++) {
    int r = fgetc(f), g = fgetc(f), b = fgetc(f);
    gl_setpal(i, static_cast<unsigned>(r / 4), static_cast<unsigned>(g / 4), static_cast<unsigned>(b / 4));
  }
  qtfclose(f);
  return 0;
}

int gl_loadpal_grey(const char* name) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return 1;
  for (unsigned i = 0; i < kPalEntries; i++) {
    int v = fgetc(f);
    fgetc(f);
    fgetc(f);
    gl_setpal(i, static_cast<unsigned>(v), static_cast<unsigned>(v), static_cast<unsigned>(v));
  }
  qtfclose(f);
  return 0;
}

// ---------------------------------------------------------------- pictures into the frame

int gl_loadrgbraw(const char* name, int w, int h) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return -1;
  bool eight = glsystem.bpp == 8, deep = glsystem.bpp == 32;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int r = fgetc(f), g = fgetc(f), b = fgetc(f);
      // Pixels outside the frame are read past, not placed.
      if (!glsystem.fb || x >= glsystem.width || y >= glsystem.height) continue;
      size_t at = static_cast<size_t>(y) * static_cast<size_t>(glsystem.width) + static_cast<size_t>(x);
      if (eight) {
        glsystem.fb[at] = static_cast<uint8_t>(r >> 2);
      } else if (deep) {
        uint8_t* p = glsystem.fb + at * 4;
        p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
      }
    }
  return qtfclose(f);
}

// Only the shifted part is read: nothing of the rest is used.
int gl_loadpic6(const char* name) {
  if (!qexist(name)) return 1;
  if (qfilesize(name) + kPic6Slack < kPic6Bytes) return 2;
  std::vector<uint8_t> buf(kPic6Bytes, 0);
  if (qloadfilen(name, buf.data(), buf.size()) != 0) return 1;
  for (uint8_t& b : buf) b = static_cast<uint8_t>(b >> 2);
  return 0;
}
