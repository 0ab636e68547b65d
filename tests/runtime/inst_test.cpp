// Presence area: the shared bytes, the mark of a running heartbeat and the probe's passes.
#include "qobos/inst.h"

#include <sys/stat.h>

#include <vector>

#include "platform_test.h"
#include "progrun.h"
#include "qobos/qobapp.h"
#include "qobos/scr.h"
#include "qobos/tm.h"
#include "qobos/txt.h"
#include "qobtest.h"

class InstTest : public QobTest {};

TEST_F(InstTest, AreasLiveInTheRootsFileBesideTextMemory) {
  pc_presence_write(kPcPresenceAreaStd, {1, 2, 3, 4});
  pc_presence_write(kPcPresenceAreaConv, {5, 6});
  EXPECT_EQ(pc_presence_shared(), 1);
  std::string file;
  ASSERT_TRUE(file_read(at("presence.mem"), file));
  ASSERT_EQ(file.size(), 96u);
  EXPECT_EQ(file.substr(0, 4), std::string("\1\2\3\4"));
  EXPECT_EQ(file.substr(64, 2), std::string("\5\6"));
  // The areas are no cells of text memory: the old addresses are plain cells.
  EXPECT_EQ(pc_mem_read(kInstArea, 2), (std::vector<uint8_t>{' ', 7}));
  EXPECT_EQ(pc_mem_read(kInstAreaConverter, 2), (std::vector<uint8_t>{' ', 7}));
  EXPECT_TRUE(pc_presence_read(kPcPresenceAreaConv, 33).empty()) << "past the converter area";
  // Another program's view of the file: its bytes are the area's.
  pc_reset();
  EXPECT_EQ(pc_presence_read(kPcPresenceAreaStd, 2), (std::vector<uint8_t>{1, 2}));
}

TEST_F(InstTest, WithoutTheFileTheAreasAreTheProgramsOwn) {
  ASSERT_EQ(mkdir(at("presence.mem").c_str(), 0700), 0);  // no file can be had there
  pc_presence_write(kPcPresenceAreaStd, {9});
  EXPECT_EQ(pc_presence_shared(), -1);
  EXPECT_EQ(pc_presence_read(kPcPresenceAreaStd, 1), (std::vector<uint8_t>{9}));
  EXPECT_EQ(inst_probe(), 1);
}

// Row 26 of 80 x 50 holds the bytes where the converter build's area stood on DOS.
TEST_F(InstTest, EveryCellOfAnEightyByFiftyScreenIsTheScreens) {
  pc_regs r;
  r.eax = 0x0040;
  dpmi_realint(0x10, &r);
  std::string row;
  for (int i = 0; i < 80; i++) row += static_cast<char>('A' + i % 26);
  txt_vputs(row.c_str(), 1, 26, 0x1E);
  std::vector<uint8_t> screen(kScrBytes);
  scr_get(screen.data());
  for (int col = 0; col < 80; col++) {
    ASSERT_EQ(screen[static_cast<size_t>(25 * 160 + col * 2)], static_cast<uint8_t>(row[static_cast<size_t>(col)])) << col;
    ASSERT_EQ(screen[static_cast<size_t>(25 * 160 + col * 2 + 1)], 0x1E) << col;
  }
  // Round trip of the whole screen, and the area's bytes apart from it.
  pc_presence_write(kPcPresenceAreaConv, {0xAA});
  pc_presence_write(kPcPresenceAreaStd, {0xBB});
  scr_put(screen.data());
  std::vector<uint8_t> back(kScrBytes);
  scr_get(back.data());
  EXPECT_EQ(back, screen);
  for (int col = 0; col < 80; col++) EXPECT_EQ(pc_text_cell(col, 25) & 0xFF, row[static_cast<size_t>(col)]) << col;
  EXPECT_EQ(pc_presence_read(kPcPresenceAreaConv, 1)[0], 0xAA);
}

TEST_F(InstTest, NobodyMarkedAnswersWithoutWaiting) {
  pc_clock_idletick(true);
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    uint32_t before = pc_timer_raised();
    EXPECT_EQ(inst_probe(), 1);
    EXPECT_EQ(pc_timer_raised(), before) << "no pass waited for a tick";
  }
}

TEST_F(InstTest, MarkedPassesLastTwoTicksEach) {
  pc_clock_idletick(true);
  ASSERT_EQ(pc_presence_mark(), 0);
  EXPECT_EQ(pc_presence_marked(), 1);
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    uint32_t before = pc_timer_raised();
    EXPECT_EQ(inst_probe(), 1);  // marked, but no heartbeat runs
    EXPECT_GE(pc_timer_raised() - before, 8u);
  }
  pc_reset();
  EXPECT_EQ(pc_presence_marked(), 0) << "the mark ends with the program";
}

TEST_F(InstTest, RunningHeartbeatAnswersTheProbe) {
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobos_reset_all();
    pc_clock_manual(true);
    pc_clock_idletick(true);
    qobsys.build = b;
    TaskMasterON();
    inst_start();
    EXPECT_EQ(inst_probe(), 0) << b;
    tm_off();
  }
}
