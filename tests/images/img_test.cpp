// Picture filters and scaling: exact single-precision walks, frame-buffer filters, byte filters.
#include "qobos/img.h"

#include <gtest/gtest.h>

#include "imgtest.h"
#include "qobos/gl.h"
#include "qobos/raw.h"
#include "qobtest.h"

namespace {

struct ImgTest : QobTest {
  bytes fb;
  void SetUp() override {
    QobTest::SetUp();
    gl_reset();
  }
  void frame(int w, int h, uint8_t fill = 0) {
    fb.assign(size_t(w) * h, fill);
    glsystem.fb = fb.data();
    glsystem.width = w;
    glsystem.height = h;
    glsystem.bpp = 8;
  }
  void TearDown() override {
    glsystem = {};
    QobTest::TearDown();
  }
};

bytes pattern(size_t n) {
  bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(1 + (i * 31 + i / 7) % 255);
  return b;
}

TEST_F(ImgTest, StretchOneToOneCopiesEveryPixel) {
  bytes src = pattern(64000), dst(64000, 0);
  img_stretch(dst.data(), 320, 200, 8, src.data(), 320, 200, 0, 0, 320, 200, 8);
  EXPECT_EQ(dst, src);
}

// Source columns of the accumulated single-precision walk; the accumulation, not a
// product, decides (3 into 18: column 12 still takes source column 1).
TEST_F(ImgTest, StretchStepsAccumulateInSinglePrecision) {
  struct { int sw, dw; std::vector<int> cols; } cases[] = {
      {3, 18, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
      {4, 12, {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3}},
      {10, 3, {0, 3, 6}},
      {200, 7, {0, 28, 57, 85, 114, 142, 171}},
  };
  for (auto& c : cases) {
    bytes src(size_t(c.sw) * 2);
    for (int i = 0; i < c.sw; i++) src[i] = uint8_t(i + 1);
    for (int i = 0; i < c.sw; i++) src[c.sw + i] = uint8_t(100 + i);
    bytes dst(size_t(c.dw) * 2, 0);
    img_stretch(dst.data(), c.dw, 2, 8, src.data(), c.sw, 2, 0, 0, c.dw, 2, 8);
    for (int x = 0; x < c.dw; x++) {
      EXPECT_EQ(dst[x], c.cols[x] + 1) << c.sw << "->" << c.dw << " x " << x;
      EXPECT_EQ(dst[c.dw + x], uint8_t(c.cols[x] + 100));
    }
  }
}

TEST_F(ImgTest, StretchSizesAndTransparency) {
  bytes src = pattern(64000);
  for (size_t i = 0; i < src.size(); i += 3) src[i] = 0;
  bytes dst(64000, 0x77);
  img_stretch(dst.data(), 320, 200, 8, src.data(), 0, 0, 0, 0, 320, 200, 8);
  EXPECT_EQ(dst, bytes(64000, 0x77));
  img_stretch(dst.data(), 320, 200, 24, src.data(), 320, 200, 0, 0, 320, 200, 8);
  img_stretch(dst.data(), 320, 200, 8, src.data(), 320, 200, 0, 0, 320, 200, 32);
  img_stretch(dst.data(), -320, 200, 8, src.data(), 320, 200, 0, 0, 320, 200, 8);
  EXPECT_EQ(dst, bytes(64000, 0x77));
  img_stretch(dst.data(), 320, 200, 8, src.data(), -320, -200, 0, 0, 320, 200, 8);
  for (size_t i = 0; i < dst.size(); i++) ASSERT_EQ(dst[i], src[i] ? src[i] : 0x77) << i;
}

TEST_F(ImgTest, StretchClipsWithoutShiftingTheSourceWalk) {
  bytes src = pattern(64000), dst(64000, 0);
  img_stretch(dst.data(), 320, 200, 8, src.data(), 320, 200, -10, -20, 310, 180, 8);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      uint8_t want = (y < 180 && x < 310) ? src[(y + 20) * 320 + x + 10] : 0;
      ASSERT_EQ(dst[y * 320 + x], want) << x << "," << y;
    }
  // Onto a rectangle reaching past the destination: only the inside is written.
  bytes small(100, 0);
  img_stretch(small.data(), 10, 10, 8, src.data(), 320, 200, 5, 5, 325, 205, 8);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[55], src[0]);
  EXPECT_EQ(small[99], src[4 * 320 + 4]);
}

