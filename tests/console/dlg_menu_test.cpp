// Menus and list choosers driven by scripted keys and key states.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/menu_fuzz.h"
#include "dosfiles.h"
#include "keyscript.h"
#include "progrun.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"
#include "qobtest.h"

namespace {

class MenuTest : public QobTest {
 protected:
  void keys(const std::string& s) {
    for (char c : s) pc_bios_pushkey(uint16_t(c == 27 ? 0x011B : c == 13 ? 0x1C0D : 0x0D00 | uint8_t(c)));
  }
};

TEST_F(MenuTest, PlusAndMinusStayWithinTheCount) {
  dosfile_put("m.mnu", "^Main >Load >Save ?Quit #3\r\n");
  struct {
    int start;
    std::string keys;
    int want;
  } cases[] = {
      {0, "++++\r", 2}, {0, "-\r", 0}, {2, "-\r", 1}, {1, "\x1b", -1}, {0, "x+\r", 1},
  };
  for (const auto& c : cases) {
    keys(c.keys);
    EXPECT_EQ(dlg_menuchoose("m.mnu", c.start), c.want) << c.keys;
  }
  EXPECT_EQ(dlg_menuchoose("nosuch.mnu", 0), -1);
}

TEST_F(MenuTest, EntriesShareOneNumberingAndAreCentred) {
  dosfile_put("m.mnu", "^Main >Load ?Help >Quit #3");
  cio_gotoxy(1, 1);
  EXPECT_EQ(dlg_menudraw("m.mnu", 2), 0);
  EXPECT_EQ(pc_textrow(0), std::string(37, ' ') + "Main");
  EXPECT_EQ(pc_textrow(3), std::string(37, ' ') + "Quit");
  auto attr = [](int row) { return pc_text_cell(39, row) >> 8; };
  EXPECT_EQ(attr(0), 0x03);   // title 3 on 0
  EXPECT_EQ(attr(1), 0x07);   // entries 7 on 0
  EXPECT_EQ(attr(3), 0x1F);   // the selected '>' entry 15 on 1
  cio_gotoxy(1, 1);
  dlg_menudraw("m.mnu", 1);
  EXPECT_EQ(attr(2), 0x4E);   // the selected '?' entry 14 on 4
  EXPECT_EQ(dlg_menudraw("nosuch.mnu", 0), -1);
}

TEST_F(MenuTest, CountsBeyondTheEntriesAndFasLeave) {
  dosfile_put("m.mnu", ">One >Two #9");
  keys("+++++\r");
  EXPECT_EQ(dlg_menuchoose("m.mnu", 0), 1);
  dosfile_put("n.mnu", ">One >Two >Three");  // no count: the entries it holds
  keys("+++\r");
  EXPECT_EQ(dlg_menuchoose("n.mnu", 0), 2);
  sysflags.fas = 255;
  EXPECT_EQ(dlg_menuchoose("m.mnu", 0), -1);
}

TEST_F(MenuTest, RedrawsOpenTheFileOnce) {
  dosfile_put("m.mnu", ">One >Two >Three #3");
  int before = qobstdio.handles;
  keys("+-+-+\r");
  EXPECT_EQ(dlg_menuchoose("m.mnu", 0), 1);
  EXPECT_EQ(qobstdio.handles, before + 1);
}

// The menu fuzz target's seeds, replayed: each draws and its choice ends.
TEST_F(MenuTest, FuzzSeedsReplay) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QOBOS_FIXTURES) + "/fuzz/menu")) {
    std::string b;
    ASSERT_TRUE(file_read(e.path().string(), b));
    EXPECT_EQ(menu_fuzz_one(reinterpret_cast<const uint8_t*>(b.data()), b.size()), 0) << e.path();
    EXPECT_FALSE(pc_bios_keywaiting()) << e.path();
    seen++;
  }
  EXPECT_GE(seen, 5);
}

class ListTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    TaskMasterON();
    pc_clock_idletick(true);
  }
  void TearDown() override {
    tm_off();
    QobTest::TearDown();
  }
  void hold(std::initializer_list<int> scans) {
    for (int s : scans) keystate[s] = 0xFF;
  }
};

TEST_F(ListTest, EmptyAndBrokenLists) {
  const char* empty[] = {"*"};
  const char* broken[] = {"one", nullptr, "*"};
  std::vector<uint8_t> before = pc_mem_read(0xB8000, 8000);
  EXPECT_EQ(dlg_listmenu(empty, 0), 0);
  EXPECT_EQ(dlg_listmenu(broken, 0), 1);
  EXPECT_EQ(pc_mem_read(0xB8000, 8000), before);
}

