// Software pointer on the manual clock: images, resident and composited pointer, keypad, lock, shapes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

constexpr int kW = 640, kH = 480;

struct MptrTest : QobTest {
  std::vector<uint8_t> before;  // the frame with no pointer in it

  void frame(int bpp) {
    ASSERT_EQ(gl_init(bpp, kW, kH, 0, 0, kW, kH, 0, 1, 0) & 2, 0);
    size_t n = framebytes();
    for (size_t i = 0; i < n; i++) glsystem.fb[i] = static_cast<uint8_t>(i * 7 + i / 251);
    before = now();
    glsystem.guiactive = 1;
  }
  size_t framebytes() const { return size_t(glsystem.width) * glsystem.height * (glsystem.bpp / 8); }
  std::vector<uint8_t> now() const { return {glsystem.fb, glsystem.fb + framebytes()}; }
  // An image whose nonzero pixels form a diagonal band; value v where drawn.
  static std::string band(uint8_t v) {
    std::string img(1024, '\0');
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        if (x >= y - 2 && x <= y + 2) img[y * 32 + x] = static_cast<char>(v);
    return img;
  }
  void images() {
    ASSERT_TRUE(file_write(at(kPtrArrowFile), band(15)));
    ASSERT_TRUE(file_write(at(kPtrBusyFile), band(200)));
    ASSERT_TRUE(file_write(at(kPtrFingerFile), band(77)));
  }
  // The 8-bit frame as it must look with image (display values) drawn at (x, y).
  std::vector<uint8_t> with(const uint8_t* img, int x, int y) const {
    std::vector<uint8_t> f = before;
    for (int i = 0; i < 32; i++)
      for (int k = 0; k < 32; k++) {
        int X = x + k, Y = y + i;
        if (X < 0 || Y < 0 || X >= kW || Y >= kH || img[i * 32 + k] == 0) continue;
        f[size_t(Y) * kW + X] = img[i * 32 + k];
      }
    return f;
  }
  void start() {
    TaskMasterON();
    mptr_install();
    pc_bioslog_clear();
  }
  int ratiocalls() {
    int n = 0;
    for (const pc_bioscall& c : pc_bioslog_ax(0x33, 0x0F)) n += c.ecx == 8 && c.edx == 16;
    return n;
  }
};

TEST_F(MptrTest, ImagesTakeTheirDisplayValuesOnce) {
  images();
  mptr_load();
  EXPECT_EQ(mptrstate.arrow[0], 255);      // 15 becomes white
  EXPECT_EQ(mptrstate.busy[0], 242);       // 200 >> 2 on the grey ramp
  EXPECT_EQ(mptrstate.finger[0], 77);      // as stored
  EXPECT_EQ(mptrstate.busy[10], 0);        // transparent stays
  uint8_t* arrow = mptrstate.arrow;
  mptr_load();
  EXPECT_EQ(mptrstate.arrow, arrow);
  EXPECT_EQ(mptrstate.busy[0], 242);
  for (int i = 0; i < kPtrLogoBytes; i++) ASSERT_EQ(mptrstate.logo[i], 0);
}

TEST_F(MptrTest, ConfiguredNamesComeFirst) {
  images();
  ASSERT_TRUE(file_write(at("mine.raw"), band(9)));
  ASSERT_TRUE(file_write(at("logo.raw"), std::string(2000, '\x05')));
  dosfile_put("c:/qobos.cfg", "begin shortcuts\r\n arrow_raw= mine.raw\r\n startlogo= logo.raw\r\nend\r\n");
  mptr_load();
  EXPECT_EQ(mptrstate.arrow[0], 9);
  EXPECT_EQ(mptrstate.finger[0], 77);  // not configured: the file in the current folder
  for (int i = 0; i < kPtrLogoBytes; i++) ASSERT_EQ(mptrstate.logo[i], 5);
}

