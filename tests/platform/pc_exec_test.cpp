// The command runner: "type" prints the file itself, programs get an argument vector and no shell.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

// Runs commands through dos_system and dos_spawn and judges them by exit code, printed text and
// the files they leave. The helper captured redirects descriptor 1 itself, not just the stdio
// stream, so output from child processes is caught too. dos_system splits one command line into
// arguments, while dos_spawn takes a count and a ready vector. The last test switches on a
// recorder that keeps the arguments and answers with a fixed code.
class PcExec : public QobTest {
 protected:
  // Runs fn with standard output going to a file, and returns what it printed.
  template <typename F>
  std::string captured(F fn) {
    // Text still buffered from before would otherwise end up in the capture file.
    fflush(stdout);
    std::string path = at("stdout.txt");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int saved = dup(1);
    dup2(fd, 1);
    close(fd);
    fn();
    // Must come before descriptor 1 is restored, or fn's buffered output would miss the file.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string s;
    file_read(path, s);
    return s;
  }
};

TEST_F(PcExec, TypePrintsTheFileByteForByte) {
  FILE* f = dos_fopen("c:\\qobosmsb.tmp", "wb");
  ASSERT_NE(f, nullptr);
  // The 20 bytes include a carriage return and 0x1A, the DOS end-of-file mark; "type" must print
  // on past it.
  fwrite("line 1\r\nline 2\x1a tail", 1, 20, f);
  fclose(f);
  int rc = -2;
  std::string out = captured([&] { rc = dos_system("type c:\\qobosmsb.tmp"); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, std::string("line 1\r\nline 2\x1a tail", 20));
  out = captured([&] { rc = dos_system("TYPE c:\\missing.tmp"); });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out, "");
}

TEST_F(PcExec, NoShellMetacharacters) {
  int rc = -2;
  std::string out = captured([&] { rc = dos_system("echo a;touch pwned $(id) `x` | cat > f &"); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "a;touch pwned $(id) `x` | cat > f &\n");
  EXPECT_NE(access("pwned", F_OK), 0);
  EXPECT_NE(access("f", F_OK), 0);
  out = captured([&] { rc = dos_system("echo \"two words\"  three"); });
  EXPECT_EQ(out, "two words three\n");
  const char* argv[] = {"sh", "-c", "exit 7"};
  EXPECT_EQ(dos_spawn(3, argv), 7);
}

TEST_F(PcExec, DrivePathsReachTheProgramAsHostFiles) {
  std::string out = captured([&] { dos_system("echo c:\\qobos.cfg /x a:b"); });
  EXPECT_EQ(out, at("c/qobos.cfg") + " /x " + at("a/b") + "\n");
  // A plain mkdir fails on an existing folder, so success here proves the mapping created none.
  ASSERT_EQ(mkdir(at("c").c_str(), 0777), 0) << "mapping the arguments made no folder";
  ASSERT_TRUE(file_write(at("c/tool"), "#!/bin/sh\nexit 4\n"));
  chmod(at("c/tool").c_str(), 0755);
  EXPECT_EQ(dos_system("C:\\TOOL"), 4);
}

TEST_F(PcExec, ProgramsAreNotTakenFromTheCurrentFolder) {
  ASSERT_TRUE(file_write(at("trkwrite"), "#!/bin/sh\nexit 5\n"));
  chmod(at("trkwrite").c_str(), 0755);
  std::string oldpath = getenv("PATH") ? getenv("PATH") : "";
  // Both the "." and the empty entry after the last colon mean the current folder in a PATH
  // search.
  setenv("PATH", (".:" + oldpath + ":").c_str(), 1);
  EXPECT_EQ(dos_system("trkwrite"), -1);
  EXPECT_EQ(dos_system("./trkwrite"), 5);  // the very file, named
  EXPECT_EQ(dos_system("no-such-program-here"), -1);
  setenv("PATH", oldpath.c_str(), 1);
}

TEST_F(PcExec, RecorderTakesTheCallsInstead) {
  pc_runner_record(true, 3);
  EXPECT_EQ(dos_system("edit \"c:\\my file.txt\""), 3);
  const char* argv[] = {"trkread"};
  EXPECT_EQ(dos_spawn(1, argv), 3);
  auto calls = pc_runner_calls();
  ASSERT_EQ(calls.size(), 2u);
  // Quotes are gone and the space is kept, but the drive path is recorded unmapped.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"edit", "c:\\my file.txt"}));
  EXPECT_EQ(calls[1], (std::vector<std::string>{"trkread"}));
}

}  // namespace
