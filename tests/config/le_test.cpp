// Little-endian words on streams and in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dosfiles.h"
#include "qobos/le.h"

namespace {

std::string bytes_of(FILE* f) {
  rewind(f);
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
  return s;
}

TEST(Le, WordsOnStreams) {
  FILE* f = stream_of("");
  le_putw(0xAB1234, f);   // bits above 16 are ignored
  le_putl(-2, f);
  le_putl(0x01020304, f);
  EXPECT_EQ(bytes_of(f), std::string("\x34\x12\xFE\xFF\xFF\xFF\x04\x03\x02\x01", 10));
  rewind(f);
  EXPECT_EQ(le_getw(f), 0x1234);
  EXPECT_EQ(le_getl(f), 0xFFFFFFFEu);
  EXPECT_EQ(le_getl(f), 0x01020304u);
  EXPECT_EQ(le_getw(f), 0);   // at the end
  fclose(f);
  f = stream_of("\x01");
  EXPECT_EQ(le_getw(f), 0);   // one byte left
  fclose(f);
  f = stream_of("\x01\x02");
  EXPECT_EQ(le_getw(f), 0x0201);   // exactly two bytes left
  fclose(f);
  f = stream_of("\x01\x02\x03");
  EXPECT_EQ(le_getl(f), 0x0201u);   // a failed half counts as 0
  fclose(f);
  const uint8_t mem[4] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(le_peekl(mem), 0x12345678u);
  EXPECT_EQ(le_peekw(mem), 0x5678);
}

}  // namespace
