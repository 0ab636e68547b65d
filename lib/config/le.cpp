// Little-endian words on streams (C64 load addresses, codec files) and in memory.
#include "qobos/le.h"

void le_putw(uint32_t value, FILE* f) {
  fputc(static_cast<int>(value & 0xFF), f);
  fputc(static_cast<int>((value >> 8) & 0xFF), f);
}

// A missing low or high byte gives 0 for the whole word, the same result as a stored zero. Bytes
// 01 08 give 0x0801.
uint16_t le_getw(FILE* f) {
  if (feof(f)) return 0;
  int lo = fgetc(f);
  if (lo == EOF) return 0;
  int hi = fgetc(f);
  if (hi == EOF) return 0;
  return static_cast<uint16_t>(lo + hi * 256);
}

void le_putl(int32_t value, FILE* f) {
  uint32_t v = static_cast<uint32_t>(value);
  le_putw(v & 0xFFFF, f);
  le_putw((v >> 16) & 0xFFFF, f);
}

// Separate statements fix the order, low word first; a file that ends after two bytes yields just
// the low word.
uint32_t le_getl(FILE* f) {
  uint32_t lo = le_getw(f);
  uint32_t hi = le_getw(f);
  return lo + hi * 65536u;
}

uint32_t le_peekl(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  // The unsigned factors keep a top byte of 128 or more from overflowing int.
  return b[0] + b[1] * 256u + b[2] * 65536u + b[3] * 16777216u;
}

uint16_t le_peekw(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] + b[1] * 256u);
}
