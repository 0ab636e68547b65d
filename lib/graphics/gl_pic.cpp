// Frame pictures and effects: 32 x 32 save and draw, picture copies, statistics, fills.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/mptr.h"
#include "qobos/qfile.h"

namespace {

void dirty_row(int y) {
  // Rows outside the table are ignored, so callers may pass rows of a picture that hangs over the
  // frame's edge.
  if (y >= 0 && y < kMaxFrameLines) gldirty.line[size_t(y)] = 255;
}

// Palette index c as the 32-bit frame shows it: the shadow entry, 8 bits a component.
void put32(uint8_t* p, int c) {
  // The shadow holds six-bit levels, so 63 becomes 252. Bytes go out as blue, green, red, and the
  // fourth byte of the pixel is left alone.
  const auto& e = glpalshadow.ent[size_t(c & 0xFF)];
  p[0] = uint8_t(e[2] << 2);
  p[1] = uint8_t(e[1] << 2);
  p[2] = uint8_t(e[0] << 2);
}

bool in_frame(int x, int y) {
  return glsystem.fb && x >= 0 && y >= 0 && x < glsystem.width && y < glsystem.height;
}

// One pixel of a palette index at either depth.
void put_index(int x, int y, int c) {
  // Clips, but does not mark the row as dirty; showpic_rows and gl_showpic_console do that
  // themselves.
  if (!in_frame(x, y)) return;
  size_t at = size_t(y) * size_t(glsystem.width) + size_t(x);
  if (glsystem.bpp == 8) glsystem.fb[at] = uint8_t(c);
  else if (glsystem.bpp == 32) put32(glsystem.fb + at * 4, c);
}

}  // namespace

// Saves what gl_draw32 puts back: every pixel of the area inside the frame, also
// for an area that starts left of or above it.
void gl_save32(uint8_t* dst, int x, int y) {
  // The save area needs one byte a pixel at 8 bpp and four at 32 bpp. Positions outside the frame
  // keep what dst held before.
  if (!glsystem.fb || !dst || (glsystem.bpp != 8 && glsystem.bpp != 32)) return;
  for (int i = 0; i < kImg32; i++)
    for (int k = 0; k < kImg32; k++) {
      if (!in_frame(x + k, y + i)) continue;
      size_t at = size_t(y + i) * size_t(glsystem.width) + size_t(x + k);
      if (glsystem.bpp == 8) dst[i * kImg32 + k] = glsystem.fb[at];
      else memcpy(dst + 4 * (i * kImg32 + k), glsystem.fb + at * 4, 3);
    }
}

// The flag also chooses the source format. With transparent set, src holds one palette index a
// pixel at either depth and index 0 is skipped; without it, src is in the frame's own depth, as
// gl_save32 stores it.
void gl_draw32(const uint8_t* src, int x, int y, int transparent) {
  if (!glsystem.fb || !src || (glsystem.bpp != 8 && glsystem.bpp != 32)) return;
  for (int i = 0; i < kImg32; i++) {
    const int Y = y + i;
    if (Y < 0 || Y >= glsystem.height) continue;
    for (int k = 0; k < kImg32; k++) {
      const int X = x + k;
      if (X < 0 || X >= glsystem.width) continue;
      size_t at = size_t(Y) * size_t(glsystem.width) + size_t(X);
      if (transparent) {
        uint8_t v = src[i * kImg32 + k];
        if (v == 0) continue;
        if (glsystem.bpp == 8) glsystem.fb[at] = v;
        else put32(glsystem.fb + at * 4, v);
      } else if (glsystem.bpp == 8) {
        glsystem.fb[at] = src[i * kImg32 + k];
      } else {
        memcpy(glsystem.fb + at * 4, src + 4 * (i * kImg32 + k), 3);
      }
    }
    dirty_row(Y);
  }
}

