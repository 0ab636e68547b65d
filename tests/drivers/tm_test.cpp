// Task master on the manual clock: task order, counters, the two acknowledgements, the lost tick.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Tasks are plain functions without arguments, so they can report only through these globals. They
// outlive a test, which is why SetUp clears them.
std::string trace;
int32_t inner_result = 0;

void task_a() { trace += 'a'; }
void task_b() { trace += 'b'; }
void task_c() { trace += 'c'; }
// Calls tm_addtask from inside the task pass and keeps the answer for the test to read after the
// tick.
void task_register() { inner_result = tm_addtask(task_c); }
// A timer tick that comes while the tasks run finds the handler busy.
void task_nested_tick() { pc_tick(); }

// Counts only the value 0x20, the end of interrupt, since other commands can go to the same port.
int eois() {
  int n = 0;
  for (uint16_t v : pc_portlog_writes(0x20)) n += v == 0x20;
  return n;
}

// The task master is left off here, because some tests clear the port log or choose the build
// before they start it.
class TmTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    trace.clear();
    inner_result = 0;
  }
};

TEST_F(TmTest, InstallsTimerAtStandardRateAndLogsBanner) {
  pc_portlog_clear();
  TaskMasterON();
  EXPECT_EQ(tasktab.on, 255);
  EXPECT_EQ(pc_portlog_writes(0x43), std::vector<uint16_t>({0x36}));
  // A divisor of 0 means 65536 to the timer chip, the slowest rate, about 18.2 ticks a second. Its
  // two bytes are written one after the other.
  EXPECT_EQ(pc_portlog_writes(0x40), std::vector<uint16_t>({0x00, 0x00}));
  EXPECT_EQ(pc_timer_divisor(), 65536u);
  EXPECT_STREQ(errbuf.text,
               "Installing task master ...\n"
               "Mirel's task master 28/3/98 installed, f=0f00\n"
               "\n\rProcesses running : 0 of 200 max.\n"
               "System task power : 0\n"
               "Max. system tasks : 200\n");
  // The start itself takes slot 0 with a task of kind 2, so the first task a test adds gets slot
  // 1.
  EXPECT_EQ(tasktab.count, 1);
  EXPECT_EQ(tasktab.kind[0], 2);
}

// tm_addtask adds kind 1 and tm_addtask2 kind 2. Slots follow the order of the calls, b, a, c, but
// each tick runs a and c first and then b.
TEST_F(TmTest, KindOneTasksRunBeforeKindTwoWhateverTheOrder) {
  TaskMasterON();
  EXPECT_EQ(tm_addtask2(task_b), 1);
  EXPECT_EQ(tm_addtask(task_a), 2);
  EXPECT_EQ(tm_addtask(task_c), 3);
  pc_tick();
  pc_tick();
  EXPECT_EQ(trace, "acbacb");
  EXPECT_EQ(systemtimer.counter1, 2);
  EXPECT_EQ(systemtimer.counter9, 2);
}

// Both acknowledgements belong to one tick, and afterwards no interrupt may be left in service, or
// the controller would hold back later ones.
TEST_F(TmTest, EachTickAcknowledgesTwice) {
  TaskMasterON();
  pc_portlog_clear();
  pc_tick();
  EXPECT_EQ(eois(), 2);
  EXPECT_EQ(pc_pic_isr(), 0);
}

TEST_F(TmTest, TickDuringTasksIsLost) {
  TaskMasterON();
  tm_addtask(task_nested_tick);
  pc_portlog_clear();
  pc_tick();
  // The nested tick returned at the door: no count, no acknowledgement of its own.
  EXPECT_EQ(systemtimer.counter1, 1);
  EXPECT_EQ(eois(), 2);
  EXPECT_EQ(pc_pic_isr(), 0);
  // The guard must be back at 0, otherwise every later tick would be turned away like the nested
  // one.
  EXPECT_EQ(tasktab.irqguard, 0);
}

TEST_F(TmTest, RegistrationDuringTaskPassIsRefused) {
  TaskMasterON();
  tm_addtask(task_register);
  pc_tick();
  EXPECT_EQ(inner_result, -1);
  // The two entries are the one made by the start and task_register itself; the refused call took
  // no slot.
  EXPECT_EQ(tasktab.count, 2);
  EXPECT_EQ(tm_addtask(task_a), 2);  // outside the pass it is taken
}

TEST_F(TmTest, FullTableRefusesAtTheLimit) {
  TaskMasterON();
  // Slot 0 is taken, so with the limit of 200 this loop gets slots 1 to 198. The next call gets
  // 199, the last one, and both kinds are refused after that.
  for (int i = 1; i < kMaxTasks - 1; i++) ASSERT_EQ(tm_addtask(task_a), i);
  EXPECT_EQ(tm_addtask(task_a), kMaxTasks - 1);
  EXPECT_EQ(tm_addtask(task_a), -1);
  EXPECT_EQ(tm_addtask2(task_b), -1);
  EXPECT_EQ(tasktab.count, kMaxTasks);
}