// Files that are missing, short, oversized or folders: cleared buffers, at most 5120 bytes read.
TEST_F(MptrTest, BadImageFilesLeaveTransparentPixels) {
  struct bad {
    const char* name;
    int kind;  // 0 missing, 1 short, 2 oversized, 3 folder, 4 empty
  } cases[] = {{"missing", 0}, {"short", 1}, {"oversized", 2}, {"folder", 3}, {"empty", 4}};
  for (const bad& c : cases) {
    SCOPED_TRACE(c.name);
    mptr_reset();
    for (const char* f : {kPtrArrowFile, kPtrBusyFile, kPtrFingerFile}) {
      std::string p = at(f);
      std::remove(p.c_str());
      rmdir(p.c_str());
      if (c.kind == 1) {
        ASSERT_TRUE(file_write(p, std::string(10, '\x01')));
      }
      if (c.kind == 2) {
        ASSERT_TRUE(file_write(p, std::string(100000, '\x01')));
      }
      if (c.kind == 3) {
        ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
      }
      if (c.kind == 4) {
        ASSERT_TRUE(file_write(p, ""));
      }
    }
    mptr_load();
    for (uint8_t* img : {mptrstate.arrow, mptrstate.finger}) {
      ASSERT_NE(img, nullptr);
      int set = 0;
      for (int i = 0; i < kPtrImageBytes; i++) set += img[i] != 0;
      EXPECT_EQ(set, c.kind == 1 ? 10 : c.kind == 2 ? kPtrImageBytes : 0);
    }
    frame(8);
    mptr_draw(3, 3);
    if (c.kind != 1 && c.kind != 2) {
      EXPECT_EQ(now(), before);
    }
  }
}

// Shown, moved and hidden tick by tick; the frame comes back byte for byte, at both depths.
TEST_F(MptrTest, ResidentPointerTickByTick) {
  for (int bpp : {8, 32}) {
    SCOPED_TRACE(bpp);
    qobos_reset_all();
    pc_clock_manual(true);
    images();
    frame(bpp);
    start();
    qobmouse.x = 100, qobmouse.y = 50;
    EXPECT_EQ(mptr_show(), 0);
    EXPECT_EQ(mptrstate.state, 255);
    EXPECT_EQ(mptrstate.pending, 255);
    EXPECT_EQ(now(), before);  // nothing until the tick
    pc_tick();
    EXPECT_EQ(ratiocalls(), 1);
    EXPECT_EQ(mptrstate.pending, 0);
    EXPECT_EQ(glsystem.refreshreq, 255);
    EXPECT_EQ(mptrstate.drawnflag, 1);
    EXPECT_EQ(mptrstate.placex, 100);
    if (bpp == 8) {
      EXPECT_EQ(now(), with(mptrstate.arrow, 100, 50));
    }
    std::vector<uint8_t> drawn = now();
    EXPECT_NE(drawn, before);
    pc_tick();  // the mouse stayed: nothing is drawn again
    EXPECT_EQ(now(), drawn);
    qobmouse.x = 630, qobmouse.y = 470;  // partly outside the frame
    pc_tick();
    EXPECT_EQ(mptrstate.placex, 630);
    if (bpp == 8) {
      EXPECT_EQ(now(), with(mptrstate.arrow, 630, 470));
    }
    EXPECT_EQ(mptr_hide(), 0);
    EXPECT_EQ(mptrstate.state, 0);
    EXPECT_EQ(now(), before);
    pc_tick();  // state 0: the task leaves the frame alone
    EXPECT_EQ(now(), before);
    EXPECT_EQ(ratiocalls(), 1);
  }
}

TEST_F(MptrTest, HideWhileAReShowIsPendingRestoresNothing) {
  images();
  frame(8);
  start();
  qobmouse.x = 10, qobmouse.y = 10;
  mptr_show();
  mptr_hide();
  EXPECT_EQ(mptrstate.pending, 255);
  EXPECT_EQ(mptrstate.state, 0);
  EXPECT_EQ(now(), before);
  pc_tick();
  EXPECT_EQ(mptrstate.pending, 0);
  EXPECT_EQ(now(), before);
  EXPECT_EQ(ratiocalls(), 1);
}

TEST_F(MptrTest, LockKeepsThePointerComposited) {
  images();
  frame(8);
  start();
  mptrstate.lock = 1;
  mptrstate.pending = 0;
  mptr_show();
  EXPECT_EQ(mptrstate.state, 0);
  EXPECT_EQ(mptrstate.pending, 0);
  pc_tick();
  EXPECT_EQ(now(), before);
}

