// Console print routing and the key waits, read back from the text cells and the log files.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

class ConTest : public QobTest {
 protected:
  std::string msb() { return msb_read(root); }
};

TEST_F(ConTest, TextModeWritesNewlineAsNewlineReturn) {
  con_print("ab\ncd");
  EXPECT_EQ(pc_textrow(0), "ab");
  EXPECT_EQ(pc_textrow(1), "cd");
  // Column 3, counted from 1, shows that the new line also returned to the left edge before "cd"
  // was written.
  EXPECT_EQ(cio_wherex(), 3);
  // Byte 255 and the colour escape are ordinary bytes in text mode.
  con_print("\xCF$c4x");
  EXPECT_EQ(pc_textrow(1), "cd\xCF$c4x");
}

// Text goes to the console in blocks: the screen ends as a character at a time
// leaves it (wrapping and scrolling in a window, new lines at the blocks'
// edges), with a few cursor calls a print, not two a character.
TEST_F(ConTest, TextModePrintMatchesCharacterOutputWithFewCursorCalls) {
  // Line lengths run 0, 37, 74, 111, 18 and so on. The window below is 56 columns by 10 rows, so
  // some lines wrap and the whole text scrolls.
  std::string text;
  for (int line = 0; text.size() < 900; ++line) {
    text.append((size_t)(line * 37 % 130), (char)('a' + line % 26));
    text += '\n';
  }
  for (size_t at : {253u, 254u, 255u, 508u, 509u}) text[at] = '\n';
  auto screen = [] {
    std::vector<uint16_t> cells;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) cells.push_back(pc_text_cell(c, r));
    // The cursor goes in as one extra value behind the 2000 cells, so a single comparison covers
    // both.
    pc_textview v = pc_text_view();
    cells.push_back((uint16_t)(v.currow * 80 + v.curcol));
    return cells;
  };
  cio_window(5, 3, 60, 12);
  cio_textattr(0x1E);
  con_print(text.c_str());
  std::vector<uint16_t> printed = screen();
  // Clearing the window also puts the cursor back at its top left, so the second run starts where
  // the first did.
  cio_clrscr();
  for (char ch : text) {
    cio_putch((unsigned char)ch);
    // cio_putch moves only down on '\n', while con_print also returns to the left edge, so the
    // return is added here.
    if (ch == '\n') cio_putch('\r');
  }
  EXPECT_EQ(printed, screen());

  pc_bioslog_clear();
  con_print("frame0001.pcx [add] and some more words\n");
  // BIOS interrupt 10h sets the cursor with function 02h and reads it with 03h. Two calls for each
  // of the 40 characters would make 80.
  size_t cursorcalls = pc_bioslog_ax(0x10, 0x0200).size() + pc_bioslog_ax(0x10, 0x0300).size();
  EXPECT_LE(cursorcalls, 8u);
}

