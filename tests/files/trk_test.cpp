// The disk-sector bridge: "trk.cfg", the runner's argument vectors, and the project's own trkwrite and trkread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "conlog.h"
#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Holds the process's PATH, which some tests change to choose the programs the runner finds, and
// puts it back afterwards. A test either records the calls or lets the programs really run.
class TrkTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    const char* p = getenv("PATH");
    // Copied, because a later setenv may invalidate the pointer from getenv; an unset PATH is kept
    // as empty.
    oldpath_ = p ? p : "";
  }
  void TearDown() override {
    setenv("PATH", oldpath_.c_str(), 1);
    QobTest::TearDown();
  }
  // The project's programs first on PATH.
  void usetools() { setenv("PATH", (std::string(QOBOS_TRK_DIR) + ":" + oldpath_).c_str(), 1); }
  // A missing file reads as "<missing>", so it cannot be mistaken for an empty one.
  std::string get(const std::string& rel) {
    std::string b;
    return file_read(at(rel), b) ? b : "<missing>";
  }
  static std::string pattern(size_t n, int seed) {
    std::string s(n, '\0');
    // i / 97 breaks the repeat that i * 13 alone would have every 256 bytes, so pieces from
    // different places differ.
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(i * 13 + i / 97 + seed);
    return s;
  }
  std::string oldpath_;
};

TEST_F(TrkTest, ParameterFileAndOneTransfer) {
  // From here programs are not started: the calls are recorded and each is answered with exit
  // status 0.
  pc_runner_record(true, 0);
  conlog_start();
  EXPECT_EQ(trk_write("a.img", 5, 1, 0, 9216), 0);
  EXPECT_EQ(conlog_take(), "5,1,0 <- a.img\n");
  std::string cfg = get("trk.cfg");
  ASSERT_EQ(cfg.size(), 512u);
  EXPECT_EQ(cfg.substr(0, 6), std::string("a.img\0", 6));
  // Behind the 256-byte name field come track, sector, side and length as 16-bit numbers, low byte
  // first: 9216 is 0x2400, stored as 00 24.
  EXPECT_EQ(cfg.substr(256, 8), std::string("\x05\x00\x01\x00\x00\x00\x00\x24", 8));
  EXPECT_EQ(cfg.substr(264), std::string(248, '\0'));
  conlog_start();
  EXPECT_EQ(trk_read("b.bin", 0x1234, 2, 1, 70000), 0);
  EXPECT_EQ(conlog_take(), "4660,2,1 -> b.bin\n");
  // 70000 is 0x11170 and only its low 16 bits fit, so 70 11 is stored.
  EXPECT_EQ(get("trk.cfg").substr(256, 8), std::string("\x34\x12\x02\x00\x01\x00\x70\x11", 8));
  auto calls = pc_runner_calls();
  ASSERT_EQ(calls.size(), 2u);
  // The program gets no arguments; all it needs to know is in trk.cfg.
  EXPECT_EQ(calls[0], std::vector<std::string>{"trkwrite"});
  EXPECT_EQ(calls[1], std::vector<std::string>{"trkread"});
}

TEST_F(TrkTest, NameFieldHoldsAtMost255Characters) {
  std::string name(255, 'n');
  EXPECT_EQ(trk_writecfg(name.c_str(), 1, 1, 0, 1), 0);
  std::string cfg = get("trk.cfg");
  EXPECT_EQ(cfg.substr(0, 255), name);
  EXPECT_EQ(cfg[255], '\0');
  // A longer name would be cut into another file's name: refused, the old file kept.
  EXPECT_EQ(trk_writecfg((name + "x").c_str(), 2, 1, 0, 1), 1);
  EXPECT_EQ(get("trk.cfg"), cfg);
}

TEST_F(TrkTest, ParameterFileThatCannotBeWrittenRunsNothing) {
  pc_runner_record(true, 0);
  // This content must survive: a program started after a failed write would work from old
  // parameters.
  dosfile_put("trk.cfg", "stale");
  // Round 0 fails on opening the file, round 1 on room: 100 bytes for a file of 512.
  for (int fault = 0; fault < 2; fault++) {
    if (fault == 0) pc_fail_opens(1);
    if (fault == 1) pc_set_freespace(100);
    conlog_start();
    EXPECT_EQ(trk_write("x", 1, 1, 0, 512), -1);
    EXPECT_NE(conlog_take().find("Cannot write trk.cfg; trkwrite is not run.\n"), std::string::npos);
    pc_set_freespace(-1);
    EXPECT_EQ(get("trk.cfg"), "stale");
  }
  EXPECT_TRUE(pc_runner_calls().empty());
}

TEST_F(TrkTest, FailingProgramIsReported) {
  pc_runner_record(true, 3);
  conlog_start();
  EXPECT_EQ(trk_write("x", 1, 1, 0, 512), 3);
  EXPECT_NE(conlog_take().find("trkwrite failed with exit status 3.\n"), std::string::npos);
  ASSERT_TRUE(file_write(at("src"), pattern(20000, 1)));
  conlog_start();
  // The program's 3 comes back as 1 here. The two calls counted below are one from trk_write and
  // one from this.
  EXPECT_EQ(trk_writetracks("src", 0), 1);
  conlog_take();
  EXPECT_EQ(pc_runner_calls().size(), 2u) << "the tracks stop at the first failed transfer";
}

