// Graphics records: mode setting through the video BIOS, the DAC and its shadow, dirty lines.
#include "qobos/gl.h"

#include <gtest/gtest.h>

#include "platform.h"
#include "platform_test.h"
#include "qobtest.h"

namespace {

// The records are reset after the base set-up and again before the base tear-down, because the
// tests write straight into glsystem, gldirty and gltextwin.
struct GlTest : QobTest {
  void SetUp() override {
    QobTest::SetUp();
    gl_reset();
  }
  void TearDown() override {
    gl_reset();
    QobTest::TearDown();
  }
};

TEST_F(GlTest, RecordsStartAsTheSystemExpects) {
  EXPECT_EQ(glvideo.mode, 3);
  EXPECT_EQ(glvideo.cfgmode, 0x101);
  EXPECT_EQ(glvideo.bank, 255);
  EXPECT_EQ(glvideo.vsyncwait, 1);
  EXPECT_EQ(glsystem.fb, nullptr);
  EXPECT_EQ(glsystem.width, 0);
  EXPECT_EQ(gldirty.refreshrate, 9u);
}

TEST_F(GlTest, ModeSettersCallTheVideoBiosAndRecord) {
  EXPECT_EQ(gl_setmode(0x13), 0);
  EXPECT_EQ(gl_getmode(), 0x13);
  EXPECT_EQ(pc_video_current().mode, 0x13);
  gl_setvesamode(0x101);
  EXPECT_EQ(glvideo.mode, 0x101);
  EXPECT_EQ(pc_video_current().mode, 0x101);
  gl_setmode_raw(3);
  EXPECT_EQ(glvideo.mode, 0x101);  // the raw call does not record
  EXPECT_EQ(pc_video_current().mode, 3);
}

TEST_F(GlTest, SetpalKeepsTheShadowSetdacDoesNot) {
  pc_portlog_clear();
  // Index and components are cut to their low eight bits: 0x105 selects entry 5 and 0x140 becomes
  // 0x40. That is above the DAC's 63, yet both the port and the shadow get it unreduced.
  gl_setpal(0x105, 63, 0x140, 7);
  EXPECT_EQ(pc_portlog_writes(0x3C8), std::vector<uint16_t>({5}));
  EXPECT_EQ(pc_portlog_writes(0x3C9), std::vector<uint16_t>({63, 0x40, 7}));
  EXPECT_EQ(glpalshadow.ent[5][0], 63);
  EXPECT_EQ(glpalshadow.ent[5][1], 0x40);
  // The DAC now holds blue 3 for entry 5, while the shadow still has the 7 from gl_setpal.
  gl_setdac(5, 1, 2, 3);
  uint8_t rgb[3];
  pc_dac_get(5, rgb);
  EXPECT_EQ(rgb[2], 3);
  EXPECT_EQ(glpalshadow.ent[5][2], 7);
}

TEST_F(GlTest, PresetPalettes) {
  gl_setpal_ramps();
  // Four ramps of 64 entries: blue, green, red, grey. The level is the index within its ramp, so
  // 100 gives green 100 - 64 = 36 and 200 gives grey 200 - 192 = 8.
  struct { int i, r, g, b; } ramps[] = {{0, 0, 0, 0}, {63, 0, 0, 63}, {100, 0, 36, 0}, {130, 2, 0, 0}, {200, 8, 8, 8}, {255, 63, 63, 63}};
  for (auto& c : ramps) {
    EXPECT_EQ(glpalshadow.ent[c.i][0], c.r) << c.i;
    EXPECT_EQ(glpalshadow.ent[c.i][1], c.g) << c.i;
    EXPECT_EQ(glpalshadow.ent[c.i][2], c.b) << c.i;
  }
  gl_setpal_grey();
  for (int i = 4; i < 8; i++) EXPECT_EQ(glpalshadow.ent[i][0], 1);
  // The two-part presets climb to the full colour over 0-127, then to white over 128-255, at half
  // the index: bluewhite 200 gives (200 - 128) >> 1 = 36 in red and green. The plain ones use
  // index >> 2, so 130 gives 32.
  struct { void (*fn)(); int i, r, g, b; } presets[] = {
      {gl_setpal_bluewhite, 127, 0, 0, 63}, {gl_setpal_bluewhite, 128, 0, 0, 63},
      {gl_setpal_bluewhite, 200, 36, 36, 63}, {gl_setpal_bluewhite, 255, 63, 63, 63},
      {gl_setpal_greenwhite, 100, 0, 50, 0}, {gl_setpal_greenwhite, 201, 36, 63, 36},
      {gl_setpal_redwhite, 1, 0, 0, 0}, {gl_setpal_redwhite, 129, 63, 0, 0},
      {gl_setpal_blue, 255, 0, 0, 63}, {gl_setpal_green, 9, 0, 2, 0}, {gl_setpal_red, 130, 32, 0, 0},
  };
  for (auto& c : presets) {
    c.fn();
    EXPECT_EQ(glpalshadow.ent[c.i][0], c.r) << c.i;
    EXPECT_EQ(glpalshadow.ent[c.i][1], c.g) << c.i;
    EXPECT_EQ(glpalshadow.ent[c.i][2], c.b) << c.i;
  }
  gl_setpal_grey();
  uint8_t dac[768];
  gl_getdac(dac);
  EXPECT_EQ(dac[3 * 255], 63);
  EXPECT_EQ(dac[3 * 8 + 2], 2);
}

TEST_F(GlTest, DirtyLinesMarkAndAge) {
  glsystem.height = 10;
  // The end row is exclusive: rows 2 to 4 are marked and 5 stays clear. The result is the row
  // where marking stopped, hence the start row for an empty range.
  EXPECT_EQ(gl_markdirty(2, 5), 5);
  EXPECT_EQ(gl_markdirty(7, 3), 7);  // none
  gldirty.line[6] = 1;
  EXPECT_EQ(gldirty.line[4], 255);
  EXPECT_EQ(gldirty.line[5], 0);
  // One ageing pass takes a fresh 255 to 1 and a 1 to 0, so a marked row stays nonzero for one
  // more pass.
  EXPECT_EQ(gl_agerows(), 10);
  EXPECT_EQ(gldirty.line[2], 1);
  EXPECT_EQ(gldirty.line[6], 0);
  EXPECT_EQ(gl_agedirty(), 10);
  EXPECT_EQ(gldirty.line[2], 0);
  EXPECT_EQ(gl_dirtyall(), 10);
  EXPECT_EQ(gldirty.line[9], 255);
  EXPECT_EQ(gldirty.line[10], 0);
  gldirty.line.fill(0);
  gl_markdirty(-3, 5000);  // lines outside the frame are not marked
  EXPECT_EQ(std::count(gldirty.line.begin(), gldirty.line.end(), 255), 10);
}

TEST_F(GlTest, TextColourByMode) {
  // After the reset the mode is 3, a text mode: the colour goes to the console attribute and
  // textfg keeps this 1. In mode 0x13 the same call sets textfg instead.
  gltextwin.textfg = 1;
  EXPECT_EQ(gl_settextcolor(4), 4);
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  EXPECT_EQ(ti.attribute & 0x0F, 4);
  EXPECT_EQ(gltextwin.textfg, 1);
  gl_setmode(0x13);
  EXPECT_EQ(gl_settextcolor(9), 9);
  EXPECT_EQ(gltextwin.textfg, 9);
  EXPECT_EQ(gl_settextfg(12), 12);
  EXPECT_EQ(gltextwin.textfg, 12);
  EXPECT_EQ(gl_settextback(3), 3);
  EXPECT_EQ(gltextwin.textbg, 3);
}

TEST_F(GlTest, FillrectIncludesBothCornersAndMarksByDepth) {
  std::vector<uint8_t> fb(8 * 6, 0);
  glsystem.fb = fb.data();
  glsystem.width = 8;
  glsystem.height = 6;
  glsystem.bpp = 8;
  gl_fillrect(1, 1, 2, 3, 9, 0);
  EXPECT_EQ(fb[1 * 8 + 1], 9);
  EXPECT_EQ(fb[3 * 8 + 2], 9);
  EXPECT_EQ(fb[4 * 8 + 2], 0);
  EXPECT_EQ(fb[1 * 8 + 3], 0);
  EXPECT_EQ(gldirty.line[1], 0);
  // Clipping leaves rows 4 and 5 across all 8 columns, the 16 pixels counted from offset 4 * 8 =
  // 32. The last argument of 1 marks the rows; the 0 above did not.
  gl_fillrect(-5, 4, 20, 9, 7, 1);  // reaching outside: only the inside is drawn
  EXPECT_EQ(std::count(fb.begin() + 32, fb.end(), 7), 16);
  EXPECT_EQ(gldirty.line[5], 255);
  EXPECT_EQ(gldirty.line[6], 0);
  EXPECT_EQ(glsystem.depth, 0);

  std::vector<uint8_t> fb32(4 * 4 * 2, 0xEE);
  glsystem.fb = fb32.data();
  glsystem.width = 4;
  glsystem.height = 2;
  glsystem.bpp = 32;
  // At 32 bits the fill looks colour 3 up in the palette and scales each level by 4, so 1, 2, 3
  // become 4, 8, 12.
  gl_setpal(3, 1, 2, 3);
  gl_fillrect(0, 1, 0, 1, 3, 0);
  EXPECT_EQ(std::vector<uint8_t>(fb32.begin() + 16, fb32.begin() + 20),
            std::vector<uint8_t>({12, 8, 4, 0xEE}));  // blue, green, red; spare untouched
  // Marked although the last argument was 0, unlike at 8 bits.
  EXPECT_EQ(gldirty.line[1], 255);
  // The vectors are gone before TearDown runs, so the record must not keep pointing at them.
  glsystem.fb = nullptr;  // the test's own buffer
}

}  // namespace
