// VOLP encoder: frame loading and fitting, four-level multicolour frames and the delta stream.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos.h"
#include "qobos/bmp.h"
#include "qobos/c64.h"
#include "qobos/con.h"
#include "qobos/img.h"
#include "qobos/le.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"
#include "volp.h"

volpstate_rec volpstate;

void volp_reset() {
  free(volpstate.bg);
  volpstate = {};
}

// Ordered dither: for the fraction l & 3 the level is raised at that many of
// the four positions of a 2 x 2 pattern of multicolour pixels.
static constexpr uint8_t kVolpDither[16] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1};

// The smoothing pass reads a fixed 320 bytes beyond a narrow picture's end, so
// the frame buffer carries that much more, kept zero.
constexpr int32_t kVolpFrameSlack = 1024;

static const char* const kVolpPcxNames[kVolpStyles] = {"%s%u.pcx", "%s%1.4u.pcx", "%s%1.3u.pcx",
                                                       "%s%1.2u.pcx", "%s%1.1u.pcx"};
static const char* const kVolpBmpNames[kVolpStyles] = {"%s%u.bmp", "%s%1.4u.bmp", "%s%1.3u.bmp",
                                                       "%s%1.2u.bmp", "%s%1.1u.bmp"};

int volp_framename(char* out, size_t cap, int32_t kind, int32_t style, const char* prefix,
                   int32_t n) {
  if (cap) out[0] = 0;
  if (style < 0 || style >= kVolpStyles) return 1;
  const char* fmt = kind == kVolpKindBmp ? kVolpBmpNames[style] : kVolpPcxNames[style];
  char name[2 * (kVolpMaxPath + 1)];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int len = snprintf(name, sizeof name, fmt, prefix, (unsigned)n);
#pragma GCC diagnostic pop
  if (len < 0 || len > kVolpMaxPath || (size_t)len >= cap) return 2;
  memcpy(out, name, (size_t)len + 1);
  return 0;
}

int volp_setrect(int32_t w, int32_t h, int32_t cx, int32_t cy) {
  // w and h are halved as unsigned numbers; corners and sizes must stay 32-bit.
  int64_t hw = (uint32_t)w / 2, hh = (uint32_t)h / 2;
  int64_t x1 = (int64_t)cx - hw, x2 = (int64_t)cx + hw;
  int64_t y1 = (int64_t)cy - hh, y2 = (int64_t)cy + hh;
  if (x1 < INT32_MIN || x2 > INT32_MAX || y1 < INT32_MIN || y2 > INT32_MAX) return 1;
  if (x2 - x1 > INT32_MAX || y2 - y1 > INT32_MAX) return 1;
  volpstate.x1 = (int32_t)x1;
  volpstate.y1 = (int32_t)y1;
  volpstate.x2 = (int32_t)x2;
  volpstate.y2 = (int32_t)y2;
  return 0;
}

void volp_zoomstep() {
  volpstate_rec& s = volpstate;
  if (s.zoom == 0) return;
  if (!((int64_t)s.x2 > (int64_t)s.x1 + 4 && (int64_t)s.y2 > (int64_t)s.y1 + 4)) return;
  int64_t x1 = (int64_t)s.x1 + s.zoom, y1 = (int64_t)s.y1 + s.zoom;
  int64_t x2 = (int64_t)s.x2 - s.zoom, y2 = (int64_t)s.y2 - s.zoom;
  // A step that would leave 32 bits (a huge or negative zoom) is not taken.
  if (x1 < INT32_MIN || x1 > INT32_MAX || y1 < INT32_MIN || y1 > INT32_MAX) return;
  if (x2 < INT32_MIN || x2 > INT32_MAX || y2 < INT32_MIN || y2 > INT32_MAX) return;
  if (x2 - x1 > INT32_MAX || y2 - y1 > INT32_MAX) return;
  s.x1 = (int32_t)x1;
  s.y1 = (int32_t)y1;
  s.x2 = (int32_t)x2;
  s.y2 = (int32_t)y2;
}

void volp_fitframe(uint8_t* frame, int32_t w, int32_t h) {
  uint8_t canvas[kVolpCanvas];
  for (int32_t i = 0; i < volpstate.smooth; ++i) img_smooth(frame, w, h, (size_t)kVolpFrameBuf);
  if (volpstate.bgflag && volpstate.bg)
    memcpy(canvas, volpstate.bg, sizeof canvas);
  else
    memset(canvas, 0, sizeof canvas);
  img_stretch(canvas, kVolpCanvasW, kVolpCanvasH, 8, frame, w, h, volpstate.x1, volpstate.y1,
              volpstate.x2, volpstate.y2, 8);
  memcpy(frame, canvas, sizeof canvas);
}

