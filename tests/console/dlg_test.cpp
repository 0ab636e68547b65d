// Dialog boxes read back from the text cells, and the line input from scripted keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conlog.h"
#include "keyscript.h"
#include "platform.h"
#include "progrun.h"
#include "platform_test.h"
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qobsys.h"
#include "qobos/twin.h"
#include "qobtest.h"

namespace {

class DlgTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    keyscript_start();
    cio_textmode(3);
  }
  void keys(const std::string& s) { keyscript_bios(s); }
  void scans(const std::vector<std::vector<uint8_t>>& s) { keyscript_scans(s); }
  std::string gets(const std::string& typed) {
    keys(typed);
    conlog_start();
    std::string line = dlg_gets();
    echo = conlog_take();
    return line;
  }
  int attr(int x, int y) { return pc_text_cell(x - 1, y - 1) >> 8; }  // 1-based cells
  int chr(int x, int y) { return pc_text_cell(x - 1, y - 1) & 0xFF; }
  std::string echo;
};

// ---------------------------------------------------------------- boxes

struct BoxCase {
  const char* name;
  void (*draw)();
  int rows;                    // text mode after the box
  int fx1, fy1, fx2, fy2, fattr;  // frame and its colours
  int bx1, by1, bx2, by2, battr;  // body window 60 (or the console window) and its colours
  const char* title;           // drawn on the frame's second row, or nullptr
  int tcol;                    // its first column there, 0-based (the system message's after 31 blanks)
};

const BoxCase kBoxes[] = {
    {"full", dlg_box_full, 50, 2, 2, 78, 48, 0x17, 3, 3, 77, 47, 0x07, nullptr, -1},
    {"full50", dlg_box_full50, 50, 2, 2, 78, 48, 0x17, 3, 3, 77, 47, 0x07, nullptr, -1},
    {"medium", dlg_box_medium, 50, 2, 10, 78, 30, 0x17, 3, 11, 77, 29, 0x07, nullptr, -1},
    {"split", dlg_box_split, 50, 2, 7, 78, 48, 0x17, 3, 8, 77, 47, 0x07, nullptr, -1},
    {"sysmsg_reset", dlg_box_sysmsg_reset, 25, 2, 8, 78, 18, 0x17, 3, 11, 77, 17, 0x07, "System message", 33},
    {"sysmsg", dlg_box_sysmsg, 25, 2, 8, 78, 18, 0x17, 3, 11, 77, 17, 0x07, "System message", 33},
    {"titled", [] { dlg_box_titled("Files"); }, 25, 2, 8, 78, 18, 0x17, 3, 11, 77, 17, 0x07, "Files", 2},
    {"small", [] { dlg_box_small("Name?"); }, 25, 2, 12, 78, 16, 0x17, 3, 15, 77, 15, 0x07, "Name?", 37},
    {"notice", [] { dlg_box_notice("Note"); }, 25, 4, 6, 76, 18, 0x2E, 5, 9, 75, 17, 0x2E, "Note", 37},
    {"alert", [] { dlg_box_alert("Alert"); }, 25, 2, 4, 78, 22, 0x4C, 3, 7, 77, 21, 0x07, "Alert", 37},
    {"screen", [] { dlg_box_screen("Screen"); }, 25, 2, 2, 79, 24, 0x2E, 3, 5, 78, 23, 0x0E, "Screen", 36},
};

TEST_F(DlgTest, EveryBoxFromItsCells) {
  for (const BoxCase& b : kBoxes) {
    SCOPED_TRACE(b.name);
    cio_textmode(3);
    cio_cputs("x");  // a mark the full-screen boxes clear and the others keep
    b.draw();
    EXPECT_EQ(pc_text_view().rows, b.rows);
    // Corners and edges in the frame colours; the frame is drawn without a clear of its own.
    for (auto [x, y] : {std::pair{b.fx1, b.fy1}, {b.fx2, b.fy1}, {b.fx1, b.fy2}, {b.fx2, b.fy2},
                        {(b.fx1 + b.fx2) / 2, b.fy2}, {b.fx1, (b.fy1 + b.fy2) / 2}}) {
      EXPECT_EQ(attr(x, y), b.fattr) << x << "," << y;
      EXPECT_NE(chr(x, y), ' ') << x << "," << y;
    }
    // The body is blank in the body colours, and the console window is the body.
    for (auto [x, y] : {std::pair{b.bx1, b.by1}, {b.bx2, b.by2}}) {
      EXPECT_EQ(pc_text_cell(x - 1, y - 1), 0x20 | b.battr << 8) << x << "," << y;
    }
    cio_textinfo ti;
    cio_gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, b.bx1);
    EXPECT_EQ(ti.wintop, b.by1);
    EXPECT_EQ(ti.winright, b.bx2);
    EXPECT_EQ(ti.winbottom, b.by2);
    EXPECT_EQ(ti.attribute, b.battr);
    if (std::string(b.name) != "screen") {
      ASSERT_NE(twintab.win[60], nullptr);
      EXPECT_EQ(twintab.win[60]->x1lo, b.bx1);
      EXPECT_EQ(twintab.win[60]->y2lo, b.by2);
    }
    if (b.title) {
      EXPECT_EQ(int(pc_textrow(b.fy1).find(b.title)), b.tcol) << pc_textrow(b.fy1);
    }
    bool cleared = b.rows == 50 || std::string(b.name) == "sysmsg_reset" || std::string(b.name) == "alert";
    EXPECT_EQ(chr(1, 1), cleared ? ' ' : 'x');
  }
}