// A negative x or y wraps as unsigned and is clipped too: with x = -1, column 0 of the image fails
// the test and column 1 lands at x = 0.
void gl_blit32_320(uint8_t* dst, const uint8_t* src, unsigned x, unsigned y) {
  for (unsigned i = 0; i < kImg32; i++)
    for (unsigned k = 0; k < kImg32; k++)
      if (x + k <= kPicW - 2 && y + i <= kPicH - 2) dst[(y + i) * kPicW + x + k] = src[i * kImg32 + k];
}

void gl_copy64000(const uint8_t* src, uint8_t* dst) { memcpy(dst, src, size_t(kPicW) * kPicH); }

// Each block is 8 x 8 whatever the step. A step below 8 makes later blocks overwrite earlier ones,
// and a step above 8 leaves dst unchanged between them.
int gl_mosaic(const uint8_t* src, uint8_t* dst, int step) {
  if (step < 1) return -1;
  for (int y = 0; y < kPicH; y += step)
    for (int x = 0; x < kPicW; x += step)
      for (int i = 0; i < 8 && y + i < kPicH; i++)
        for (int k = 0; k < 8 && x + k < kPicW; k++) dst[(y + i) * kPicW + x + k] = src[y * kPicW + x];
  return 0;
}

int gl_countcolors(const uint8_t* data, unsigned length) {
  // A byte has 256 values, so the list of distinct ones cannot outgrow this array.
  uint8_t seen[256];
  int n = 0;
  for (unsigned i = 0; i < length; i++) {
    int j = 0;
    while (j < n && seen[j] != data[i]) j++;
    if (j == n) seen[n++] = data[i];
  }
  return n;
}

int gl_mostcolor(const uint8_t* data, unsigned length) {
  unsigned hist[256] = {};
  for (unsigned i = 0; i < length; i++) hist[data[i]]++;
  int best = 0;
  // On a tie the lowest value wins, and empty data gives 0.
  for (int v = 1; v < 256; v++)
    if (hist[v] > hist[best]) best = v;
  return best;
}

// One byte holds a 2 x 2 block of pixels, 40 bytes to a row of blocks, with the top left pixel in
// the highest bits. For x = 2, y = 1 it is byte 1, shift 2. The bits are ORed in, so the buffer
// must be cleared before a pixel can take a lower colour.
void gl_put2bit(uint8_t* buf, int x, int y, int c) {
  int s = 2 * ((1 - (x & 1)) + 2 * (1 - (y & 1)));
  buf[x / 2 + (y / 2) * 40] |= uint8_t((c & 3) << s);
}

// Picture rows into the text window from (tx1, ty1), each row marked before the
// stop test. The stop comes when the window's top (gl_showpic2: the cursor row)
// plus the row number passes the window's bottom.
static void showpic_rows(const uint8_t* picture, int add, bool fromcursor) {
  if (!glsystem.fb || !picture) return;
  const int x0 = gltextwin.tx1;
  // The cursor row only shortens the picture; drawing still begins at ty1. With ty1 = 0, cury = 50
  // and ty2 = 199, rows 0..149 are drawn.
  const int stop = fromcursor ? gltextwin.cury : gltextwin.ty1;
  for (int i = 0; i < kPicH; i++) {
    const int Y = gltextwin.ty1 + i;
    dirty_row(Y);
    if (stop + i > gltextwin.ty2) break;
    for (int k = 0; k < kPicW; k++) put_index(x0 + k, Y, (picture[i * kPicW + k] + add) & 0xFF);
  }
}

void gl_showpic(const uint8_t* picture) { showpic_rows(picture, 0, false); }

void gl_showpic_add64(const uint8_t* picture) { showpic_rows(picture, 64, false); }

void gl_showpic2(const uint8_t* picture) { showpic_rows(picture, 0, true); }

