// Drawing primitives into the frame buffer of the graphics context, and lines into a caller's buffer.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform.h"
#include "qobos/gl.h"
#include "qobos/qobsys.h"

// The drawable frame: a buffer, a depth that is drawn, and never more rows than
// the dirty-line table holds.
struct frame {
  uint8_t* fb = nullptr;
  int64_t w = 0, h = 0;
  int bpp = 0;
};

static bool gl_frame(frame* f) {
  if (glsystem.fb == nullptr || glsystem.width <= 0 || glsystem.height <= 0) return false;
  if (glsystem.bpp != 8 && glsystem.bpp != 32) return false;
  f->fb = glsystem.fb;
  f->w = glsystem.width;
  f->h = glsystem.height > kMaxFrameLines ? kMaxFrameLines : glsystem.height;
  f->bpp = glsystem.bpp;
  return true;
}

static uint8_t* gl_at(const frame& f, int64_t x, int64_t y) {
  return f.fb + (y * f.w + x) * (f.bpp / 8);
}

// Colour c of the palette shadow as a 32-bit frame pixel (6-bit components shifted to 8 bits).
static void gl_put32(uint8_t* p, int c) {
  const auto& e = glpalshadow.ent[static_cast<uint8_t>(c)];
  p[0] = static_cast<uint8_t>(e[2] << 2);
  p[1] = static_cast<uint8_t>(e[1] << 2);
  p[2] = static_cast<uint8_t>(e[0] << 2);
}

static void gl_paint(const frame& f, int64_t x, int64_t y, int c) {
  uint8_t* p = gl_at(f, x, y);
  if (f.bpp == 8)
    *p = static_cast<uint8_t>(c);
  else
    gl_put32(p, c);
}

// An inclusive span clipped to [0, n - 1]; false when nothing is left.
static bool gl_clip(int64_t& a, int64_t& b, int64_t n) {
  if (a < 0) a = 0;
  if (b > n - 1) b = n - 1;
  return a <= b;
}

static void gl_mark(int64_t y) { gldirty.line[static_cast<size_t>(y)] = 255; }

// ---------------------------------------------------------------- pixels