TEST_F(ListTest, KeyStatesMoveAndChoose) {
  const char* list[] = {"alpha", "beta", "gamma", "*"};
  struct {
    std::initializer_list<int> held;
    int start;
    int want;
  } cases[] = {
      {{0x2A, 0x50, 0x1C}, 0, 1},  // left Shift + down, then Enter in the same pass
      {{0x50, 0x1C}, 0, 0},        // down alone does not move
      {{0x2A, 0x48, 0x1C}, 2, 1},
      {{0x2A, 0x48, 0x1C}, 0, 0},
      {{0x01}, 1, -1},
  };
  std::vector<uint8_t> before = pc_mem_read(0xB8000, 8000);
  for (const auto& c : cases) {
    std::fill(std::begin(keystate), std::end(keystate), uint8_t(0));
    hold(c.held);
    qobkeyb.scancount = 3;
    EXPECT_EQ(dlg_listmenu(list, c.start), c.want);
    EXPECT_EQ(qobkeyb.scancount, 0);
    EXPECT_EQ(pc_mem_read(0xB8000, 8000), before);  // the screen comes back
  }
}

TEST_F(ListTest, LeavesOnEscAlsoUnderFas) {
  const char* list[] = {"alpha", "a very long entry that is longer than the fifty-nine columns of a row", "*"};
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(dlg_listmenu(list, 1), -1);
  // "(fas)" changes no key state: the list still chooses from them.
  sysflags.fas = 255;
  hold({0x2A, 0x50, 0x1C});
  EXPECT_EQ(dlg_listmenu(list, 0), 1);
  std::fill(std::begin(keystate), std::end(keystate), uint8_t(0));
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(dlg_listmenu(list, 0), -1);
}

// The rows as the list draws them, read while it waits for its first key.
TEST_F(ListTest, RowsAtColumnElevenInTheirColours) {
  keyscript_start();
  keyscript_bios("x");
  static std::vector<std::string> rows;
  static std::vector<int> attrs;
  rows.clear();
  attrs.clear();
  ks.atkey = [] {
    for (int r = 2; r < 5; r++) {
      rows.push_back(pc_textrow(r));
      attrs.push_back(pc_text_cell(10, r) >> 8);
    }
  };
  const std::string longer(70, 'g');
  const char* list[] = {"alpha", "beta", longer.c_str(), "*"};
  EXPECT_EQ(dlg_listmenu(list, 1), -1);  // ESC once the keys end
  ASSERT_EQ(rows.size(), 3u);
  // Column 11 of rows 3 .. 5, each entry padded or cut to 59 cells inside the frame.
  EXPECT_EQ(rows[0].substr(9), "\xB3" + std::string("alpha") + std::string(54, ' ') + "\xB3") << rows[0];
  EXPECT_EQ(rows[1].substr(9), "\xB3" + std::string("beta") + std::string(55, ' ') + "\xB3");
  EXPECT_EQ(rows[2].substr(9), "\xB3" + std::string(59, 'g') + "\xB3");
  EXPECT_EQ(attrs, (std::vector<int>{0x17, 0x71, 0x17}));
}

// Keys count only once two ticks have passed since the list opened (or the
// last key it took), so a key held down repeats every two ticks.
TEST_F(ListTest, KeysWaitForTwoTicks) {
  const char* list[] = {"alpha", "beta", "*"};
  hold({0x1C});
  systemtimer.counter2 = 0;
  EXPECT_EQ(dlg_listmenu(list, 1), 1);
  EXPECT_EQ(systemtimer.counter2, 2u) << "Enter was held from the start";
}

TEST(GlistTest, UpAndDownScrollTheVisibleRows) {
  int count = 30, visible = kGlistRows, row = 0, first = 0;
  for (int i = 0; i < kGlistRows; i++) dlg_glist_down(&row, &visible, &count, &first);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(first, 1);  // the last of the 21 moves scrolls
  for (int i = 0; i < kGlistRows; i++) dlg_glist_down(&row, &visible, &count, &first);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(first, 9);  // entries 9 to 29 visible; Enter gives first + row = 29
  for (int i = 0; i < 25; i++) dlg_glist_up(&row, &visible, &count, &first);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(first, 4);
  count = 1, row = 0, first = 0;
  dlg_glist_down(&row, &visible, &count, &first);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(first, 0);
}

}  // namespace

namespace {

// The graphics-console list on a 320 x 200 frame, moved by key names from the driver.
class GlistMenuTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));
    ASSERT_EQ(gl_init(8, 320, 200, 0, 0, 320, 200, 0, 15, 0), 0);
    gl_setmode(19);
    QOBKEYB_ON();
    keyscript_start();
    for (int i = 0; i < 30; i++) names.push_back("entry" + std::to_string(i));
  }
  // The list of the first n entries, ended by "*".
  std::vector<const char*> list(int n) {
    std::vector<const char*> l;
    for (int i = 0; i < n; i++) l.push_back(names[size_t(i)].c_str());
    l.push_back("*");
    return l;
  }
  std::vector<std::string> names;
};

