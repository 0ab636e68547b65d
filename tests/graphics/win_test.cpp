// Windows and widgets: the "stdout" window's geometry, clamping, the table file, 3D frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dosfiles.h"
#include "keyscript.h"
#include "platform.h"
#include "progrun.h"
#include "qobos/con.h"
#include "qobos/qobsys.h"
#include "qobos/gl.h"
#include "qobos/win.h"
#include "qobtest.h"

namespace {

class WinTest : public QobTest {
 protected:
  std::vector<uint8_t> fb;
  void SetUp() override {
    QobTest::SetUp();
    fb.assign(640 * 480, 0xAA);
    glsystem.fb = fb.data();
    glsystem.width = 640;
    glsystem.height = 480;
    glsystem.bpp = 8;
    gltextwin.deffg = 63;
    gltextwin.defbg = 0;
    gltextwin.titlecol = 19;
  }
  void TearDown() override {
    glsystem.fb = nullptr;
    QobTest::TearDown();
  }
  uint8_t px(int x, int y) { return fb[size_t(y) * 640 + x]; }
};

TEST_F(WinTest, DefaultWindowGeometryAndColours) {
  gldirty.line.fill(0);
  EXPECT_EQ(win_opendefault("stdout"), 0);  // win_register's result: the window's number
  EXPECT_EQ(px(32, 32), 63);    // light top-left edge
  EXPECT_EQ(px(608, 100), 31);  // shadow right edge
  EXPECT_EQ(px(100, 448), 31);  // shadow bottom edge
  EXPECT_EQ(px(33, 100), 47);   // face
  EXPECT_EQ(px(34, 34), 19);    // title bar (34, 34)-(606, 50)
  EXPECT_EQ(px(606, 50), 19);
  EXPECT_EQ(px(34, 51), 47);
  EXPECT_EQ(px(40, 64), 31);    // client area (40, 64)-(600, 440)
  EXPECT_EQ(px(600, 440), 31);
  EXPECT_EQ(px(601, 440), 47);
  EXPECT_EQ(gltextwin.curx, 40);
  EXPECT_EQ(gltextwin.cury, 64);
  EXPECT_EQ(gltextwin.tx1, 40);
  EXPECT_EQ(gltextwin.ty1, 64);
  EXPECT_EQ(gltextwin.tx2, 600);
  EXPECT_EQ(gltextwin.ty2, 440);
  EXPECT_EQ(gltextwin.textfg, 63);
  EXPECT_EQ(gltextwin.textbg, 31);
  const auto& a = wintab.a;
  const int want[][2] = {{0, 32}, {1, 32}, {2, 608}, {3, 448}, {4, 40}, {5, 64}, {6, 600}, {7, 440},
                         {10, 63}, {11, 0}, {12, 255}, {13, 19}, {18, 40}, {19, 38}, {20, 600}, {21, 440}};
  for (const auto& w : want) EXPECT_EQ(a[w[0]][0], w[1]) << "array " << w[0];
  for (int y = 32; y <= 448; y++) ASSERT_EQ(gldirty.line[size_t(y)], 255) << y;  // the bottom row too
  EXPECT_EQ(winlist.count, 1);
  EXPECT_STREQ(winlist.title[0], "stdout");
}

TEST_F(WinTest, ClampingNumbersAndTheRedrawList) {
  EXPECT_EQ(win_draw(-5, -5, 700, 470, "big", 3), 480 - 21);
  EXPECT_EQ(wintab.a[0][3], 0);
  EXPECT_EQ(wintab.a[2][3], 639);
  EXPECT_EQ(win_draw(0, 0, 10, 10, "x", 1024), -1);
  EXPECT_EQ(win_draw(0, 0, 10, 10, "x", -1), -1);
  EXPECT_EQ(win_select(1024), -1);
  for (int i = 0; i < 3; i++) EXPECT_EQ(win_register(10, 10, 100, 100, "w"), i);
  char* reused = winlist.title[0];
  win_resetcount();
  EXPECT_EQ(win_register(20, 20, 200, 200, "again"), 0);
  EXPECT_EQ(winlist.title[0], reused);
  EXPECT_EQ(win_redraw(0), 200);
  EXPECT_EQ(win_redraw(1), -1);
  winlist.count = kMaxWinList;
  EXPECT_EQ(win_register(0, 0, 10, 10, "full"), -1);
}

TEST_F(WinTest, SelectRestoresTheConsoleState) {
  win_draw(100, 100, 300, 300, "a", 7);
  gltextwin = {};
  EXPECT_EQ(win_select(7), 0);
  EXPECT_EQ(gltextwin.tx1, 108);
  EXPECT_EQ(gltextwin.ty1, 132);
  EXPECT_EQ(gltextwin.tx2, 292);
  EXPECT_EQ(gltextwin.ty2, 292);
  EXPECT_EQ(gltextwin.titlecol, 19);
  EXPECT_EQ(gltextwin.textfg, 63);
}

// A 3D box: face, shadow on the right and bottom edges (corners included), light on
// the top and left edges short of those corners.
TEST_F(WinTest, BoxColoursByEdge) {
  struct boxcase {
    const char* name;
    void (*draw)();
    int light, face, shadow;
  };
  const boxcase cases[] = {
      {"box3d 100", [] { win_box3d(10, 10, 20, 20, 100); }, 163, 147, 131},
      {"box3d_grey", [] { win_box3d_grey(10, 10, 20, 20); }, 63, 47, 31},
      {"box3d_colors", [] { win_box3d_colors(10, 10, 20, 20, 1, 2, 3); }, 1, 2, 3},
  };
  for (const boxcase& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(fb.begin(), fb.end(), 0xAA);
    c.draw();
    EXPECT_EQ(px(15, 15), c.face);
    EXPECT_EQ(px(15, 10), c.light);
    EXPECT_EQ(px(10, 15), c.light);
    EXPECT_EQ(px(10, 10), c.light);
    EXPECT_EQ(px(20, 15), c.shadow);
    EXPECT_EQ(px(15, 20), c.shadow);
    EXPECT_EQ(px(20, 10), c.shadow);
    EXPECT_EQ(px(10, 20), c.shadow);
    EXPECT_EQ(px(21, 15), 0xAA);
    EXPECT_EQ(px(15, 9), 0xAA);
  }
}

// The error box: window 56 around the screen's centre, its title and then the
// message printed, then the click wait (the ESC ends it here).
TEST_F(WinTest, ErrorBoxTitleBoxAndMessage) {
  FILE* log = std::fopen(at("box.txt").c_str(), "wb");
  ASSERT_NE(log, nullptr);
  sysflags.logto = 255, sysflags.logtofile = log;
  ASSERT_EQ(pc_bios_pushkey(0x011B), 0);
  win_errorbox("disk full");
  sysflags.logto = 0, sysflags.logtofile = nullptr;
  std::fclose(log);
  std::string text;
  ASSERT_TRUE(file_read(at("box.txt"), text));
  EXPECT_EQ(text, "error occureddisk full");
  EXPECT_EQ(wintab.a[0][56], 320 - 150);
  EXPECT_EQ(wintab.a[1][56], 240 - 56);
  EXPECT_EQ(wintab.a[2][56], 320 + 150);
  EXPECT_EQ(wintab.a[3][56], 240 + 56);
  EXPECT_EQ(px(320, 240 - 56 + 10), 19);  // the title bar
  EXPECT_EQ(px(320, 240), 31);            // the client area
  EXPECT_EQ(con_pollkey(), -1);           // the wait took its ESC
}

TEST_F(WinTest, RaisedFrameBandsAndRows) {
  gltextwin.winface = 5;
  gldirty.line.fill(0);
  win_frame3d(10, 10, 26, 26, 0, 3);
  EXPECT_EQ(px(15, 15), 5);
  for (int k = 24; k <= 26; k++) {
    EXPECT_EQ(px(k, 15), 31) << k;
    EXPECT_EQ(px(15, k), 31) << k;
  }
  for (int k = 10; k <= 12; k++) {
    EXPECT_EQ(px(15, k), 63) << k;
    EXPECT_EQ(px(k, 15), 63) << k;
  }
  for (int y = 10; y <= 26; y++) EXPECT_EQ(gldirty.line[size_t(y)], 255) << y;
  EXPECT_EQ(gldirty.line[27], 0);
}

TEST_F(WinTest, GradientFramesAndPanel) {
  win_gradframe_up(100, 100, 200, 200);
  EXPECT_EQ(px(100, 150), 192);
  EXPECT_EQ(px(150, 150), 252);
  win_gradframe_down(100, 100, 200, 200);
  EXPECT_EQ(px(100, 150), 252);
  EXPECT_EQ(px(150, 150), 192);
  // Rows fall from 32 by a sixteenth of 4 a row: the negative values wrap as shades.
  win_panel640(300, 300, 400, 364, 2);
  EXPECT_EQ(px(350, 300), 32);
  EXPECT_EQ(px(350, 332), 24);
  EXPECT_EQ(px(350, 340), 22);
  EXPECT_EQ(px(350, 358), 17);
  EXPECT_EQ(px(301, 340), 15);  // the outer bevel
}

// The 640 lines take the frame as 640 wide, which stays inside any wider 8-bit
// frame; only a narrower frame or another depth is left alone.
TEST_F(WinTest, Lines640InAnyFrameAtLeast640Wide) {
  struct framecase {
    int w, h, bpp;
    bool draws;
  };
  const framecase cases[] = {{640, 480, 8, true}, {800, 600, 8, true}, {1024, 768, 8, true},
                             {639, 480, 8, false}, {800, 600, 32, false}};
  for (const framecase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.bpp);
    std::vector<uint8_t> frame(size_t(c.w) * c.h * (c.bpp / 8), 0xAA);
    const std::vector<uint8_t> before = frame;
    glsystem.fb = frame.data();
    glsystem.width = c.w, glsystem.height = c.h, glsystem.bpp = uint8_t(c.bpp);
    auto at = [&](int x, int y) { return frame[size_t(y) * 640 + size_t(x)]; };
    win_bevel640(10, 10, 100, 60);
    win_panel640(200, 100, 300, 150, 1);
    if (!c.draws) {
      EXPECT_EQ(frame, before);
      continue;
    }
    const int colours[5] = {15, 14, 7, 8, 0};
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(at(50, 10 + i), colours[i]) << i;
      EXPECT_EQ(at(10 + i, 30), colours[i]) << i;
    }
    EXPECT_EQ(at(50, 15), 0xAA);  // inside the bevel
    EXPECT_EQ(at(250, 100), 7);
    EXPECT_EQ(at(300, 120), 7);
    EXPECT_EQ(at(250, 120), 0xAA);
  }
}

