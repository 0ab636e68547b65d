// Little-endian words on streams and in memory.
#pragma once
#include <cstdint>
#include <cstdio>

// Low byte first; bits above 16 are ignored.
void le_putw(uint32_t value, FILE* f);
// 0 when the end of the file is met before or on either byte.
uint16_t le_getw(FILE* f);
void le_putl(int32_t value, FILE* f);
// Two words, low first; a failed half counts as 0.
uint32_t le_getl(FILE* f);
uint32_t le_peekl(const void* p);
uint16_t le_peekw(const void* p);
