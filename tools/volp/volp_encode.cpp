// VOLP encoder: frame loading and fitting, four-level multicolour frames and the delta stream.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>
#include <vector>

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

// A 320 x 200 picture fitted one to one onto the whole canvas, unsmoothed, is
// the canvas: the fit would copy it over the background unchanged.
static bool volp_onetoone(int32_t w, int32_t h) {
  const volpstate_rec& s = volpstate;
  return w == kVolpCanvasW && h == kVolpCanvasH && s.smooth == 0 && s.x1 == 0 && s.y1 == 0 &&
         s.x2 == kVolpCanvasW && s.y2 == kVolpCanvasH;
}

// Such a PCX is decoded straight into the canvas, with no clear, no fit and no copy.
static bool volp_direct(const uint8_t* data, size_t len) {
  return len >= (size_t)kPcxHeader && volp_onetoone(le_peekw(data + 8) + 1, le_peekw(data + 10) + 1);
}

// The messages of a PCX frame's decode (r as pcx_load's), then its fit; a
// direct decode only has the canvas past the file's end cleared.
static int volp_pcxdone(const char* path, uint8_t* frame, int r, bool direct) {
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
  if (direct) {
    if (shortfile) memset(frame + pcxstate.stored, 0, (size_t)(kVolpCanvas - pcxstate.stored));
  } else {
    volp_framemark((size_t)imgsize.w * (size_t)imgsize.h);
    volp_fitframe(frame, imgsize.w, imgsize.h);
  }
  return shortfile ? 4 : 0;
}

int volp_loadpcx(const char* path, uint8_t* frame, uint8_t unused) {
  volp_frameclear(frame);
  int r = pcx_load(path, frame, (size_t)kVolpFrameBuf, unused);
  return volp_pcxdone(path, frame, r, false);
}

// volp_loadpcx of a frame file's bytes in memory.
static int volp_pcxframe(const char* path, const uint8_t* data, size_t len, uint8_t* frame) {
  bool direct = volp_direct(data, len);
  if (!direct) volp_frameclear(frame);
  int r = pcx_load_mem(data, len, frame, (size_t)kVolpFrameBuf);
  return volp_pcxdone(path, frame, r, direct);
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

// The messages of a BMP frame's read (r as bmp_load's), then its fit.
static int volp_bmpdone(const char* path, uint8_t* frame, int r) {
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
  if (!volp_onetoone(imgsize.w, imgsize.h)) volp_fitframe(frame, imgsize.w, imgsize.h);
  return shortfile ? 4 : 0;
}

int volp_loadbmp(const char* path, uint8_t* frame) {
  volp_frameclear(frame);
  return volp_bmpdone(path, frame, bmp_load(path, frame, (size_t)kVolpFrameBuf));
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

// Frame byte k is the even bitmap row 2 (k & 3) of cell k >> 2: four 2 x 2
// blocks of canvas rows y, y + 1 (y = cell row x 8 + 2 (k & 3)), their codes
// packed leftmost in bits 7-6, as c64_putmc would plot them.
#if defined(__SSE2__)
// Levels of eight 2 x 2 blocks (16 columns of canvas rows r0, r1) in 16-bit
// lanes. A block's fraction f = (s >> 6) & 3 raises its level where f > t; with
// off = 64 (3 - t) that is one add: (s + off) >> 8 = (s >> 8) + (f > t).
static inline __m128i volp_levels8(const uint8_t* r0, const uint8_t* r1, __m128i off) {
  const __m128i lo = _mm_set1_epi16(0x00FF), three = _mm_set1_epi16(3);
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
  __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, lo), _mm_and_si128(b, lo)),
                            _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
  return _mm_min_epi16(_mm_srli_epi16(_mm_add_epi16(s, off), 8), three);
}

