// Hot-key task: overlay switch, mouse centring, the once-only banner and the emergency exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "dosfiles.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Holds keys down, lets hk_task run and checks its effect on the overlay flag, pointer, text
// screen, palette, keypad pointer or process status. Some tests write keystate and call the task
// directly; others register it with tm_addtask and let pc_tick run it, and the table test also
// sends make codes through the keyboard driver. The build kind, the recorded video mode and
// hkstate.shutdownmode are shared globals that decide whether a combination acts, so they are set
// before the task runs.
class HkTest : public QobTest {};

const char kBannerLine[] =
    "    Shutdown mode actived, press SHIFT+SHIFT+DEL to proceed emergency exit";

TEST_F(HkTest, OverlayFollowsF12AndLeftShift) {
  keystate[0x58] = 255;
  keystate[0x2A] = 255;
  hk_task();
  EXPECT_EQ(glsystem.overlay, 255);
  // F12 stays down and only left Shift is released, so the 0 below shows that the flag follows the
  // combination and does not latch.
  keystate[0x2A] = 0;
  keystate[0x36] = 255;  // the right Shift does not count
  hk_task();
  EXPECT_EQ(glsystem.overlay, 0);
}

TEST_F(HkTest, F11CentresTheMouse) {
  // The odd width shows the rounding: 641 / 2 gives 320 in integer division.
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
  // The keys are still held, so wiping the screen would make a second print visible; row 11 stays
  // empty because shutdownmode is already set.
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
  // EXPECT_EXIT runs the call in a child process, so the test program outlives the exit. The empty
  // pattern accepts whatever is written to stderr.
  EXPECT_EXIT(hk_task(), ::testing::ExitedWithCode(255), "");
}

}  // namespace

namespace {

TEST_F(HkTest, AltTCFillsTheTextScreenOnlyInStandardBuild) {
  keystate[0x14] = keystate[0x2E] = keystate[0x38] = 255;
  // The converter build goes first, while the screen is still untouched, so one snapshot serves
  // both checks: equal here, different after the standard build.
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
  // Red 1 and blue 3 differ, so the grey check below cannot pass unless the preset was really
  // applied.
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
  // The last flip left 255, so another one would give 0; the converter build leaves the value
  // alone.
  EXPECT_EQ(mptrstate.keyptr, 255);
}

}  // namespace

