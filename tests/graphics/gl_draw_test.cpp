// Drawing primitives: the contract of each routine (ends, clipping, marks, depth) at 8 and 32 bpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"
#include "qobos/qobsys.h"
#include "qobtest.h"

namespace {

constexpr int W = 16, H = 12;
// A value other than zero makes stray writes of 0 visible too, and it gives the blending cases
// something to mix with.
constexpr uint8_t kBack = 0x40;  // every byte of the frame before the call
constexpr int C = 5;             // palette entry (1, 2, 3): blue 12, green 8, red 4 at 32 bpp

// Gives each drawing test a fresh 16 x 12 frame at the depth it asks for. Calling frame again in
// the middle of a test wipes the pixels and the row marks, so what is checked afterwards comes
// only from the calls made since.
struct GlDraw : QobTest {
  void frame(int bpp) {
    // Only the bit of value 2 in the result has to be clear; other bits are accepted.
    ASSERT_EQ(gl_init(bpp, W, H, 0, 0, W, H, 0, 1, 0) & 2, 0);
    std::fill(glsystem.fb, glsystem.fb + W * H * (bpp / 8), kBack);
    gldirty.line.fill(0);
    gl_setpal(C, 1, 2, 3);
  }
};

// Names how a drawn pixel is stored at 32 bpp: the palette colour, the index repeated in three
// bytes, either of these averaged with the background, or the index in the first byte alone. At 8
// bpp these come down to two outcomes, the index or its average.
enum kind { kPalette, kGrey, kBlend, kGreyBlend, kByte0 };

// One row of the contract: call draws, drawn tells which pixels must have changed, and the two
// sets list the rows that must be marked at each depth. They are separate because some routines
// mark rows only at 32 bpp.
struct drawcase {
  const char* name;
  std::function<void()> call;
  std::function<bool(int, int)> drawn;
  kind k;
  std::set<int> marks8, marks32;
};

// The pixel that a case leaves at one drawn place, as bytes of the frame's format.
std::vector<uint8_t> expect_pixel(kind k, int bpp) {
  // Palette components times 4, stored blue first: entry (1, 2, 3) is red 4, green 8, blue 12.
  const int comp[3] = {12, 8, 4};
  if (bpp == 8) {
    // At 8 bpp the indices themselves are averaged, not the colours they stand for: (5 + 64) >> 1
    // = 34.
    if (k == kBlend || k == kGreyBlend) return {static_cast<uint8_t>((C + kBack) >> 1)};
    return {C};
  }
  switch (k) {
    // The fourth byte keeps the background value here and in the other 32 bpp kinds, so a routine
    // that writes whole 32-bit words would fail.
    case kPalette: return {12, 8, 4, kBack};
    case kGrey: return {C, C, C, kBack};
    case kByte0: return {C, kBack, kBack, kBack};
    case kGreyBlend: {
      uint8_t v = static_cast<uint8_t>((C + kBack) >> 1);
      return {v, v, v, kBack};
    }
    case kBlend:
      // With the background at 64 this gives blue 38, green 36 and red 34.
      return {static_cast<uint8_t>((kBack + comp[0]) >> 1), static_cast<uint8_t>((kBack + comp[1]) >> 1),
              static_cast<uint8_t>((kBack + comp[2]) >> 1), kBack};
  }
  return {};
}

std::vector<drawcase> cases() {
  auto none = [](int, int) { return false; };
  // The far end differs between routines. gl_hline, gl_rect and gl_fillrect include it, while
  // gl_vline, gl_ditherrect, gl_ditherblend and gl_fillrect8 stop before it: gl_vline from 2 to 6
  // draws rows 2 to 5. gl_fillrect with its last argument 0 still marks its rows at 32 bpp, but
  // not at 8.
  return {
      {"putpixel", [] { gl_putpixel(3, 4, C); }, [](int x, int y) { return x == 3 && y == 4; }, kPalette, {4}, {4}},
      {"putpixel outside", [] { gl_putpixel(-1, 2, C); gl_putpixel(W, 2, C); gl_putpixel(2, H, C); }, none, kPalette, {}, {}},
      {"hline inclusive", [] { gl_hline(4, 2, 6, C); }, [](int x, int y) { return y == 4 && x >= 2 && x <= 6; }, kPalette, {}, {}},
      {"hline one pixel", [] { gl_hline(10, 5, 5, C); }, [](int x, int y) { return y == 10 && x == 5; }, kPalette, {}, {}},
      {"hline clipped", [] { gl_hline(3, -4, 100, C); gl_hline(-1, 0, 3, C); gl_hline(H, 0, 3, C); },
       [](int, int y) { return y == 3; }, kPalette, {}, {}},
      {"vline short of y2", [] { gl_vline(3, 2, 6, C); }, [](int x, int y) { return x == 3 && y >= 2 && y <= 5; }, kPalette, {}, {}},
      {"vline empty", [] { gl_vline(5, 10, 10, C); }, none, kPalette, {}, {}},
      {"vline clipped", [] { gl_vline(W, 0, 5, C); gl_vline(2, -9, 1000, C); }, [](int x, int) { return x == 2; }, kPalette, {}, {}},
      {"rect clamped on every side", [] { gl_rect(-5, -5, 1000, 1000, C); },
       [](int x, int y) { return x == 0 || y == 0 || x == W - 1 || y == H - 1; }, kPalette, {}, {}},
      {"rect corners", [] { gl_rect(2, 3, 5, 6, C); },
       [](int x, int y) { return ((x == 2 || x == 5) && y >= 3 && y <= 6) || ((y == 3 || y == 6) && x >= 2 && x <= 5); },
       kPalette, {}, {}},
      {"fillrect unmarked", [] { gl_fillrect(1, 1, 3, 2, C, 0); }, [](int x, int y) { return x >= 1 && x <= 3 && y >= 1 && y <= 2; },
       kPalette, {}, {1, 2}},
      {"fillrect one pixel", [] { gl_fillrect(0, 0, 0, 0, C, 0); }, [](int x, int y) { return x == 0 && y == 0; }, kPalette, {}, {0}},
      {"fillrect marked, clipped", [] { gl_fillrect(-9, 10, 99, 99, C, 1); }, [](int, int y) { return y >= 10; }, kPalette,
       {10, 11}, {10, 11}},
      {"fillrect_clip", [] { gl_fillrect_clip(-3, -3, 2, 2, C); }, [](int x, int y) { return x <= 2 && y <= 2; }, kPalette, {}, {}},
      {"blendrect", [] { gl_blendrect(0, 0, 1, 0, C, 1); }, [](int x, int y) { return y == 0 && x <= 1; }, kBlend, {0}, {0}},
      {"blendrect unmarked", [] { gl_blendrect(4, 4, 4, 5, C, 0); }, [](int x, int y) { return x == 4 && (y == 4 || y == 5); },
       kBlend, {}, {4, 5}},
      {"ditherrect", [] { gl_ditherrect(0, 0, 4, 2, C); },
       [](int x, int y) { return x < 4 && y < 2 && (x + y) % 2 == 0; }, kGrey, {0, 1}, {0, 1}},
      {"ditherrect above the frame", [] { gl_ditherrect(0, -3, 4, 2, C); },
       [](int x, int y) { return x < 4 && y < 2 && (x + y) % 2 == 0; }, kGrey, {0, 1}, {0, 1}},
      {"ditherrect columns clipped", [] { gl_ditherrect(-3, 5, 100, 6, C); }, [](int x, int y) { return y == 5 && x % 2 == 1; },
       kGrey, {5}, {5}},
      {"ditherblend", [] { gl_ditherblend(1, 1, 3, 3, C); },
       [](int x, int y) { return x >= 1 && x < 3 && y >= 1 && y < 3 && (x + y) % 2 == 0; }, kGreyBlend, {1, 2}, {1, 2}},
      {"fillrect8", [] { gl_fillrect8(1, 1, 3, 3, C); }, [](int x, int y) { return x >= 1 && x < 3 && y >= 1 && y < 3; }, kPalette, {}, {}},
      {"fillrect8 clipped", [] { gl_fillrect8(14, 10, 40, 40, C); }, [](int x, int y) { return x >= 14 && y >= 10; }, kPalette, {}, {}},
      {"fillrow", [] { gl_fillrow(2, C); gl_fillrow(-1, C); gl_fillrow(H, C); }, [](int, int y) { return y == 2; }, kByte0, {}, {}},
  };
}

TEST_F(GlDraw, ContractTable) {
  for (int bpp : {8, 32}) {
    for (const drawcase& c : cases()) {
      SCOPED_TRACE(std::string(c.name) + (bpp == 8 ? " at 8 bpp" : " at 32 bpp"));
      frame(bpp);
      c.call();
      // gl_fillrect8 draws at 8 bpp only.
      bool drawsnothing = bpp == 32 && std::string(c.name).rfind("fillrect8", 0) == 0;
      int px = bpp / 8;
      int wrong = 0;
      for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
          // The whole frame is compared, not just the drawn part, so a write outside the expected
          // shape fails as well.
          std::vector<uint8_t> want = !drawsnothing && c.drawn(x, y) ? expect_pixel(c.k, bpp)
                                                                     : std::vector<uint8_t>(px, kBack);
          std::vector<uint8_t> got(glsystem.fb + (y * W + x) * px, glsystem.fb + (y * W + x + 1) * px);
          // At most three pixels are reported for a case, which keeps a wholly wrong frame from
          // flooding the log.
          if (got != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
      std::set<int> marks;
      // The scan runs past the frame's 12 rows to the end of the mark table, so a mark set below
      // the frame is caught.
      for (int y = 0; y < kMaxFrameLines; y++)
        if (gldirty.line[y] == 255) marks.insert(y);
      EXPECT_EQ(marks, bpp == 8 ? c.marks8 : c.marks32);
      // Both must be back at 0 after each call, including calls that clipping rejects entirely.
      EXPECT_EQ(glsystem.depth, 0);
      EXPECT_EQ(glsystem.pixlock, 0);
    }
  }
}

TEST_F(GlDraw, PutpixelDirectColourAndPutpixel8) {
  frame(32);
  // The value is far above the palette indices and is taken as a colour: 0x10 red, 0x20 green and
  // 0x30 blue, with blue in the lowest byte.
  gl_putpixel(1, 1, 0x102030);
  const uint8_t* p = glsystem.fb + (W + 1) * 4;
  EXPECT_EQ(p[0], 0x30);
  EXPECT_EQ(p[1], 0x20);
  EXPECT_EQ(p[2], 0x10);
  EXPECT_EQ(p[3], kBack);
  gl_putpixel8(3, 2, 9);  // one byte at 8-bit addressing, whatever the depth
  // Byte 2 * 16 + 3 = 35 belongs to pixel 8 of row 0 in this 32 bpp frame.
  EXPECT_EQ(glsystem.fb[2 * W + 3], 9);
  gl_putpixel8(W, 0, 9);
  // An x equal to the width is refused. Without that check the byte would land at offset 16, the
  // start of the next row in 8-bit addressing.
  EXPECT_EQ(glsystem.fb[W], kBack);
}

// Without a frame (or at another depth) nothing is drawn and nothing is read.
TEST_F(GlDraw, NoFrameDrawsNothing) {
  for (int bpp : {0, 8, 16}) {
    glsystem.bpp = static_cast<uint8_t>(bpp);
    // The size is set although no frame was made, so clipping can't be what stops these calls.
    glsystem.width = 640;
    glsystem.height = 480;
    gl_putpixel(1, 1, 1);
    gl_hline(1, 0, 10, 1);
    gl_vline(1, 0, 10, 1);
    gl_rect(0, 0, 10, 10, 1);
    gl_fillrect(0, 0, 10, 10, 1, 1);
    gl_fillrect_clip(0, 0, 10, 10, 1);
    gl_blendrect(0, 0, 10, 10, 1, 1);
    gl_ditherrect(0, 0, 10, 10, 1);
    gl_ditherblend(0, 0, 10, 10, 1);
    gl_fillrect8(0, 0, 10, 10, 1);
    gl_fillrow(1, 1);
    gl_line(0, 0, 5, 5, 1);
    gl_thickline(0, 0, 5, 5, 1, 3);
    gl_fillspans();
    gl_copytobuffer(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(glsystem.depth, 0);
  }
  glsystem.width = 0;
  glsystem.height = 0;
}

// The marking line sends every row it crosses, whichever way it runs.
TEST_F(GlDraw, LineDirtyMarksItsRows) {
  frame(8);
  // Runs upwards from row 9 to row 4, and both end rows must be marked.
  gl_line_dirty(3, 9, 3, 4, C);
  EXPECT_EQ(glsystem.fb[4 * W + 3], C);
  EXPECT_EQ(glsystem.fb[9 * W + 3], C);
  std::set<int> marks;
  for (int y = 0; y < kMaxFrameLines; y++)
    if (gldirty.line[y] == 255) marks.insert(y);
  EXPECT_EQ(marks, (std::set<int>{4, 5, 6, 7, 8, 9}));
}

TEST_F(GlDraw, FloatLines) {
  std::vector<uint8_t> buf(320 * 200, 0);
  // The end point lies on the last row, 199, and is drawn; row 200 just below is already outside.
  gl_linebuf(buf.data(), 320, 200, 0, 0, 10, 199, 7);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[199 * 320 + 10], 7);
  std::fill(buf.begin(), buf.end(), 0);
  gl_linebuf(buf.data(), 320, 200, 0, 0, 10, 200, 7);  // end point outside: nothing
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 7), 0);
  std::vector<uint8_t> wide(640 * 2, 0);
  gl_linebuf(wide.data(), 640, 2, 0, 0, 600, 0, 7);  // t = 300: 512 steps leave gaps
  int n = static_cast<int>(std::count(wide.begin(), wide.end(), 7));
  // A line without gaps would have 601 pixels, from 0 to 600. The upper bound therefore demands at
  // least one gap, while the end point must still be there.
  EXPECT_GT(n, 400);
  EXPECT_LT(n, 601);
  EXPECT_EQ(wide[600], 7);
  std::fill(buf.begin(), buf.end(), 0);
  gl_line320(buf.data(), 0, 0, 0, 50, 3, 0.0f);  // no steps: refused
  gl_line320(buf.data(), 0, 0, 0, 50, 3, -4.0f);
  // Comparisons with NaN are false, so a plain check for a count of zero or less would let it
  // through.
  gl_line320(buf.data(), 0, 0, 0, 50, 3, NAN);
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 3), 0);
  // The step would be 50 / 1e9 = 5e-8, less than half the spacing of floats at 1, so a float sum
  // stops growing there and a loop waiting for the end point would not finish.
  gl_line320(buf.data(), 0, 0, 0, 50, 3, 1e9f);  // too small a step to move ends the line
  gl_line320(buf.data(), 0, 0, 0, 50, 3, 50.0f);
  EXPECT_EQ(buf[50 * 320], 3);
  // A line whose ends coincide still draws its one point.
  gl_line64step(buf.data(), 5, 5, 5, 5, 4);
  EXPECT_EQ(buf[5 * 320 + 5], 4);
  std::vector<uint8_t> small(10 * 10, 0);
  gl_line128(small.data(), 10, 10, 0, 0, 30, 30, 8);  // runs to the buffer's edge and stops
  EXPECT_EQ(small[9 * 10 + 9], 8);
}

