// The graphics console: glyph placement, new lines and scrolling, backspace, colour escapes,
// the text cursor, and the console starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

constexpr int kInk = 200, kPaperCol = 3;

struct ConGfx : QobTest {
  // 160 x 80 frame, every glyph a solid block of ink (a sheet of zeros); a space is paper.
  void start(int tx2 = 160, int ty2 = 80) {
    ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
    ASSERT_EQ(gl_init(8, 160, 80, 0, 0, tx2, ty2, 0, kInk, 0), 0);
    gltextwin.textbg = kPaperCol;
    gltextwin.opaque = 1;
    std::memset(glsystem.fb, 0, 160 * 80);
    gl_setmode(19);
    gldirty.line.fill(0);
  }
  // The text grid as characters: '#' ink, '.' paper, ' ' untouched.
  std::string row(int r, int cols = 20) {
    std::string s;
    for (int c = 0; c < cols; c++) {
      uint8_t v = glsystem.fb[(8 * r + 4) * 160 + 8 * c + 4];
      s += v == kInk ? '#' : v == kPaperCol ? '.' : ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(ConGfx, GlyphsNewlinesAndTheInvisibleByte) {
  start();
  con_print("ab\xFF" "c\n\rd e");
  EXPECT_EQ(row(0), "###");
  EXPECT_EQ(row(1), "");  // "\n\r": two new lines
  EXPECT_EQ(row(2), "#.#");
  EXPECT_EQ(gltextwin.curx, 24);
  EXPECT_EQ(gltextwin.cury, 16);
  EXPECT_EQ(gldirty.line[16], 255);
  EXPECT_EQ(gldirty.line[24], 0);
}

TEST_F(ConGfx, LastCellOfALineAndOfTheWindow) {
  start(40, 24);  // five columns, three rows
  con_print("abcde");
  EXPECT_EQ(gltextwin.curx, 0);  // the fifth cell moved the cursor on at once
  EXPECT_EQ(gltextwin.cury, 8);
  con_print("fghijklmno");
  EXPECT_EQ(gltextwin.cury, 16);  // on the last line: the window scrolled at once
  EXPECT_EQ(row(0), "#####");
  EXPECT_EQ(row(1), "#####");
  EXPECT_EQ(row(2), ".....");  // the new line is filled with the background
  EXPECT_EQ(row(0, 10), "#####");  // columns past the window untouched
}

TEST_F(ConGfx, ScrollMovesOnlyTheWindow) {
  start(80, 32);
  for (int i = 0; i < 160 * 80; i++) glsystem.fb[i] = static_cast<uint8_t>(i % 97 + 1);
  std::vector<uint8_t> before(glsystem.fb, glsystem.fb + 160 * 80);
  gltextwin.ty1 = 8;
  gltextwin.tx1 = 16;
  gltextwin.cury = 24;
  gldirty.line.fill(0);
  con_newline();
  EXPECT_EQ(gltextwin.cury, 24);
  EXPECT_EQ(gltextwin.curx, 16);
  for (int y = 0; y < 80; y++) {
    for (int x = 0; x < 160; x++) {
      int want = before[y * 160 + x];
      if (x >= 16 && x < 80 && y >= 8 && y < 24) want = before[(y + 8) * 160 + x];
      if (x >= 16 && x < 80 && y >= 24 && y < 32) want = kPaperCol;
      ASSERT_EQ(glsystem.fb[y * 160 + x], want) << x << "," << y;
    }
  }
  EXPECT_EQ(gldirty.line[7], 0);
  EXPECT_EQ(gldirty.line[8], 255);
  EXPECT_EQ(gldirty.line[31], 255);
  EXPECT_EQ(gldirty.line[32], 0);
  con_linefeed();
  EXPECT_EQ(gltextwin.cury, 32);  // no scroll test
}

TEST_F(ConGfx, BackspaceInTheTopLeftCell) {
  start(40, 24);
  con_print("a");
  gltextwin.curx = 0;
  gltextwin.cury = 0;
  con_print("x\b\b");
  EXPECT_EQ(gltextwin.curx, 32);  // tx2 - 8
  EXPECT_EQ(gltextwin.cury, 0);
  EXPECT_EQ(row(0), ".   .");
}

TEST_F(ConGfx, ColourEscapes) {
  start();
  con_print("\xCF$c4ab");
  EXPECT_EQ(gltextwin.textfg, 4);
  EXPECT_EQ(glsystem.fb[4 * 160 + 4], 4);
  EXPECT_EQ(gltextwin.curx, 16);
  con_print("\xCF$bAz");
  EXPECT_EQ(gltextwin.textbg, 10);
  con_print("\xCF$q");  // too short: three characters
  EXPECT_EQ(gltextwin.curx, 48);
  qobsys.build = kBuildConverter;  // the converter build sets the DOS console colours
  con_print("\xCF$c2");
  EXPECT_EQ(gltextwin.textfg, 4);
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  EXPECT_EQ(ti.attribute & 0x0F, 2);
}

TEST_F(ConGfx, WindowOfCellsCarriesItsColumns) {
  start();
  gl_init640x480();
  con_window(0, 0, 79, 24);
  EXPECT_EQ(gltextwin.tx2, 632);
  EXPECT_EQ(gltextwin.ty2, 192);
  con_home();
  con_print(std::string(79, 'a').c_str());
  EXPECT_EQ(gltextwin.curx, 0);
  EXPECT_EQ(gltextwin.cury, 8);
}

// Mode 7 after a text console, or any print before a graphics start, has no frame to draw in.
TEST_F(ConGfx, NoFrameDrawsNothing) {
  gl_setmode(7);
  con_print("hello\n\b\xCF$c1x");
  gl_setmode(0x13);
  con_print("again");
  textcursor.on = 1;
  con_refresh();
  EXPECT_EQ(glsystem.fb, nullptr);
}

TEST_F(ConGfx, CursorDrawsOverTheCellAndPutsItBack) {
  start();
  for (int i = 0; i < 160 * 80; i++) glsystem.fb[i] = static_cast<uint8_t>(i % 13);
  std::vector<uint8_t> before(glsystem.fb, glsystem.fb + 160 * 80);
  gltextwin.curx = 8;
  gltextwin.cury = 16;
  textcursor.shape = 1;
  gldirty.line.fill(0);
  con_cursordraw(16);
  EXPECT_EQ(glsystem.fb[16 * 160 + 8], 255);
  EXPECT_EQ(glsystem.fb[23 * 160 + 15], 255);
  EXPECT_EQ(glsystem.fb[24 * 160 + 8], before[24 * 160 + 8]);
  EXPECT_EQ(gldirty.line[16], 255);
  EXPECT_EQ(gldirty.line[23], 255);
  con_cursorrestore();
  EXPECT_EQ(std::vector<uint8_t>(glsystem.fb, glsystem.fb + 160 * 80), before);
  con_cursordraw(0);  // the hidden phase saves only
  EXPECT_EQ(std::vector<uint8_t>(glsystem.fb, glsystem.fb + 160 * 80), before);
  gltextwin.curx = 156;  // half outside
  textcursor.shape = 3;
  con_cursordraw(16);
  con_cursorrestore();
  EXPECT_EQ(std::vector<uint8_t>(glsystem.fb, glsystem.fb + 160 * 80), before);
}

// The refresh shows the cursor while bit 4 of counter3 is clear, and the frame keeps no cursor.
TEST_F(ConGfx, RefreshBlinksTheCursor) {
  start();
  textcursor.on = 1;
  textcursor.shape = 1;
  systemtimer.counter3 = 0;
  con_refresh();
  EXPECT_EQ(pc_vram()[0], 255);
  EXPECT_EQ(glsystem.fb[0], 0);
  systemtimer.counter3 = 16;
  gl_markdirty(0, 8);
  con_refresh();
  EXPECT_EQ(pc_vram()[0], 0);
}

TEST_F(ConGfx, ConverterConsoleStart) {
  ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
  qobsys.build = kBuildConverter;
  con_gfxconsole_on();
  EXPECT_EQ(glvideo.mode, 0x101);
  EXPECT_EQ(pc_video_current().mode, 0x101);
  EXPECT_EQ(glsystem.width, 640);
  EXPECT_EQ(glsystem.height, 480);
  EXPECT_EQ(glsystem.guiactive, 0);
  EXPECT_EQ(textcursor.on, 0);
  EXPECT_EQ(glpalshadow.ent[63][2], 63);  // the ramps: 63 is full blue
  ASSERT_NE(glsystem.font, nullptr);
  con_print("Hi");
  con_refresh();
  EXPECT_EQ(pc_vram()[0], 63);  // ink in the text colour, on the screen
  con_cursors_off();  // the converter build's way back to text
  EXPECT_EQ(glvideo.mode, 3);
}

TEST_F(ConGfx, StandardConsoleStartAndBackToText) {
  con_gfxconsole_on();
  EXPECT_EQ(glvideo.mode, 0x101);
  EXPECT_EQ(glsystem.guiactive, 1);
  EXPECT_EQ(textcursor.on, 1);
  gltextwin.clearcol = 5;
  con_textconsole();
  EXPECT_EQ(glvideo.mode, 3);
  EXPECT_EQ(pc_bios_page(), 0);
  EXPECT_EQ(gltextwin.tx2, 632);  // the window was set while the graphics mode was on
  EXPECT_EQ(glsystem.fb[0], 5);   // and the clear acted on the frame
}

TEST_F(ConGfx, Start320) {
  ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
  qobsys.build = kBuildConverter;  // no key wait
  con_gfx_on();
  EXPECT_EQ(glvideo.mode, 19);
  EXPECT_EQ(glsystem.width, 320);
  EXPECT_EQ(gltextwin.textfg, 255);
  EXPECT_EQ(gltextwin.textbg, 19);
  EXPECT_EQ(gltextwin.deffg, 255);
  ASSERT_NE(glsystem.font, nullptr);
  con_pointer_centre();
  EXPECT_EQ(qobmouse.x, 160);
  EXPECT_EQ(qobmouse.y, 100);
  con_pointer_on();
  EXPECT_EQ(qobmouse.x, 0);
}

}  // namespace
