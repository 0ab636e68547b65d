// Picture filters and scaling on 8-bit pictures and the graphics frame buffer; picture file opens.
#include "qobos/img.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"
#include "qobos/gl.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

uint8_t img_fill64k(uint8_t* buf, uint8_t value) {
  memset(buf, value, kImg64k);
  return value;
}

// Bytes of the graphics frame buffer that may be touched.
static int64_t img_framebytes() {
  if (!glsystem.fb || glsystem.width <= 0 || glsystem.height <= 0) return 0;
  int64_t n = int64_t(glsystem.width) * glsystem.height * (glsystem.bpp == 32 ? 4 : 1);
  return n > glsystem.fbsize ? n : glsystem.fbsize;
}

// Float to integer toward zero, without the undefined conversion of huge values.
static int64_t img_trunc(float f) {
  if (!(f > -9.0e18f && f < 9.0e18f)) return f > 0 ? INT64_MAX : INT64_MIN;
  return static_cast<int64_t>(f);
}

// The scaling walk shared by img_stretch and img_stretchframe. Steps accumulate in
// single precision; the column walk is the same for every row, so it is made once.
static void img_stretchwalk(uint8_t* dst, int64_t dw, int64_t dh, const uint8_t* src, int64_t sw,
                            int64_t sh, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  bool transparent = false;
  if (sw < 0 && sh < 0) {
    sw = -sw;
    sh = -sh;
    transparent = true;
  }
  if (x2 <= x1 || y2 <= y1) return;
  float fx = static_cast<float>(sw) / static_cast<float>(x2 - x1);
  float fy = static_cast<float>(sh) / static_cast<float>(y2 - y1);

  // Source column of each destination column 0..dw-1 (-1: not written); the row
  // ends where the walk first reaches sw.
  std::vector<int64_t> col(static_cast<size_t>(dw > 0 ? dw : 0), -1);
  // Once a sum no longer grows (its step is below half its last place) every later
  // place gets the same source pixel, so the walk jumps to the first visible one.
  float sx = 0;
  for (int64_t x = x1; x < x2 && x < dw; x++) {
    int64_t rx = img_trunc(sx);
    if (rx >= sw) break;
    if (x >= 0 && rx >= 0) col[static_cast<size_t>(x)] = rx;
    float next = sx + fx;
    if (next == sx && x < -1) x = -1;
    sx = next;
  }

  // Runs of destination columns that take consecutive source columns (the whole
  // row at one to one) are copied as blocks where they are long enough to pay.
  struct span {
    int64_t x, rx, n;
  };
  std::vector<span> spans;
  int64_t mapped = 0;
  for (int64_t x = 0; x < dw; x++) {
    int64_t rx = col[static_cast<size_t>(x)];
    if (rx < 0) continue;
    mapped++;
    if (!spans.empty() && spans.back().x + spans.back().n == x && spans.back().rx + spans.back().n == rx)
      spans.back().n++;
    else
      spans.push_back({x, rx, 1});
  }
  // A source inside the destination must see the bytes written before it, pixel by pixel.
  uintptr_t s0 = reinterpret_cast<uintptr_t>(src), d0 = reinterpret_cast<uintptr_t>(dst);
  bool apart = s0 + static_cast<uintptr_t>(sw * sh) <= d0 || d0 + static_cast<uintptr_t>(dw * dh) <= s0;
  bool blocks = apart && !transparent && static_cast<int64_t>(spans.size()) * 8 <= mapped;

  float sy = 0;
  for (int64_t y = y1; y < y2 && y < dh; y++) {
    int64_t ry = img_trunc(sy);
    if (sy + fy == sy && y < -1) y = -1;
    if (y >= 0 && ry >= 0 && ry < sh) {
      const uint8_t* srow = src + ry * sw;
      uint8_t* drow = dst + y * dw;
      if (blocks) {
        for (const span& sp : spans)
          memcpy(drow + sp.x, srow + sp.rx, static_cast<size_t>(sp.n));
      } else {
        for (int64_t x = 0; x < dw; x++) {
          int64_t rx = col[static_cast<size_t>(x)];
          if (rx < 0) continue;
          uint8_t v = srow[rx];
          if (!transparent || v) drow[x] = v;
        }
      }
    }
    sy = sy + fy;
  }
}

void img_stretch(uint8_t* dst, int32_t dw, int32_t dh, int32_t dbits, const uint8_t* src,
                 int32_t sw, int32_t sh, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t sbits) {
  if (dbits != 8 || sbits != 8 || dw < 0 || dh < 0) return;
  img_stretchwalk(dst, dw, dh, src, sw, sh, x1, y1, x2, y2);
}

