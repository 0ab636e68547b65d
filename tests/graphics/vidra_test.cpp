// The full windowing start: mode and frame, the work board, drive icons, start bar and blink.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform_test.h"
#include "qobos/clip.h"
#include "qobos/qobapp.h"
#include "qobos/startcfg.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"
#include "qobos/vidra.h"
#include "qobos/win.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

class VidraTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    TaskMasterON();
    glsystem.bpp = 8;
  }
  void TearDown() override {
    tm_off();
    std::free(glsystem.fb);
    glsystem.fb = nullptr;
    QobTest::TearDown();
  }
};

TEST_F(VidraTest, ConfiguredModeFrameAndWorkBoard) {
  glvideo.cfgmode = 0x101;
  EXPECT_EQ(qob_vidraon(), 240);
  EXPECT_EQ(glsystem.width, 640);
  EXPECT_EQ(glsystem.height, 480);
  EXPECT_EQ(glsystem.fbsize, 3600000);
  EXPECT_EQ(glvideo.mode, 0x101);
  EXPECT_EQ(glsystem.guiactive, 1);
  // The work board is window 0, clamped to the screen.
  EXPECT_EQ(wintab.a[0][0], 0);
  EXPECT_EQ(wintab.a[2][0], 639);
  EXPECT_EQ(wintab.a[3][0], 256);
  EXPECT_EQ(gltextwin.tx1, 8);
  EXPECT_EQ(gltextwin.ty1, 32);
  EXPECT_EQ(qobmouse.x, 320);
  EXPECT_EQ(qobmouse.y, 240);
  EXPECT_EQ(gltextwin.titlecol, 19);
  // What the refresh shows: the board's light edge and its client area.
  gl_refresh();
  int w = 0, h = 0;
  std::vector<uint8_t> pic = pc_screen_picture(&w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto blue = [&](int x, int y) { return pic[(size_t(y) * 640 + x) * 3 + 2]; };
  EXPECT_EQ(blue(0, 100), (63 << 2) | (63 >> 4));  // light edge 63 of the blue ramp
  EXPECT_EQ(blue(100, 100), (31 << 2) | (31 >> 4)); // client area 31
  EXPECT_EQ(blue(100, 300), 0);                     // below the board: the empty background
}

std::string initline;
// The console library's text screen just before each of its calls: the last
// line seen on row 0 before the mode set clears it.
void keep_row0() {
  std::string r = pc_textrow(0);
  if (!r.empty()) initline = r;
}

// What the full start says and shows: the start line by build, the drive icons 48
// pixels apart with their labels, the work board's title, and its timer tasks in order.
TEST_F(VidraTest, FullStartTextsIconsAndTasks) {
  for (int d : {'c', 'd', 'e'}) std::filesystem::create_directories(root + "/" + char(d));
  std::string image(640 * 80, '\0');
  for (int r = 55; r <= 79; r++) image.replace(size_t(r) * 640 + 560, 34, std::string(34, '\xC8'));
  FILE* f = std::fopen(at("sys.raw").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
  const appinfo info = {"VOLP - Make Animation", 1.0, "", "", "", 0, "", kBuildConverter};
  for (qobbuild build : {kBuildStandard, kBuildConverter}) {
    SCOPED_TRACE(build);
    tm_off();
    qobos_reset_all();
    TaskMasterON();
    qobsys.build = build;
    qobsys.info = &info;
    glsystem.bpp = 8;
    glvideo.cfgmode = 0x101;
    std::snprintf(startcfg.sysimage, sizeof startcfg.sysimage, "%s", "sys.raw");
    const int32_t before = tasktab.count;
    initline.clear();
    pc_set_conout_hook(keep_row0);
    FILE* log = std::fopen(at("start.txt").c_str(), "wb");
    ASSERT_NE(log, nullptr);
    sysflags.logto = 255, sysflags.logtofile = log;
    qob_vidraon();
    sysflags.logto = 0, sysflags.logtofile = nullptr;
    std::fclose(log);
    pc_set_conout_hook(nullptr);
    EXPECT_EQ(initline, build == kBuildStandard ? "Now initializing QOBOS v0.6205 Vidra, please stand by..."
                                                : "Now initializing QOBOS v0.6204 Vidra, please stand by...");
    std::string text;
    ASSERT_TRUE(file_read(at("start.txt"), text));
    EXPECT_EQ(text.substr(0, 6), "c:d:e:");
    EXPECT_NE(text.find("Quick work board - VOLP - Make Animation"), std::string::npos) << text;
    const tm_taskfn want[] = {win_blink_task, gl_nulltask, mptr_keytask, clip_task, win_startbar_task, mptr_task};
    ASSERT_EQ(tasktab.count - before, 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(tasktab.fn[before + i], want[i]) << i;
    if (build == kBuildConverter) {  // only this build copies the icons
      for (int x : {0, 33, 48, 81, 96, 129}) EXPECT_EQ(glsystem.fb[size_t(400) * 640 + x], 0xC8) << x;
      for (int x : {34, 47, 82, 95, 130}) EXPECT_NE(glsystem.fb[size_t(400) * 640 + x], 0xC8) << x;
    }
  }
  // The labels on the screen, with a font whose every cell is ink: "c:" from
  // (12, 432), "d:" from (60, 432), in the start's text colour 255.
  ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
  tm_off();
  qobos_reset_all();
  TaskMasterON();
  glsystem.bpp = 8;
  glvideo.cfgmode = 0x101;
  qob_vidraon();
  auto ink = [](int x, int y) { return glsystem.fb[size_t(y) * 640 + size_t(x)] == 255; };
  for (int x0 : {12, 60, 108}) {
    for (int y = 432; y < 440; y++)
      for (int x = x0; x < x0 + 16; x++) ASSERT_TRUE(ink(x, y)) << x << "," << y;
    EXPECT_FALSE(ink(x0 - 1, 435));
    EXPECT_FALSE(ink(x0 + 16, 435));
    EXPECT_FALSE(ink(x0, 431));
    EXPECT_FALSE(ink(x0, 440));
  }
}

TEST_F(VidraTest, ModesOutsideTheTableKeepTheSize) {
  glsystem.width = 123;
  glsystem.height = 77;
  glvideo.cfgmode = 0x118;
  EXPECT_EQ(qob_vidraon(), 38);
  EXPECT_EQ(glsystem.width, 123);
  EXPECT_EQ(glsystem.height, 77);
}

TEST_F(VidraTest, DriveIconsForDrivesWithSpace) {
  std::filesystem::create_directories(root + "/c");
  std::filesystem::create_directories(root + "/e");
  glvideo.cfgmode = 0x101;
  qob_vidraon();
  // c: and e:; d: has no folder, and the look for the background picture there makes none.
  EXPECT_EQ(vidrastate.drives, 2);
  EXPECT_FALSE(std::filesystem::exists(root + "/d"));
}

TEST_F(VidraTest, StartBarStatesAndLogo) {
  glvideo.cfgmode = 0x101;
  qob_vidraon();
  std::vector<uint8_t> logo(kBarW * kBarH);
  for (size_t i = 0; i < logo.size(); i++) logo[i] = uint8_t(i * 5);
  ASSERT_NE(mptrstate.logo, nullptr);  // the pointer's loader made it
  std::memcpy(mptrstate.logo, logo.data(), logo.size());
  vidrastate.baron = 1;
  qobmouse.x = 10, qobmouse.y = 475, qobmouse.left = 0x20;
  win_startbar_task();
  EXPECT_EQ(vidrastate.barstate, 1);
  std::vector<uint8_t> under(glsystem.fb + size_t(464) * 640, glsystem.fb + size_t(480) * 640);
  win_startbar_draw();
  for (int r = 0; r < kBarH; r++)
    for (int c = 0; c < kBarW; c++)
      ASSERT_EQ(glsystem.fb[size_t(464 + r) * 640 + c], (((logo[size_t(r) * kBarW + c] >> 2) + 64) >> 1) + 64);
  win_startbar_restore();
  EXPECT_EQ(std::vector<uint8_t>(glsystem.fb + size_t(464) * 640, glsystem.fb + size_t(480) * 640), under);
  // Over the bar without the button the logo blinks: brightness 31 in the lit phase.
  struct brightcase {
    int x, left, phase;
    uint8_t state;
    int b;
  };
  const brightcase bright[] = {{10, 0, 255, 255, 31}, {10, 0, 0, 255, 0}, {200, 0, 255, 0, 0}, {200, 0x20, 255, 0, 0}};
  for (const brightcase& c : bright) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " phase " << c.phase);
    qobmouse.x = c.x, qobmouse.left = uint8_t(c.left);
    vidrastate.blinkphase = uint8_t(c.phase);
    win_startbar_task();
    EXPECT_EQ(vidrastate.barstate, c.state);
    win_startbar_draw();
    for (int r = 0; r < kBarH; r++)
      for (int col = 0; col < kBarW; col++)
        ASSERT_EQ(glsystem.fb[size_t(464 + r) * 640 + col], (((logo[size_t(r) * kBarW + col] >> 2) + c.b) >> 1) + 64);
    win_startbar_restore();
  }
  // Switched off: the pointer goes composited, the request flags the pointer task,
  // and the refresh draws no bar.
  gldirty.throttleon = 1;
  qobmouse.event = 0;
  mptrstate.state = 255;
  win_startbar_off();
  EXPECT_EQ(vidrastate.baron, 0);
  EXPECT_EQ(mptrstate.state, 0);
  EXPECT_EQ(qobmouse.event, 255);
  gl_refresh();  // the bar rows are still marked from the last draw: the screen gets the frame
  EXPECT_EQ(std::vector<uint8_t>(pc_vram() + size_t(464) * 640, pc_vram() + size_t(480) * 640), under);
}

// Right button and left Shift scroll the display start, through either drawer;
// a start that would pass 0xFFFF keeps the last one, and every draw sets it again.
TEST_F(VidraTest, BothBarDrawersTakeTheScrollGesture) {
  glvideo.cfgmode = 0x101;
  qob_vidraon();
  for (void (*drawer)() : {win_startbar_draw, win_startbar_paint}) {
    SCOPED_TRACE(drawer == win_startbar_draw ? "draw" : "paint");
    vidrastate.crtcstart = 0;
    gl_setcrtcstart(0);
    qobmouse.right = 0x10, qobmouse.y = 400;
    keystate[kScanLShift] = 0xFF;
    drawer();
    EXPECT_EQ(vidrastate.crtcstart, (480 - 401) * 160);
    EXPECT_EQ(pc_crtc_get(0x0C) << 8 | pc_crtc_get(0x0D), (480 - 401) * 160);
    qobmouse.y = 0;  // 479 rows of 160 passes 0xFFFF
    drawer();
    EXPECT_EQ(vidrastate.crtcstart, (480 - 401) * 160);
    keystate[kScanLShift] = 0;
    gl_setcrtcstart(0);
    drawer();
    EXPECT_EQ(pc_crtc_get(0x0C) << 8 | pc_crtc_get(0x0D), (480 - 401) * 160);
  }
}

// Only a transparent argument of exactly 1 leaves the frame under zero bytes; the
// standard build's copy draws nothing.
TEST_F(VidraTest, CopyAreaTransparency) {
  std::string image(640 * 3, '\x05');
  image.replace(640 + 5, 4, std::string("\0\x07\0\x09", 4));
  FILE* f = std::fopen(at("sys.raw").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
  struct copycase {
    qobbuild build;
    int transparent;
    uint8_t want[4];  // frame (2..5, 3)
  };
  const copycase cases[] = {{kBuildConverter, 1, {0xAA, 7, 0xAA, 9}},
                            {kBuildConverter, 0, {0, 7, 0, 9}},
                            {kBuildConverter, 2, {0, 7, 0, 9}},
                            {kBuildStandard, 0, {0xAA, 0xAA, 0xAA, 0xAA}}};
  std::vector<uint8_t> frame(16 * 16);
  glsystem.fb = frame.data();
  glsystem.width = glsystem.height = 16;
  for (const copycase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.build << " transparent " << c.transparent);
    qobsys.build = c.build;
    std::fill(frame.begin(), frame.end(), 0xAA);
    copyarea_wbm("sys.raw", 5, 1, 8, 1, 2, 3, c.transparent);
    for (int k = 0; k < 4; k++) EXPECT_EQ(frame[3 * 16 + 2 + k], c.want[k]) << k;
    EXPECT_EQ(frame[2 * 16 + 3], 0xAA);
  }
  glsystem.fb = nullptr;
}

TEST_F(VidraTest, BlinkPhaseFlipsAfter129Ticks) {
  win_blink_init();
  for (int t = 1; t <= 128; t++) {
    pc_tick();
    ASSERT_EQ(vidrastate.blinkphase, 0) << t;
  }
  pc_tick();
  EXPECT_EQ(vidrastate.blinkphase, 255);
  EXPECT_EQ(vidrastate.eighths, 16);
  win_blink_stop();
  for (int t = 0; t < 200; t++) pc_tick();
  EXPECT_EQ(vidrastate.blinkphase, 255);
}

}  // namespace

