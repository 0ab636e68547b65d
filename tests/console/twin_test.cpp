// Numbered windows and frames, read back from the text cells and the console window.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

class TwinTest : public QobTest {
 protected:
  // Character at a 1-based screen cell.
  int at1(int x, int y) { return pc_text_cell(x - 1, y - 1) & 0xFF; }
  cio_textinfo info() {
    cio_textinfo ti;
    cio_gettextinfo(&ti);
    return ti;
  }
  // The characters of a 1-based row from column a to b.
  std::string run(int y, int a, int b) {
    std::string s;
    for (int x = a; x <= b; x++) s += static_cast<char>(at1(x, y));
    return s;
  }
};

TEST_F(TwinTest, SingleFrameClearedInside) {
  // Paint the area first, so the clearing shows.
  for (int y = 1; y <= 5; y++) {
    cio_gotoxy(1, y);
    cio_cputs(std::string(80, '#').c_str());
  }
  EXPECT_EQ(twin_frame(4, 1, 76, 4, 0, "", 1), 0);
  EXPECT_EQ(at1(4, 1), 0xDA);
  EXPECT_EQ(at1(76, 1), 0xBF);
  EXPECT_EQ(at1(4, 4), 0xC0);
  EXPECT_EQ(at1(76, 4), 0xD9);
  EXPECT_EQ(run(1, 5, 75), std::string(71, '\xC4'));
  EXPECT_EQ(run(4, 5, 75), std::string(71, '\xC4'));
  for (int y = 2; y <= 3; y++) {
    EXPECT_EQ(at1(4, y), 0xB3);
    EXPECT_EQ(at1(76, y), 0xB3);
    EXPECT_EQ(run(y, 5, 75), std::string(71, ' '));
  }
  EXPECT_EQ(at1(3, 2), '#');
  EXPECT_EQ(at1(77, 2), '#');
  EXPECT_EQ(run(5, 1, 80), std::string(80, '#'));
  // The cursor stays behind the right line's last character.
  EXPECT_EQ(cio_wherex(), 77);
  EXPECT_EQ(cio_wherey(), 3);
}

TEST_F(TwinTest, DoubleTitledFrameWithTees) {
  twin_frame(10, 5, 30, 12, 3, "Title", 0);
  EXPECT_EQ(at1(10, 5), 0xC9);
  EXPECT_EQ(at1(30, 5), 0xBB);
  EXPECT_EQ(at1(10, 12), 0xC8);
  EXPECT_EQ(at1(30, 12), 0xBC);
  EXPECT_EQ(run(6, 11, 15), "Title");
  EXPECT_EQ(at1(10, 7), 0xCC);
  EXPECT_EQ(at1(30, 7), 0xB9);
  EXPECT_EQ(run(7, 11, 29), std::string(19, '\xCD'));
  EXPECT_EQ(at1(10, 9), 0xBA);
}

TEST_F(TwinTest, NarrowedWindowInsideTitledFrame) {
  twin_frame(2, 8, 78, 18, 0x82, "x", 1);
  cio_textinfo ti = info();
  EXPECT_EQ(ti.winleft, 3);
  EXPECT_EQ(ti.wintop, 11);
  EXPECT_EQ(ti.winright, 77);
  EXPECT_EQ(ti.winbottom, 17);
  EXPECT_EQ(ti.curx, 1);
  EXPECT_EQ(ti.cury, 1);
  EXPECT_EQ(at1(2, 10), 0xC3);
  EXPECT_EQ(at1(78, 10), 0xB4);
}

TEST_F(TwinTest, CentredTitleOnTheScreen) {
  twin_frame(2, 2, 78, 10, 4, "0123456789", 1);
  EXPECT_EQ(run(3, 35, 44), "0123456789");
  EXPECT_EQ(at1(34, 3), ' ');
  // The cursor goes to the body's first cell.
  EXPECT_EQ(cio_wherex(), 3);
  EXPECT_EQ(cio_wherey(), 5);
}