TEST_F(MptrTest, WithoutTheGraphicsConsoleHideAndShowDoNothing) {
  frame(8);
  glsystem.guiactive = 0;
  mptrstate.state = 0;
  EXPECT_EQ(mptr_show(), 1);
  EXPECT_EQ(mptrstate.state, 0);
  mptrstate.state = 255;
  EXPECT_EQ(mptr_hide(), 1);
  EXPECT_EQ(mptrstate.state, 255);
}

TEST_F(MptrTest, ShapeChangeIsSeenAtTheNextTick) {
  images();
  frame(8);
  start();
  qobmouse.x = 40, qobmouse.y = 40;
  mptr_show();
  pc_tick();
  ASSERT_EQ(now(), with(mptrstate.arrow, 40, 40));
  mptr_busy();
  EXPECT_EQ(qobmouse.event, 255);
  EXPECT_EQ(now(), with(mptrstate.arrow, 40, 40));
  pc_tick();
  EXPECT_EQ(now(), with(mptrstate.busy, 40, 40));
  EXPECT_EQ(qobmouse.event, 0);
  mptr_finger();
  pc_tick();
  EXPECT_EQ(now(), with(mptrstate.finger, 40, 40));
  mptrstate.shape = 7;  // no such shape: the background alone
  qobmouse.event = 255;
  pc_tick();
  EXPECT_EQ(now(), before);
}

TEST_F(MptrTest, OffStopsTheTaskInTheStandardBuildOnly) {
  images();
  frame(8);
  start();
  int32_t slot = mptrstate.taskid;
  ASSERT_GE(slot, 0);
  mptr_off();
  EXPECT_EQ(mptrstate.state, 1);
  EXPECT_EQ(tasktab.kind[slot], 0);
  qobsys.build = kBuildConverter;
  mptrstate.state = 0;
  mptr_off();
  EXPECT_EQ(mptrstate.state, 0);
  EXPECT_GE(mptr_install(), 0);
  EXPECT_EQ(mptrstate.taskid, slot);  // the converter build keeps no slot
}

// The refresh puts a composited pointer on the screen and takes it out of the frame again.
TEST_F(MptrTest, CompositedPointerReachesTheScreenOnly) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded);
    qobos_reset_all();
    pc_clock_manual(true);
    images();
    frame(8);
    if (loaded) mptr_load();
    glsystem.guiactive = 0;
    qobmouse.x = 5, qobmouse.y = 7;
    gldirty.line.fill(255);
    gl_refresh();
    EXPECT_EQ(now(), before);
    std::vector<uint8_t> screen(pc_vram(), pc_vram() + 40 * kW);
    std::vector<uint8_t> want = loaded ? with(mptrstate.arrow, 5, 7) : before;
    want.resize(40 * kW);
    EXPECT_EQ(screen, want);
  }
}

struct keycase {
  const char* name;
  bool conv;
  int32_t keyptr;
  std::vector<int> keys;
  int ticks;
  int32_t x, y, x2, y2;
  uint8_t left, right;
};

// Keypad pointer: 8 pixels a tick, 1 with Ctrl; Alt moves the second point; 5 and Del press.
TEST_F(MptrTest, KeypadPointer) {
  const keycase cases[] = {
      {"right8", false, 255, {77}, 1, 108, 100, 0, 0, 0, 0},
      {"ctrl_down1", false, 255, {29, 80}, 2, 100, 102, 0, 0, 0, 0},
      {"upleft", false, 255, {72, 75}, 1, 92, 92, 0, 0, 0, 0},
      {"alt_second_point", false, 255, {56, 77, 80}, 1, 100, 100, 8, 8, 0, 0},
      {"buttons", false, 255, {76, 83}, 1, 100, 100, 0, 0, 255, 255},
      {"off_buttons_still", false, 0, {76, 77}, 1, 100, 100, 0, 0, 255, 0},
      {"negative_not_clamped", false, 255, {75}, 15, -20, 100, 0, 0, 0, 0},
      {"conv_right8", true, 255, {77, 76}, 1, 108, 100, 0, 0, 255, 0},
      {"conv_no_alt", true, 255, {56, 77}, 1, 108, 100, 0, 0, 0, 0},
      {"conv_off_nothing", true, 0, {76, 77}, 1, 100, 100, 0, 0, 0x20, 0x10},
  };
  for (const keycase& c : cases) {
    SCOPED_TRACE(c.name);
    qobos_reset_all();
    pc_clock_manual(true);
    qobsys.build = c.conv ? kBuildConverter : kBuildStandard;
    TaskMasterON();
    mptr_keyon();
    mptrstate.keyptr = c.keyptr;
    qobmouse.x = qobmouse.y = 100;
    qobmouse.left = 0x20, qobmouse.right = 0x10;
    for (int k : c.keys) keystate[k] = 255;
    for (int t = 0; t < c.ticks; t++) pc_tick();
    EXPECT_EQ(qobmouse.x, c.x);
    EXPECT_EQ(qobmouse.y, c.y);
    EXPECT_EQ(mptrstate.keyx2, c.x2);
    EXPECT_EQ(mptrstate.keyy2, c.y2);
    EXPECT_EQ(qobmouse.left, c.left);
    EXPECT_EQ(qobmouse.right, c.right);
  }
}

