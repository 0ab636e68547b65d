// Test-side model of volp, written from the file format's rules, independent of the encoder.
#include "volpmodel.h"

#include <cstdio>

#include "pcxfiles.h"

greypic grey_flat(int w, int h, uint8_t v) {
  greypic p;
  p.w = w;
  p.h = h;
  p.px.assign((size_t)w * h, v);
  return p;
}

// Overwrites two bytes in place, low byte first, so the string must already reach past at + 1.
static void put16(std::string& s, size_t at, uint32_t v) {
  s[at] = (char)(v & 0xFF);
  s[at + 1] = (char)((v >> 8) & 0xFF);
}
static void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

std::string pcx_make(const greypic& p) { return pcx_grey(p.w, p.h, p.px.data()); }

// The 54 bytes are a 14-byte file header and a 40-byte info header. Fields not set here stay zero,
// which for the compression field means uncompressed; the positive height means bottom-up rows.
static std::string bmp_head(const greypic& p, int bits, uint32_t offset, uint32_t datasize) {
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  put32(s, 2, offset + datasize);
  put32(s, 10, offset);
  put32(s, 14, 40);
  put32(s, 18, (uint32_t)p.w);
  put32(s, 22, (uint32_t)p.h);
  put16(s, 26, 1);
  put16(s, 28, (uint32_t)bits);
  put32(s, 34, datasize);
  put32(s, 38, 2834);
  put32(s, 42, 2834);
  return s;
}

std::string bmp8_make(const greypic& p) {
  // Pixel data starts after the headers and the palette: 54 + 256 * 4 = 1078.
  std::string s = bmp_head(p, 8, 1078, (uint32_t)(p.w * p.h));
  for (int i = 0; i < 256; ++i) {
    s += std::string(3, (char)i);
    s += '\0';
  }
  for (int y = p.h - 1; y >= 0; --y)
    s.append((const char*)&p.px[(size_t)y * p.w], (size_t)p.w);
  return s;
}

std::string bmp24_make(const greypic& p) {
  std::string s = bmp_head(p, 24, 54, (uint32_t)(p.w * p.h * 3));
  for (int y = p.h - 1; y >= 0; --y)
    for (int x = 0; x < p.w; ++x) s += std::string(3, (char)p.px[(size_t)y * p.w + x]);
  return s;
}

vbytes model_canvas(const greypic& src, int x1, int y1, int x2, int y2, const vbytes& bg) {
  vbytes c = bg;
  c.resize(64000, 0);
  // The steps are summed in floats below, not recomputed per pixel; multiplying instead could
  // round differently and pick other source pixels.
  float fx = (float)src.w / (float)(x2 - x1), fy = (float)src.h / (float)(y2 - y1);
  float sy = 0;
  for (int y = y1; y < y2; ++y, sy += fy) {
    int ry = (int)sy;
    // Clipped rows still advance sy, so a rectangle starting at y1 = -10 shows the source from its
    // eleventh step on.
    if (y < 0 || y >= 200 || ry >= src.h) continue;
    float sx = 0;
    for (int x = x1; x < x2; ++x, sx += fx) {
      int rx = (int)sx;
      if (rx >= src.w) break;
      if (x >= 0 && x < 320) c[(size_t)y * 320 + x] = src.px[(size_t)ry * src.w + rx];
    }
  }
  return c;
}

vbytes model_frame(const vbytes& canvas, bool dither) {
  // Indexed by the remainder, then by the place in a 2 x 2 block: remainder n raises n of the four
  // pixels.
  static const int raise[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}};
  vbytes f(4000);
  for (int k = 0; k < 4000; ++k) {
    int cell = k / 4, row = 2 * (k % 4);
    int Y = (cell / 40 * 8 + row) / 2;  // multicolour pixel row, 0..99
    int b = 0;
    for (int j = 0; j < 4; ++j) {
      int X = cell % 40 * 4 + j;        // multicolour pixel column, 0..159
      int s = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) s += canvas[(size_t)(2 * Y + dy) * 320 + 2 * X + dx];
      // The average of four pixels becomes a level 0..15. An average of 100 gives l = 6, so v = 1
      // with remainder 2: dithering lifts half the pixels to 2.
      int l = s / 4 / 16;
      int v = l / 4;
      if (dither) v += raise[l % 4][X % 2 + 2 * (Y % 2)];
      // Level 15 raised would give 4, which spills out of its two bits.
      if (v > 3) v = 3;
      b = b << 2 | v;
    }
    // These three values are the stream's mark, skip and run codes, so a picture byte must not
    // equal them.
    if (b == 0x53) b = 0x52;
    if (b == 0x54) b = 0x50;
    if (b == 0x56) b = 0x59;
    f[k] = (uint8_t)b;
  }
  return f;
}

