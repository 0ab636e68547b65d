// Graphics context start-up profiles: size, depth, frame bytes, text window, colours, mode.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/msb.h"
#include "qobos/qobapp.h"
#include "qobos/qobsys.h"
#include "qobtest.h"

namespace {

struct GlInit : QobTest {
  void SetUp() override {
    QobTest::SetUp();
    ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\1')));
  }
};

struct profilecase {
  const char* name;
  int (*fn)();
  int bpp, w, h;
  size_t bytes;
  int mode;  // recorded video mode; 3 when the profile sets none
  int tx1, ty1, tx2, ty2;
  bool clears;
};

const profilecase kProfiles[] = {
    {"initdefault", gl_initdefault, 8, 320, 200, 256000, 3, 0, 0, 312, 192, false},
    {"init320x200", gl_init320x200, 8, 320, 200, 256000, 19, 0, 0, 320, 200, true},
    {"init320x200x32", gl_init320x200x32, 32, 320, 200, 1024000, 0x10F, 0, 0, 320, 200, true},
    {"init320x240", gl_init320x240, 8, 320, 240, 256000, 0x131, 0, 0, 320, 240, true},
    {"init512x384", gl_init512x384, 8, 512, 384, 480000, 0x151, 0, 0, 512, 384, true},
    {"init640x480", gl_init640x480, 8, 640, 480, 1920000, 0x101, 0, 0, 640, 480, true},
    {"mode640x480", gl_mode640x480, 8, 640, 480, 1920000, 0x101, 0, 0, 640, 480, true},
    {"mode512x384", gl_mode512x384, 8, 512, 384, 480000, 0x151, 0, 0, 512, 384, true},
    {"mode320x240", gl_mode320x240, 8, 320, 240, 256000, 0x131, 0, 0, 320, 240, true},
    {"mode320x200", gl_mode320x200, 8, 320, 200, 256000, 19, 0, 0, 320, 200, true},
};

TEST_F(GlInit, ProfileTable) {
  for (const profilecase& p : kProfiles) {
    SCOPED_TRACE(p.name);
    qobos_reset_all();
    pc_clock_manual(true);
    glsystem.overlay = 1;
    gltextwin.textbg = 77;
    gltextwin.curx = 9;
    gldirty.line[0] = 255;
    EXPECT_EQ(p.fn(), 0);
    EXPECT_EQ(glsystem.bpp, p.bpp);
    EXPECT_EQ(glsystem.width, p.w);
    EXPECT_EQ(glsystem.height, p.h);
    EXPECT_EQ(glsystem.overlay, 0);
    ASSERT_NE(glsystem.fb, nullptr);
    EXPECT_GE(malloc_usable_size(glsystem.fb), p.bytes);
    EXPECT_EQ(glvideo.mode, p.mode);
    EXPECT_EQ(pc_video_current().mode, p.mode);
    EXPECT_EQ(gltextwin.tx1, p.tx1);
    EXPECT_EQ(gltextwin.ty1, p.ty1);
    EXPECT_EQ(gltextwin.tx2, p.tx2);
    EXPECT_EQ(gltextwin.ty2, p.ty2);
    EXPECT_EQ(gltextwin.textfg, 63);
    EXPECT_EQ(gltextwin.deffg, 63);
    EXPECT_EQ(gltextwin.defbg, 0);
    EXPECT_EQ(gltextwin.textbg, 77);  // no profile sets it
    EXPECT_EQ(gltextwin.curx, p.clears ? 0 : 9);
    EXPECT_EQ(gldirty.line[0], p.clears ? 1 : 255);  // the clear ages, it does not mark
    ASSERT_NE(glsystem.font, nullptr);
    EXPECT_EQ(glsystem.font[0], 1);
  }
}

TEST_F(GlInit, InitTakesItsArgumentsAndRefusesWhatCannotBeAFrame) {
  EXPECT_EQ(gl_init(32, 100, 50, 1, 2, 90, 40, 1, 9, 4), 0);
  EXPECT_EQ(glsystem.bpp, 32);
  EXPECT_EQ(glsystem.overlay, 1);
  EXPECT_GE(malloc_usable_size(glsystem.fb), 100u * 50 * 4 + 65536);
  EXPECT_EQ(gltextwin.tx1, 1);
  EXPECT_EQ(gltextwin.ty2, 40);
  EXPECT_EQ(gltextwin.textfg, 9);
  EXPECT_EQ(gltextwin.deffg, 9);
  EXPECT_EQ(gltextwin.defbg, 4);
  EXPECT_EQ(gl_init(8, 100, 50, 0, 0, 100, 50, 0, 1, 0), 0);
  EXPECT_GE(malloc_usable_size(glsystem.fb), 100u * 50 + 65536);
  EXPECT_LT(malloc_usable_size(glsystem.fb), 100u * 50 * 4 + 65536);
  EXPECT_EQ(gl_init(8, 640, kMaxFrameLines, 0, 0, 640, 480, 0, 1, 0), 0);  // the last height
  uint8_t* fb = glsystem.fb;
  // A row longer than the 64 KB video window cannot go through the flip.
  struct { int bpp, w, h; } refused[] = {{8, 640, kMaxFrameLines + 1}, {32, 1 << 20, 2048}, {8, -1, 10},
                                          {8, 10, -1}, {8, 140000, 2}, {8, 65537, 2}, {32, 16385, 2}};
  for (auto& r : refused) {
    EXPECT_EQ(gl_init(r.bpp, r.w, r.h, 0, 0, 1, 1, 0, 1, 0), 2) << r.w << " x " << r.h;
    EXPECT_EQ(glsystem.fb, fb);  // nothing changed
    EXPECT_EQ(glsystem.height, kMaxFrameLines);
  }
  for (int bpp : {8, 32}) {  // the longest rows that fit
    EXPECT_EQ(gl_init(bpp, bpp == 8 ? 65536 : 16384, 2, 0, 0, 1, 1, 0, 1, 0), 0) << bpp;
    gl_dirtyall();
    EXPECT_EQ(gl_flip(), 0);
  }
}

// Under the sanitizers a frame that is replaced and not freed fails the run.
TEST_F(GlInit, AProfileFreesTheFrameItReplaces) {
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(gl_init640x480(), 0);
    EXPECT_EQ(gl_initdefault(), 0);
  }
  EXPECT_EQ(glsystem.width, 320);
}

