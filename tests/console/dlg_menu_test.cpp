// Menus and list choosers driven by scripted keys and key states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos/dlg.h"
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

TEST_F(ListTest, DrawsIntoTextMemoryAndLeavesOnEscOrFas) {
  const char* list[] = {"alpha", "a very long entry that is longer than the fifty-nine columns of a row", "*"};
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(dlg_listmenu(list, 1), -1);
  sysflags.fas = 255;
  EXPECT_EQ(dlg_listmenu(list, 0), -1);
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