TEST_F(TwinTest, BadRectanglesAreRefusedOrClipped) {
  EXPECT_EQ(twin_frame(10, 5, 4, 8, 0, "", 1), -1);
  EXPECT_EQ(twin_frame(10, 5, 12, 3, 0, "", 1), -1);
  EXPECT_EQ(at1(10, 5), ' ');
  // Wider than the blank line: the frame is drawn, the blanking stops at 99 cells.
  EXPECT_EQ(twin_frame(1, 1, 250, 4, 0, "", 1), 0);
  EXPECT_EQ(at1(1, 1), 0xDA);
  // Adjacent corners draw no lines between them.
  EXPECT_EQ(twin_frame(20, 10, 21, 11, 1, "", 0), 0);
  EXPECT_EQ(run(10, 20, 21), "\xC9\xBB");
  EXPECT_EQ(run(11, 20, 21), "\xC8\xBC");
}

TEST_F(TwinTest, DefineSelectAndNumbersOutOfRange) {
  EXPECT_EQ(twin_define(1, 1, 80, 25, 60), 0);
  EXPECT_EQ(twin_define(5, 7, 75, 22, 60), 0);
  EXPECT_EQ(twin_define(1, 1, 10, 10, kMaxTwin - 1), 0);
  EXPECT_EQ(twin_define(1, 1, 10, 10, kMaxTwin), -1);
  EXPECT_EQ(twin_define(1, 1, 10, 10, -1), -1);
  EXPECT_EQ(twin_select(kMaxTwin), -1);
  EXPECT_EQ(twin_select(59), -1);  // never defined
  cio_window(1, 1, 80, 25);
  EXPECT_EQ(twin_select(60), 0);
  EXPECT_EQ(twincur.x1, 5);
  EXPECT_EQ(twincur.y2, 22);
  cio_textinfo ti = info();
  EXPECT_EQ(ti.winleft, 5);
  EXPECT_EQ(ti.wintop, 7);
  EXPECT_EQ(ti.winright, 75);
  EXPECT_EQ(ti.winbottom, 22);
}

TEST_F(TwinTest, ConverterWindowsAreTheTextScreensOwn) {
  glvideo.mode = 0x101;  // a graphics mode: the standard build sets the pixel window
  twin_define(5, 7, 75, 22, 60);
  EXPECT_EQ(gltextwin.tx1, 32);
  EXPECT_EQ(gltextwin.ty2, 168);
  EXPECT_EQ(info().winleft, 1);
  qobsys.build = kBuildConverter;
  gltextwin = {};
  twin_define(5, 7, 75, 22, 60);
  EXPECT_EQ(gltextwin.tx1, 0);
  EXPECT_EQ(info().winleft, 5);
  EXPECT_EQ(info().winbottom, 22);
}

TEST_F(TwinTest, HighlightedTextColoursBlanksAndSlashes) {
  twin_puts_hl("a b/c");
  EXPECT_EQ(pc_textrow(0), "a b/c");
  EXPECT_EQ(pc_text_cell(0, 0) >> 8, 7);
  EXPECT_EQ(pc_text_cell(1, 0) >> 8, 14);
  EXPECT_EQ(pc_text_cell(2, 0) >> 8, 14);
  EXPECT_EQ(pc_text_cell(3, 0) >> 8, 7);
}

TEST_F(TwinTest, RectangleTheScreenRefusesKeepsOldWindow) {
  twin_define(5, 5, 20, 20, 3);
  EXPECT_EQ(twin_define(1, 1, 81, 26, 4), 0);  // stored, but the window stays
  EXPECT_EQ(info().winleft, 5);
  EXPECT_EQ(twintab.win[4]->x2lo, 81);
}

TEST_F(TwinTest, StatuslineWritesBelowTheRowAndPutsCursorBack) {
  twin_define(10, 5, 40, 15, 7);
  cio_window(1, 1, 80, 25);
  cio_gotoxy(3, 20);
  EXPECT_EQ(twin_statusline(7, "status", 2), 0);
  EXPECT_EQ(run(7, 10, 15), "status");
  // A 25-row screen refuses the 50-row window: the cursor returns in the window last set.
  EXPECT_EQ(twin_statusline(99, "none", 1), -1);
}

TEST_F(TwinTest, ClrlineLeavesLastTwoColumns) {
  cio_gotoxy(1, 4);
  cio_cputs(std::string(80, '#').c_str());
  twin_clrline(4);
  EXPECT_EQ(run(4, 1, 78), std::string(78, ' '));
  EXPECT_EQ(run(4, 79, 80), "##");
  EXPECT_EQ(cio_wherex(), 1);
}

}  // namespace