namespace {

// With its background picture at hand the start shows it under the work board, and with
// the bar switched on the refresh draws the start logo into the bottom-left corner; a
// screenshot shows both.
TEST_F(VidraTest, ScreenshotShowsBoardBackgroundAndStartBar) {
  std::string bg(640 * 480 * 3, '\0');
  for (size_t i = 0; i < bg.size(); i += 3) bg[i] = char(200);  // red 200: blue ramp index 50 at 8 bpp
  ASSERT_TRUE(file_write(at("rgb.raw"), bg));
  glvideo.cfgmode = 0x101;
  qob_vidraon();
  ASSERT_NE(mptrstate.logo, nullptr);  // the pointer's loader made it
  std::memset(mptrstate.logo, 255, kBarW * kBarH);
  vidrastate.baron = 1;
  gl_dirtyall();
  gl_refresh();
  int w = 0, h = 0;
  std::vector<uint8_t> pic = pc_screen_picture(&w, &h);
  ASSERT_EQ(w, 640);
  auto px = [&](int x, int y, int k) { return pic[(size_t(y) * 640 + x) * 3 + k]; };
  EXPECT_EQ(px(300, 300, 2), (50 << 2) | (50 >> 4));  // the background, blue ramp 50
  EXPECT_EQ(px(10, 470, 1), (31 << 2) | (31 >> 4));  // logo ((255 >> 2) + 0) >> 1 + 64: green 31
  std::string shots = root + "/shots";
  std::filesystem::create_directories(shots);
  pc_screenshot_dir(shots.c_str());
  EXPECT_EQ(pc_screenshot_take(), 1);
  pc_screenshot_dir(nullptr);
  EXPECT_TRUE(std::filesystem::exists(shots + "/screen-0001.png"));
}

}  // namespace