namespace {

// Screen contents taken before the keys of each case. It is a global because the effect functions
// take no arguments.
std::vector<uint8_t> textbefore;

struct hkcase {
  const char* name;
  bool conv;
  int mode;                    // video mode recorded before the keys
  std::vector<uint8_t> keys;   // make codes, held through the keyboard driver
  int ticks;
  bool (*effect)();
};

bool palette_kept() { return glpalshadow.ent[100][0] == 1 && glpalshadow.ent[100][2] == 3; }
// Entry 100 starts as 1, 2, 3, so red must both match blue and have moved away from 1.
bool palette_grey() { return glpalshadow.ent[100][0] == glpalshadow.ent[100][2] && glpalshadow.ent[100][0] != 1; }
bool palette_blue() { return glpalshadow.ent[100][0] == 0 && glpalshadow.ent[100][2] != 0; }
bool keyptr_off() { return mptrstate.keyptr == 0; }
bool keyptr_on() { return mptrstate.keyptr == 255; }
bool overlay_on() { return glsystem.overlay == 255; }
bool overlay_off() { return glsystem.overlay == 0; }
bool centred() { return qobmouse.x == 320 && qobmouse.y == 240; }
bool text_random() { return pc_mem_read(kPcTextMem, 4000) != textbefore; }
bool text_kept() { return pc_mem_read(kPcTextMem, 4000) == textbefore; }
bool banner() { return pc_textrow(11) == kBannerLine && hkstate.shutdownmode == 255; }

// Each hot key on the real tick path: the keys held, the ticks, what it did.
TEST_F(HkTest, EveryHotKeyOnTheTimer) {
  // Num Lock flips on every tick from a start of 255: three ticks go 0, 255, 0 and two end back at
  // 255. Odd and even counts therefore expect opposite results.
  const hkcase cases[] = {
      {"alt_p_1_text_mode", false, 3, {0x38, 0x19, 0x02}, 1, palette_kept},
      {"alt_p_1", false, 0x13, {0x38, 0x19, 0x02}, 1, palette_grey},
      {"alt_p_1_2", false, 0x13, {0x38, 0x19, 0x02, 0x03}, 1, palette_blue},
      {"conv_alt_p_1", true, 0x13, {0x38, 0x19, 0x02}, 1, palette_kept},
      {"numlock_odd", false, 3, {0x45}, 3, keyptr_off},
      {"numlock_even", false, 3, {0x45}, 2, keyptr_on},
      {"conv_numlock", true, 3, {0x45}, 1, keyptr_on},
      {"lshift_f12", false, 3, {0x2A, 0x58}, 1, overlay_on},
      {"conv_lshift_f12", true, 3, {0x2A, 0x58}, 1, overlay_on},
      {"f12", true, 3, {0x58}, 1, overlay_off},
      {"rshift_f12", false, 3, {0x36, 0x58}, 1, overlay_off},
      {"f11", false, 3, {0x57}, 1, centred},
      {"conv_f11", true, 3, {0x57}, 1, centred},
      {"alt_t_c", false, 3, {0x38, 0x14, 0x2E}, 1, text_random},
      {"conv_alt_t_c", true, 3, {0x38, 0x14, 0x2E}, 1, text_kept},
      {"shift_shift", false, 0x13, {0x2A, 0x36}, 1, banner},
      {"conv_shift_shift", true, 0x13, {0x2A, 0x36}, 1, banner},
      {"ctrl_alt_del", false, 3, {0x1D, 0x38, 0x53}, 1, banner},
  };
  for (const hkcase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a reset, state would leak between cases: a shutdownmode of 255 left by one banner
    // case would keep the next one from printing.
    qobos_reset_all();
    pc_clock_manual(true);
    qobsys.build = c.conv ? kBuildConverter : kBuildStandard;
    TaskMasterON();
    QOBKEYB_ON();
    tm_addtask(hk_task);
    glsystem.width = 640, glsystem.height = 480;
    mptrstate.keyptr = 255;
    // 7 is neither 0 nor 255, so both overlay checks pass only if hk_task wrote the flag.
    glsystem.overlay = 7;
    gl_setpal(100, 1, 2, 3);
    glvideo.mode = c.mode;
    textbefore = pc_mem_read(kPcTextMem, 4000);
    // No break codes follow, so the keys stay down through all ticks of the case.
    pc_queue_scans(c.keys);
    for (int t = 0; t < c.ticks; t++) pc_tick();
    EXPECT_TRUE(c.effect());
    QOBKEYB_OFF();
  }
}

const appinfo kStandardProbe = {"hkprobe", 1.0, "", "", "", 0, "", kBuildStandard};
const appinfo kConverterProbe = {"hkprobe", 1.0, "", "", "", 0, "", kBuildConverter};

// The program's own work: both Shift keys and Delete, then ticks.
int emergency_entry(int, char**) {
  // The exit has to come during the ticks; otherwise the entry returns 0 and the normal way out is
  // taken.
  pc_queue_scans({0x2A, 0x36, 0x53});
  for (int t = 0; t < 5; t++) pc_tick();
  return 0;
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

// A whole program ended by Shift+Shift+Delete: status 255 and the shutdown record once.
TEST_F(HkTest, EmergencyExitEndsAProgramOnce) {
  for (const appinfo* info : {&kStandardProbe, &kConverterProbe}) {
    SCOPED_TRACE(info->build);
    qobos_reset_all();
    pc_clock_manual(true);
    char prog[] = "hkprobe", a[] = "a", b[] = "b";
    char* argv[] = {prog, a, b, nullptr};
    EXPECT_EXIT(std::exit(qobapp_main(3, argv, info, emergency_entry)), ::testing::ExitedWithCode(255),
                "");
    // The child's memory is gone once it exits, so this file on disk is the evidence of how often
    // its shutdown ran.
    std::string msb = dosfile_get("c:/qobos.msb");
    // The shutdown's record is the error buffer: the mouse driver's lines open it.
    EXPECT_EQ(count(msb, "Initializing mouse ... result = "), 1) << msb;
    if (info->build == kBuildStandard) {
      EXPECT_EQ(count(msb, "QOBMOUSE_OFF: Mouse device successfully uninstalled."), 1) << msb;
    }
  }
}

}  // namespace

namespace {

// In a graphics frame the hot keys reach what is shown: the pointer follows F11 in the same
// tick, Alt+P+1 sets the DAC, left Shift+F12 puts the overlay on the screen only.
TEST_F(HkTest, GraphicsEffects) {
  ASSERT_EQ(gl_init(8, 640, 480, 0, 0, 640, 480, 0, 1, 0) & 2, 0);
  std::memset(glsystem.fb, 9, 640 * 480);
  glsystem.guiactive = 1;
  glvideo.mode = 0x101;
  ASSERT_TRUE(file_write(at(kPtrArrowFile), std::string(1024, '\x0f')));
  TaskMasterON();
  tm_addtask(hk_task);
  mptr_install();
  mptr_show();
  pc_tick();
  ASSERT_EQ(mptrstate.placex, 0);
  keystate[0x57] = 255;
  pc_tick();
  // F11 is released so that later ticks do not centre the pointer again.
  keystate[0x57] = 0;
  EXPECT_EQ(mptrstate.placex, 320);
  EXPECT_EQ(mptrstate.placey, 240);
  EXPECT_EQ(glsystem.fb[240 * 640 + 320], 255);
  // The pointer stood at column 0 before the move. The 9 from the memset shows that the background
  // is intact there.
  EXPECT_EQ(glsystem.fb[0], 9);
  keystate[0x38] = keystate[0x19] = keystate[0x02] = 255;
  pc_tick();
  keystate[0x38] = keystate[0x19] = keystate[0x02] = 0;
  uint8_t rgb[3];
  pc_dac_get(100, rgb);
  EXPECT_EQ(rgb[0], rgb[2]);
  EXPECT_EQ(rgb[1], rgb[2]);
  keystate[0x2A] = keystate[0x58] = 255;
  pc_tick();
  EXPECT_EQ(glsystem.overlay, 255);
  // The first 8 rows of the frame buffer, kept to show that the overlay changes video memory while
  // the buffer stays as it was.
  std::vector<uint8_t> top(glsystem.fb, glsystem.fb + 8 * 640);
  gl_dirtyall();
  gl_refresh();
  EXPECT_NE(std::vector<uint8_t>(pc_vram(), pc_vram() + 8 * 640), top);
  EXPECT_EQ(std::vector<uint8_t>(glsystem.fb, glsystem.fb + 8 * 640), top);
}

}  // namespace
