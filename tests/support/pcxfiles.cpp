// PCX files built byte by byte for the tests.
#include "pcxfiles.h"

// Builds PCX pictures in memory and decodes their run-length codes. pcx_grey joins pcx_header, the
// pcx_codes of each line and a grey palette; put16 stores the header's words low byte first, into
// a string that is already long enough.
static void put16(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string pcx_header(int w, int h, int bpl) {
  std::string f(128, '\0');
  f[0] = 10;
  f[1] = 5;
  f[2] = 1;
  f[3] = 8;
  // The header holds the last coordinate, not the size: a width of 320 is stored as 319, bytes 3F
  // 01.
  put16(f, 8, w - 1);
  put16(f, 10, h - 1);
  put16(f, 12, 72);
  put16(f, 14, 72);
  f[65] = 1;
  put16(f, 66, bpl < 0 ? w : bpl);
  put16(f, 68, 1);
  return f;
}

std::string pcx_codes(const uint8_t* px, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    size_t k = 1;
    while (i + k < n && px[i + k] == px[i] && k < 63) k++;
    // Three bytes of 05 become C3 05. A lone C0 becomes C1 C0, since by itself it would read as a
    // run code.
    if (k > 1 || px[i] >= 0xC0) out += static_cast<char>(0xC0 | k);
    out += static_cast<char>(px[i]);
    i += k;
  }
  return out;
}

std::string pcx_grey(int w, int h, const uint8_t* px) {
  std::string f = pcx_header(w, h);
  // Each line is coded separately, so no run crosses into the next line.
  for (int y = 0; y < h; y++) f += pcx_codes(px + static_cast<size_t>(y) * w, static_cast<size_t>(w));
  f += '\x0c';
  for (int i = 0; i < 256; i++) f += std::string(3, static_cast<char>(i));
  return f;
}

std::string pcx_decode(const std::string& codes, size_t max) {
  std::string out;
  for (size_t i = 0; i < codes.size() && out.size() < max;) {
    uint8_t c = static_cast<uint8_t>(codes[i++]);
    if ((c & 0xC0) != 0xC0) {
      out += static_cast<char>(c);
      continue;
    }
    if (i >= codes.size()) break;
    char v = codes[i++];
    for (int n = c & 0x3F; n > 0 && out.size() < max; n--) out += v;
  }
  return out;
}
