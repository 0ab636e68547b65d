// Console library: window refusal, wrapping and scrolling inside the window, rectangles, keys, cursor.
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobtest.h"

namespace {

// Drives the console calls and reads the results back from the text screen, the cursor and the
// window. Console positions count from 1 and pc_text_cell from 0, so ch and attr subtract one; a
// cell holds the character in its low byte and the attribute above it. SetUp selects mode 3 after
// the base fixture is ready, which gives the tests an 80 x 25 screen. Cursor calls work relative
// to the current window, while ch and attr take screen positions.
class PcCio : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    cio_textmode(3);
  }
  static char ch(int col, int row) { return static_cast<char>(pc_text_cell(col - 1, row - 1) & 0xFF); }
  static int attr(int col, int row) { return pc_text_cell(col - 1, row - 1) >> 8; }
};

TEST_F(PcCio, WindowThatDoesNotFitIsRefusedAndOldKept) {
  ASSERT_EQ(cio_window(10, 5, 20, 8), 0);
  struct {
    // The first four cross one screen edge each; the last two lie on the screen but have left past
    // right or top past bottom.
    int l, t, r, b;
  } bad[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 25}, {1, 1, 80, 26}, {20, 5, 10, 8}, {1, 9, 80, 8}};
  for (const auto& w : bad)
    EXPECT_EQ(cio_window(w.l, w.t, w.r, w.b), 1) << w.l << "," << w.t << "," << w.r << "," << w.b;
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 10);
  EXPECT_EQ(ti.wintop, 5);
  EXPECT_EQ(ti.winright, 20);
  EXPECT_EQ(ti.winbottom, 8);
  EXPECT_EQ(cio_window(1, 1, 80, 25), 0);
  EXPECT_EQ(cio_window(1, 1, 80, 50), 1);  // 80 x 25 has no row 50
  cio_textmode(64);
  EXPECT_EQ(cio_window(1, 1, 80, 50), 0);
  EXPECT_EQ(pc_text_view().rows, 50);
  cio_gotoxy(1, 50);
  cio_putch('E');
  EXPECT_EQ(pc_text_cell(0, 49) & 0xFF, 'E');
  EXPECT_EQ(pc_text_cell(0, 50), 0);  // no row 51
}

TEST_F(PcCio, OutputWrapsAndScrollsInsideTheWindow) {
  cio_textattr(0x1E);
  ASSERT_EQ(cio_window(3, 2, 6, 3), 0);  // 4 x 2
  // "abcd" fills screen row 2 and "efgh" row 3; the scroll lifts "efgh" to row 2 and blanks row 3
  // in the current attribute.
  cio_cputs("abcdefgh");                 // fills both rows, cursor wraps to the start of a third: scrolls
  EXPECT_EQ(cio_wherex(), 1);
  EXPECT_EQ(cio_wherey(), 2);
  EXPECT_EQ(ch(3, 2), 'e');
  EXPECT_EQ(ch(6, 2), 'h');
  EXPECT_EQ(ch(3, 3), ' ');
  EXPECT_EQ(attr(3, 3), 0x1E);
  EXPECT_EQ(ch(2, 2), ' ');  // outside the window nothing moved
  EXPECT_EQ(ch(7, 2), ' ');
  // Z overwrites the x after the return, giving "Zy"; the line feed keeps column 2.
  cio_cputs("xy\rZ\n");  // '\n' moves down without returning, here scrolling once more
  EXPECT_EQ(ch(3, 2), 'Z');
  EXPECT_EQ(ch(4, 2), 'y');
  EXPECT_EQ(ch(3, 3), ' ');
  EXPECT_EQ(cio_wherex(), 2);
  EXPECT_EQ(cio_wherey(), 2);  // scrolled again
  cio_gotoxy(3, 1);
  // Backspace steps from window column 3 to 2, so Q lands on screen column 4.
  cio_putch('\b');
  cio_putch('Q');
  EXPECT_EQ(ch(4, 2), 'Q');
  cio_putch('\a');
  EXPECT_EQ(pc_beeps(), 1);
  cio_gotoxy(9, 1);  // outside the window: ignored
  EXPECT_EQ(cio_wherex(), 3);
}