void img_stretchblit(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2) {
  if (!glsystem.fb) return;
  img_stretch(glsystem.fb, glsystem.width, glsystem.height, 8, src, sw, sh, x1, y1, x2, y2, 8);
}

int32_t img_stretchframe(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2) {
  if (glsystem.fb && glsystem.width > 0 && glsystem.height > 0)
    img_stretchwalk(glsystem.fb, glsystem.width, glsystem.height, src, sw, sh, x1, y1, x2, y2);
  return y1 > y2 ? y1 : y2;
}

// The four averaging passes over b[0 ..] with rows of w bytes; indexes are relative
// to base and a byte is changed only when it and its neighbour lie in [lo, hi).
static void img_smoothpasses(uint8_t* base, int64_t w, int64_t n, int64_t lo, int64_t hi) {
  auto avg = [&](int64_t i, int64_t j) {
    if (i < lo || i >= hi || j < lo || j >= hi) return;
    base[i] = static_cast<uint8_t>((base[i] + base[j]) >> 1);
  };
  for (int64_t r = 0; r <= n - 2; r++)
    for (int64_t c = 0; c <= w - 2; c++) avg(r * w + c, r * w + c + 1);
  for (int64_t r = 0; r <= n - 2; r++)
    for (int64_t c = 0; c <= w - 2; c++) avg(r * w + c, r * w + c + 320);
  for (int64_t r = n - 1; r >= 2; r--)
    for (int64_t c = w - 1; c >= 2; c--) avg(r * w + c, r * w + c - 1);
  for (int64_t r = n - 1; r >= 2; r--)
    for (int64_t c = w - 1; c >= 2; c--) avg(r * w + c, r * w + c - 320);
}

void img_smooth4(uint8_t* buf, int32_t w, int32_t rows, size_t bufsize) {
  img_smoothpasses(buf, w, rows, 0, static_cast<int64_t>(bufsize));
}

// The rows start 320 bytes into the picture; the vertical neighbour is 320 bytes away.
void img_smooth(uint8_t* picture, int32_t w, int32_t h, size_t bufsize) {
  if (bufsize <= 320) return;
  img_smoothpasses(picture + 320, w, int64_t(h) - 1, -320, static_cast<int64_t>(bufsize) - 320);
}

void img_smoothframe() {
  int64_t n = img_framebytes();
  if (n > 0) img_smooth(glsystem.fb, 320, 200, static_cast<size_t>(n));
}

void img_maximize() {
  if (glsystem.bpp != 8) return;
  int64_t n = img_framebytes();
  if (n > 64000) n = 64000;
  uint8_t* fb = glsystem.fb;
  float max = 0;
  for (int64_t i = 0; i < n; i++)
    if (static_cast<float>(fb[i]) > max) max = fb[i];
  if (max == 0) max = 1;
  float factor = 255.0f / max;
  for (int64_t i = 0; i < n; i++) {
    float v = static_cast<float>(fb[i]) * factor;
    fb[i] = static_cast<uint8_t>(img_trunc(v));
  }
}

void img_threshold(uint8_t* picture, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  int64_t n = int64_t(w) * h;
  for (int64_t i = 0; i < n; i++)
    if (picture[i]) picture[i] = 255;
}

void img_glow(const uint8_t* picture, int32_t w, int32_t h, int32_t bits) {
  if (bits != 8 || w <= 0 || h <= 0) return;
  int64_t n = int64_t(w) * h;
  uint8_t* work = static_cast<uint8_t*>(calloc(static_cast<size_t>(n) + 1024, 1));
  if (!work) return;
  for (int64_t y = 1; y < h - 1; y++)
    for (int64_t x = 1; x < w - 1; x++) {
      int64_t i = y * w + x;
      uint8_t v = picture[i];
      if (!v) continue;
      const int64_t nb[4] = {i + w, i + 1, i - w, i - 1};  // below, right, above, left
      for (int64_t j : nb)
        if (!picture[j]) work[j] = static_cast<uint8_t>(v >> 1);
    }
  int64_t fbn = img_framebytes();
  for (int64_t i = 0; i < n && i < fbn; i++)
    if (work[i]) glsystem.fb[i] = work[i];
  free(work);
}

void img_glowframe() {
  if (!glsystem.fb) return;
  img_glow(glsystem.fb, glsystem.width, glsystem.height, glsystem.bpp);
}

void img_noise() {
  if (!glsystem.fb || glsystem.width <= 0 || glsystem.height <= 0) return;
  int64_t n = int64_t(glsystem.width) * glsystem.height;
  for (int64_t i = 0; i < n; i++) glsystem.fb[i] = static_cast<uint8_t>(rand() & 0xFF);
  for (int k = 0; k < 200; k++) gldirty.line[k] = 255;
}