TEST_F(WinTest, TableFileRoundTrip) {
  win_opendefault("stdout");
  win_draw(1, 2, 300, 400, "two", 1023);
  wintabrec saved = wintab;
  ASSERT_EQ(win_savetable("wintab.dat"), 0);
  EXPECT_EQ(dosfile_get("wintab.dat").size(), size_t(kWinTableBytes));
  EXPECT_EQ(dosfile_get("wintab.dat").substr(4, 4), std::string("\x20\0\0\0", 4));  // array 0, window 0
  wintab = {};
  ASSERT_EQ(win_loadtable("wintab.dat"), 0);
  EXPECT_EQ(memcmp(&wintab, &saved, sizeof wintab), 0);
  dosfile_put("short.dat", std::string(1000, '\x7F'));
  EXPECT_EQ(win_loadtable("short.dat"), -1);
  EXPECT_EQ(memcmp(&wintab, &saved, sizeof wintab), 0);
  EXPECT_EQ(win_loadtable("nosuch.dat"), -1);
  dosfile_put("hostile.dat", std::string(kWinTableBytes, '\xFF'));
  EXPECT_EQ(win_loadtable("hostile.dat"), 0);
  EXPECT_EQ(win_select(5), 0);  // any values: the console state takes them, nothing is written
  // Corners at the edge of the integer range: the last that win_select can move
  // inwards by its margins, and the first it cannot.
  struct cornercase {
    int array;
    int32_t value;
    int result;
  };
  const cornercase corners[] = {{0, INT32_MAX - 8, 0}, {0, INT32_MAX - 7, 1}, {1, INT32_MAX - 32, 0},
                                {1, INT32_MAX - 31, 1}, {2, INT32_MIN + 8, 0}, {2, INT32_MIN + 7, 1},
                                {3, INT32_MIN + 8, 0},  {3, INT32_MIN + 7, 1}};
  for (const cornercase& c : corners) {
    SCOPED_TRACE(testing::Message() << "array " << c.array << " = " << c.value);
    wintab = saved;
    std::string file = dosfile_get("wintab.dat");
    const uint32_t v = uint32_t(c.value);
    for (int i = 0; i < 4; i++) file[size_t(4 + (c.array * kWinNumbers + 5) * 4 + i)] = char(v >> (8 * i));
    dosfile_put("edge.dat", file);
    EXPECT_EQ(win_loadtable("edge.dat"), c.result);
    if (c.result == 0) {
      EXPECT_EQ(wintab.a[c.array][5], c.value);
      EXPECT_EQ(win_select(5), 0);
    } else {
      EXPECT_EQ(memcmp(&wintab, &saved, sizeof wintab), 0);
    }
  }
}

}  // namespace