// Eight cells of one kept row from 64 columns of canvas rows r0 and r1, as
// 16-bit lanes (0..255).
static inline __m128i volp_cells8(const uint8_t* r0, const uint8_t* r1, __m128i off) {
  const __m128i place = _mm_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1), ones = _mm_set1_epi16(1);
  // Two halves of a cell's byte in each 32-bit lane; written out, so that
  // they stay in registers.
  __m128i m0 = _mm_madd_epi16(volp_levels8(r0, r1, off), place);
  __m128i m1 = _mm_madd_epi16(volp_levels8(r0 + 16, r1 + 16, off), place);
  __m128i m2 = _mm_madd_epi16(volp_levels8(r0 + 32, r1 + 32, off), place);
  __m128i m3 = _mm_madd_epi16(volp_levels8(r0 + 48, r1 + 48, off), place);
  __m128i c03 = _mm_madd_epi16(_mm_packs_epi32(m0, m1), ones);
  __m128i c47 = _mm_madd_epi16(_mm_packs_epi32(m2, m3), ones);
  return _mm_packs_epi32(c03, c47);
}

// The three code bytes never appear as data: 0x53, 0x54 and 0x56 become 0x52,
// 0x50 and 0x59.
static inline __m128i volp_subst16(__m128i c) {
  __m128i s53 = _mm_cmpeq_epi8(c, _mm_set1_epi8(0x53));
  __m128i s54 = _mm_cmpeq_epi8(c, _mm_set1_epi8(0x54));
  __m128i s56 = _mm_cmpeq_epi8(c, _mm_set1_epi8(0x56));
  __m128i d = _mm_or_si128(_mm_or_si128(s53, _mm_and_si128(s54, _mm_set1_epi8(-4))),
                           _mm_and_si128(s56, _mm_set1_epi8(3)));
  return _mm_add_epi8(c, d);
}

// The dither raises a level at pattern position pos where its fraction exceeds
// this (3: never); once raised at a fraction, at every larger one too.
static constexpr int16_t volp_raiseabove(int pos) {
  for (int f = 0; f < 4; ++f)
    if (kVolpDither[f * 4 + pos]) return static_cast<int16_t>(f - 1);
  return 3;
}
static constexpr bool volp_dithergrows() {
  for (int pos = 0; pos < 4; ++pos)
    for (int f = 1; f < 4; ++f)
      if (kVolpDither[(f - 1) * 4 + pos] > kVolpDither[f * 4 + pos]) return false;
  return true;
}
static_assert(volp_dithergrows(), "a threshold stands for each position's column of the table");
static constexpr int16_t volp_offset(int pos) { return static_cast<int16_t>(64 * (3 - volp_raiseabove(pos))); }