// The walk as written out step by step, for checking the shortcuts of the real one.
void stretch_model(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh, int64_t x1,
                   int64_t y1, int64_t x2, int64_t y2) {
  float fx = float(sw) / float(x2 - x1), fy = float(sh) / float(y2 - y1), sy = 0;
  for (int64_t y = y1; y < y2; y++) {
    if (y < dh) {
      int64_t ry = int64_t(sy);
      if (ry >= 0 && ry < sh) {
        float sx = 0;
        for (int64_t x = x1; x < x2; x++) {
          int64_t rx = int64_t(sx);
          if (rx >= sw) break;
          if (y >= 0 && x >= 0 && x < dw && rx >= 0) dst[y * dw + x] = src[ry * sw + rx];
          sx = sx + fx;
        }
      }
    }
    sy = sy + fy;
  }
}

// Rectangles far larger than the picture (volp's "#x2000000000"): the sums stop
// growing long before the visible part, and the result is that of the plain walk.
TEST_F(ImgTest, StretchHugeRectangleMatchesTheStepwiseWalk) {
  bytes src = pattern(320 * 200);
  struct { int64_t x1, y1, x2, y2; } cases[] = {
      {-30000000, 0, 30000000, 2}, {0, -30000000, 8, 30000000}, {-3, -1, 40000000, 3}};
  for (auto& c : cases) {
    bytes got(8 * 2, 0), want(8 * 2, 0);
    img_stretch(got.data(), 8, 2, 8, src.data(), 320, 200, int32_t(c.x1), int32_t(c.y1),
                int32_t(c.x2), int32_t(c.y2), 8);
    if (c.y2 - c.y1 > 1000) {  // the model walks every row: only the rows that matter
      float fy = 200.0f / float(c.y2 - c.y1), sy = 0;
      for (int64_t y = c.y1; y < 0; y++) sy = sy + fy;
      bytes row(8 * 2, 0);
      for (int y = 0; y < 2; y++) {
        int64_t ry = int64_t(sy);
        float sx = 0, fx = 320.0f / float(c.x2 - c.x1);
        for (int64_t x = c.x1; x < c.x2 && x < 8; x++) {
          if (int64_t(sx) >= 320) break;
          if (x >= 0) want[y * 8 + x] = src[ry * 320 + int64_t(sx)];
          sx = sx + fx;
        }
        sy = sy + fy;
      }
    } else {
      stretch_model(want.data(), 8, 2, src.data(), 320, 200, c.x1, c.y1, c.x2, c.y2);
    }
    EXPECT_EQ(got, want) << c.x1 << "," << c.y1;
  }
  bytes big(64000, 0);
  img_stretch(big.data(), 320, 200, 8, src.data(), 320, 200, -999999840, -999999900, 1000000160,
              1000000100, 8);  // returns at once
  // Both sums have stopped growing before the visible part: one source pixel everywhere.
  EXPECT_EQ(std::count(big.begin(), big.end(), big[0]), 64000);
}

TEST_F(ImgTest, StretchIntoTheFrame) {
  frame(320, 200);
  bytes src = pattern(4);
  img_stretchblit(src.data(), 2, 2, 0, 0, 4, 4);
  EXPECT_EQ(fb[0], src[0]);
  EXPECT_EQ(fb[3 * 320 + 3], src[3]);
  EXPECT_EQ(img_stretchframe(src.data(), 2, 2, 316, 196, 324, 204), 204);
  EXPECT_EQ(fb[199 * 320 + 319], src[0]);  // step 0.25: the fourth column is still column 0
  EXPECT_EQ(fb[196 * 320 + 317], src[0]);
  EXPECT_EQ(fb[195 * 320 + 316], 0);  // above the rectangle

}

// One bright pixel of a 320-wide picture, worked by hand through the four passes.
TEST_F(ImgTest, SmoothPasses) {
  bytes pic(320 * 4, 0);
  pic[320 + 5] = 200;
  img_smooth(pic.data(), 320, 4, pic.size());
  bytes want(320 * 4, 0);
  want[320 + 4] = 50;
  want[320 + 5] = 50;
  EXPECT_EQ(pic, want);
}