void gl_putpixel(int x, int y, unsigned c) {
  glsystem.depth++;
  if (glsystem.pixlock == 1 || glsystem.fb == nullptr) glsystem.pixlock = 0;
  while (glsystem.pixlock == 2) pc_idle();
  frame f;
  if (gl_frame(&f) && x >= 0 && y >= 0 && x < f.w && y < f.h) {
    gl_mark(y);
    glsystem.pixlock = 2;
    uint8_t* p = gl_at(f, x, y);
    if (f.bpp == 8) {
      *p = static_cast<uint8_t>(c);
    } else if (c < 256) {
      gl_put32(p, static_cast<int>(c));
    } else {
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
    glsystem.pixlock = 0;
  }
  glsystem.depth--;
}

// One byte at 8-bit addressing, whatever the depth.
void gl_putpixel8(int x, int y, uint8_t c) {
  frame f;
  if (!gl_frame(&f) || x < 0 || y < 0 || x >= f.w || y >= f.h) return;
  f.fb[y * f.w + x] = c;
}

// ---------------------------------------------------------------- lines and rectangles

void gl_hline(int y, int x1, int x2, int c) {
  frame f;
  if (!gl_frame(&f)) return;
  glsystem.depth++;
  int64_t a = x1, b = x2;
  if (y >= 0 && y < f.h && gl_clip(a, b, f.w))
    for (int64_t x = a; x <= b; x++) gl_paint(f, x, y, c);
  glsystem.depth--;
}

void gl_vline(int x, int y1, int y2, int c) {
  frame f;
  if (!gl_frame(&f)) return;
  glsystem.depth++;
  int64_t a = y1, b = static_cast<int64_t>(y2) - 1;
  if (x >= 0 && x < f.w && gl_clip(a, b, f.h))
    for (int64_t y = a; y <= b; y++) gl_paint(f, x, y, c);
  glsystem.depth--;
}

static int gl_clamp(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Every corner is brought into the frame, so the outline runs along its edges.
void gl_rect(int x1, int y1, int x2, int y2, int c) {
  frame f;
  if (!gl_frame(&f)) return;
  int wx = static_cast<int>(f.w) - 1, hy = static_cast<int>(f.h) - 1;
  x1 = gl_clamp(x1, wx);
  x2 = gl_clamp(x2, wx);
  y1 = gl_clamp(y1, hy);
  y2 = gl_clamp(y2, hy);
  gl_vline(x1, y1, y2, c);
  gl_vline(x2, y1, y2, c);
  gl_hline(y1, x1, x2, c);
  gl_hline(y2, x1, x2, c);
}

// Rows and columns of an inclusive rectangle inside the frame.
struct span2 {
  int64_t xa, xb, ya, yb;
};

static bool gl_inside(const frame& f, int64_t x1, int64_t y1, int64_t x2, int64_t y2, span2* s) {
  *s = {x1, x2, y1, y2};
  return gl_clip(s->xa, s->xb, f.w) && gl_clip(s->ya, s->yb, f.h);
}

void gl_fillrect(int x1, int y1, int x2, int y2, int c, int markdirty) {
  frame f;
  span2 s;
  if (!gl_frame(&f)) return;
  glsystem.depth++;
  if (gl_inside(f, x1, y1, x2, y2, &s)) {
    for (int64_t y = s.ya; y <= s.yb; y++) {
      if (f.bpp == 8)
        std::memset(gl_at(f, s.xa, y), static_cast<uint8_t>(c), static_cast<size_t>(s.xb - s.xa + 1));
      else
        for (int64_t x = s.xa; x <= s.xb; x++) gl_put32(gl_at(f, x, y), c);
      if (markdirty != 0 || f.bpp == 32) gl_mark(y);
    }
  }
  glsystem.depth--;
}

void gl_fillrect_clip(int x1, int y1, int x2, int y2, int c) {
  frame f;
  span2 s;
  if (!gl_frame(&f) || !gl_inside(f, x1, y1, x2, y2, &s)) return;
  for (int64_t y = s.ya; y <= s.yb; y++)
    for (int64_t x = s.xa; x <= s.xb; x++) gl_paint(f, x, y, c);
}

void gl_blendrect(int x1, int y1, int x2, int y2, int c, int markdirty) {
  frame f;
  span2 s;
  if (!gl_frame(&f)) return;
  glsystem.depth++;
  if (gl_inside(f, x1, y1, x2, y2, &s)) {
    const auto& e = glpalshadow.ent[static_cast<uint8_t>(c)];
    const int comp[3] = {e[2] << 2, e[1] << 2, e[0] << 2};
    for (int64_t y = s.ya; y <= s.yb; y++) {
      for (int64_t x = s.xa; x <= s.xb; x++) {
        uint8_t* p = gl_at(f, x, y);
        if (f.bpp == 8) {
          *p = static_cast<uint8_t>((static_cast<uint8_t>(c) + *p) >> 1);
        } else {
          for (int k = 0; k < 3; k++) p[k] = static_cast<uint8_t>((p[k] + comp[k]) >> 1);
        }
      }
      if (markdirty != 0 || f.bpp == 32) gl_mark(y);
    }
  }
  glsystem.depth--;
}

// Checkerboard over x1..x2-1, y1..y2-1: blend false sets c, true averages with it.
static void gl_dither(int x1, int y1, int x2, int y2, int c, bool blend) {
  frame f;
  span2 s;
  if (!gl_frame(&f) || !gl_inside(f, x1, y1, static_cast<int64_t>(x2) - 1, static_cast<int64_t>(y2) - 1, &s))
    return;
  const int bytes = f.bpp == 8 ? 1 : 3;
  const uint8_t v = static_cast<uint8_t>(c);
  for (int64_t y = s.ya; y <= s.yb; y++) {
    for (int64_t x = s.xa + ((s.xa + y) & 1); x <= s.xb; x += 2) {
      uint8_t* p = gl_at(f, x, y);
      for (int k = 0; k < bytes; k++) p[k] = blend ? static_cast<uint8_t>((v + p[k]) >> 1) : v;
    }
    gl_mark(y);
  }
}

void gl_ditherrect(int x1, int y1, int x2, int y2, int c) { gl_dither(x1, y1, x2, y2, c, false); }
void gl_ditherblend(int x1, int y1, int x2, int y2, int c) { gl_dither(x1, y1, x2, y2, c, true); }

void gl_fillrect8(unsigned x1, unsigned y1, unsigned x2, unsigned y2, int c) {
  frame f;
  span2 s;
  if (!gl_frame(&f) || f.bpp != 8) return;
  if (!gl_inside(f, x1, y1, static_cast<int64_t>(x2) - 1, static_cast<int64_t>(y2) - 1, &s)) return;
  for (int64_t y = s.ya; y <= s.yb; y++)
    std::memset(gl_at(f, s.xa, y), static_cast<uint8_t>(c), static_cast<size_t>(s.xb - s.xa + 1));
}

int gl_fillrow(int y, int c) {
  frame f;
  if (!gl_frame(&f) || y < 0 || y >= f.h) return c;
  for (int64_t x = 0; x < f.w; x++) *gl_at(f, x, y) = static_cast<uint8_t>(c);
  return c;
}

void gl_copytobuffer(const uint8_t* src, int n) {
  frame f;
  if (!gl_frame(&f) || src == nullptr || n <= 0) return;
  int64_t room = f.w * f.h * (f.bpp / 8);
  std::memcpy(f.fb, src, static_cast<size_t>(n < room ? n : room));
}

// Gaps of 0 inside a row take the colour to their left (one byte a pixel, stride width).
void gl_fillspans() {
  frame f;
  if (!gl_frame(&f)) return;
  const int64_t lastcol = f.w < 320 ? f.w - 1 : 319;
  for (int64_t y = 0; y < f.h; y++) {
    uint8_t* row = f.fb + y * f.w;
    int64_t first = 0;
    while (first < f.w && row[first] == 0) first++;
    int64_t last = lastcol;
    while (last >= 0 && row[last] == 0) last--;
    if (first >= f.w || last < 0) continue;
    uint8_t c = 0;
    for (int64_t x = first; x < last; x++) {
      if (row[x] != 0)
        c = row[x];
      else
        row[x] = c;
    }
  }
}

// ---------------------------------------------------------------- float lines

// Steps from (x1, y1) by (sx, sy) in a w x h buffer until the end point or the
// buffer's edge; the last point is drawn once more. A step too small to move the
// position ends the line.
static void gl_floatline(uint8_t* buf, int64_t w, int64_t h, int x1, int y1, int x2, int y2,
                         uint8_t c, float sx, float sy) {
  float x = static_cast<float>(x1), y = static_cast<float>(y1);
  int64_t xi = 0, yi = 0;
  for (;;) {
    xi = static_cast<int64_t>(x);
    yi = static_cast<int64_t>(y);
    if (xi < 0 || yi < 0 || xi >= w || yi >= h) break;
    buf[yi * w + xi] = c;
    float nx = x - sx, ny = y - sy;
    if (xi == x2 && yi == y2) break;
    if (nx == x && ny == y) break;
    x = nx;
    y = ny;
  }
  if (xi >= 0 && yi >= 0 && xi < w && yi < h) buf[yi * w + xi] = c;
}

static void gl_floatline_n(uint8_t* buf, int64_t w, int64_t h, int x1, int y1, int x2, int y2,
                           uint8_t c, float n) {
  float dx = static_cast<float>(x1) - static_cast<float>(x2);
  float dy = static_cast<float>(y1) - static_cast<float>(y2);
  gl_floatline(buf, w, h, x1, y1, x2, y2, c, dx / n, dy / n);
}

void gl_linebuf(uint8_t* buf, int w, int h, int x1, int y1, int x2, int y2, int c) {
  if (buf == nullptr) return;
  if (x1 < 0 || x1 >= w || x2 < 0 || x2 >= w || y1 < 0 || y1 >= h || y2 < 0 || y2 >= h) return;
  float dx = static_cast<float>(x1) - static_cast<float>(x2);
  float dy = static_cast<float>(y1) - static_cast<float>(y2);
  float t = (std::fabs(dx) + std::fabs(dy)) / 2;
  float n = t <= 31 ? 32 : t <= 63 ? 64 : t <= 127 ? 128 : t <= 255 ? 256 : 512;
  gl_floatline(buf, w, h, x1, y1, x2, y2, static_cast<uint8_t>(c), dx / n, dy / n);
}

void gl_line128(uint8_t* buf, int w, int h, int x1, int y1, int x2, int y2, int c) {
  if (buf == nullptr) return;
  gl_floatline_n(buf, w, h, x1, y1, x2, y2, static_cast<uint8_t>(c), 128);
}

void gl_line320(uint8_t* buf, int x1, int y1, int x2, int y2, int c, float steps) {
  if (buf == nullptr || !(steps > 0) || std::isinf(steps)) return;
  gl_floatline_n(buf, 320, 200, x1, y1, x2, y2, static_cast<uint8_t>(c), steps);
}

void gl_line64step(uint8_t* buf, int x1, int y1, int x2, int y2, int c) {
  if (buf == nullptr) return;
  gl_floatline_n(buf, 320, 200, x1, y1, x2, y2, static_cast<uint8_t>(c), 64);
}

void gl_line(int x1, int y1, int x2, int y2, int c) {
  frame f;
  if (!gl_frame(&f)) return;
  if (qob_converter())
    gl_line128(f.fb, static_cast<int>(f.w), static_cast<int>(f.h), x1, y1, x2, y2, c & 0xFF);
  else
    gl_linebuf(f.fb, static_cast<int>(f.w), static_cast<int>(f.h), x1, y1, x2, y2, c & 0xFF);
}

void gl_line_dirty(int x1, int y1, int x2, int y2, int c) {
  gl_line(x1, y1, x2, y2, c);
  gl_markdirty(y1 < y2 ? y1 : y2, (y1 > y2 ? y1 : y2) + 1);
}

// ---------------------------------------------------------------- stepping lines

static constexpr unsigned kStepMax = 65535;  // larger coordinates are not walked

// Diagonal until one coordinate has arrived, straight after that; fn(x, y) at
// every point before the end point.
template <typename Fn>
static bool gl_steps(unsigned x1, unsigned y1, unsigned x2, unsigned y2, Fn fn) {
  if (x1 > kStepMax || y1 > kStepMax || x2 > kStepMax || y2 > kStepMax) return false;
  unsigned x = x1, y = y1;
  while (x != x2 || y != y2) {
    fn(x, y);
    if (y != y2) y += y < y2 ? 1 : -1;
    if (x != x2) x += x < x2 ? 1 : -1;
  }
  return true;
}

void gl_thickline(int x1, int y1, int x2, int y2, int c, int size) {
  frame f;
  const int s = static_cast<signed char>(size);
  if (!gl_frame(&f) || s <= 0) return;
  gl_steps(x1, y1, x2, y2, [&](unsigned px, unsigned py) {
    for (int64_t y = py; y < static_cast<int64_t>(py) + s && y < f.h; y++)
      for (int64_t x = px; x < static_cast<int64_t>(px) + s && x < f.w; x++)
        f.fb[y * f.w + x] = static_cast<uint8_t>(c);
  });
}

void gl_line640(uint8_t* buf, int x1, int y1, int x2, int y2, int c) {
  if (buf == nullptr) return;
  auto dot = [&](unsigned x, unsigned y) {
    if (x < 640) buf[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>(c);
  };
  if (gl_steps(x1, y1, x2, y2, dot)) dot(x2, y2);
}

// ---------------------------------------------------------------- colours and tables

void gl_rgb2ramp(uint8_t* buf, int pos, uint8_t c0, uint8_t c1, uint8_t c2) {
  if (buf == nullptr || pos < 0) return;
  if (glsystem.bpp == 32) {
    buf[pos] = c0;
    buf[pos + 1] = c1;
    buf[pos + 2] = c2;
  } else if (glsystem.bpp == 8) {
    uint8_t v;
    if (c0 > c1 && c0 > c2)
      v = static_cast<uint8_t>(64 + (c0 >> 2));
    else if (c2 > c0 && c2 > c1)
      v = static_cast<uint8_t>(c2 >> 2);
    else if (c1 > c0 && c1 > c2)
      v = static_cast<uint8_t>(128 + (c1 >> 2));
    else
      v = static_cast<uint8_t>(192 + (c2 >> 2));
    buf[pos / 4] = v;
  }
}

void gl_sintable(uint8_t* table) {
  if (table == nullptr) return;
  float x = 0;
  for (int i = 0; i < kSinTableSize; i++) {
    table[i] = static_cast<uint8_t>(static_cast<int>(std::sin(static_cast<double>(x)) * 127.0 + 128.0));
    x += 0.025f;
  }
}