TEST_F(GlDraw, SteppingLines) {
  std::vector<uint8_t> buf(640 * 4, 0);
  gl_line640(buf.data(), 0, 0, 2, 0, 1);
  // Both ends count: x = 0, 1 and 2.
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 1), 3);
  frame(8);
  gl_thickline(0, 0, 3, 1, 9, 2);  // squares at (0, 0), (1, 1), (2, 1); none at the end point
  // A set, because the three squares of four pixels overlap and cover only 9 different places.
  std::set<std::pair<int, int>> want;
  for (auto [sx, sy] : {std::pair{0, 0}, {1, 1}, {2, 1}})
    for (int dy = 0; dy < 2; dy++)
      for (int dx = 0; dx < 2; dx++) want.insert({sx + dx, sy + dy});
  std::set<std::pair<int, int>> got;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (glsystem.fb[y * W + x] == 9) got.insert({x, y});
  EXPECT_EQ(got, want);
  frame(8);
  // As a signed byte, 200 is -56.
  gl_thickline(0, 0, 3, 1, 9, 200);  // a negative size draws nothing
  gl_thickline(-1, 0, 3, 1, 9, 2);   // far outside: not walked
  // A 4 x 4 square at (14, 10) would reach (17, 13), so just the part up to (15, 11) may be drawn.
  gl_thickline(14, 10, 15, 11, 9, 4);  // clipped at the frame's corner
  EXPECT_EQ(glsystem.fb[11 * W + 15], 9);
  EXPECT_EQ(glsystem.fb[0], kBack);
}

