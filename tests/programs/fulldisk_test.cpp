// Programs on a real full disk: a small tmpfs holds QOBOS_ROOT (skipped where none can be mounted).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "progrun.h"

namespace {

struct FullDisk : ::testing::Test {
  std::string mnt, cwd;
  bool mounted = false;

  void SetUp() override {
    mnt = tmpdir_make();
    cwd = tmpdir_make();
    if (mount("qobos-full", mnt.c_str(), "tmpfs", 0, "size=300k") != 0)
      GTEST_SKIP() << "no tmpfs can be mounted here: " << strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(mnt.c_str(), MNT_DETACH);
    tmpdir_remove(mnt);
    tmpdir_remove(cwd);
  }
  // Fills the disk to its last byte.
  void fill() {
    FILE* f = fopen((mnt + "/fill").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    static char block[4096];
    setvbuf(f, nullptr, _IONBF, 0);
    while (fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    while (fwrite(block, 1, 1, f) == 1) {
    }
    fclose(f);
  }
};

// The presence area gets its blocks before it is mapped; without them the
// program keeps one of its own and does its work. The old message file takes
// the one page the note needs, and the configuration is there already.
TEST_F(FullDisk, EveryProgramStartsAndSaysItKeepsItsOwnPresenceArea) {
  struct Case {
    const char* prog;
    const char* banner;
  } cases[] = {{FULLDISK_VOLP, "QOBOS version 0.6205"}, {FULLDISK_MCCONV, "QOBOS version 0.6204"}};
  for (const Case& c : cases) {
    std::string root = mnt + "/root";
    std::filesystem::remove_all(root);
    std::filesystem::remove(mnt + "/fill");
    ASSERT_TRUE(std::filesystem::create_directories(root + "/c"));
    ASSERT_TRUE(file_write(root + "/c/qobos.cfg", "rem \"C:\\QOBOS.CFG\"\n"));
    ASSERT_TRUE(file_write(root + "/c/qobos.msb", std::string(4000, 'x')));
    fill();
    progresult r = prog_run(c.prog, {"version?"}, cwd, root);
    EXPECT_EQ(r.status, 0) << c.prog << r.err;
    EXPECT_NE(r.out.find(c.banner), std::string::npos) << r.out;
    EXPECT_NE(msb_read(root).find("The disk has no room for the presence area"), std::string::npos)
        << msb_read(root);
    // With room again, the area is the shared file once more, and no note.
    std::filesystem::remove(mnt + "/fill");
    r = prog_run(c.prog, {"version?"}, cwd, root);
    EXPECT_EQ(r.status, 0) << c.prog;
    EXPECT_EQ(std::filesystem::file_size(root + "/presence.mem"), 96u);
    EXPECT_EQ(msb_read(root).find("presence area"), std::string::npos) << msb_read(root);
  }
}

}  // namespace