TEST_F(MptrTest, KeypadFiveReleasedIsSeenAtTheNextTick) {
  TaskMasterON();
  mptr_keyon();
  mptrstate.keyptr = 0;
  keystate[76] = 255;
  pc_tick();
  EXPECT_EQ(qobmouse.left, 255);
  keystate[76] = 0;
  pc_tick();
  EXPECT_EQ(qobmouse.left, 0);
}

// Serial packets on COM1 move the resident pointer at the next tick and set the buttons.
TEST_F(MptrTest, SerialPacketsMoveThePointer) {
  images();
  frame(8);
  qobmouse.comport = 1;
  qobmouse.vector = 12;
  QOBMOUSE_ON();
  start();
  qobmouse.x = 200, qobmouse.y = 100;
  mptr_show();
  pc_tick();
  for (uint8_t b : {0x60, 0x05, 0x03}) pc_queue_serial(b);  // left button, 5 right, 3 down
  EXPECT_EQ(qobmouse.x, 205);
  EXPECT_EQ(qobmouse.y, 103);
  EXPECT_EQ(qobmouse.left, 0x20);
  EXPECT_EQ(now(), with(mptrstate.arrow, 200, 100));
  pc_tick();
  EXPECT_EQ(now(), with(mptrstate.arrow, 205, 103));
  EXPECT_EQ(mptrstate.placex, 205);
}

// Bytes from no mouse at all: the pointer keeps to its buffers.
TEST_F(MptrTest, GarbageSerialBytesKeepThePointerSound) {
  images();
  frame(8);
  qobmouse.comport = 1;
  qobmouse.vector = 12;
  QOBMOUSE_ON();
  start();
  mptr_show();
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; i++) {
    seed = seed * 1103515245u + 12345u;
    pc_queue_serial(static_cast<uint8_t>(seed >> 16));
    if (i % 7 == 0) pc_tick();
    ASSERT_GE(qobmouse.x, 0);
    ASSERT_GE(qobmouse.y, 0);
    ASSERT_GE(qobmouse.index, 0);
    ASSERT_LE(qobmouse.index, 2);
  }
  mptr_hide();
  EXPECT_EQ(now(), before);
}


// con_print takes a resident pointer out before its glyphs and asks it back after them,
// so the pointer comes back over the text and leaves the text behind when hidden.
TEST_F(MptrTest, ConPrintDrawsUnderThePointer) {
  ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
  ASSERT_EQ(gl_init(8, 160, 80, 0, 0, 160, 80, 0, 200, 0), 0);
  gltextwin.textbg = 3;
  gltextwin.opaque = 1;
  std::memset(glsystem.fb, 0, 160 * 80);
  gl_setmode(19);
  glsystem.guiactive = 1;
  images();
  start();
  qobmouse.x = 4, qobmouse.y = 2;
  mptr_show();
  pc_tick();
  std::vector<uint8_t> pointer = now();
  con_gotoxy_px(0, 0);
  con_print("AB");
  std::vector<uint8_t> text = now();
  EXPECT_NE(text, pointer);
  EXPECT_EQ(text[2 * 160 + 4], 200);  // ink where the pointer was: it was taken out first
  EXPECT_EQ(mptrstate.pending, 255);
  pc_tick();
  EXPECT_EQ(glsystem.fb[2 * 160 + 4], 255);  // the arrow over the text
  mptr_hide();
  EXPECT_EQ(now(), text);
}

}  // namespace