TEST_F(DlgTest, SplitBoxHeaderAndAlertBackground) {
  dlg_box_split();
  for (auto [x, y, a] : {std::tuple{2, 2, 0x17}, {78, 6, 0x17}, {3, 3, 0x07}, {77, 5, 0x07}, {40, 7, 0x17}})
    EXPECT_EQ(attr(x, y), a) << x << "," << y;
  ASSERT_NE(twintab.win[59], nullptr);
  EXPECT_EQ(twintab.win[59]->y1lo, 3);
  EXPECT_EQ(twintab.win[59]->y2lo, 5);
  // The alert clears the screen in 7 on 1 first: outside its red frame it stays blue.
  dlg_box_alert("Alert");
  for (auto [x, y] : {std::pair{1, 1}, {80, 25}, {1, 23}, {79, 4}}) EXPECT_EQ(attr(x, y), 0x17) << x << "," << y;
}

TEST_F(DlgTest, SysmsgShowsTitleAndTextThenClearsTheScreen) {
  keys("k");
  dlg_sysmsg("Trouble", "Disk full");
  EXPECT_NE(ks.firstrows.find("Trouble"), std::string::npos) << ks.firstrows;
  EXPECT_NE(ks.firstrows.find("Disk full"), std::string::npos) << ks.firstrows;
  EXPECT_NE(ks.firstrows.find("[QOBOS/wkey]: Press any key to continue ..."), std::string::npos);
  EXPECT_EQ(ks.pos, 1u);
  for (int r = 0; r < 25; r++) EXPECT_EQ(pc_textrow(r), "") << r;
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  EXPECT_EQ(ti.winright - ti.winleft, 79);
  EXPECT_EQ(ti.winbottom - ti.wintop, 24);
  EXPECT_EQ(twintab.win[3]->x2lo, 80);
  // The title in 15 on 1, the text in 7 on 0.
  dlg_box_sysmsg();
  dlg_sysmsg_title("T");
  dlg_sysmsg_text("U");
  // The line feeds left the cursor on the body's last row; each line scrolls it up.
  EXPECT_EQ(pc_textrow(14).substr(0, 3), " \xB3T");
  EXPECT_EQ(attr(3, 15), 0x1F);
  EXPECT_EQ(chr(3, 16), 'U');
  EXPECT_EQ(attr(3, 16), 0x07);
}

TEST_F(DlgTest, AskAndGoodbye) {
  keys("y");
  conlog_start();
  EXPECT_EQ(dlg_ask("Remove it?", "Question"), 'y');
  EXPECT_EQ(conlog_take(), "Remove it?");
  EXPECT_NE(pc_textrow(12).find("Question"), std::string::npos);
  keys("\xC8");
  EXPECT_EQ(dlg_ask("", ""), -56);
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    conlog_start();
    con_goodbye();
    EXPECT_EQ(conlog_take(), "Thank you for using QOBOS v0.62\nHave a nice day.\n");
  }
}

// ---------------------------------------------------------------- line input

TEST_F(DlgTest, EditingKeys) {
  struct {
    std::string typed, line, echo;
  } cases[] = {
      {"ab\bc\r", "ac", "ab \b\bc\n"},
      {"\b\bx\r", "x", "x\n"},           // backspace on an empty line prints nothing
      {"a\tb\x01\r", "ab", "ab\n"},      // keys outside the set: neither stored nor echoed
      {"\x94\x8E~`\r", "\x94\x8E~`", "\x94\x8E~`\n"},  // letters above 127 and the accent keys
      {"ab\x1b", "leave", "ab"},
      {"abc", "leave", "abc"},           // the keys end: ESC
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gets(c.typed), c.line) << c.typed;
    EXPECT_EQ(echo, c.echo) << c.typed;
  }
}