void volp_makeframe(const uint8_t* canvas, int32_t dither, uint8_t* cur) {
  // Block lanes alternate pattern positions 0, 1 on even kept rows and 2, 3 on odd ones.
  constexpr int16_t o0 = volp_offset(0), o1 = volp_offset(1);
  constexpr int16_t o2 = volp_offset(2), o3 = volp_offset(3);
  const __m128i even = dither ? _mm_setr_epi16(o0, o1, o0, o1, o0, o1, o0, o1) : _mm_setzero_si128();
  const __m128i odd = dither ? _mm_setr_epi16(o2, o3, o2, o3, o2, o3, o2, o3) : _mm_setzero_si128();
  constexpr int32_t w = kVolpCanvasW;
  for (int32_t row = 0; row < kVolpCanvasH / 8; ++row) {
    for (int32_t g = 0; g < kVolpCanvasW / 64; ++g) {
      const uint8_t* r0 = canvas + row * 8 * w + g * 64;
      // Kept rows 0, 1 in one register and 2, 3 in another: one substitution for each.
      __m128i j01 = volp_subst16(_mm_packus_epi16(volp_cells8(r0, r0 + w, even),
                                                  volp_cells8(r0 + 2 * w, r0 + 3 * w, odd)));
      __m128i j23 = volp_subst16(_mm_packus_epi16(volp_cells8(r0 + 4 * w, r0 + 5 * w, even),
                                                  volp_cells8(r0 + 6 * w, r0 + 7 * w, odd)));
      __m128i i01 = _mm_unpacklo_epi8(j01, _mm_srli_si128(j01, 8));
      __m128i i23 = _mm_unpacklo_epi8(j23, _mm_srli_si128(j23, 8));
      uint8_t* out = cur + (row * 40 + g * 8) * 4;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(i01, i23));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(i01, i23));
    }
  }
}
#else
// The three code bytes never appear as data: 0x53, 0x54 and 0x56 become 0x52,
// 0x50 and 0x59.
static inline uint8_t volp_subst(uint8_t b) {
  return b == 0x53 ? 0x52 : b == 0x54 ? 0x50 : b == 0x56 ? 0x59 : b;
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

void volp_makeframe(const uint8_t* canvas, int32_t dither, uint8_t* cur) {
  for (int32_t k = 0; k < kVolpFrameBytes; ++k) {
    int32_t cell = k >> 2, y = (cell / 40) * 8 + 2 * (k & 3);
    const uint8_t* a = canvas + y * kVolpCanvasW + (cell % 40) * 8;
    const uint8_t* b = a + kVolpCanvasW;
    int32_t py = 2 * ((y >> 1) & 1);
    const uint8_t* t0 = kVolpLevels.code[dither ? py : 4];      // x / 2 even
    const uint8_t* t1 = kVolpLevels.code[dither ? py + 1 : 4];  // x / 2 odd
    int s0 = a[0] + a[1] + b[0] + b[1], s1 = a[2] + a[3] + b[2] + b[3];
    int s2 = a[4] + a[5] + b[4] + b[5], s3 = a[6] + a[7] + b[6] + b[7];
    cur[k] = volp_subst(static_cast<uint8_t>(t0[s0] << 6 | t1[s1] << 4 | t0[s2] << 2 | t1[s3]));
  }
}
#endif

// Length of the stretch from 0 (below lim) where a[i] equals b[i]: whole words
// compared at a time, so the scan has one branch a word, not one a byte.
static inline int32_t volp_same(const uint8_t* a, const uint8_t* b, int32_t lim) {
  int32_t i = 0;
  for (; i + 8 <= lim; i += 8) {
    uint64_t x, y;
    memcpy(&x, a + i, 8);
    memcpy(&y, b + i, 8);
    if (x != y) return i + (__builtin_ctzll(x ^ y) >> 3);
  }
  while (i < lim && a[i] == b[i]) ++i;
  return i;
}

#if defined(__SSE2__)
// Of the 16 bytes from cur, those that can only be literals, as the bits of
// the first ones: a skip needs five unchanged bytes, a run (force 0 or 1) six
// equal ones. Reads 33 bytes of cur and 32 of prev.
static inline int32_t volp_literals16(const uint8_t* prev, const uint8_t* cur) {
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  __m128i c0 = load(cur), c1 = load(cur + 16);
  auto mask = [](__m128i a0, __m128i b0, __m128i a1, __m128i b1) {
    return (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0)) |
           (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1)) << 16;
  };
  uint32_t same = mask(c0, load(prev), c1, load(prev + 16));
  uint32_t rep = mask(c0, load(cur + 1), c1, load(cur + 17));
  uint32_t starts = (same & same >> 1 & same >> 2 & same >> 3 & same >> 4) |
                    (rep & rep >> 1 & rep >> 2 & rep >> 3 & rep >> 4);
  starts |= 1u << 16;
  return __builtin_ctz(starts);
}
#endif