// Cleared before each decode, so a short file leaves black, not the last frame.
static void volp_frameclear(uint8_t* frame) {
  memset(frame, 0, volpstate.framedirty);
  volpstate.framedirty = 0;
}

// The smoothing passes may write up to 320 bytes past a narrow picture.
static void volp_framemark(size_t n) {
  n += (size_t)kVolpFrameSlack;
  if (n > (size_t)kVolpFrameBuf) n = (size_t)kVolpFrameBuf;
  if (n < (size_t)kVolpCanvas) n = (size_t)kVolpCanvas;
  if (n > volpstate.framedirty) volpstate.framedirty = n;
}

int volp_loadpcx(const char* path, uint8_t* frame, uint8_t unused) {
  volp_frameclear(frame);
  int r = pcx_load(path, frame, (size_t)kVolpFrameBuf, unused);
  if (pcxstate.notgrey[0]) pcx_greysay("volp", path, pcxstate.notgrey);
  if (r == 1 && dos_filekind(path) == 1) {
    con_print("Cannot decode the picture: the file is empty.\n");
    return 2;
  }
  if (r == 1) {
    con_print("File not available.\n");
    return 1;
  }
  if (r == 2) {
    con_printf("Picture larger than %d pixels, frame skipped.\n", (int)kVolpFrameBuf);
    return 3;
  }
  if (r != 0) {
    con_print("Unknown image format.\n");
    return 2;
  }
  int shortfile = pcxstate.stored < (int64_t)imgsize.w * imgsize.h;
  if (shortfile) con_print("Picture data ends early.\n");
  volp_framemark((size_t)imgsize.w * (size_t)imgsize.h);
  volp_fitframe(frame, imgsize.w, imgsize.h);
  return shortfile ? 4 : 0;
}

// A BMP frame volp cannot read: what it holds, on standard error, where a
// person looks when the animation comes out short.
static void volp_bmpsay(const char* path) {
  char what[96];
  bmp_describe(path, what, sizeof what);
  fflush(stdout);
  fprintf(stderr,
          "volp: %s: %s; volp reads 8-bit grey and uncompressed 24-bit BMP frames "
          "(see \"Making input pictures\" in the README).\n",
          path, what);
}

int volp_loadbmp(const char* path, uint8_t* frame) {
  volp_frameclear(frame);
  int r = bmp_load(path, frame, (size_t)kVolpFrameBuf);
  const bmprec& b = bmpstate;
  uint64_t pixels = b.w > 0 && b.h > 0 ? (uint64_t)b.w * (uint64_t)b.h : 0;
  if (r == 2) {
    con_print("File not available.\n");
    return 1;
  }
  if (r == 4 && b.w <= 65535 && b.h <= 65535 && pixels > (uint64_t)kVolpFrameBuf) {
    con_printf("Picture larger than %d pixels, frame skipped.\n", (int)kVolpFrameBuf);
    return 3;
  }
  // The reader answers 1 both for a 24-bit file it turned to grey and for a
  // depth it does not read.
  if (r == 3 || r == 4 || (r == 1 && b.depth != 24)) {
    con_print("Unknown image format.\n");
    volp_bmpsay(path);
    return 2;
  }
  int shortfile = b.stored < (int64_t)((uint64_t)(b.depth / 8) * pixels);
  if (shortfile) con_print("Picture data ends early.\n");
  volp_framemark((size_t)imgsize.w * (size_t)imgsize.h);
  volp_fitframe(frame, imgsize.w, imgsize.h);
  return shortfile ? 4 : 0;
}

int volp_loadbg(const char* path) {
  int r = pcx_load(path, volpstate.bg, (size_t)kVolpBgBuf, 0);
  return r == 0 ? 0 : r == 1 ? 1 : r == 2 ? 3 : 2;
}

void volp_maximize(uint8_t* canvas) {
  uint8_t max = 0;
  for (int32_t i = 0; i < kVolpCanvas; ++i)
    if (canvas[i] > max) max = canvas[i];
  float factor = 255.0f / (float)(max ? max : 1);
  for (int32_t i = 0; i < kVolpCanvas; ++i) {
    float v = (float)canvas[i] * factor;
    canvas[i] = (uint8_t)(int32_t)v;
  }
}

