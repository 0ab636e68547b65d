// Dirty lines, the flip through the banked window and the composite refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/mptr.h"
#include "qobos/qobapp.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"
#include "qobos/vidra.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

struct GlRefresh : QobTest {
  // A frame of its own size without a mode set or a font: pixel bytes number their offset.
  void frame(int bpp, int w, int h) {
    ASSERT_EQ(gl_init(bpp, w, h, 0, 0, w, h, 0, 1, 0) & 2, 0);
    size_t n = static_cast<size_t>(w) * h * (bpp / 8);
    for (size_t i = 0; i < n; i++) glsystem.fb[i] = static_cast<uint8_t>(i * 7 + i / 251);
    gldirty.line.fill(0);
    std::memset(pc_vram_mut(), 0, n + 65536);
    pc_bioslog_clear();
  }
  std::vector<int> banks() {
    std::vector<int> out;
    for (const pc_bioscall& c : pc_bioslog_ax(0x10, 0x4F05)) out.push_back(static_cast<int>(c.edx));
    return out;
  }
  // Bytes of video memory at bank b, window offset w equal to frame bytes from o.
  bool same(int b, size_t w, size_t o, size_t n) {
    return std::memcmp(pc_vram() + b * 65536 + w, glsystem.fb + o, n) == 0;
  }
  size_t nonzero_vram(size_t n) {
    size_t k = 0;
    for (size_t i = 0; i < n; i++) k += pc_vram()[i] != 0;
    return k;
  }
};

// A line that crosses the window's end goes in two pieces; the bank is set once.
struct flipcase {
  int bpp, w, h, line;
  int bank;          // bank of the line's start
  size_t first;      // bytes on that bank
  size_t second;     // bytes on the next bank, from window offset 0
  int nextline;      // marked too: copied on the next bank without a further call
};

TEST_F(GlRefresh, FlipSplitsLinesAtTheBankEdge) {
  const flipcase cases[] = {
      {8, 640, 480, 102, 0, 256, 384, 103},
      {32, 320, 200, 51, 0, 256, 1024, 52},
      {8, 512, 384, 127, 0, 512, 0, 128},  // ends exactly on the edge: nothing for bank 1
  };
  for (const flipcase& c : cases) {
    SCOPED_TRACE(c.w);
    frame(c.bpp, c.w, c.h);
    gldirty.line[c.line] = 255;
    gldirty.line[c.nextline] = 1;
    glvideo.bank = 255;
    EXPECT_EQ(gl_flip(), 0);
    size_t len = static_cast<size_t>(c.w) * (c.bpp / 8);
    size_t o = c.line * len;
    EXPECT_EQ(banks(), std::vector<int>({c.bank, c.bank + 1}));
    EXPECT_TRUE(same(c.bank, o & 0xFFFF, o, c.first));
    EXPECT_TRUE(same(c.bank + 1, 0, o + c.first, c.second));
    size_t on = c.nextline * len;
    EXPECT_TRUE(same(c.bank + 1, on & 0xFFFF, on, len));
    // Nothing but the two lines reached video memory.
    EXPECT_EQ(nonzero_vram(4 * 65536),
              2 * len - std::count(glsystem.fb + o, glsystem.fb + o + 2 * len, 0));
    EXPECT_EQ(gldirty.line[c.line], 1);  // aged
    EXPECT_EQ(gldirty.line[c.nextline], 0);
  }
}

TEST_F(GlRefresh, FlipCopiesOnlyMarkedLinesAndSkipsARepeatedBank) {
  frame(8, 640, 480);
  glvideo.bank = 0;
  gldirty.line[0] = 255;
  gldirty.line[2] = 255;
  gl_flip();
  EXPECT_TRUE(banks().empty());  // the window is on bank 0 already
  EXPECT_TRUE(same(0, 0, 0, 640));
  EXPECT_EQ(pc_vram()[640 + 5], 0);  // line 1 differs from the frame but is not marked
  EXPECT_TRUE(same(0, 1280, 1280, 640));
  gl_dirtyall();
  gl_flip();
  EXPECT_TRUE(same(0, 0, 0, 65536));
  EXPECT_TRUE(same(4, 0, 4 * 65536, 640 * 480 - 4 * 65536));
  EXPECT_EQ(banks(), std::vector<int>({1, 2, 3, 4}));
}