// A force of 0 acts as 1, and a negative one yields no runs. Above 1, a run may span value
// changes, so the decoded bytes can differ from cur.
vbytes model_code(const vbytes& prev, const vbytes& cur, int force) {
  vbytes out;
  int r = 0;
  while (r < 4000) {
    // Unchanged stretch from r, looked at up to 250 bytes and never at 3999.
    int same = 0;
    while (same < 250 && r + same <= 3998 && prev[r + same] == cur[r + same]) ++same;
    bool hitchange = same < 250 && r + same <= 3998;
    // A stretch ended by a change gives up its last equal byte: six equal bytes give a skip of 5.
    int skip = hitchange ? same - 1 : same;
    if (skip >= 4) {
      out.push_back(0x54);
      out.push_back((uint8_t)skip);
      r += skip;
      continue;
    }
    // Stretch of bytes whose value changes fewer times than allowed.
    int allowed = force == 0 ? 1 : force;
    int len = 0, changes = 0;
    bool atend = false;
    for (;;) {
      int p = r + len;
      if (p >= 3999) {
        atend = true;
        break;
      }
      if (len >= 255) break;
      if (cur[p + 1] != cur[p]) ++changes;
      if (force >= 0 ? changes >= allowed : true) break;
      ++len;
    }
    // At the frame end one byte more is held back: r = 3990 gives len = 9 and a run of 8, leaving
    // 3998 and 3999 to be coded after it.
    int run = atend ? len - 1 : len;
    if (run >= 5) {
      out.push_back(0x56);
      out.push_back((uint8_t)run);
      // The value comes from the byte just after the run, not from its first byte.
      out.push_back(cur[r + len]);
      r += run;
      continue;
    }
    out.push_back(cur[r]);
    ++r;
  }
  return out;
}

std::string model_file(const std::vector<vbytes>& frames, int force, uint8_t fill) {
  std::string s = {0x00, 0x40, (char)fill};
  // The first frame is coded against a picture of fill bytes, which stream_read rebuilds from the
  // third header byte.
  vbytes prev(4000, fill);
  for (const vbytes& f : frames) {
    s += (char)0x53;
    vbytes c = model_code(prev, f, force);
    s.append(c.begin(), c.end());
    prev = f;
  }
  s += "SS";
  return s;
}

// On failure, frames keeps those completed before the error.
bool stream_read(const std::string& file, std::vector<vbytes>* frames, std::string* why) {
  char msg[128];
  auto fail = [&](const char* m, size_t at) {
    snprintf(msg, sizeof msg, "%s at offset %zu", m, at);
    *why = msg;
    return false;
  };
  frames->clear();
  if (file.size() < 5 || (uint8_t)file[0] != 0x00 || (uint8_t)file[1] != 0x40)
    return fail("no load address 0x4000", 0);
  vbytes prev(4000, (uint8_t)file[2]);
  size_t i = 3;
  for (;;) {
    if (i >= file.size()) return fail("stream ends without \"SS\"", i);
    if (file[i] != 'S') return fail("no frame mark", i);
    ++i;
    // A second mark directly after the first ends the file; no frame can begin with that byte.
    if (i < file.size() && file[i] == 'S') {
      if (i + 1 != file.size()) return fail("bytes after the end marker", i + 1);
      return true;
    }
    vbytes f;
    while (f.size() < 4000) {
      if (i >= file.size()) return fail("frame cut short", i);
      uint8_t b = (uint8_t)file[i++];
      if (b == 0x53) return fail("frame mark inside a frame", i - 1);
      if (b == 0x54) {
        if (i >= file.size()) return fail("skip cut short", i);
        size_t n = (uint8_t)file[i++];
        if (n < 4 || n > 250) return fail("skip count out of range", i - 1);
        if (f.size() + n > 4000) return fail("skip past the frame end", i - 2);
        // f grows with each push, so f.size() is the position being copied from the previous
        // frame.
        for (size_t k = 0; k < n; ++k) f.push_back(prev[f.size()]);
      } else if (b == 0x56) {
        if (i + 1 >= file.size()) return fail("run cut short", i);
        size_t n = (uint8_t)file[i];
        uint8_t v = (uint8_t)file[i + 1];
        i += 2;
        if (n < 5) return fail("run count out of range", i - 2);
        if (v == 0x53 || v == 0x54 || v == 0x56) return fail("run value is a code byte", i - 1);
        if (f.size() + n > 4000) return fail("run past the frame end", i - 3);
        f.insert(f.end(), n, v);
      } else {
        f.push_back(b);
      }
    }
    frames->push_back(f);
    prev = f;
  }
}