// Slots are not handed out again: after slot 1 is deleted the next task gets slot 2. Code that
// keeps adding and deleting tasks therefore fills the table.
TEST_F(TmTest, DeletedTaskStopsAndItsSlotStaysUsed) {
  TaskMasterON();
  int32_t slot = tm_addtask(task_a);
  pc_tick();
  tm_deltask(slot);
  pc_tick();
  EXPECT_EQ(trace, "a");
  EXPECT_EQ(tm_addtask(task_b), slot + 1);
}

// The second call logs its complaint but still adds the counting task again, so each counter moves
// by two per tick.
TEST_F(TmTest, SecondStartRegistersCountersAgain) {
  TaskMasterON();
  TaskMasterON();
  EXPECT_NE(std::strstr(errbuf.text, "TaskMasterON: ?? Task master already ON.\n"), nullptr);
  pc_tick();
  EXPECT_EQ(systemtimer.counter4, 2);
}

TEST_F(TmTest, ConverterBuildHasNoNinthCounter) {
  qobsys.build = kBuildConverter;
  TaskMasterON();
  pc_tick();
  pc_tick();
  EXPECT_EQ(systemtimer.counter8, 2);
  EXPECT_EQ(systemtimer.counter9, 0);
}

// The on flag stays at 255 after tm_off, so it does not tell whether the timer is still hooked.
// The second tm_off must do no harm.
TEST_F(TmTest, OffUnhooksOnceAndKeepsOnFlag) {
  TaskMasterON();
  tm_off();
  tm_off();
  EXPECT_EQ(tasktab.on, 255);
  pc_tick();
  EXPECT_EQ(systemtimer.counter1, 0);
}

TEST_F(TmTest, DelaysCountTicks) {
  TaskMasterON();
  pc_clock_idletick(true);
  // A delay of 0 returns before any tick is spent.
  tm_delay(0);
  EXPECT_EQ(systemtimer.counter1, 0);
  tm_delay(3);
  EXPECT_EQ(systemtimer.counter4, 3);
  // Counter 2 ends at 2 although three ticks have gone by in the delay above, so this wait counts
  // from zero and not from the old value.
  tm_waitcounter2(2);
  EXPECT_EQ(systemtimer.counter2, 2);
}

TEST_F(TmTest, CopyJobCopiesPowerBytesPerTick) {
  const std::string data = "QOBOS copy job\n";
  ASSERT_TRUE(file_write(at("src.bin"), data));
  TaskMasterON();
  // Power is the number of steps a job makes per tick. The first tick opens the files and copies
  // one byte, the second copies two more, which gives 1 and then 3. The remaining 12 of the 15
  // bytes need six ticks, so ten are plenty.
  tasktab.power = 2;
  tm_addcopyjob(1, "src.bin", "dst.bin");
  pc_tick();  // the first step only opens both files, the second moves a byte
  EXPECT_EQ(copyjob.done[0], 1);
  pc_tick();
  EXPECT_EQ(copyjob.done[0], 3);
  for (int i = 0; i < 10; i++) pc_tick();
  EXPECT_EQ(copyjob.state[0], 0);
  std::string out;
  ASSERT_TRUE(file_read(at("dst.bin"), out));
  EXPECT_EQ(out, data);
}

TEST_F(TmTest, CopyJobWithMissingSourceEndsSilently) {
  TaskMasterON();
  tasktab.power = 1;
  tm_addcopyjob(1, "missing.bin", "dst.bin");
  pc_tick();
  EXPECT_EQ(copyjob.state[0], 0);
  // The job has already ended, so the wait returns 0 at once. The waiting flag still reads 1
  // afterwards.
  EXPECT_EQ(tm_waitjobs(), 0);
  EXPECT_EQ(tasktab.waiting, 1);
}

TEST_F(TmTest, WaitForDormantJobEndsOnlyOnEsc) {
  TaskMasterON();
  tm_addcopyjob(1, "a", "b");  // power 0: the job never moves
  // The key, Esc with scan code 1 and ASCII 27, has to be queued before the call, since nothing
  // else could press it while the wait runs. The result 1 tells a break from a normal end, which
  // gives 0.
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(tm_waitjobs(), 1);
  EXPECT_NE(std::strstr(errbuf.text, "*BREAK*\n"), nullptr);
}