TEST_F(GlRefresh, NoFrameFlipsNothing) {
  gldirty.line[0] = 255;
  pc_bioslog_clear();
  EXPECT_EQ(gl_flip(), 0);
  gl_refresh();
  con_refresh();
  EXPECT_TRUE(banks().empty());
  EXPECT_EQ(gldirty.line[0], 255);  // nothing aged either: the frame has no lines
}

// A line marked 255 goes out once through con_refresh and twice through two bare refreshes.
TEST_F(GlRefresh, HowOftenALineIsSent) {
  struct { int mark; bool con; int sent; } cases[] = {{255, true, 1}, {255, false, 2}, {1, true, 1}, {1, false, 1}};
  for (auto& c : cases) {
    frame(8, 320, 200);
    int sent = 0;
    gldirty.line[5] = static_cast<uint8_t>(c.mark);
    for (int pass = 0; pass < 2; pass++) {
      std::memset(pc_vram_mut() + 5 * 320, 0, 320);
      if (c.con)
        con_refresh();
      else
        gl_refresh();
      sent += same(0, 5 * 320, 5 * 320, 320) ? 1 : 0;
    }
    EXPECT_EQ(sent, c.sent) << c.mark << (c.con ? " con_refresh" : " gl_refresh");
  }
}

TEST_F(GlRefresh, MarkingKeepsToTheFrameAndTheTable) {
  frame(8, 64, 40);
  EXPECT_EQ(gl_markdirty(-5, 100), 100);
  EXPECT_EQ(std::count(gldirty.line.begin(), gldirty.line.end(), 255), 40);
  EXPECT_EQ(gl_markdirty(9, 3), 9);
  gldirty.line.fill(0);
  EXPECT_EQ(gl_markdirty_nested(38, 45), 45);
  EXPECT_EQ(std::count(gldirty.line.begin(), gldirty.line.end(), 255), 2);
  EXPECT_EQ(glsystem.depth, 0);
  std::memset(glsystem.fb, 9, 64 * 40);
  gldirty.line.fill(0);
  gldirty.line[3] = 1;
  gl_cleardirtylines();
  EXPECT_EQ(glsystem.fb[3 * 64], 0);
  EXPECT_EQ(glsystem.fb[3 * 64 + 63], 0);
  EXPECT_EQ(glsystem.fb[2 * 64], 9);
}