TEST_F(GlDraw, RampsTablesAndSpans) {
  uint8_t buf[8] = {};
  glsystem.bpp = 8;
  // The largest component picks the ramp, and a quarter of it is the position inside: 200 / 4 =
  // 50, added to 64, 128 or 0. When the first two tie at the top, the result is 192 plus a quarter
  // of the third, 40 / 4 = 10.
  struct { uint8_t c0, c1, c2, want; } ramp[] = {
      {200, 10, 10, 64 + 50}, {10, 10, 200, 50}, {10, 200, 10, 128 + 50}, {100, 100, 40, 192 + 10}};
  for (auto& r : ramp) {
    gl_rgb2ramp(buf, 4, r.c0, r.c1, r.c2);
    EXPECT_EQ(buf[1], r.want);
  }
  glsystem.bpp = 32;
  // The same argument 4 is checked at byte 1 at 8 bpp and from byte 4 on here, where the
  // components are stored unchanged.
  gl_rgb2ramp(buf, 4, 1, 2, 3);
  EXPECT_EQ(buf[4], 1);
  EXPECT_EQ(buf[6], 3);
  std::vector<uint8_t> sin(kSinTableSize);
  gl_sintable(sin.data());
  EXPECT_EQ(sin[0], 128);
  EXPECT_EQ(sin[63], 254);
  // The single-precision sum drifts from the exact one: from entry 903 on, and far
  // by the end (a sum in double gives 57, 233 and 1 here).
  EXPECT_EQ(sin[903], 58);
  // These values pin the rounding of the running sum, so computing each entry directly from a sine
  // would change the table and fail here.
  EXPECT_EQ(sin[40000], 252);
  EXPECT_EQ(sin[65534], 61);
  frame(8);
  // Zero means an empty pixel to gl_fillspans, so the background left by frame would count as
  // already filled.
  std::fill(glsystem.fb, glsystem.fb + W * H, 0);
  uint8_t* row = glsystem.fb + 2 * W;
  row[2] = 4;
  row[5] = 6;
  row[9] = 8;
  gl_fillspans();
  // Each gap takes the colour on its left: 4 fills columns 3 and 4, and 6 fills columns 6 to 8.
  // Pixels before the first colour and after the last stay 0.
  EXPECT_EQ(std::vector<uint8_t>(row, row + 11), std::vector<uint8_t>({0, 0, 4, 4, 4, 6, 6, 6, 6, 8, 0}));
}

}  // namespace