// The vertical neighbour is 320 bytes away whatever the width (volp's frames of other
// widths come out of the encoder that way, so the quirk is kept).
TEST_F(ImgTest, SmoothNeighbourIs320BytesAwayForEveryWidth) {
  bytes pic(2000, 0);
  pic[640] = 200;  // 320 bytes below the first smoothed byte (picture byte 320)
  img_smooth(pic.data(), 4, 4, pic.size());
  bytes want(2000, 0);
  want[320] = 100;
  want[640] = 200;
  EXPECT_EQ(pic, want);
}

// Narrow pictures reach 320 bytes past their rows; bytes outside the buffer are
// never touched (the sanitizer build sees any that are).
TEST_F(ImgTest, SmoothStaysInsideTheBuffer) {
  for (int w : {1, 7, 100, 319}) {
    bytes pic = pattern(size_t(w) * 9);
    img_smooth(pic.data(), w, 9, pic.size());
    img_smooth4(pic.data(), w, 9, pic.size());
  }
  bytes tiny = pattern(100);
  img_smooth(tiny.data(), 10, 10, tiny.size());
  EXPECT_EQ(tiny, pattern(100));
}

TEST_F(ImgTest, MaximizeStretchesBrightness) {
  frame(320, 200);
  fb[0] = 128;
  fb[1] = 64;
  fb[2] = 1;
  img_maximize();
  EXPECT_EQ(fb[0], 255);
  EXPECT_EQ(fb[1], 127);
  EXPECT_EQ(fb[2], 1);  // 1 x 1.9921875
  frame(320, 200);
  img_maximize();
  EXPECT_EQ(fb, bytes(64000, 0));
  frame(320, 200, 100);
  glsystem.bpp = 32;
  img_maximize();
  EXPECT_EQ(fb[0], 100);
}

TEST_F(ImgTest, Threshold) {
  bytes p = {0, 1, 128, 255, 0, 7};
  img_threshold(p.data(), 3, 2);
  EXPECT_EQ(p, bytes({0, 255, 255, 255, 0, 255}));
}

TEST_F(ImgTest, GlowOfOnePixel) {
  frame(9, 9, 3);
  bytes pic(81, 0);
  pic[4 * 9 + 4] = 200;
  pic[0] = 90;  // on the border: no glow
  img_glow(pic.data(), 9, 9, 8);
  for (int i = 0; i < 81; i++) {
    bool nb = i == 3 * 9 + 4 || i == 5 * 9 + 4 || i == 4 * 9 + 3 || i == 4 * 9 + 5;
    EXPECT_EQ(fb[i], nb ? 100 : 3) << i;
  }
  img_glow(pic.data(), 9, 9, 32);
  img_glowframe();  // the frame's own pixels: all 3 but a rim of 1s
  EXPECT_EQ(fb[0], 3);
}

TEST_F(ImgTest, NoiseFillsTheFrameAndMarks200Lines) {
  frame(16, 300, 0);
  srand(1);
  img_noise();
  srand(1);
  for (int i = 0; i < 16 * 300; i++) ASSERT_EQ(fb[i], uint8_t(rand() & 0xFF));
  EXPECT_EQ(gldirty.line[199], 255);
  EXPECT_EQ(gldirty.line[200], 0);
}

TEST_F(ImgTest, BlitModes) {
  frame(8, 4, 0);
  for (int mode : {0, 1, 2, 3}) {
    std::fill(fb.begin(), fb.end(), 100);
    bytes src = {0, 50, 200, 7, 7, 7};  // 2 rows of len 3
    EXPECT_EQ(img_blitmode(mode, fb.data(), 3, 2, src.data(), 3, 4, -1, 3), 2);
    // x = -1: column 0 is left of the frame; len 3 limits x + k below 3; bottom 4 stops row 1.
    uint8_t want1 = mode == 0 ? 50 : mode == 1 ? 75 : mode == 2 ? 50 : 100;
    uint8_t want2 = mode == 0 ? 200 : mode == 1 ? 150 : mode == 2 ? 200 : 100;
    EXPECT_EQ(fb[3 * 8 + 0], want1) << mode;
    EXPECT_EQ(fb[3 * 8 + 1], want2) << mode;
    EXPECT_EQ(fb[3 * 8 + 2], 100);
  }
}