// Code of a 2 x 2 block by its sum s (0..1020) and pattern position (0..3, as
// the dither table), with the dither and without it (row 4).
struct volp_levels {
  uint8_t code[5][1024];
};
static constexpr volp_levels volp_makelevels() {
  volp_levels t{};
  for (int s = 0; s < 1024; ++s) {
    int l = (s >> 2) >> 4;
    for (int pos = 0; pos < 4; ++pos) {
      int v = (l >> 2) + kVolpDither[(l & 3) * 4 + pos];
      t.code[pos][s] = static_cast<uint8_t>(v > 3 ? 3 : v);
    }
    t.code[4][s] = static_cast<uint8_t>(l >> 2);
  }
  return t;
}
static constexpr volp_levels kVolpLevels = volp_makelevels();

// Each kept bitmap byte (an even row of a cell) is made whole: four 2 x 2
// blocks of the canvas, their codes packed leftmost in bits 7-6, as c64_putmc
// would plot them.
void volp_makeframe(const uint8_t* canvas, int32_t dither, uint8_t* bitmap, uint8_t* cur) {
  memset(bitmap, 0, kC64BitmapBytes);
  for (int32_t y = 0; y < kVolpCanvasH; y += 2) {
    const uint8_t* r0 = canvas + y * kVolpCanvasW;
    const uint8_t* r1 = r0 + kVolpCanvasW;
    int32_t py = 2 * ((y >> 1) & 1);
    const uint8_t* t0 = kVolpLevels.code[dither ? py : 4];      // x / 2 even
    const uint8_t* t1 = kVolpLevels.code[dither ? py + 1 : 4];  // x / 2 odd
    uint8_t* out = bitmap + (y >> 3) * 320 + (y & 7);
    for (int32_t cx = 0; cx < kVolpCanvasW / 8; ++cx) {
      const uint8_t* a = r0 + cx * 8;
      const uint8_t* b = r1 + cx * 8;
      int s0 = a[0] + a[1] + b[0] + b[1], s1 = a[2] + a[3] + b[2] + b[3];
      int s2 = a[4] + a[5] + b[4] + b[5], s3 = a[6] + a[7] + b[6] + b[7];
      out[cx * 8] = static_cast<uint8_t>(t0[s0] << 6 | t1[s1] << 4 | t0[s2] << 2 | t1[s3]);
    }
  }
  for (int32_t k = 0; k < kVolpFrameBytes; ++k) {
    uint8_t b = bitmap[2 * k];
    // The three code bytes never appear as data.
    if (b == 0x53)
      b = 0x52;
    else if (b == 0x54)
      b = 0x50;
    else if (b == 0x56)
      b = 0x59;
    cur[k] = b;
  }
}

int32_t volp_codeframe(const uint8_t* prev, const uint8_t* cur, int32_t force, uint8_t* out) {
  int32_t n = 0;
  out[n++] = kVolpMark;
  int32_t r = 0;
  while (r < kVolpFrameBytes) {
    // Skip: unchanged bytes; the one before a change is not skipped, nor byte 3999.
    int32_t c = 0;
    for (int32_t p = r; p < r + 250 && p <= kVolpFrameBytes - 2; ++p, ++c) {
      if (prev[p] != cur[p]) {
        c = c - 1;
        break;
      }
    }
    if (c > 3) {
      out[n++] = kVolpSkip;
      out[n++] = (uint8_t)c;
      r += c;
      continue;
    }
    // Run: equal bytes, or with force f up to f - 1 changes of value (lossy).
    c = 0;
    int32_t d = 0, p = r;
    for (;;) {
      if (p > kVolpFrameBytes - 2) {
        c = c - 1;
        break;
      }
      if (c > 254) break;
      if (cur[p + 1] != cur[p]) ++d;
      if ((force == 0 && d != 0) || (force != 0 && d >= force)) break;
      ++p;
      ++c;
    }
    if (c > 4) {
      out[n++] = kVolpRun;
      out[n++] = (uint8_t)c;
      out[n++] = cur[p];
      r += c;
      continue;
    }
    out[n++] = cur[r];
    r += 1;
  }
  return n;
}

int volp_frameexists(const char* name) {
  int kind = dos_filekind(name);
  if (kind < 2) return kind;
  con_printf("%s is not a regular file.\n", name);
  return -1;
}

// The output stream: a new file beside a new name or a regular file that may be
// written, later put in its place (*tmp names it); a device (/dev/stdout) is
// written directly (*tmp empty). nullptr when neither can be had.
static FILE* volp_openoutput(const char* outpath, char* tmp, size_t tmpsize) {
  unsigned attr = 0;
  tmp[0] = 0;
  int kind = dos_filekind(outpath);
  if (kind == 3) return dos_fopen(outpath, "wb");
  if (kind == 0 || (kind == 1 && dos_getattr(outpath, &attr) == 0 && !(attr & kDosReadOnly)))
    return dos_tmpfile(outpath, tmp, tmpsize);
  return nullptr;
}