TEST_F(DlgTest, EveryByteAgainstTheAllowedSets) {
  std::string all;
  for (int b = 1; b < 256; b++)
    if (b != 8 && b != 13 && b != 27) all += char(b);
  std::string line = gets(all + "\r");
  EXPECT_EQ(line.size(), 106u) << line;  // 108 with '/' and '?' twice
  for (const char* c : {" ", "Z", "\x99", "\x8F", "0", "\\", "*", "\x86", "|", "\"", "\xCF", "@", "\x9C", "$", "}",
                        "\xF5", "\xAB", "_", "~", "\xF9", "^", "\xEF", "`"})
    EXPECT_NE(line.find(c), std::string::npos) << int(uint8_t(c[0]));
  for (const char* c : {"\t", "\x7F", "\xFF", "\x81", "'"}) EXPECT_EQ(line.find(c), std::string::npos);
  // The preset input: the same set without '~' and the accent keys.
  keys(all + "\r");
  std::string pre = dlg_gets_preset("");
  EXPECT_EQ(pre.size(), 101u);
  for (const char* c : {"~", "\xF9", "^", "\xEF", "`"}) EXPECT_EQ(pre.find(c), std::string::npos);
}

TEST_F(DlgTest, PresetIsShownAndCanBeErased) {
  keys("\b\b\bz\r");
  conlog_start();
  EXPECT_STREQ(dlg_gets_preset("abc"), "z");
  EXPECT_EQ(conlog_take(), "abc \b\b \b\b \b\bz\n");
  keys("d\x1b");
  EXPECT_STREQ(dlg_gets_preset("abc"), "leave");
  EXPECT_STREQ(dlgline.line, "abcd");
}

TEST_F(DlgTest, CursorOnWhileTyping) {
  gets("a\r");
  ASSERT_FALSE(ks.cursor.empty());
  for (int t : ks.cursor) EXPECT_EQ(t, 2);
  EXPECT_EQ(pc_cursor_type(), 0);
}

TEST_F(DlgTest, FullBufferAndTenThousandKeys) {
  std::string line = gets(std::string(10000, 'a') + "\r");
  EXPECT_EQ(line, std::string(kDlgLineSize - 1, 'a'));
  EXPECT_EQ(echo, std::string(kDlgLineSize - 1, 'a') + "\n");
  // Backspace still works on a full line.
  EXPECT_EQ(gets(std::string(9000, 'b') + "\bc\r").size(), size_t(kDlgLineSize - 1));
  EXPECT_EQ(dlgline.line[kDlgLineSize - 2], 'c');
  // A preset longer than the buffer is cut to it.
  std::string big(20000, 'p');
  keys("\r");
  EXPECT_EQ(std::strlen(dlg_gets_preset(big.c_str())), size_t(kDlgLineSize - 1));
}

TEST_F(DlgTest, PromptTakesItsDestinationsSize) {
  char dest[5];
  std::memset(dest, '#', sizeof dest);
  char guard[8];
  std::memset(guard, '#', sizeof guard);
  keys("abcdefgh\r");
  conlog_start();
  EXPECT_EQ(dlg_prompt(dest, sizeof dest, "Name?"), dest);
  EXPECT_STREQ(dest, "abcd");
  EXPECT_EQ(conlog_take(), "abcd\n");  // only what fits is echoed
  EXPECT_EQ(std::string(guard, 8), std::string(8, '#'));
  // The small box's one row holds the echo.
  keys("xy\x1b");
  char line[64];
  dlg_prompt(line, sizeof line, "Other?");
  EXPECT_EQ(pc_textrow(14).substr(2, 2), "xy");
  EXPECT_NE(pc_textrow(12).find("Other?"), std::string::npos);
  keys("\x1b");
  EXPECT_STREQ(dlg_prompt(line, sizeof line, "Esc"), "leave");
}

// Under "(fas)" every poll is a blank: each pass appends and echoes one until
// the line is full, which ends the input (no Enter or ESC ever comes).
TEST_F(DlgTest, FasFillsTheLineWithBlanks) {
  sysflags.fas = 255;
  const std::string full(kDlgLineSize - 1, ' ');
  conlog_start();
  EXPECT_EQ(std::string(dlg_gets()), full);
  EXPECT_EQ(conlog_take(), full);
  EXPECT_EQ(std::string(dlg_gets_preset("keep")), "keep" + full.substr(4));
  EXPECT_EQ(std::string(dlg_gets_simple()), full);
  char dest[5];
  EXPECT_STREQ(dlg_prompt(dest, sizeof dest, "Name?"), "    ");
  EXPECT_EQ(ks.pos, 0u);
}