TEST_F(GlInit, MissingFontGivesOneWithAWorkingFrame) {
  std::remove("sysfontb.raw");
  std::snprintf(glfont.fallback, sizeof glfont.fallback, "%s", "nosuchfont.raw");
  EXPECT_EQ(gl_init640x480(), 1);
  ASSERT_NE(glsystem.fb, nullptr);
  EXPECT_EQ(glsystem.width, 640);
  EXPECT_EQ(glsystem.font, nullptr);
  std::string msb = dosfile_get("c:/qobos.msb");
  EXPECT_NE(msb.find("qob_glsystemon: System font not found or invalid font defined in C:\\QOBOS.CFG.\n"),
            std::string::npos);
  gltextwin.opaque = 0;
  gl_putglyph(0, 0, 'A');  // no sheet: a blank, nothing read
  EXPECT_EQ(glsystem.fb[0], 0);
}

TEST_F(GlInit, ClearKeepsTheSpareByteClsDoesNotAndShowsTheFrame) {
  ASSERT_EQ(gl_init320x200x32(), 0);
  std::memset(glsystem.fb, 0xAB, 320 * 200 * 4);
  gltextwin.curx = 40;
  EXPECT_EQ(gl_clear(), 200);
  EXPECT_EQ(gltextwin.curx, 0);  // the standard build homes the cursor
  EXPECT_EQ(glsystem.fb[0], 0);
  EXPECT_EQ(glsystem.fb[2], 0);
  EXPECT_EQ(glsystem.fb[3], 0xAB);
  EXPECT_EQ(gldirty.line[10], 0);  // not marked
  std::memset(pc_vram_mut(), 0xCD, 8);
  gl_cls();
  EXPECT_EQ(glsystem.fb[3], 0);
  EXPECT_EQ(pc_vram()[0], 0);  // marked and flipped
  EXPECT_EQ(pc_vram()[3], 0);
}

// The standard build waits for a key after the mode set ("Press any key"), the
// converter build does not: a key typed beforehand is taken, or still there.
TEST_F(GlInit, RestartShowsTheRampPalette) {
  for (qobbuild build : {kBuildStandard, kBuildConverter}) {
    SCOPED_TRACE(build);
    qobsys.build = build;
    ASSERT_EQ(pc_bios_pushkey(0x2D78), 0);  // x
    gl_restart320();
    EXPECT_EQ(con_pollkey(), build == kBuildStandard ? -1 : 'x');
    EXPECT_EQ(glvideo.mode, 19);
    EXPECT_EQ(glsystem.width, 320);
    EXPECT_EQ(glpalshadow.ent[100][1], 36);
    uint8_t rgb[3];
    pc_dac_get(200, rgb);
    EXPECT_EQ(rgb[0], 8);
  }
}

}  // namespace
