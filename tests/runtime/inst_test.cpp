// Presence area: the shared bytes, the mark of a running heartbeat and the probe's passes.
#include "qobos/inst.h"

#include <vector>

#include "platform_test.h"
#include "progrun.h"
#include "qobos/qobapp.h"
#include "qobos/tm.h"
#include "qobtest.h"

class InstTest : public QobTest {};

TEST_F(InstTest, AreasLiveInTheRootsFileAndTheRestStaysOwn) {
  pc_mem_write(kInstArea - 2, {1, 2, 3, 4});
  pc_mem_write(kInstAreaConverter + 31, {5, 6});
  std::string file;
  ASSERT_TRUE(file_read(at("presence.mem"), file));
  ASSERT_EQ(file.size(), 96u);
  EXPECT_EQ(file.substr(0, 2), std::string("\3\4"));
  EXPECT_EQ(file[95], 5);
  // The copy reads both stores back in one piece.
  EXPECT_EQ(pc_mem_read(kInstArea - 2, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(pc_mem_read(kInstAreaConverter + 31, 2), (std::vector<uint8_t>{5, 6}));
  // Another program's view of the file: its bytes are the area's.
  pc_reset();
  EXPECT_EQ(pc_mem_read(kInstArea, 2), (std::vector<uint8_t>{3, 4}));
  EXPECT_EQ(pc_mem_read(kInstArea - 2, 2), (std::vector<uint8_t>{' ', 7}));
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