TEST_F(ImgTest, AreaCopiesClipAndMarkLines) {
  frame(10, 10, 9);
  bytes src(100);
  for (int i = 0; i < 100; i++) src[i] = uint8_t(i);
  img_copyarea(src.data(), 10, 10, 2, 2, 6, 5, -2, 8);
  EXPECT_EQ(fb[8 * 10 + 0], 24);  // source (4, 2)
  EXPECT_EQ(fb[9 * 10 + 1], 35);
  EXPECT_EQ(fb[8 * 10 + 2], 9);
  EXPECT_EQ(gldirty.line[8], 1);
  EXPECT_EQ(gldirty.line[9], 1);
  EXPECT_EQ(gldirty.line[10], 0);
  img_copyarea_avg(src.data(), 10, 10, 0, 0, 2, 1, 0, -1);  // above row 0: nothing
  img_copyarea_avg(src.data(), 10, 10, 0, 9, 2, 10, 0, 0);
  EXPECT_EQ(fb[0], (9 + 90) >> 1);
  bytes key = {200, 5};
  img_copyarea_key(key.data(), 2, 1, 0, 0, 2, 1, 4, 4, -56);  // 200 is -56 as a signed byte
  EXPECT_EQ(fb[4 * 10 + 4], 9);
  EXPECT_EQ(fb[4 * 10 + 5], 5);
}

TEST_F(ImgTest, ByteFilters) {
  bytes b(kImg64k + 8, 0);
  EXPECT_EQ(img_fill64k(b.data(), 0x5A), 0x5A);
  EXPECT_EQ(std::count(b.begin(), b.end(), 0x5A), 65536);
  b[0] = 100;
  b[1] = 200;
  b[2] = 200;
  b[3] = 200;
  bytes u = b, s = b;
  img_smooth64k(u.data(), 1);
  img_smooth64k_signed(s.data(), 1);
  EXPECT_EQ(u[0], 150);
  EXPECT_EQ(s[0], 22);
  EXPECT_EQ(s[1], 200);
  EXPECT_EQ(s[65534], 0x5A);  // the last byte is no pair's first
  bytes inv = {0, 1, 254, 9};
  EXPECT_EQ(img_invert(inv.data(), 3), 3);
  EXPECT_EQ(inv, bytes({255, 254, 1, 9}));
  bytes fade(kImg64k, 100), target(kImg64k, 200);
  target[1] = 100;
  target[2] = 50;
  EXPECT_EQ(img_fadestep(fade.data(), target.data()), 65532);
  EXPECT_EQ(fade[0], 99);  // 200 is -56: downward
  EXPECT_EQ(fade[1], 100);
  EXPECT_EQ(fade[2], 99);
  EXPECT_EQ(fade[65532], 100);
  bytes g = {0, 0, 0, 0, 100, 200, 100, 200, 0, 0, 0, 0};
  img_avg4groups(g.data(), 1, 4);
  EXPECT_EQ(bytes(g.begin(), g.begin() + 4), bytes({50, 228, 50, 228}));
}

TEST_F(ImgTest, Raw24IntoBgrPixels) {
  save_bytes(at("p.raw"), {10, 20, 30, 40, 50, 60, 70});
  bytes out(12, 0xAA);
  EXPECT_EQ(raw_load24(at("p.raw").c_str(), out.data(), out.size()), 0);
  EXPECT_EQ(out, bytes({30, 20, 10, 0, 60, 50, 40, 0, 0xAA, 0xAA, 0xAA, 0xAA}));
  bytes one(4);
  EXPECT_EQ(raw_load24(at("p.raw").c_str(), one.data(), one.size()), 2);
  EXPECT_EQ(one, bytes({30, 20, 10, 0}));
  EXPECT_EQ(raw_load24(at("none.raw").c_str(), one.data(), one.size()), 1);
}

}  // namespace