TEST_F(PcCio, ColoursClearAndLines) {
  cio_textcolor(14);
  cio_textbackground(4);
  cio_textcolor(0x8F);
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  // Background 4 gives 0x40, and colour 0x8F adds 0x0F plus the blink bit 0x80: 0xCF. The earlier
  // 14 is replaced, not merged.
  EXPECT_EQ(ti.attribute, 0xCF);
  cio_textattr(0x17);
  cio_window(1, 1, 10, 3);
  cio_clrscr();
  EXPECT_EQ(attr(10, 3), 0x17);
  EXPECT_EQ(attr(11, 3), 0x07);
  cio_cprintf("%d-%s", 42, "ok");
  cio_gotoxy(3, 1);
  cio_clreol();
  EXPECT_EQ(ch(1, 1), '4');
  EXPECT_EQ(ch(3, 1), ' ');
  cio_gotoxy(1, 2);
  cio_cputs("L2");
  cio_gotoxy(1, 1);
  cio_delline();
  EXPECT_EQ(ch(1, 1), 'L');
  cio_insline();
  EXPECT_EQ(ch(1, 1), ' ');
  EXPECT_EQ(ch(1, 2), 'L');
  std::string longtext(3000, 'w');
  // The count covers every character written, though the 10 x 3 window can show only 30.
  EXPECT_EQ(cio_cprintf("%s", longtext.c_str()), 3000);
}

TEST_F(PcCio, GetAndPutTextRectangles) {
  cio_cputs("ABCD");
  // Two columns by two rows, a character and an attribute byte per cell, row after row: buf[4]
  // starts the second row.
  std::vector<uint8_t> buf(2 * 2 * 2);
  ASSERT_EQ(cio_gettext(2, 1, 3, 2, buf.data()), 0);
  EXPECT_EQ(buf[0], 'B');
  EXPECT_EQ(buf[2], 'C');
  EXPECT_EQ(buf[4], ' ');
  ASSERT_EQ(cio_puttext(79, 24, 80, 25, buf.data()), 0);
  EXPECT_EQ(ch(79, 24), 'B');
  EXPECT_EQ(ch(80, 24), 'C');
  EXPECT_EQ(cio_gettext(80, 25, 81, 25, buf.data()), 1);
  EXPECT_EQ(cio_puttext(0, 1, 2, 1, buf.data()), 1);
}

TEST_F(PcCio, KeysFromTheBiosQueue) {
  EXPECT_EQ(cio_kbhit(), 0);
  pc_bios_pushkey(0x1E61);  // 'a'
  // A zero low byte makes getch deliver two reads, 0 and then the scan code, so kbhit still
  // reports a key between them.
  pc_bios_pushkey(0x4800);  // cursor up: extended
  EXPECT_EQ(cio_kbhit(), 1);
  EXPECT_EQ(cio_getch(), 'a');
  EXPECT_EQ(cio_getch(), 0);
  EXPECT_EQ(cio_kbhit(), 1);
  EXPECT_EQ(cio_getch(), 0x48);
  EXPECT_EQ(cio_kbhit(), 0);
  EXPECT_EQ(cio_getch(), 27);  // no key source at all: ESC, never an endless wait
}

TEST_F(PcCio, InputPumpFeedsAWaitingRead) {
  static std::vector<int> whys;
  whys.clear();
  // The pump hears 2 from kbhit's poll and 3 from a waiting getch. A getch without any source also
  // returns 27, so the recorded reasons show that the pump was asked.
  pc_set_input_pump([](int why) {
    whys.push_back(why);
    if (why == 3) pc_bios_pushkey(0x011B);
  });
  EXPECT_EQ(cio_kbhit(), 0);
  EXPECT_EQ(cio_getch(), 27);
  EXPECT_EQ(whys.front(), 2);
  EXPECT_EQ(whys.back(), 3);
}

TEST_F(PcCio, ConsoleOutputHookRunsBeforeScreenWrites) {
  static int calls = 0;
  calls = 0;
  pc_set_conout_hook([] {
    if (calls++ == 0) cio_cputs("first");  // not re-entered from here
  });
  cio_cputs("ab");
  EXPECT_EQ(pc_textrow(0), "firstab");  // the hook's text came before the call's own
  int before = calls;
  pc_inb(0x60);
  EXPECT_EQ(calls, before);  // other platform calls do not run it
  // The reset drops the hook, so the next write leaves the count alone.
  pc_reset();
  cio_cputs("x");
  EXPECT_EQ(calls, before);
}

TEST_F(PcCio, CursorTypesSoundAndDelay) {
  for (int t : {0, 1, 2}) {
    cio_setcursortype(t);
    EXPECT_EQ(pc_cursor_type(), t);
    EXPECT_EQ(pc_text_view().cursortype, t);
  }
  cio_sound(440);
  EXPECT_EQ(pc_speaker_hz(), 440);
  cio_nosound();
  EXPECT_EQ(pc_speaker_hz(), 0);
  cio_delay(1000);  // manual clock: recorded, not slept
  EXPECT_EQ(pc_delay_total_ms(), 1000u);
  cio_gotoxy(5, 7);
  EXPECT_EQ(pc_text_view().curcol, 4);
  EXPECT_EQ(pc_text_view().currow, 6);
}

}  // namespace