const std::vector<uint8_t> kCrUp = {0x2A, 0x48, 0xC8, 0xAA}, kCrDown = {0x2A, 0x50, 0xD0, 0xAA},
                           kPgUp = {0x2A, 0x49, 0xC9, 0xAA}, kPgDown = {0x2A, 0x51, 0xD1, 0xAA},
                           kEnter = {0x1C, 0x9C}, kEsc = {0x01, 0x81}, kTab = {0x2A, 0x0F, 0x8F, 0xAA};

TEST_F(GlistMenuTest, KeyNamesMoveTheSelection) {
  struct {
    int entries, row;
    std::vector<std::vector<uint8_t>> keys;
    int want;
  } cases[] = {
      {30, 0, {kPgDown, kPgDown, kEnter}, 29},   // entries 9 to 29 shown, the last row chosen
      {30, 0, {kPgDown, kEnter}, 21},            // row 20 after one page, scrolled by one
      {30, 0, {kPgDown, kPgDown, kPgUp, kEnter}, 8},
      {30, 3, {kEnter}, 3},
      {30, 0, {kCrDown, kCrDown, kTab, kEnter}, 2},
      {30, 0, {kCrUp, kEnter}, 0},
      {1, 0, {kCrDown, kEnter}, 0},              // one entry: down stays on it
      {1, 5, {kEnter}, 0},                       // a row past the entries is taken back to them
      {30, 0, {kCrDown, kEsc}, -1},
      {30, 0, {kCrDown}, -1},                    // the keys end
      {0, 0, {kEnter}, -1},                      // nothing to choose
  };
  for (const auto& c : cases) {
    std::vector<const char*> l = list(c.entries);
    keyscript_scans(c.keys);
    EXPECT_EQ(dlg_glistmenu(l.data(), c.row, "Pick one"), c.want) << c.entries << " " << c.keys.size();
  }
  sysflags.fas = 255;
  std::vector<const char*> l = list(30);
  EXPECT_EQ(dlg_glistmenu(l.data(), 0, "Fas"), -1);
}

// What the frame shows while the list waits for its first key.
std::vector<uint8_t> g_shown;
void glist_snapshot() {
  if (g_shown.empty()) g_shown.assign(glsystem.fb, glsystem.fb + 320 * 200);
}

TEST_F(GlistMenuTest, DrawsThePanelAndLeavesTheAreaBlank) {
  g_shown.clear();
  ks.atkey = glist_snapshot;
  qobkeyb.keynamemode = 0;
  gltextwin.opaque = 0;
  std::vector<const char*> l = list(3);
  keyscript_scans({kCrDown, kEnter});
  EXPECT_EQ(dlg_glistmenu(l.data(), 0, std::string(300, 't').c_str()), 1);
  ASSERT_EQ(g_shown.size(), 320u * 200u);
  auto px = [](int x, int y) { return g_shown[size_t(y) * 320 + x]; };
  const int h = 8 * 3 + 32;
  EXPECT_EQ(px(0, 0), 1);       // the panel's edge
  EXPECT_EQ(px(319, h - 1), 1);
  EXPECT_EQ(px(1, 1), 9);       // its inside
  EXPECT_EQ(px(4, 4), 0);       // the title bar's border
  EXPECT_EQ(px(8, 19), 0);
  EXPECT_EQ(px(10, h), 0);      // below the panel: the screen in 0
  EXPECT_EQ(px(7, 23), 0);      // the list area
  // Cell middles (the font sheet's glyphs are solid ink, a blank is paper): row 0
  // selected in 15 on 3, row 1 in 3 on 1, 38 characters a row.
  EXPECT_EQ(px(12, 28), 15);
  EXPECT_EQ(px(308, 28), 3);
  EXPECT_EQ(px(12, 36), 3);
  EXPECT_EQ(px(308, 36), 1);
  EXPECT_EQ(px(316, 28), 9);
  EXPECT_EQ(px(12, 12), 14);    // the title in 14 on 8, cut to 38 characters
  EXPECT_EQ(px(308, 12), 14);
  EXPECT_EQ(px(313, 12), 8);
  // After the choice: the area blank, the switches back, the text window the whole area.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(glsystem.fb[y * 320 + x], 0) << x << "," << y;
  EXPECT_EQ(qobkeyb.keynamemode, 0);
  EXPECT_EQ(gltextwin.opaque, 0);
  EXPECT_EQ(gltextwin.tx2, 320);
  EXPECT_EQ(gltextwin.ty1, 0);
  EXPECT_EQ(conflags.norefresh, 0);
  // The selected row blinks with bit 4 of counter9: its text turns 1 while the bit is set.
  g_shown.clear();
  systemtimer.counter9 = 0x10;
  keyscript_scans({kEnter});
  EXPECT_EQ(dlg_glistmenu(l.data(), 0, "t"), 0);
  ASSERT_EQ(g_shown.size(), 320u * 200u);
  EXPECT_EQ(px(12, 28), 1);
  EXPECT_EQ(px(12, 36), 3);
}

}  // namespace
