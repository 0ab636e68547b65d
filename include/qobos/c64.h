// C64 bitmap routines: hires and multicolour pixels in VIC cell order, the cell colour allocator.
#pragma once
#include <cstdint>

constexpr int kC64BitmapBytes = 8000;  // 40 x 25 cells of 8 bytes
constexpr int kC64Cells = 1000;        // cells of the screen and colour-RAM tables
constexpr int kC64MCBuffer = 65536;    // the buffer c64_tomc returns

// The C64 colours 0..15 as red, green, blue.
extern const uint8_t c64_palette[16][3];

// Module state: the buffer that c64_tomc hands out (valid until the next call).
struct c64rec {
  uint8_t tomc[kC64MCBuffer]{};
};
extern c64rec c64state;
void c64_reset();

// Pixels: x 0..319 (hires) and y 0..199; no routine checks bounds, and
// every coordinate must lie inside the 320 x 200 picture.
void c64_setbit(uint8_t* bitmap, int32_t x, int32_t y, int on);
void c64_clrbit(uint8_t* bitmap, int32_t x, int32_t y, int on);
int c64_getbit(const uint8_t* bitmap, int32_t x, int32_t y);
// Codes 0..3 at the column pair x & 0xFFE; other codes store nothing.
void c64_putmc(uint8_t* bitmap, int32_t x, int32_t y, int32_t code);
int c64_getmc(const uint8_t* bitmap, int32_t x, int32_t y);
// One of eight grey levels as two neighbouring codes in a 2 x 2 checkerboard.
void c64_putdither(uint8_t* bitmap, int32_t x, int32_t y, int32_t level);

// Cell colours: slot 1 screen high nibble, 2 screen low nibble, 3 colour RAM.
void c64_setnibble(uint8_t colour, uint8_t slot, int32_t cell, uint8_t* screen, uint8_t* colram);
int32_t c64_coldist(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2);
// Picks and plots the code of a C64 colour in its cell, claiming slots as needed. Result: 0.
int c64_pickmc(uint8_t* bitmap, uint8_t* screen, uint8_t* colram, uint8_t* counts, int32_t x,
               int32_t y, int32_t colour, int32_t background);
// The most frequent low nibble of each of the 200 rows of a 320-wide picture.
void c64_linebg(const uint8_t* picture, uint8_t* table);
// A 320 x 200 picture of codes 0..3 as a multicolour bitmap in the module's 64 KB buffer.
uint8_t* c64_tomc(const uint8_t* picture);