// Draws in bands of eight rows at the text cursor, with a newline after each band and cury read
// afresh for the next. A null picture still sets the grey palette and prints one newline.
int gl_showpic_console(const uint8_t* picture) {
  gl_setpal_grey();
  if (!picture) return con_print("\n");
  int r = 0;
  for (int n = 0; n < kPicH; n++) {
    if (r == 8) {
      con_print("\n");
      r = 0;
    }
    const int Y = gltextwin.cury + r;
    dirty_row(Y);
    if (Y > gltextwin.ty2) break;
    // Columns past the frame's right edge are left out.
    for (int k = 0; k < kPicW; k++) put_index(gltextwin.curx + k, Y, (picture[n * kPicW + k] >> 2) + 64);
    r++;
  }
  return con_print("\n");
}

int gl_texturedemo() {
  static std::vector<uint8_t> texture;  // kept once loaded, as the frame may show it again
  texture.assign(66560, 0);
  // The texture that comes with the programs, when the named place holds none.
  char path[kQPathSize];
  if (qfinddata("\\qob\\pic\\texkukka.raw", "texkukka.raw", path, sizeof path) != 0) return 0;
  qloadfile(path, texture.data(), texture.size());
  if (!glsystem.fb) return 0;
  int rows = 0;
  // The masks repeat the 256 x 256 texture over the frame, and the highest index, 65535, lies
  // within the buffer. Colours land in entries 128..191.
  for (int y = 0; y < glsystem.height; y++, rows++)
    for (int x = 0; x < glsystem.width; x++) put_index(x, y, (texture[size_t((y & 255) * 256 + (x & 255))] >> 2) + 128);
  return rows;
}

int gl_noisefill() {
  // The pointer is hidden before the pixels under it are overwritten and shown again only after
  // the fill.
  mptr_hide();
  if (glsystem.fb) {
    for (int y = 0; y < glsystem.height; y++) {
      for (int x = 0; x < glsystem.width; x++) {
        int r = rand();
        size_t at = size_t(y) * size_t(glsystem.width) + size_t(x);
        if (glsystem.bpp == 8) glsystem.fb[at] = uint8_t((r & 7) + 80);
        else if (glsystem.bpp == 32) memset(glsystem.fb + at * 4, r & 63, 3);
      }
      dirty_row(y);
    }
  }
  return mptr_show();
}

int gl_smeardemo() {
  // The fixed offsets below need a 320 x 200 picture: the last read is at 60159 + 2560 = 62719.
  if (!glsystem.fb || glsystem.bpp != 8 || glsystem.width != kPicW || glsystem.height < kPicH) return -1;
  uint8_t* b = glsystem.fb;
  for (int pass = 0; pass < 2; pass++) {
    // Each average is of pixels two rows apart and is written in place, so later steps work on
    // bytes already smeared.
    for (int i = 0; i <= 60159; i += 3)
      for (int k = 0; k < 4; k++) b[i + 2 * k] = uint8_t((b[i + 640 * k] + b[i + 640 * (k + 1)]) >> 1);
    for (int y = 0; y < kPicH; y++) {
      memset(b + y * kPicW, 0, 4);
      memset(b + y * kPicW + 316, 0, 4);
    }
  }
  return 0;
}

int gl_blitframe(int mode, const uint8_t* src, int srcw, int bottom, int x, int y) {
  if (!glsystem.fb || !src || glsystem.bpp != 8) return glsystem.height;
  // Here srcw is both the row length of src and the right limit in the frame, and bottom is the
  // first row not drawn. With x = 10 and srcw = 320, 310 pixels of each row are used, from the
  // row's start.
  for (int i = 0; i < glsystem.height; i++) {
    if (y + i >= bottom) break;
    for (int k = 0; k < glsystem.width; k++) {
      if (x + k >= srcw) break;
      if (!in_frame(x + k, y + i)) continue;
      uint8_t s = src[k + size_t(srcw) * size_t(i)];
      uint8_t& d = glsystem.fb[size_t(y + i) * size_t(glsystem.width) + size_t(x + k)];
      if (mode == 0) d = s;
      else if (mode == 1) d = uint8_t((s + d) >> 1);
    }
  }
  return glsystem.height;
}
