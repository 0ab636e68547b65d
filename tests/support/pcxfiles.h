// PCX files built byte by byte for the tests: one-plane 8-bit pictures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The 128-byte header: xmax, ymax, 72 dpi, one plane, bpl bytes a line (the
// width when negative), palette information 1.
std::string pcx_header(int w, int h, int bpl = -1);
// Run-length codes of n bytes: runs of two or more (at most 63) and values of
// 0xC0 and over as pairs, everything else as itself.
std::string pcx_codes(const uint8_t* px, size_t n);
// A whole file: header, the codes line by line, 0x0C and a palette whose
// index is the grey level.
std::string pcx_grey(int w, int h, const uint8_t* px);
// What the codes decode to, at most max bytes; a run code without its value
// byte ends them.
std::string pcx_decode(const std::string& codes, size_t max);