int volp_encode(const volpopts_rec& o, int32_t kind, const char* prefix, const char* outpath) {
  if (volp_setrect(o.w, o.h, o.cx, o.cy) != 0) {
    con_print("Target rectangle out of range.\n");
    return 3;
  }
  uint8_t* frame = (uint8_t*)calloc((size_t)kVolpFrameBuf + kVolpFrameSlack, 1);
  uint8_t* prev = (uint8_t*)malloc((size_t)kVolpBitmapBuf);
  uint8_t* cur = (uint8_t*)malloc((size_t)kVolpBitmapBuf);
  uint8_t* bitmap = (uint8_t*)malloc((size_t)kVolpBitmapBuf);
  uint8_t* code = (uint8_t*)malloc((size_t)kVolpMaxFrameCode);
  int result = 0;
  if (!frame || !prev || !cur || !bitmap || !code) {
    con_print("Not enough memory.\n");
    result = 3;
  }
  FILE* out = nullptr;
  char tmpname[kVolpMaxPath + 1];
  if (result == 0) {
    memset(frame, (uint8_t)o.fill, 65536);
    memset(prev, (uint8_t)o.fill, 65536);
    memset(cur, (uint8_t)o.fill, 65536);
    memset(bitmap, (uint8_t)o.fill, 65536);
    volpstate.framedirty = 65536;
    // The animation is written whole beside the output and put in its place at
    // the end, so the old output stays as it was until then, whatever happens.
    out = volp_openoutput(outpath, tmpname, sizeof tmpname);
    if (!out) {
      con_printf("Cannot create output file %s.\n", outpath);
      result = 1;
    }
  }
  if (out) {
    le_putw(kVolpLoadAddr, out);
    fputc((uint8_t)o.fill, out);
    char name[kVolpMaxPath + 1];
    int damaged = 0;  // a frame was skipped or ended early
    int32_t n = o.begin;
    for (; n <= kVolpLastFrame; ++n) {
      if (volp_framename(name, sizeof name, kind, o.style, prefix, n) != 0) {
        con_print("Frame name longer than 255 characters, series ends.\n");
        break;
      }
      int there = volp_frameexists(name);
      if (there <= 0) {
        if (there < 0) damaged = 1;
        break;
      }
      if (dos_samefile(name, outpath)) {
        con_printf("The output file %s is frame %s of the series: nothing written.\n", outpath, name);
        result = 3;
        break;
      }
      con_printf("%s [add]\n", name);
      int r = kind == kVolpKindBmp ? volp_loadbmp(name, frame) : volp_loadpcx(name, frame, 0);
      if (r != 0) damaged = 1;
      if (r != 0 && r != 4) continue;
      if (volpstate.twocols) img_threshold(frame, kVolpCanvasW, kVolpCanvasH);
      volp_zoomstep();
      if (o.maxi) volp_maximize(frame);
      volp_makeframe(frame, o.dither, bitmap, cur);
      int32_t len = volp_codeframe(prev, cur, o.force, code);
      if (fwrite(code, 1, (size_t)len, out) != (size_t)len) {
        con_printf("Cannot write output file %s.\n", outpath);
        result = 1;
        break;
      }
      memcpy(prev, cur, kVolpFrameBytes);
    }
    // A gap in the numbering ends the series, as it should; a note tells of the
    // frames after it.
    if (result == 0 && n <= kVolpLastFrame && n < INT32_MAX &&
        volp_framename(name, sizeof name, kind, o.style, prefix, n + 1) == 0 && qexist(name)) {
      volp_framename(name, sizeof name, kind, o.style, prefix, n);
      fprintf(stderr, "volp: %s is missing: the series ends before it.\n", name);
    }
    if (result == 0 && damaged) result = 4;
    fputc(kVolpMark, out);
    fputc(kVolpMark, out);
    bool written = !ferror(out);
    if (fclose(out) != 0) written = false;
    if ((result == 0 || result == 4) && (!written || (tmpname[0] && dos_replace(tmpname, outpath) != 0))) {
      con_printf("Cannot write output file %s.\n", outpath);
      result = 1;
    }
    if (result != 0 && result != 4 && tmpname[0]) dos_remove(tmpname);
  }
  free(code);
  free(bitmap);
  free(cur);
  free(prev);
  free(frame);
  return result;
}
