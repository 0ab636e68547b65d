// C64 bitmap routines: pixel places, multicolour codes, the dither and the cell colour allocator.
#include "qobos/c64.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test starts after c64_reset with its own zeroed 64 KB buffer, far beyond the last pixel
// byte at 7999, so a stray write has room to show.
struct C64Test : ::testing::Test {
  std::vector<uint8_t> bm = std::vector<uint8_t>(65536, 0);
  void SetUp() override { c64_reset(); }
};

TEST_F(C64Test, HiresPixelsLiveInVicCellOrder) {
  // The byte is (y / 8) * 320 + (x / 8) * 8 + y % 8 and the mask is 0x80 >> (x % 8). For (3, 9)
  // that gives 320 + 0 + 1 = 321 and 0x10.
  struct { int x, y, byte; uint8_t mask; } cases[] = {
      {0, 0, 0, 0x80}, {7, 0, 0, 0x01}, {8, 0, 8, 0x80}, {0, 1, 1, 0x80}, {0, 8, 320, 0x80},
      {3, 9, 321, 0x10}, {319, 199, 7999, 0x01}, {160, 100, 12 * 320 + 4 + 160, 0x80},
  };
  for (auto& c : cases) {
    std::fill(bm.begin(), bm.end(), 0);
    c64_setbit(bm.data(), c.x, c.y, 1);
    EXPECT_EQ(bm[c.byte], c.mask) << c.x << "," << c.y;
    EXPECT_EQ(c64_getbit(bm.data(), c.x, c.y), 1);
    // Exactly one byte of the whole buffer may differ from zero.
    EXPECT_EQ(std::count(bm.begin(), bm.end(), 0), 65535);
    c64_clrbit(bm.data(), c.x, c.y, 0);  // off: nothing
    EXPECT_EQ(bm[c.byte], c.mask);
    c64_clrbit(bm.data(), c.x, c.y, 1);
    EXPECT_EQ(bm[c.byte], 0);
    c64_setbit(bm.data(), c.x, c.y, 0);
    EXPECT_EQ(c64_getbit(bm.data(), c.x, c.y), 0);
  }
}

TEST_F(C64Test, MulticolourCodesAreBitPairsAndKeepTheOtherPixels) {
  const uint8_t bits[4] = {0x00, 0x40, 0x80, 0xC0};  // pair at columns 0,1
  for (int code = 0; code < 4; code++) {
    bm[0] = 0x3F;  // the other three pairs set
    c64_putmc(bm.data(), 1, 0, code);  // odd x: the pair of x - 1
    EXPECT_EQ(bm[0], 0x3F | bits[code]);
    EXPECT_EQ(c64_getmc(bm.data(), 0, 0), code);
    EXPECT_EQ(c64_getmc(bm.data(), 1, 0), code);
  }
  // Codes outside 0..3 must be dropped, not masked. 0x9C starts with pair 2, so 4 masked to 0, or
  // -1 masked to 3, would change the byte.
  for (int bad : {4, -1, 255}) {
    bm[0] = 0x9C;
    c64_putmc(bm.data(), 0, 0, bad);
    EXPECT_EQ(bm[0], 0x9C);
  }
}

TEST_F(C64Test, DitherAlternatesNeighbouringCodesIn2x2Squares) {
  // lo is l / 2 and hi is (l + 1) / 2 capped at 3: level 5 mixes codes 2 and 3, level 7 is solid
  // 3.
  const int lo[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  const int hi[8] = {0, 1, 1, 2, 2, 3, 3, 3};
  for (int level = 0; level < 16; level++) {
    // Only the low three bits count, so levels 8..15 repeat 0..7.
    int l = level & 7;
    // parity 0 at (0,0), (1,1), (2,2); parity 1 at (2,0), (0,2), (3,1)
    struct { int x, y, parity; } at[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 0, 1}, {0, 2, 1}, {3, 1, 1}};
    for (auto& a : at) {
      c64_putdither(bm.data(), a.x, a.y, level);
      EXPECT_EQ(c64_getmc(bm.data(), a.x, a.y), a.parity ? hi[l] : lo[l]) << level;
    }
  }
}

TEST_F(C64Test, NibblesAndColourDistance) {
  uint8_t screen[kC64Cells] = {}, colram[kC64Cells] = {};
  screen[7] = 0xAB;
  // Slot 1 is the high nibble of the screen byte, slot 2 its low nibble and slot 3 the colour RAM;
  // other slots write nothing. The neighbouring nibble must survive: 0xAB becomes 0x5B.
  c64_setnibble(5, 1, 7, screen, colram);
  EXPECT_EQ(screen[7], 0x5B);
  c64_setnibble(0x1C, 2, 7, screen, colram);
  EXPECT_EQ(screen[7], 0x5C);
  c64_setnibble(0xF3, 3, 7, screen, colram);
  EXPECT_EQ(colram[7], 0x03);
  c64_setnibble(9, 4, 7, screen, colram);
  EXPECT_EQ(screen[7], 0x5C);
  EXPECT_EQ(colram[7], 0x03);
  // The distance is the sum of absolute differences, 9 + 18 + 27, so swapping the colours changes
  // nothing.
  EXPECT_EQ(c64_coldist(10, 20, 30, 1, 2, 3), 54);
  EXPECT_EQ(c64_coldist(1, 2, 3, 10, 20, 30), 54);
}

