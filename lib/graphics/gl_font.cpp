// Font sheet: choosing and loading the system font, glyph drawing, the sheet's marker scan.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/startcfg.h"

glfontrec glfont;

static constexpr int kSheetRows = kFontSheetBytes / kFontSheetWidth;
static constexpr int kCell = 8;
static constexpr uint8_t kInk = 0;
static constexpr uint8_t kBackground = 2;

// ---------------------------------------------------------------- choosing and loading

int gl_loadfont(const char* name) {
  if (name == nullptr) return -1;
  if (glsystem.font == nullptr) {
    glsystem.font = static_cast<uint8_t*>(std::calloc(kFontSheetBytes, 1));
    if (glsystem.font == nullptr) return -1;
  }
  FILE* f = qtfopen(name, "rb");
  if (f == nullptr) return -1;
  // The end-of-file value is stored too, behind a short file's last byte.
  int i = 0;
  do {
    glsystem.font[i++] = static_cast<uint8_t>(std::getc(f));
  } while (i < kFontSheetBytes && !std::feof(f));
  return qtfclose(f);
}

static bool gl_tryfont(const char* name) {
  return name != nullptr && name[0] != 0 && qexist(name) && gl_loadfont(name) == 0;
}

// The plain names in the folder of the running program.
static bool gl_tryprogdir(const char* name) {
  char dir[kDosMaxPath + 1];
  char path[2 * kDosMaxPath + 2];
  if (dos_progdir(dir, sizeof dir) != 0) return false;
  int n = std::snprintf(path, sizeof path, "%s/%s", dir, name);
  return n > 0 && n < static_cast<int>(sizeof path) && gl_tryfont(path);
}

int qob_glsystemon() {
  const char* names[2] = {glfont.fallback, qob_converter() ? "sysfont.raw" : nullptr};
  if (gl_tryfont(startcfg.sysfont)) return 0;
  for (const char* n : names)
    if (gl_tryfont(n)) return 0;
  for (const char* n : names)
    if (n != nullptr && gl_tryprogdir(n)) return 0;
  msb_write("qob_glsystemon: System font not found or invalid font defined in C:\\QOBOS.CFG.\n");
  return 1;
}

// ---------------------------------------------------------------- glyphs

// The second cell line, 8 pixels a cell from x = 0 ('#' at 176 is the standard build's).
static const char kSecondLine[] = ":;\x02/='()+-*~<>?%&\"[]\\";

// Offset in the sheet of the glyph's top-left pixel.
static int gl_glyphcell(unsigned char c) {
  const bool converter = qob_converter();
  const char* p = c != 0 ? std::strchr(kSecondLine, c) : nullptr;
  if (p != nullptr) return kFontSheetWidth * kCell + kCell * static_cast<int>(p - kSecondLine);
  if (c == '#' && !converter) return kFontSheetWidth * kCell + 176;
  if (c == '.') return 288;
  if (c == ',') return 296;
  if (c == '!') return 312;
  if (c >= '0' && c <= '9') return 208 + kCell * (c - '0');
  if (c >= 'a' && c <= 'z') return kCell * (c - 'a');
  if (c >= 'A' && c <= 'Z') return kCell * (c - 'A');
  return kCell * c;
}

static void gl_blankcell(int x, int y, bool paint) {
  if (!paint) return;
  for (int r = 0; r < kCell; r++)
    for (int k = 0; k < kCell; k++) gl_putpixel(x + k, y + r, static_cast<unsigned>(gltextwin.textbg));
}

void gl_putglyph(int x, int y, char ch) {
  const auto c = static_cast<unsigned char>(ch);
  const bool converter = qob_converter();
  const bool opaque = converter || gltextwin.opaque != 0;
  // Without a sheet every character is drawn as a space.
  if (c == ' ' || glsystem.font == nullptr) {
    gl_blankcell(x, y, opaque);
    return;
  }
  const uint8_t* cell = glsystem.font + gl_glyphcell(c);
  const auto fg = static_cast<unsigned>(gltextwin.textfg);
  const auto bg = static_cast<unsigned>(gltextwin.textbg);
  for (int r = 0; r < kCell; r++) {
    for (int k = 0; k < kCell; k++) {
      uint8_t v = cell[kFontSheetWidth * r + k];
      if (v == kInk)
        gl_putpixel(x + k, y + r, fg);
      else if (v == kBackground || opaque)
        gl_putpixel(x + k, y + r, bg);
    }
  }
}

// ---------------------------------------------------------------- marker scan

static constexpr uint8_t kMarkColumn = 12;
static constexpr uint8_t kMarkCell = 14;
static constexpr uint8_t kMarkEdge = 2;
static constexpr uint8_t kMarkEnd = 4;

static uint8_t gl_sheet(int row, int col) { return glsystem.font[row * kFontSheetWidth + col]; }

int gl_scanfont(int count) {
  glfont.scanned = 0;
  if (glsystem.font == nullptr || glsystem.font[0] != kMarkColumn) return -1;
  int m = 0;
  while (m + 1 < kSheetRows && gl_sheet(m + 1, 0) == kMarkColumn) m++;
  int col = 0;
  int n = 0;
  while (n < count && n < kFontGlyphs) {
    int c = col + 1;
    while (c < kFontSheetWidth && gl_sheet(m, c) != kMarkEnd && gl_sheet(m, c) != kMarkCell) c++;
    if (c >= kFontSheetWidth || gl_sheet(m, c) == kMarkEnd) break;
    int e = c + 2;
    while (e < kFontSheetWidth && gl_sheet(m, e) != kMarkEdge) e++;
    if (e + 1 >= kFontSheetWidth) break;
    int r = m + 1;
    while (r < kSheetRows && gl_sheet(r, e + 1) == kMarkEdge) r++;
    glfont.top[n] = m;
    glfont.top2[n] = m;
    glfont.col[n] = e + 1;
    glfont.bottom[n] = r;
    glfont.scanned = ++n;
    if (con_pollkey() == 27) break;
    col = e + 1;
  }
  return 0;
}

// Copies the sheet from its top to the lowest scanned cell, unchanged, to (x, y).
int gl_drawfontsheet(int x, int y, int count) {
  if (gl_scanfont(count) != 0) return -1;
  int last = 0;
  for (int i = 0; i < glfont.scanned; i++)
    if (glfont.bottom[i] > last) last = glfont.bottom[i];
  if (last >= kSheetRows) last = kSheetRows - 1;
  for (int r = 0; r <= last; r++)
    for (int k = 0; k < kFontSheetWidth; k++) gl_putpixel(x + k, y + r, gl_sheet(r, k));
  return last + 1;
}
