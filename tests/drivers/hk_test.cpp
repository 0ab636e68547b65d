// Hot-key task: overlay switch, mouse centring, the once-only banner and the emergency exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

class HkTest : public QobTest {};

const char kBannerLine[] =
    "    Shutdown mode actived, press SHIFT+SHIFT+DEL to proceed emergency exit";

TEST_F(HkTest, OverlayFollowsF12AndLeftShift) {
  keystate[0x58] = 255;
  keystate[0x2A] = 255;
  hk_task();
  EXPECT_EQ(glsystem.overlay, 255);
  keystate[0x2A] = 0;
  keystate[0x36] = 255;  // the right Shift does not count
  hk_task();
  EXPECT_EQ(glsystem.overlay, 0);
}

TEST_F(HkTest, F11CentresTheMouse) {
  glsystem.width = 641;
  glsystem.height = 480;
  keystate[0x57] = 255;
  hk_task();
  EXPECT_EQ(qobmouse.x, 320);
  EXPECT_EQ(qobmouse.y, 240);
}

TEST_F(HkTest, BannerOnlyOncePerRun) {
  keystate[0x2A] = 255;
  keystate[0x36] = 255;
  hk_task();
  EXPECT_EQ(pc_textrow(11), kBannerLine);
  EXPECT_EQ(hkstate.shutdownmode, 255);
  cio_clrscr();
  hk_task();
  EXPECT_EQ(pc_textrow(11), "");
}

TEST_F(HkTest, BannerByCtrlAltDelAndNotAfterTermination) {
  hkstate.shutdownmode = 1;
  keystate[0x1D] = keystate[0x38] = keystate[0x53] = 255;
  hk_task();
  EXPECT_EQ(pc_textrow(11), "");
  hkstate.shutdownmode = 0;
  hk_task();
  EXPECT_EQ(pc_textrow(11), kBannerLine);
}

TEST_F(HkTest, ShiftShiftDeleteExitsWith255) {
  keystate[0x2A] = keystate[0x36] = keystate[0x53] = 255;
  EXPECT_EXIT(hk_task(), ::testing::ExitedWithCode(255), "");
}

}  // namespace

namespace {

TEST_F(HkTest, AltTCFillsTheTextScreenOnlyInStandardBuild) {
  keystate[0x14] = keystate[0x2E] = keystate[0x38] = 255;
  qobsys.build = kBuildConverter;
  std::vector<uint8_t> before = pc_mem_read(kPcTextMem, 4000);
  hk_task();
  EXPECT_EQ(pc_mem_read(kPcTextMem, 4000), before);
  qobsys.build = kBuildStandard;
  hk_task();
  EXPECT_NE(pc_mem_read(kPcTextMem, 4000), before);
}

}  // namespace

namespace {

TEST_F(HkTest, EmergencyExitAfterShutdownLeavesAt255Too) {
  qobsys.shutdowndone = 1;
  keystate[0x2A] = keystate[0x36] = keystate[0x53] = 255;
  EXPECT_EXIT(hk_task(), ::testing::ExitedWithCode(255), "");
}

}  // namespace

namespace {

TEST_F(HkTest, PalettePresetsOnlyOutsideTextMode) {
  keystate[0x19] = keystate[0x38] = keystate[0x02] = 255;  // Alt+P+1: grey
  gl_setpal(100, 1, 2, 3);
  hk_task();
  EXPECT_EQ(glpalshadow.ent[100][0], 1);  // text mode 3: nothing
  glvideo.mode = 0x13;
  hk_task();
  EXPECT_EQ(glpalshadow.ent[100][0], glpalshadow.ent[100][2]);  // grey: red = blue
  keystate[0x03] = 255;  // 1 and 2 together: blue is applied last
  hk_task();
  EXPECT_EQ(glpalshadow.ent[100][0], 0);
  EXPECT_NE(glpalshadow.ent[100][2], 0);
}

TEST_F(HkTest, NumLockFlipsKeypadPointerEveryTick) {
  mptrstate.keyptr = 255;
  keystate[0x45] = 255;
  hk_task();
  EXPECT_EQ(mptrstate.keyptr, 0);
  hk_task();
  EXPECT_EQ(mptrstate.keyptr, 255);
  qobsys.build = kBuildConverter;
  hk_task();
  EXPECT_EQ(mptrstate.keyptr, 255);
}

}  // namespace