TEST_F(C64Test, PickClaimsCellSlotsThenTakesTheNearest) {
  uint8_t screen[kC64Cells] = {}, colram[kC64Cells] = {}, counts[kC64Cells] = {};
  // Returns the code plotted at the pixel. The arrays are captured by reference, so claims build
  // up from call to call and the order of the picks matters.
  auto pick = [&](int x, int y, int colour, int bg) {
    EXPECT_EQ(c64_pickmc(bm.data(), screen, colram, counts, x, y, colour, bg), 0);
    return c64_getmc(bm.data(), x, y);
  };
  // Cell 41 (x 8..15, y 8..15).
  EXPECT_EQ(pick(8, 8, 5, 0), 1);
  // The cell index is (y / 8) * 40 + x / 8, here 40 + 1.
  EXPECT_EQ(counts[41], 1);
  EXPECT_EQ(screen[41], 0x50);
  EXPECT_EQ(pick(10, 9, 0x17, 0), 2);  // colour taken as its low nibble
  EXPECT_EQ(screen[41], 0x57);
  EXPECT_EQ(pick(12, 9, 2, 0), 3);
  EXPECT_EQ(colram[41], 2);
  EXPECT_EQ(counts[41], 3);
  // Colour 5 already sits in slot 1, so its code is reused; the background colour below likewise
  // gives code 0 without a claim.
  EXPECT_EQ(pick(14, 10, 5, 0), 1);
  EXPECT_EQ(pick(14, 11, 0, 0), 0);
  // Full cell, by sums of the palette triples: bg 0 (0), code 1 colour 5 (240),
  // code 2 colour 7 (638), code 3 colour 2 (204).
  EXPECT_EQ(pick(8, 12, 1, 0), 2);  // 765: nearest 638
  EXPECT_EQ(pick(8, 13, 6, 0), 3);  // 196: nearest 204
  EXPECT_EQ(pick(8, 14, 9, 0), 3);  // 132: 204 is 72 away, 240 is 108
  // A tie goes to the lower code: bg 9 (132) and colour 4 (300) are both 84 from 11 (216).
  pick(0, 0, 4, 9);
  // Colours 1 and 7 (765 and 638) fill the last two slots of cell 0, far enough from 216 to leave
  // only the tied pair in play.
  pick(0, 0, 1, 9);
  pick(0, 0, 7, 9);
  EXPECT_EQ(pick(0, 1, 11, 9), 0);
  EXPECT_EQ(counts[41], 3);
}

TEST_F(C64Test, FreshCellMatchesColourZeroBeforeAnyClaim) {
  uint8_t screen[kC64Cells] = {}, colram[kC64Cells] = {}, counts[kC64Cells] = {};
  // The zeroed screen nibble already equals colour 0, so code 1 matches and the count stays 0.
  c64_pickmc(bm.data(), screen, colram, counts, 0, 0, 0, 6);
  EXPECT_EQ(c64_getmc(bm.data(), 0, 0), 1);
  EXPECT_EQ(counts[0], 0);
}

TEST_F(C64Test, LineBackgroundIsTheMostFrequentLowNibble) {
  std::vector<uint8_t> pic(64000, 0x21);  // colour 1 everywhere
  for (int c = 0; c < 320; c++) pic[c] = c < 160 ? 0x13 : 0x09;              // tie 3 / 9
  // 0x1F and 0x0F count together as 200 pixels of colour 15. Counted as whole bytes they would be
  // 100 each and lose to the 120 of 0x04.
  for (int c = 0; c < 320; c++) pic[320 + c] = c < 100 ? 0x1F : c < 200 ? 0x0F : 0x04;
  uint8_t table[200];
  c64_linebg(pic.data(), table);
  EXPECT_EQ(table[0], 3);
  EXPECT_EQ(table[1], 15);
  EXPECT_EQ(table[2], 1);
  EXPECT_EQ(table[199], 1);
}

TEST_F(C64Test, ToMcPlotsEvenColumnsIntoItsOwnBuffer) {
  std::vector<uint8_t> pic(64000);
  for (int i = 0; i < 64000; i++) pic[i] = uint8_t((i * 7 + i / 320) & 3);
  for (int y = 0; y < 200; y++) pic[y * 320 + 1] = 9;  // odd column: not read
  // This offset lies past the last pixel byte, so plotting cannot reach it; reading 0 afterwards
  // shows that the buffer is cleared first.
  c64state.tomc[9000] = 0x55;
  uint8_t* out = c64_tomc(pic.data());
  EXPECT_EQ(out, c64state.tomc);
  EXPECT_EQ(out[9000], 0);
  std::vector<uint8_t> ref(65536, 0);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x += 2) c64_putmc(ref.data(), x, y, pic[y * 320 + x]);
  EXPECT_TRUE(std::equal(ref.begin(), ref.begin() + kC64BitmapBytes, out));
}

}  // namespace