// The line input refreshes the screen on every pass, so what the frame holds
// is shown while the user types, also when no key ends up on the line.
TEST_F(DlgTest, EveryPassRefreshesTheScreen) {
  ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
  ASSERT_EQ(gl_init(8, 320, 200, 0, 0, 320, 200, 0, 15, 0), 0);
  gl_setmode(19);
  glsystem.fb[100 * 320 + 5] = 77;  // away from the text cursor's cell
  gl_markdirty(100, 101);
  keys("\x1b");
  EXPECT_STREQ(dlg_gets(), "leave");
  EXPECT_EQ(pc_mem_read(0xA0000 + 100 * 320, 8)[5], 77);
}

TEST_F(DlgTest, DriverKeysAndKeyNamesAreSwallowed) {
  QOBKEYB_ON();
  // a, left Shift + cursor up ("[crup]#"), b, Enter.
  scans({{0x1E, 0x9E}, {0x2A, 0x48, 0xC8, 0xAA}, {0x30, 0xB0}, {0x1C, 0x9C}});
  conlog_start();
  EXPECT_STREQ(dlg_gets(), "ab");
  EXPECT_EQ(conlog_take(), "ab\n");
  scans({{0x1E, 0x9E}});  // then the end of the keys
  EXPECT_STREQ(dlg_gets(), "leave");
}

TEST_F(DlgTest, ConverterLineInputIsTheSimpleOne) {
  qobsys.build = kBuildConverter;
  cio_setcursortype(1);
  EXPECT_EQ(gets("a~`b\r"), "ab");
  for (int t : ks.cursor) EXPECT_EQ(t, 1);  // the cursor is left alone
  EXPECT_EQ(pc_cursor_type(), 1);
  qobsys.build = kBuildStandard;
  keys("a~\r");
  EXPECT_STREQ(dlg_gets_simple(), "a");
}

// ---------------------------------------------------------------- key reads with the driver

TEST_F(DlgTest, BiosReadsTakeTheDriversKeysWhenItIsInstalled) {
  QOBKEYB_ON();
  EXPECT_EQ(con_trykey(), -1);
  pc_queue_scans({0x1E, 0x9E});
  pc_service();
  EXPECT_EQ(con_trykey(), 'a');
  EXPECT_EQ(con_trykey(), -1);
  scans({{0x30, 0xB0}});
  EXPECT_EQ(con_getch(), 'b');
  scans({{0x2E, 0xAE}});
  wkey();
  EXPECT_EQ(ks.pos, 1u);
  EXPECT_EQ(ks.escs, 0);
  QOBKEYB_OFF();
  keys("q");
  EXPECT_EQ(con_getch(), 'q');
}

// ---------------------------------------------------------------- editor

class DlgEditTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    save("VISUAL", &visual_);
    save("EDITOR", &editor_);
    pc_runner_record(true);
  }
  void TearDown() override {
    restore("VISUAL", visual_);
    restore("EDITOR", editor_);
    QobTest::TearDown();
  }
  static void save(const char* n, std::pair<bool, std::string>* v) {
    const char* s = getenv(n);
    *v = {s != nullptr, s ? s : ""};
  }
  static void restore(const char* n, const std::pair<bool, std::string>& v) {
    if (v.first) setenv(n, v.second.c_str(), 1);
    else unsetenv(n);
  }
  static void env(const char* n, const char* v) {
    if (v) setenv(n, v, 1);
    else unsetenv(n);
  }
  std::pair<bool, std::string> visual_, editor_;
};

using Argv = std::vector<std::string>;

TEST_F(DlgEditTest, EditorFromTheEnvironmentWithAnArgumentVector) {
  struct {
    const char *visual, *editor, *file;
    Argv want;
  } cases[] = {
      {"vim -f", "nano", "c:\\notes.txt", {"vim", "-f", "--", "c:\\notes.txt"}},
      {"", "nano", "a.txt", {"nano", "--", "a.txt"}},
      {nullptr, nullptr, "-rf", {"edit", "--", "-rf"}},
      {nullptr, "  ", "x;rm y $(z) `w`", {"edit", "--", "x;rm y $(z) `w`"}},
  };
  for (const auto& c : cases) {
    env("VISUAL", c.visual);
    env("EDITOR", c.editor);
    pc_runner_record(true);
    dlg_edit(c.file);
    EXPECT_EQ(pc_runner_calls(), std::vector<Argv>{c.want}) << c.file;
  }
}

TEST_F(DlgEditTest, RefusedNamesRunNothing) {
  env("VISUAL", nullptr);
  env("EDITOR", nullptr);
  for (std::string name : {std::string("a|b"), std::string("a>b"), std::string("<a"), std::string(251, 'n')}) {
    pc_runner_record(true);
    dlg_edit(name.c_str());
    EXPECT_TRUE(pc_runner_calls().empty()) << name;
  }
  pc_runner_record(true);
  dlg_edit(std::string(250, 'n').c_str());
  EXPECT_EQ(pc_runner_calls().size(), 1u);
}

}  // namespace
