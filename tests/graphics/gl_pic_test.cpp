// Frame pictures: 32 x 32 save and restore at both depths, images, picture copies, statistics.
#include <gtest/gtest.h>

#include <vector>

#include "qobos/gl.h"
#include "qobtest.h"

namespace {

class GlPicTest : public QobTest {
 protected:
  std::vector<uint8_t> fb;
  void frame(int w, int h, int bpp) {
    fb.assign(size_t(w) * h * (bpp / 8), 0);
    for (size_t i = 0; i < fb.size(); i++) fb[i] = uint8_t(i * 31 + i / 7);
    glsystem.fb = fb.data();
    glsystem.width = w;
    glsystem.height = h;
    glsystem.bpp = uint8_t(bpp);
  }
  void TearDown() override {
    glsystem.fb = nullptr;
    QobTest::TearDown();
  }
};

TEST_F(GlPicTest, SaveThenRestoreIsTheIdentity) {
  const int pos[][2] = {{0, 0}, {100, 50}, {620, 460}, {639, 479}, {-5, -7}, {-40, 10}, {700, 10}};
  for (int bpp : {8, 32}) {
    frame(640, 480, bpp);
    const std::vector<uint8_t> before = fb;
    for (const auto& p : pos) {
      std::vector<uint8_t> area(kSave32Bytes, 0xEE);
      gl_save32(area.data(), p[0], p[1]);
      std::vector<uint8_t> image(1024, 9);
      gl_draw32(image.data(), p[0], p[1], 1);  // something else over it
      gl_draw32(area.data(), p[0], p[1], 0);
      ASSERT_EQ(fb, before) << bpp << " at " << p[0] << "," << p[1];
    }
  }
}

TEST_F(GlPicTest, TransparentImagesAndEdges) {
  frame(64, 64, 8);
  gldirty.line.fill(0);
  std::vector<uint8_t> image(1024, 0);
  for (int i = 0; i < 32; i++) image[size_t(i) * 32 + 20] = 200;  // one column of ink
  const std::vector<uint8_t> before = fb;
  gl_draw32(image.data(), -10, 0, 1);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      uint8_t want = (x == 10 && y < 32) ? 200 : before[size_t(y) * 64 + x];
      ASSERT_EQ(fb[size_t(y) * 64 + x], want) << x << "," << y;
    }
  EXPECT_EQ(gldirty.line[31], 255);
  EXPECT_EQ(gldirty.line[32], 0);
  // At 32 bpp an index is drawn as its shadow colour, 8 bits a component.
  frame(4, 4, 32);
  glpalshadow.ent[200] = {10, 20, 30, 0};
  gl_draw32(image.data(), -20, 0, 1);
  EXPECT_EQ(fb[0], 30 << 2);
  EXPECT_EQ(fb[1], 20 << 2);
  EXPECT_EQ(fb[2], 10 << 2);
}

TEST_F(GlPicTest, Statistics) {
  const uint8_t a[] = {97, 98, 99, 97}, b[] = {7, 5, 7, 5};
  EXPECT_EQ(gl_countcolors(a, 4), 3);
  EXPECT_EQ(gl_mostcolor(b, 4), 5);
  EXPECT_EQ(gl_mostcolor(b, 0), 0);
  EXPECT_EQ(gl_countcolors(b, 0), 0);
  std::vector<uint8_t> all(512);
  for (size_t i = 0; i < all.size(); i++) all[i] = uint8_t(i);
  EXPECT_EQ(gl_countcolors(all.data(), 512), 256);
}

TEST_F(GlPicTest, TwoBitPacking) {
  uint8_t buf[100] = {};
  gl_put2bit(buf, 1, 0, 3);
  EXPECT_EQ(buf[0], 0x30);
  gl_put2bit(buf, 2, 2, 1);
  EXPECT_EQ(buf[41], 0x40);
  gl_put2bit(buf, 0, 1, 2);
  EXPECT_EQ(buf[0], 0x38);
}

TEST_F(GlPicTest, MosaicAndItsStep) {
  std::vector<uint8_t> src(64000), dst(64000, 0);
  for (size_t i = 0; i < src.size(); i++) src[i] = uint8_t(i * 7);
  EXPECT_EQ(gl_mosaic(src.data(), dst.data(), 8), 0);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(dst[y * 320 + x], src[(y & ~7) * 320 + (x & ~7)]);
  EXPECT_EQ(gl_mosaic(src.data(), dst.data(), 0), -1);
  EXPECT_EQ(gl_mosaic(src.data(), dst.data(), -3), -1);
  EXPECT_EQ(gl_mosaic(src.data(), dst.data(), 7), 0);  // blocks past the picture are left out
}