namespace {

// The input box: window 56 around the line input, its line handed back.
TEST_F(WinTest, InputBoxReadsALineInWindow56) {
  struct {
    qobbuild build;
    int x1, x2;
    int escs;  // the converter's box also waits for a click: the end of the keys ends it
    int cursor;  // the standard build's box switches the text cursor on
  } cases[] = {{kBuildStandard, 120, 520, 0, 1}, {kBuildConverter, 170, 470, 1, 0}};
  for (const auto& c : cases) {
    qobsys.build = c.build;
    textcursor.on = 0;
    keyscript_start();
    keyscript_bios("ab~\r");
    std::string got = win_inputbox("Your name");
    EXPECT_EQ(got, c.build == kBuildStandard ? "ab~" : "ab");
    EXPECT_EQ(wintab.a[0][56], c.x1);
    EXPECT_EQ(wintab.a[2][56], c.x2);
    EXPECT_EQ(wintab.a[1][56], 240 - 32);
    EXPECT_EQ(wintab.a[3][56], 240 + 32);
    EXPECT_EQ(ks.escs, c.escs);
    EXPECT_EQ(textcursor.on, c.cursor);
    keyscript_bios("x\x1b");
    EXPECT_STREQ(win_inputbox(""), "leave");
  }
}

}  // namespace