TEST_F(TrkTest, NeverTheProgramOfTheCurrentFolder) {
  // A "trkwrite" here that would leave a mark if it ran.
  ASSERT_TRUE(file_write(at("trkwrite"), "#!/bin/sh\ntouch ran\n"));
  // Without the execute bit the file could not run in any case and the test would prove nothing.
  chmod(at("trkwrite").c_str(), 0755);
  setenv("PATH", "/nonexistent", 1);
  conlog_start();
  EXPECT_EQ(trk_write("x", 1, 1, 0, 512), -1);
  EXPECT_NE(conlog_take().find("trkwrite cannot be started.\n"), std::string::npos);
  EXPECT_EQ(get("ran"), "<missing>");
}

TEST_F(TrkTest, TracksThroughTheRecorder) {
  std::string src = pattern(10000, 0);
  ASSERT_TRUE(file_write(at("src"), src));
  pc_runner_record(true, 0);
  conlog_start();
  EXPECT_EQ(trk_writetracks("src", 10), 0);
  std::string out = conlog_take();
  // 10000 bytes fill one 9216-byte track side and part of a second, yet eight transfers are made.
  EXPECT_EQ(pc_runner_calls().size(), 8u);
  // Tracks 10 to 17 with sides alternating, each a scratch file of its own that is gone afterwards.
  size_t at = 0;
  for (int i = 0; i < 8; i++) {
    std::string line = std::to_string(10 + i) + ",1," + std::to_string(i % 2) + " <- ";
    size_t p = out.find(line, at);
    ASSERT_NE(p, std::string::npos) << out;
    at = p + 1;
  }
  std::string cfg = get("trk.cfg");
  EXPECT_EQ(cfg.substr(256, 8), std::string("\x11\x00\x01\x00\x01\x00\x00\x24", 8));
  std::string scratch = cfg.substr(0, cfg.find('\0'));
  EXPECT_NE(scratch.find("temppi.tmp"), std::string::npos) << scratch;
  EXPECT_EQ(get(scratch), "<missing>");
  EXPECT_EQ(get("temppi.tmp"), "<missing>");
}

TEST_F(TrkTest, TracksThroughTheProjectsProgramsAndBack) {
  usetools();
  std::string src = pattern(10000, 5);
  ASSERT_TRUE(file_write(at("temppi.tmp"), "a user's file of that name"));
  ASSERT_TRUE(file_write(at("src"), src));
  conlog_start();
  EXPECT_EQ(trk_writetracks("src", 10), 0);
  EXPECT_EQ(get("temppi.tmp"), "a user's file of that name");
  std::string img = get("a.img");
  // 80 tracks, 2 sides, 18 sectors of 512 bytes; the image has full size though only eight track
  // sides were written.
  ASSERT_EQ(img.size(), 1474560u);
  std::string back;
  for (int i = 0; i < 8; i++) {
    // Track t, side s starts at ((t * 2 + s) * 18) * 512 on a 3.5" disk.
    size_t offset = static_cast<size_t>(((10 + i) * 2 + i % 2) * 18) * 512;
    std::string want = i == 0 ? src.substr(0, 9216) : i == 1 ? src.substr(9216) + std::string(8432, '\0')
                                                            : std::string(9216, '\0');
    EXPECT_EQ(img.substr(offset, 9216), want) << "transfer " << i;
    std::string name = "back" + std::to_string(i);
    EXPECT_EQ(trk_read(name.c_str(), 10 + i, 1, i % 2, 9216), 0);
    back += get(name);
  }
  conlog_take();
  EXPECT_EQ(back.substr(0, 10000), src);
  EXPECT_EQ(back.substr(10000), std::string(73728 - 10000, '\0'));
}

// trkread's file is written beside its name and renamed over it: a link
// planted there is replaced, and the file it led to keeps its bytes.
TEST_F(TrkTest, TrkreadReplacesALinkAndNeverWritesThroughIt) {
  usetools();
  ASSERT_TRUE(file_write(at("src"), pattern(9216, 3)));
  ASSERT_TRUE(file_write(at("victim"), "a user's file"));
  ASSERT_EQ(symlink("victim", at("got").c_str()), 0);
  conlog_start();
  EXPECT_EQ(trk_write("src", 4, 1, 0, 9216), 0);
  EXPECT_EQ(trk_read("got", 4, 1, 0, 9216), 0);
  conlog_take();
  EXPECT_EQ(get("victim"), "a user's file");
  EXPECT_EQ(get("got"), pattern(9216, 3));
  struct stat st;
  ASSERT_EQ(lstat(at("got").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(TrkTest, ProjectsProgramsRefuseWhatIsNotOnTheDisk) {
  usetools();
  ASSERT_TRUE(file_write(at("f"), std::string(512, 'f')));
  // Track 79, sector 18, side 1 is the last sector, so 512 bytes fit and 1024 run off the end. The
  // final case stays on the disk but asks for more than the 512 bytes f has.
  struct {
    int track, sector, side, length;
    int result;
  } cases[] = {{79, 18, 1, 512, 0}, {80, 1, 0, 512, 1}, {0, 0, 0, 512, 1}, {0, 19, 0, 512, 1},
               {0, 1, 2, 512, 1},   {79, 18, 1, 1024, 1}, {0, 1, 0, 1024, 1}};
  conlog_start();
  for (auto& c : cases)
    EXPECT_EQ(trk_write("f", c.track, c.sector, c.side, c.length), c.result)
        << c.track << "," << c.sector << "," << c.side << " " << c.length;
  // The accepted first case made a.img; without it a read has to fail, not create an empty disk.
  unlink(at("a.img").c_str());
  EXPECT_EQ(trk_read("g", 0, 1, 0, 512), 1) << "no disk image";
  conlog_take();
}

}  // namespace