// Picture row i lands on frame row ty1 + i from column tx1 and reaches the
// screen; the text window's bottom (or, for gl_showpic2, the cursor row + i)
// stops the copy, and the rows below keep what they held.
TEST_F(GlPicTest, PicturesIntoTheTextWindow) {
  struct showcase {
    const char* name;
    void (*show)(const uint8_t*);
    int cury, add, rows;
  };
  const showcase cases[] = {
      {"showpic", gl_showpic, 56, 0, 100},
      {"showpic_add64", gl_showpic_add64, 56, 64, 100},
      {"showpic2 from row 56", gl_showpic2, 56, 0, 60},
      {"showpic2 from the top", gl_showpic2, 16, 0, 100},
  };
  std::vector<uint8_t> pic(64000);
  for (size_t i = 0; i < pic.size(); i++) pic[i] = uint8_t(i / 320 + 3 * (i % 320));
  for (const showcase& c : cases) {
    SCOPED_TRACE(c.name);
    frame(640, 480, 8);
    const std::vector<uint8_t> before = fb;
    gldirty = {};
    gltextwin.tx1 = 8, gltextwin.ty1 = 16, gltextwin.ty2 = 16 + 99;
    gltextwin.cury = c.cury;
    c.show(pic.data());
    for (int y = 0; y < 480; y++) {
      const bool drawn = y >= 16 && y < 16 + c.rows;
      for (int x = 0; x < 640; x++) {
        const size_t at = size_t(y) * 640 + size_t(x);
        const bool in = drawn && x >= 8 && x < 8 + 320;
        const uint8_t want = in ? uint8_t(pic[size_t(y - 16) * 320 + size_t(x - 8)] + c.add) : before[at];
        ASSERT_EQ(fb[at], want) << x << "," << y;
      }
      if (drawn) {
        ASSERT_EQ(gldirty.line[size_t(y)], 255) << y;
      }
    }
  }
  // A frame narrower than the picture takes what fits, at either depth.
  gl_setpal_grey();
  for (int bpp : {8, 32}) {
    frame(100, 300, bpp);
    gltextwin.tx1 = 50, gltextwin.ty1 = 0, gltextwin.ty2 = 299;
    gl_showpic(pic.data());
    const uint8_t v = pic[10 * 320 + 49];
    if (bpp == 8) {
      EXPECT_EQ(fb[10 * 100 + 99], v);
    } else {
      EXPECT_EQ(fb[(10 * 100 + 99) * 4], uint8_t((v >> 2) << 2));
    }
    gltextwin.curx = 60, gltextwin.cury = 0;
    gl_showpic2(pic.data());
    gl_showpic_console(pic.data());
  }
}

TEST_F(GlPicTest, EffectsCheckTheFrame) {
  frame(640, 480, 8);
  EXPECT_EQ(gl_smeardemo(), -1);
  frame(320, 200, 8);
  EXPECT_EQ(gl_smeardemo(), 0);
  for (int y = 0; y < 200; y++) ASSERT_EQ(fb[size_t(y) * 320 + 318], 0);
  glsystem.fb = nullptr;
  EXPECT_EQ(gl_smeardemo(), -1);
  EXPECT_EQ(gl_texturedemo(), 0);  // no texture file
  frame(16, 16, 8);
  EXPECT_EQ(gl_noisefill(), 1);  // the pointer's answer: no graphics console to show it on
  for (uint8_t v : fb) ASSERT_TRUE(v >= 80 && v <= 87);
  glsystem.guiactive = 1;
  EXPECT_EQ(gl_noisefill(), 0);
}

TEST_F(GlPicTest, BlitFrameCopiesAndBlends) {
  frame(8, 4, 8);
  std::fill(fb.begin(), fb.end(), 100);
  std::vector<uint8_t> src(40, 20);
  EXPECT_EQ(gl_blitframe(1, src.data(), 5, 2, 1, 1), 4);
  EXPECT_EQ(fb[1 * 8 + 1], 60);   // (20 + 100) >> 1
  EXPECT_EQ(fb[2 * 8 + 1], 100);  // row 2 is at the bottom argument
  EXPECT_EQ(fb[1 * 8 + 5], 100);  // column 5 is past srcw
  gl_blitframe(0, src.data(), 8, 4, 0, 0);
  EXPECT_EQ(fb[0], 20);
}

}  // namespace