int32_t img_blitmode(int32_t mode, uint8_t* dst, int32_t w, int32_t h, const uint8_t* src,
                     int32_t len, int32_t bottom, int32_t x, int32_t y) {
  int64_t fw = glsystem.width;
  for (int64_t i = 0; i < h && int64_t(y) + i < bottom; i++) {
    int64_t dy = int64_t(y) + i;
    if (dy < 0) continue;  // rows above the destination are not written
    for (int64_t k = 0; k < w && int64_t(x) + k < len; k++) {
      int64_t dx = int64_t(x) + k;
      if (dx < 0) continue;
      uint8_t s = src[i * len + k];
      uint8_t& d = dst[dy * fw + dx];
      switch (mode) {
        case 0: d = s; break;
        case 1: d = static_cast<uint8_t>((s + d) >> 1); break;
        case 2:
          if (s) d = s;
          break;
        default: break;
      }
    }
  }
  return h;
}

// The three area copies: mode 0 copy, 1 average, 2 skip the key.
static void img_area(int mode, const uint8_t* src, int32_t sw, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, int32_t dx, int32_t dy, int32_t key) {
  if (!glsystem.fb) return;
  int64_t fw = glsystem.width, fh = glsystem.height;
  for (int64_t i = 0; i < int64_t(y2) - y1 && dy + i < fh; i++) {
    int64_t ty = dy + i;
    if (ty < 0) continue;  // above row 0: not written, and no line to mark
    if (ty < kMaxFrameLines) gldirty.line[static_cast<size_t>(ty)] = 1;
    for (int64_t k = 0; k < int64_t(x2) - x1 && dx + k < fw; k++) {
      int64_t tx = dx + k;
      if (tx < 0) continue;
      uint8_t s = src[(int64_t(y1) + i) * sw + x1 + k];
      uint8_t& d = glsystem.fb[ty * fw + tx];
      if (mode == 0)
        d = s;
      else if (mode == 1)
        d = static_cast<uint8_t>((d + s) >> 1);
      else if (static_cast<int8_t>(s) != key)
        d = s;
    }
  }
}

void img_copyarea(const uint8_t* src, int32_t sw, int32_t, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, int32_t dx, int32_t dy) {
  img_area(0, src, sw, x1, y1, x2, y2, dx, dy, 0);
}

void img_copyarea_avg(const uint8_t* src, int32_t sw, int32_t, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, int32_t dx, int32_t dy) {
  img_area(1, src, sw, x1, y1, x2, y2, dx, dy, 0);
}

void img_copyarea_key(const uint8_t* src, int32_t sw, int32_t, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, int32_t dx, int32_t dy, int32_t key) {
  img_area(2, src, sw, x1, y1, x2, y2, dx, dy, key);
}

int32_t img_invert(uint8_t* buf, int32_t n) {
  for (int32_t i = 0; i < n; i++) buf[i] = static_cast<uint8_t>(255 - buf[i]);
  return n;
}

void img_smooth64k(uint8_t* buf, int32_t passes) {
  for (int32_t p = 0; p < passes; p++)
    for (int k = 0; k <= 65533; k++) buf[k] = static_cast<uint8_t>((buf[k] + buf[k + 1]) >> 1);
}

// Signed bytes added, the sum shifted as an unsigned number, the low byte kept.
static uint8_t img_savg(uint8_t a, uint8_t b) {
  int32_t s = static_cast<int8_t>(a) + static_cast<int8_t>(b);
  return static_cast<uint8_t>(static_cast<uint32_t>(s) >> 1);
}

void img_smooth64k_signed(uint8_t* buf, int32_t passes) {
  for (int32_t p = 0; p < passes; p++)
    for (int k = 0; k <= 65533; k++) buf[k] = img_savg(buf[k], buf[k + 1]);
}

void img_avg4groups(uint8_t* buf, int32_t passes, int32_t length) {
  // Passes and offsets count in bytes: at most 255 passes over 252 bytes.
  if (passes > 255) passes = 255;
  if (length > 252) length = 252;
  for (int32_t p = 0; p < passes; p++)
    for (int32_t o = 0; o < length; o += 4)
      for (int k = 0; k < 4; k++) buf[o + k] = img_savg(buf[o + k], buf[o + k + 4]);
}

int32_t img_fadestep(uint8_t* buf, const uint8_t* target) {
  for (int i = 0; i < 65532; i++) {
    int8_t t = static_cast<int8_t>(target[i]), b = static_cast<int8_t>(buf[i]);
    if (t > b)
      buf[i] = static_cast<uint8_t>(buf[i] + 1);
    else if (t < b)
      buf[i] = static_cast<uint8_t>(buf[i] - 1);
  }
  return 65532;
}
