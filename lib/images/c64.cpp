// C64 bitmap routines: pixels in VIC cell order, the dither, the cell colour allocator.
#include "qobos/c64.h"

#include <cstdlib>
#include <cstring>

// Draws into C64 bitmaps held in cell order and assigns colours to their cells. The single-bit
// routines handle hires pixels; c64_putmc and c64_getmc handle two-bit pairs, and the dither,
// c64_pickmc and c64_tomc all draw through c64_putmc. c64_pickmc also keeps screen memory, colour
// RAM and a per-cell slot count in step, all owned by the caller. Only c64_tomc uses the shared
// buffer here, so each call overwrites the picture returned before.
c64rec c64state;

void c64_reset() { memset(c64state.tomc, 0, sizeof c64state.tomc); }

const uint8_t c64_palette[16][3] = {
    {0, 0, 0},       {255, 255, 255}, {184, 0, 20},    {26, 255, 232},
    {148, 0, 152},   {36, 204, 0},    {4, 16, 176},    {255, 255, 128},
    {152, 103, 1},   {80, 32, 20},    {255, 64, 107},  {72, 72, 72},
    {112, 112, 112}, {118, 253, 111}, {84, 112, 232},  {174, 174, 174},
};

// Byte of hires pixel (x, y): cells of 8 bytes, 40 cells (320 bytes) to a cell row.
static int32_t c64_index(int32_t x, int32_t y) { return (y >> 3) * 320 + (y & 7) + (x & 0xFF8); }
static uint8_t c64_mask(int32_t x) { return static_cast<uint8_t>(0x80 >> (x & 7)); }

// With on zero the pixel keeps its value; clearing is left to c64_clrbit. Pixel (17, 10) is bit
// 0x40 of byte 320 + 2 + 16 = 338.
void c64_setbit(uint8_t* bitmap, int32_t x, int32_t y, int on) {
  if (on) bitmap[c64_index(x, y)] |= c64_mask(x);
}

void c64_clrbit(uint8_t* bitmap, int32_t x, int32_t y, int on) {
  if (on) bitmap[c64_index(x, y)] &= static_cast<uint8_t>(~c64_mask(x));
}

int c64_getbit(const uint8_t* bitmap, int32_t x, int32_t y) {
  return (bitmap[c64_index(x, y)] & c64_mask(x)) ? 1 : 0;
}

// Both bits of the column pair in one store: the pair sits at shift 6 - (x & 6).
void c64_putmc(uint8_t* bitmap, int32_t x, int32_t y, int32_t code) {
  // Any other code leaves the pair as it was; c64_tomc relies on this for picture values above 3.
  if (code < 0 || code > 3) return;
  int32_t xe = x & 0xFFE;
  int sh = 6 - (xe & 6);
  uint8_t& b = bitmap[c64_index(xe, y)];
  b = static_cast<uint8_t>((b & ~(3 << sh)) | (code << sh));
}

int c64_getmc(const uint8_t* bitmap, int32_t x, int32_t y) {
  int32_t xe = x & 0xFFE;
  return c64_getbit(bitmap, xe, y) * 2 + c64_getbit(bitmap, xe + 1, y);
}

// Odd levels mix two neighbouring codes in a checkerboard: level 3 gives 1 and 2, while level 4 is
// a flat 2. Level 7 would need code 4, so it is held at 3 and looks like level 6.
void c64_putdither(uint8_t* bitmap, int32_t x, int32_t y, int32_t level) {
  level &= 7;
  int32_t lo = level / 2;
  int32_t hi = (level + 1) / 2;
  if (lo == 3) hi = 3;
  int32_t parity = (x / 2 + y / 2) & 1;
  c64_putmc(bitmap, x, y, parity ? hi : lo);
}

// Slots carry the same numbers as the pair codes that show them; the background, code 0, has no
// slot.
void c64_setnibble(uint8_t colour, uint8_t slot, int32_t cell, uint8_t* screen, uint8_t* colram) {
  switch (slot) {
    case 1: screen[cell] = static_cast<uint8_t>((screen[cell] & 0x0F) | (colour << 4)); break;
    case 2: screen[cell] = static_cast<uint8_t>((screen[cell] & 0xF0) | (colour & 0x0F)); break;
    case 3: colram[cell] = colour & 0x0F; break;
    default: break;
  }
}

// Compares brightness sums only, so hue does not count: (184, 0, 20) and (36, 204, 0) are 204 and
// 240, distance 36.
int32_t c64_coldist(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2) {
  return std::abs((r2 + g2 + b2) - (r1 + g1 + b1));
}

static int32_t c64_dist(int32_t a, int32_t b) {
  const uint8_t* p = c64_palette[a & 0x0F];
  const uint8_t* q = c64_palette[b & 0x0F];
  return c64_coldist(p[0], p[1], p[2], q[0], q[1], q[2]);
}

int c64_pickmc(uint8_t* bitmap, uint8_t* screen, uint8_t* colram, uint8_t* counts, int32_t x,
               int32_t y, int32_t colour, int32_t background) {
  colour &= 0x0F;
  int32_t cell = (y / 8) * 40 + x / 8;
  for (;;) {
    if (colour == background) {
      c64_putmc(bitmap, x, y, 0);
      return 0;
    }
    int32_t hi = screen[cell] >> 4, lo = screen[cell] & 0x0F, cr = colram[cell] & 0x0F;
    int32_t code = colour == hi ? 1 : colour == lo ? 2 : colour == cr ? 3 : -1;
    if (code > 0) {
      c64_putmc(bitmap, x, y, code);
      return 0;
    }
    if (counts[cell] < 3) {
      counts[cell]++;
      c64_setnibble(static_cast<uint8_t>(colour), counts[cell], cell, screen, colram);
      // The next round finds the colour in the slot just filled and draws it with that code.
      continue;
    }
    // All three slots taken: the nearest of the four cell colours, ties to the lower code.
    int32_t cand[4] = {background, hi, lo, cr};
    int32_t best = 1000000, pick = 0;
    for (int k = 0; k < 4; k++) {
      int32_t d = c64_dist(colour, cand[k]);
      if (d < best) {
        best = d;
        pick = k;
      }
    }
    c64_putmc(bitmap, x, y, pick);
    return 0;
  }
}

void c64_linebg(const uint8_t* picture, uint8_t* table) {
  for (int row = 0; row < 200; row++) {
    uint32_t count[16] = {};
    for (int c = 0; c < 320; c++) count[picture[row * 320 + c] & 0x0F]++;
    int best = 0;
    for (int k = 1; k < 16; k++)
      if (count[k] > count[best]) best = k;
    table[row] = static_cast<uint8_t>(best);
  }
}

uint8_t* c64_tomc(const uint8_t* picture) {
  uint8_t* buf = c64state.tomc;
  memset(buf, 0, 65535);
  for (int32_t y = 0; y < 200; y++)
    for (int32_t x = 0; x < 320; x += 2) c64_putmc(buf, x, y, picture[y * 320 + x]);
  return buf;
}