int32_t volp_codeframe(const uint8_t* prev, const uint8_t* cur, int32_t force, uint8_t* out) {
  constexpr int32_t kLast = kVolpFrameBytes - 1;  // 3999: never skipped
  int32_t n = 0;
  out[n++] = kVolpMark;
  int32_t r = 0;
  while (r < kVolpFrameBytes) {
#if defined(__SSE2__)
    // Far from the frame's end (where skips and runs are cut short) a stretch
    // of literals is found 16 bytes at a time.
    if ((force == 0 || force == 1) && r + 16 + 256 < kLast) {
      int32_t lit = volp_literals16(prev + r, cur + r);
      if (lit > 0) {
        memcpy(out + n, cur + r, 16);  // out has room: n <= r + 1 here
        n += lit;
        r += lit;
        continue;
      }
    }
#endif
    // Skip: unchanged bytes; the one before a change is not skipped, nor byte 3999.
    int32_t lim = r + 250 < kLast ? 250 : kLast - r;
    int32_t same = lim > 0 ? volp_same(prev + r, cur + r, lim) : 0;
    int32_t c = same < lim ? same - 1 : lim;
    if (c > 3) {
      out[n++] = kVolpSkip;
      out[n++] = (uint8_t)c;
      r += c;
      continue;
    }
    // Run: equal bytes, or with force f up to f - 1 changes of value (lossy).
    int32_t p;
    if (force == 0 || force == 1) {
      // The scan stops at the frame's last byte (one short), at 255 bytes, or
      // at the first byte whose successor differs.
      int32_t end = kLast - r;
      int32_t k = volp_same(cur + r, cur + r + 1, end < 255 ? end : 255);
      c = k == end ? k - 1 : k;
      p = r + k;
    } else {  // any other force, negative ones too: d >= force
      c = 0;
      int32_t d = 0;
      p = r;
      for (;;) {
        if (p > kVolpFrameBytes - 2) {
          c = c - 1;
          break;
        }
        if (c > 254) break;
        if (cur[p + 1] != cur[p]) ++d;
        if (d >= force) break;
        ++p;
        ++c;
      }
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
  uint8_t* code = (uint8_t*)malloc((size_t)kVolpMaxFrameCode);
  int result = 0;
  if (!frame || !prev || !cur || !code) {
    con_print("Not enough memory.\n");
    result = 3;
  }
  FILE* out = nullptr;
  char tmpname[kVolpMaxPath + 1];
  if (result == 0) {
    // The first frame is coded against the fill, which the player starts from;
    // makeframe writes all of cur, and the frame buffer comes cleared from calloc.
    memset(prev, (uint8_t)o.fill, kVolpFrameBytes);
    volpstate.framedirty = 0;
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
    // The output is never one of the frames: it is told by its file, once.
    dos_id outid;
    bool outthere = dos_fileid(outpath, &outid) == 0;
    std::vector<uint8_t> filebytes;  // the frame file being read, kept for the run
    int damaged = 0;  // a frame was skipped or ended early
    int32_t n = o.begin;
    for (; n <= kVolpLastFrame; ++n) {
      if (volp_framename(name, sizeof name, kind, o.style, prefix, n) != 0) {
        con_print("Frame name longer than 255 characters, series ends.\n");
        break;
      }
      // A frame is read whole with one open, fstat, read and close; a file
      // that is not simply there (missing aside) takes the general way, which
      // says what is wrong with it.
      size_t filelen = 0;
      dos_id id;
      int got = dos_readfile(name, &filebytes, (size_t)kPcxWholeFile, &filelen, &id);
      if (got == 1) break;
      int there = got == 0 ? 1 : volp_frameexists(name);
      if (there <= 0) {
        if (there < 0) damaged = 1;
        break;
      }
      // The frame's id comes with its read; a frame read the general way is looked at.
      if (got != 0 && dos_fileid(name, &id) != 0) id = {};
      if (outthere && id == outid) {
        con_printf("The output file %s is frame %s of the series: nothing written.\n", outpath, name);
        result = 3;
        break;
      }
      con_printf("%s [add]\n", name);
      int r;
      if (got == 0 && kind == kVolpKindBmp) {
        volp_frameclear(frame);
        r = volp_bmpdone(name, frame, bmp_decode_mem(filebytes.data(), filelen, frame, (size_t)kVolpFrameBuf));
      } else if (got == 0) {
        r = volp_pcxframe(name, filebytes.data(), filelen, frame);
      } else {
        r = kind == kVolpKindBmp ? volp_loadbmp(name, frame) : volp_loadpcx(name, frame, 0);
      }
      if (r != 0) damaged = 1;
      if (r != 0 && r != 4) continue;
      if (volpstate.twocols) img_threshold(frame, kVolpCanvasW, kVolpCanvasH);
      volp_zoomstep();
      if (o.maxi) volp_maximize(frame);
      volp_makeframe(frame, o.dither, cur);
      int32_t len = volp_codeframe(prev, cur, o.force, code);
      if (fwrite(code, 1, (size_t)len, out) != (size_t)len) {
        con_printf("Cannot write output file %s.\n", outpath);
        result = 1;
        break;
      }
      std::swap(prev, cur);  // makeframe writes all 4000 bytes of the next one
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
  free(cur);
  free(prev);
  free(frame);
  return result;
}
