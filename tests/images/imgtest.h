// Helpers of the picture tests: PPM reading, PCX and BMP files built byte by byte.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pcxfiles.h"
#include "progrun.h"

using bytes = std::vector<uint8_t>;

inline std::string fixture(const std::string& name) {
  return std::string(QOBOS_FIXTURES) + "/images/" + name;
}

inline bytes load_bytes(const std::string& path) {
  std::string s;
  if (!file_read(path, s)) return {};
  return bytes(s.begin(), s.end());
}

inline bool save_bytes(const std::string& path, const bytes& b) {
  return file_write(path, std::string(b.begin(), b.end()));
}

// A binary PPM or PGM (P6/P5, maxval 255) as red, green, blue triples.
struct ppm {
  int w = 0, h = 0;
  bytes rgb;
};

inline bool ppm_read(const std::string& path, ppm* out) {
  bytes b = load_bytes(path);
  size_t p = 0;
  auto word = [&]() {
    std::string s;
    while (p < b.size() && (isspace(b[p]) || b[p] == '#')) {
      if (b[p] == '#')
        while (p < b.size() && b[p] != '\n') p++;
      else
        p++;
    }
    while (p < b.size() && !isspace(b[p])) s += static_cast<char>(b[p++]);
    return s;
  };
  std::string magic = word();
  if (magic != "P6" && magic != "P5") return false;
  out->w = std::stoi(word());
  out->h = std::stoi(word());
  if (word() != "255") return false;
  p++;  // the one blank after maxval
  size_t px = size_t(out->w) * out->h, n = magic == "P6" ? px * 3 : px;
  if (b.size() < p + n) return false;
  if (magic == "P6") {
    out->rgb.assign(b.begin() + long(p), b.begin() + long(p + n));
  } else {  // grey: one byte a pixel, taken as three equal components
    for (size_t i = 0; i < px; i++) out->rgb.insert(out->rgb.end(), 3, b[p + i]);
  }
  return true;
}

// A PCX file: the header, then the given codes.
inline bytes pcx_make(int w, int h, const bytes& codes, int bpl = -1) {
  std::string head = pcx_header(w, h, bpl);
  bytes f(head.begin(), head.end());
  f.insert(f.end(), codes.begin(), codes.end());
  return f;
}

// Run-length codes of the bytes (pcx_codes).
inline bytes pcx_encode(const bytes& px) {
  std::string c = pcx_codes(px.data(), px.size());
  return bytes(c.begin(), c.end());
}

inline void put32(bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) b[at + k] = uint8_t(v >> (8 * k));
}
inline void put16(bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A standard BMP header (54 bytes) of the given size, depth and data offset.
inline bytes bmp_header(int32_t w, int32_t h, int bpp, uint32_t offset) {
  bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, offset);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(w));
  put32(b, 22, uint32_t(h));
  put16(b, 26, 1);
  put16(b, 28, uint32_t(bpp));
  return b;
}