// The overlay over the top 64 rows with the pointer inside them: the screen gets the
// checkerboard of colour 0 and the pointer; the frame, its spare bytes, the text window
// and the movie frame taken after the refresh keep none of it. The overlay's text is
// printed once: con_print starts no refresh of its own inside one.
TEST_F(GlRefresh, OverlayShowsAndPutsBackTheTopRowsAndTheWindow) {
  for (int bpp : {8, 32}) {
    SCOPED_TRACE(bpp);
    qobos_reset_all();
    frame(bpp, 320, 200);
    const size_t px = size_t(bpp / 8), len = 320 * px;
    std::vector<uint8_t> before(glsystem.fb, glsystem.fb + len * 200);
    gltextwin.tx1 = 8, gltextwin.ty1 = 16, gltextwin.tx2 = 100, gltextwin.ty2 = 120;
    gltextwin.curx = 24, gltextwin.cury = 40;
    glsystem.overlay = 1;
    glvideo.mode = 19;
    // The save area's spare bytes are not the frame's to fill.
    gldirty.overlaysize = int32_t(64 * len);
    gldirty.overlaysave = static_cast<uint8_t*>(std::malloc(64 * len));
    std::memset(gldirty.overlaysave, 0xEE, 64 * len);
    mptrstate.arrow = static_cast<uint8_t*>(std::malloc(kImg32 * kImg32));
    std::memset(mptrstate.arrow, 9, kImg32 * kImg32);
    mptrstate.saveunder = static_cast<uint8_t*>(std::calloc(kSave32Bytes, 1));
    qobmouse.x = 4, qobmouse.y = 4, qobmouse.right = 0x10;
    sysflags.makingmovie = bpp == 8;
    systemtimer.counter1 = 100;  // a print would refresh now
    FILE* log = std::fopen(at("overlay.txt").c_str(), "wb");
    ASSERT_NE(log, nullptr);
    sysflags.logto = 255, sysflags.logtofile = log;
    gl_refresh();
    sysflags.logto = 0, sysflags.logtofile = nullptr;
    std::fclose(log);

    EXPECT_EQ(std::vector<uint8_t>(glsystem.fb, glsystem.fb + len * 200), before);
    EXPECT_EQ(gltextwin.tx1, 8);
    EXPECT_EQ(gltextwin.ty2, 120);
    EXPECT_EQ(gltextwin.curx, 24);
    EXPECT_EQ(gltextwin.cury, 40);
    EXPECT_EQ(gldirty.line[0], 255);  // restored rows go out again
    if (bpp == 32) {
      for (size_t p = 3; p < 64 * len; p += 4) ASSERT_EQ(gldirty.overlaysave[p], 0xEE) << p;
    }
    const uint8_t* vram = pc_vram();
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 320; x++) {
        const size_t o = size_t(y) * len + size_t(x) * px;
        const bool pointer = x >= 4 && x < 36 && y >= 4 && y < 36;
        if (pointer && bpp == 8) {
          ASSERT_EQ(vram[o], 9) << x << "," << y;
        } else if (!pointer) {
          ASSERT_EQ(vram[o], (x + y) % 2 == 0 ? 0 : before[o]) << x << "," << y;
        }
      }
    EXPECT_EQ(vram[64 * len + px], 0);  // row 64 was not marked

    dpmi_meminfo mi = {};
    dpmi_meminfo_get(&mi);
    char want[512];
    std::snprintf(want, sizeof want,
                  "counter8: 0x%08x\nram: %u\nswap: %u\nwidth=320, height=200, bpp=%d.\n"
                  "mousex=4, mousey=4, mouseb=2.\nakbuffer place: 0\n\n",
                  unsigned(systemtimer.counter8), mi.free_pages * 4096u, mi.largest_free, bpp);
    std::string text;
    ASSERT_TRUE(file_read(at("overlay.txt"), text));
    EXPECT_EQ(text, want);

    if (bpp == 8) {  // the movie frame: rows bottom up, no overlay and no pointer in it
      std::string bmp;
      ASSERT_TRUE(file_read(at("clip0.bmp"), bmp));
      ASSERT_EQ(bmp.size(), size_t(54 + 1024 + 320 * 200));
      for (int y = 0; y < 200; y++)
        ASSERT_EQ(bmp.compare(54 + 1024 + size_t(199 - y) * 320, 320,
                              reinterpret_cast<const char*>(before.data()) + size_t(y) * 320, 320), 0) << y;
    }
    sysflags.makingmovie = 0;
  }
}

// The throttle off: a request returns at once and touches nothing.
TEST_F(GlRefresh, RequestWithTheThrottleOff) {
  glsystem.refreshreq = 0;
  gl_request();
  EXPECT_EQ(glsystem.refreshreq, 0);
  EXPECT_EQ(qobmouse.event, 0);
}

TEST_F(GlRefresh, ThrottleAcknowledgesAfterTheRate) {
  gldirty.throttleon = 1;
  glsystem.refreshreq = 255;
  int ticks = 0;
  while (glsystem.refreshreq != 0 && ticks < 100) {
    gl_throttle_task();
    ticks++;
  }
  EXPECT_EQ(ticks, 10);  // rate 9: the count must exceed it
  EXPECT_EQ(gldirty.throttlecount, 0);
  glsystem.refreshreq = 255;
  glsystem.depth = 1;
  for (int i = 0; i < 50; i++) gl_throttle_task();
  EXPECT_EQ(glsystem.refreshreq, 255);  // drawing under way
}

// With the throttle on, a request flags the 8-tick and mouse events and waits until
// the timer task took the previous one: no earlier than the tick on which the count
// passes the rate (9), counted from the last acknowledgement.
TEST_F(GlRefresh, ThrottledRequestWaitsForTheTask) {
  TaskMasterON();
  gl_throttle_init();
  EXPECT_EQ(glsystem.refreshreq, 255);
  for (int t = 1; t <= 10; t++) {
    ASSERT_EQ(glsystem.refreshreq, 255) << t;
    pc_tick();
  }
  ASSERT_EQ(glsystem.refreshreq, 0);  // the registered task took it
  gl_request();
  vidrastate.tick8 = 0;
  qobmouse.event = 0;
  pc_clock_idletick(true);
  const int32_t from = systemtimer.counter8;
  gl_request();
  pc_clock_idletick(false);
  EXPECT_EQ(systemtimer.counter8 - from, 10);
  EXPECT_EQ(glsystem.refreshreq, 255);
  EXPECT_EQ(vidrastate.tick8, 255);
  EXPECT_EQ(qobmouse.event, 255);
  tm_off();
}

}  // namespace