// With both switches set the file wins: neither the screen nor the message log gets anything, and
// '\n' is not widened to a newline and return.
TEST_F(ConTest, LogtoTakesEverythingByteForByte) {
  FILE* f = std::fopen(at("log.txt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  sysflags.logto = 255;
  sysflags.logtofile = f;
  sysflags.logtomsb = 255;
  std::string longtext(3000, 'z');
  con_print("one\ntwo\r");
  con_print(longtext.c_str());
  std::fclose(f);
  // The stream is closed by now, so the flags must be cleared before anything else prints through
  // them.
  sysflags = {};
  std::string got;
  ASSERT_TRUE(file_read(at("log.txt"), got));
  EXPECT_EQ(got, "one\ntwo\r" + longtext);
  EXPECT_EQ(pc_textrow(0), "");
  EXPECT_EQ(msb(), "");
}

// An empty print still makes a record, and 2000 characters are not split over several. Quotes
// around the text are written as they are.
TEST_F(ConTest, LogtomsbCopiesEachCallAsOneRecord) {
  sysflags.logtomsb = 255;
  con_print("hi");
  con_print("");
  std::string longtext(2000, 'q');
  con_print(longtext.c_str());
  EXPECT_EQ(msb(), "msg0: \"STDOUT_LOG: \"hi\"\" \n"
                   "msg0: \"STDOUT_LOG: \"\"\" \n"
                   "msg0: \"STDOUT_LOG: \"" + longtext + "\"\" \n");
}

TEST_F(ConTest, GuardKeepsNestedCallOffScreenButLogsIt) {
  sysflags.logtomsb = 255;
  // Setting the guard by hand puts con_print in the state of a call made from inside another
  // print.
  conflags.guard = 255;
  con_print("inner");
  EXPECT_EQ(pc_textrow(0), "");
  EXPECT_NE(msb().find("STDOUT_LOG: \"inner\""), std::string::npos);
}

// An empty print is enough to trigger the refresh. At 4 ticks nothing happens; at 5 both counters
// go back to 0.
TEST_F(ConTest, AutomaticRefreshEveryFiveTicks) {
  systemtimer.counter1 = 4;
  systemtimer.counter3 = 9;
  con_print("");
  EXPECT_EQ(systemtimer.counter1, 4);
  systemtimer.counter1 = 5;
  con_print("");
  EXPECT_EQ(systemtimer.counter1, 0);
  EXPECT_EQ(systemtimer.counter3, 0);
  systemtimer.counter1 = 7;
  con_norefresh();
  con_print("");
  EXPECT_EQ(systemtimer.counter1, 7);
  con_allowrefresh();
  // The converter build refreshes too, so counter1 falls from 7 to 0, but it leaves counter3 at 9.
  qobsys.build = kBuildConverter;
  systemtimer.counter3 = 9;
  con_print("");
  EXPECT_EQ(systemtimer.counter1, 0);
  EXPECT_EQ(systemtimer.counter3, 9);
}

// The poll's answer by driver, "(fas)" and what is waiting.
struct PollCase {
  const char* name;
  bool driver;
  bool fas;
  int key;       // -1: nothing waiting; else a BIOS key word (driver off) or a scan code (on)
  int expected;
};

// Lets a failing case be reported by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& o, const PollCase& c) { return o << c.name; }


class ConPollTest : public ConTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(ConPollTest, Answers) {
  const PollCase& c = GetParam();
  if (c.driver) QOBKEYB_ON();
  if (c.fas) sysflags.fas = 255;
  if (c.key >= 0) {
    // A key has to enter where the poll will look: as a scan code for the driver, or as a ready
    // key word in the BIOS queue.
    if (c.driver) {
      pc_kbc_push(static_cast<uint8_t>(c.key));
      pc_service();
    } else {
      pc_bios_pushkey(static_cast<uint16_t>(c.key));
    }
  }
  EXPECT_EQ(con_pollkey(), c.expected);
}

// An empty poll is -1 from the BIOS but 0 from the driver, so callers cannot test for one value
// alone. The answer is the key's low byte taken as signed: 0xC8 is 200, and 200 - 256 = -56. Under
// "(fas)" the answer is 32 whether or not a key is waiting.
INSTANTIATE_TEST_SUITE_P(
    Table, ConPollTest,
    ::testing::Values(PollCase{"bios_none", false, false, -1, -1},
                      PollCase{"driver_none", true, false, -1, 0},
                      PollCase{"fas_bios", false, true, -1, 32},
                      PollCase{"fas_driver", true, true, 0x1E, 32},
                      PollCase{"bios_key", false, false, 0x1579, 'y'},
                      PollCase{"bios_high", false, false, 0x00C8, -56},
                      PollCase{"driver_key", true, false, 0x15, 'y'},
                      PollCase{"driver_section", true, false, 0x29, -11}),
    [](const ::testing::TestParamInfo<PollCase>& i) { return std::string(i.param.name); });

TEST_F(ConTest, GetkeySkipsEmptyPollsAndKeepsKeyNames) {
  QOBKEYB_ON();
  // Left Shift held with the up key. It arrives as -2 first, and its name then follows one
  // character per poll, seven in all.
  pc_queue_scans({0x2A, 0x48});
  EXPECT_EQ(con_getkey(), -2);
  std::string name;
  for (int i = 0; i < 7; i++) name += static_cast<char>(con_pollkey());
  EXPECT_EQ(name, "[crup]#");
}

TEST_F(ConTest, FasAnswersWaitsOnlyWithTheDriver) {
  sysflags.fas = 255;
  QOBKEYB_ON();
  EXPECT_EQ(con_getkey(), 32);
  EXPECT_EQ(dlg_yesno(), 32);
  QOBKEYB_OFF();
  // Without the driver con_getkey ignores "(fas)" and reads a real key, unlike con_pollkey, which
  // answers 32 in both cases. The key must therefore be queued before the call.
  pc_bios_pushkey(0x1579);
  EXPECT_EQ(con_getkey(), 'y');
}

TEST_F(ConTest, PresskeyBlanksItsPromptInTextMode) {
  pc_bios_pushkey(0x1C0D);
  EXPECT_EQ(con_presskey(), 13);
  EXPECT_EQ(pc_textrow(0), "");
  // The prompt is blanked and the cursor is back in the first column, so the next print starts on
  // a clean line.
  EXPECT_EQ(cio_wherex(), 1);
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(con_presskey_direct(), 27);
  EXPECT_EQ(pc_textrow(0), "");
}

TEST_F(ConTest, PromptsStayOnTheirLine) {
  pc_bios_pushkey(0x1372);
  EXPECT_EQ(dlg_retryabort(), 'r');
  EXPECT_EQ(pc_textrow(0), "(R)etry (A)bort?");
}

TEST_F(ConTest, WaitescDropsOtherKeys) {
  QOBKEYB_ON();
  // ESC is queued first and so comes out last. The wait has to drop the other two keys to reach
  // it, which leaves the queue empty for the poll below.
  pc_queue_scans({0x01, 0x81, 0x1E, 0x9E, 0x30, 0xB0});  // read newest first
  con_waitesc();
  EXPECT_EQ(con_pollkey(), 0);
}

TEST_F(ConTest, SettersInTextMode) {
  // con_window counts cells from 0 and the text window from 1, hence one more on each side.
  con_window(4, 6, 74, 21);
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 5);
  EXPECT_EQ(ti.wintop, 7);
  EXPECT_EQ(ti.winright, 75);
  EXPECT_EQ(ti.winbottom, 22);
  con_gotoxy(2, 3);
  EXPECT_EQ(con_wherex(), 2);
  EXPECT_EQ(con_wherey(), 3);
  con_print("x");
  // con_gotoxy counts from 0 inside the window: column 4 + 2 = 6, row 6 + 3 = 9.
  EXPECT_EQ(pc_text_cell(6, 9) & 0xFF, 'x');
}

TEST_F(ConTest, SettersInGraphicsConsole) {
  glvideo.mode = 0x101;
  con_window(0, 0, 79, 24);
  // Cells are 8 pixels wide and high: 79 * 8 = 632 and 24 * 8 = 192.
  EXPECT_EQ(gltextwin.tx2, 632);
  EXPECT_EQ(gltextwin.ty2, 192);
  con_window_px(8, 16, 100, 100);
  con_gotoxy(2, 3);
  // The window's corner is added to the cell position: 8 + 2 * 8 = 24 and 16 + 3 * 8 = 40.
  EXPECT_EQ(gltextwin.curx, 24);
  EXPECT_EQ(gltextwin.cury, 40);
  EXPECT_EQ(con_wherex(), 2);
  EXPECT_EQ(con_wherey(), 3);
  con_gotoxy_px(4, 16);
  EXPECT_EQ(con_wherex(), 0);
  con_cursor(2);
  EXPECT_EQ(textcursor.on, 1);
  // The converter build leaves the window's corner out, so the same call gives 2 * 8 = 16 and 3 *
  // 8 = 24.
  qobsys.build = kBuildConverter;
  con_gotoxy(2, 3);
  EXPECT_EQ(gltextwin.curx, 16);
  EXPECT_EQ(gltextwin.cury, 24);
}

TEST_F(ConTest, ClearwinFillsBothCornersInsideTheFrame) {
  // The vector holds exactly the 64 x 32 frame, so a fill that is not clipped would write past its
  // end. The 9 marks pixels that were not touched.
  std::vector<uint8_t> frame(64 * 32, 9);
  glsystem.fb = frame.data();
  glsystem.width = 64;
  glsystem.height = 32;
  glsystem.bpp = 8;
  glsystem.guiactive = 1;
  glvideo.mode = 0x101;
  gltextwin.clearcol = 3;
  con_window_px(8, 8, 16, 12);
  con_gotoxy(1, 1);
  con_clrscr();
  EXPECT_EQ(frame[8 * 64 + 8], 3);
  EXPECT_EQ(frame[12 * 64 + 16], 3);
  EXPECT_EQ(frame[12 * 64 + 17], 9);
  EXPECT_EQ(frame[7 * 64 + 8], 9);
  EXPECT_EQ(gltextwin.curx, 8);
  // A window past the frame is filled only as far as the frame goes.
  con_window_px(60, 28, 200, 200);
  con_clearwin();
  EXPECT_EQ(frame[31 * 64 + 63], 3);
  // The frame belongs to the local vector, so the global must let go of it before the test
  // returns.
  glsystem = {};
}

TEST_F(ConTest, PrintkeysStopsAtPlaceOrMaximum) {
  QOBKEYB_ON();
  const char list[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // The entry at the place is still printed, so place 0 shows one entry.
  qobkeyb.place = 0;
  con_printkeys(list, "%u,", 99, 10);
  EXPECT_EQ(pc_textrow(0), "1,");
  cio_clrscr();
  // Place 12 lies past the maximum of 10, so entries 0 to 10 are printed, eleven in all, before
  // the list is broken off.
  qobkeyb.place = 12;
  con_printkeys(list, "%u,", 99, 10);
  // Past the maximum the backspace steps onto the last comma and three dots replace it.
  EXPECT_EQ(pc_textrow(0), "1,2,3,4,5,6,7,8,9,10,11...");
}

TEST_F(ConTest, PutchAndTypefile) {
  con_putch('Q');
  con_putc('!');
  EXPECT_EQ(pc_textrow(0), "Q!");
  ASSERT_TRUE(file_write(at("t.txt"), "ab\r\ncd"));
  cio_gotoxy(1, 3);
  con_typefile("t.txt");
  // A return and line feed in the file make one new line, with no blank row between. Rows count
  // from 0 here, so row 2 is the line set by cio_gotoxy(1, 3).
  EXPECT_EQ(pc_textrow(2), "ab");
  EXPECT_EQ(pc_textrow(3), "cd");
  con_typefile("missing.txt");  // prints nothing
  EXPECT_EQ(pc_textrow(4), "");
}

}  // namespace