// A job's target takes its new bytes only once all of them are there: a job
// that ends short, whatever ends it, leaves the old file and nothing beside it.
TEST_F(TmTest, CopyJobThatEndsShortKeepsTheOldTarget) {
  const std::string data = "QOBOS copy job, long enough to be cut short\n";
  struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"disk full",
       [] {
         // Room for 5 bytes runs out early in the 44-byte source. The limit is lifted again so
         // that later cases can write.
         pc_set_freespace(5);
         tm_addcopyjob(1, "src.bin", "dst.bin");
         for (int i = 0; i < 100 && copyjob.state[0] != 0; i++) pc_tick();
         pc_set_freespace(-1);
         EXPECT_EQ(copyjob.state[0], 0);
       }},
      {"reset in the middle",
       [] {
         tm_addcopyjob(1, "src.bin", "dst.bin");
         // At power 1 the first tick opens the files and the other three copy a byte each, so the
         // job stops with 3 of 44 bytes done.
         for (int i = 0; i < 4; i++) pc_tick();
         ASSERT_EQ(copyjob.state[0], 1);
         tm_reset();
       }},
      {"program ends in the middle",
       [] {
         // The block runs in a child process, so its exit leaves this test alive to look at the
         // folder. Exit code 3 would mean that the job was not under way when the program ended.
         EXPECT_EXIT(
             {
               tm_addcopyjob(1, "src.bin", "dst.bin");
               for (int i = 0; i < 4; i++) pc_tick();
               std::exit(copyjob.state[0] == 1 ? 0 : 3);
             },
             ::testing::ExitedWithCode(0), "");
       }},
      {"read-only target: refused at once, as DOS would",
       [] {
         ASSERT_EQ(dos_setattr("dst.bin", kDosReadOnly), 0);
         tm_addcopyjob(1, "src.bin", "dst.bin");
         pc_tick();
         EXPECT_EQ(copyjob.state[0], 0);
         EXPECT_EQ(dos_setattr("dst.bin", 0), 0);
       }},
  };
  ASSERT_TRUE(file_write(at("src.bin"), data));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(file_write(at("dst.bin"), "old"));
    // The names are taken once the old target is in place, so any difference after the job is a
    // file that the job left behind.
    const std::vector<std::string> before = folder_names(root);
    TaskMasterON();
    tasktab.power = 1;
    c.run();
    tm_reset();
    EXPECT_EQ(dosfile_get("dst.bin"), "old");
    EXPECT_EQ(folder_names(root), before) << "a temporary file is left";
    EXPECT_EQ(pc_tmpfiles_open(), 0);
  }
}

// A link at the target is replaced by the copy; the file it led to is untouched.
TEST_F(TmTest, CopyJobReplacesALinkAtItsTarget) {
  const std::string data = "QOBOS copy job\n";
  ASSERT_TRUE(file_write(at("src.bin"), data));
  ASSERT_TRUE(file_write(at("victim.bin"), "keep me"));
  ASSERT_EQ(symlink(at("victim.bin").c_str(), at("dst.bin").c_str()), 0);
  TaskMasterON();
  tasktab.power = 4;
  tm_addcopyjob(1, "src.bin", "dst.bin");
  for (int i = 0; i < 10; i++) pc_tick();
  EXPECT_EQ(copyjob.state[0], 0);
  EXPECT_EQ(dosfile_get("victim.bin"), "keep me");
  struct stat st;
  // lstat looks at the name itself; stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat(at("dst.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dosfile_get("dst.bin"), data);
}

// Every job of the full table can be under way at once, each with its own
// file beside its target, and each one's copy arrives whole.
TEST_F(TmTest, EveryCopyJobAtOnceCopiesWhole) {
  std::vector<std::string> src, dst;
  for (int i = 0; i < kMaxCopyJobs; i++) {
    src.push_back("s" + std::to_string(i));
    dst.push_back("d" + std::to_string(i));
    ASSERT_TRUE(file_write(at(src.back()), "job " + std::to_string(i)));
  }
  TaskMasterON();
  tasktab.power = 1;
  for (int i = 0; i < kMaxCopyJobs; i++) tm_addcopyjob(1, src[i].c_str(), dst[i].c_str());
  pc_tick();  // every job opens its files
  // One tick at power 1 is enough for all of them, because every job gets its own steps and does
  // not share them with the others.
  EXPECT_EQ(pc_tmpfiles_open(), kMaxCopyJobs);
  for (int t = 0; t < 10; t++) pc_tick();
  EXPECT_EQ(pc_tmpfiles_open(), 0);
  for (int i = 0; i < kMaxCopyJobs; i++) {
    EXPECT_EQ(copyjob.state[i], 0) << i;
    EXPECT_EQ(dosfile_get(dst[i].c_str()), "job " + std::to_string(i)) << i;
  }
}

}  // namespace
