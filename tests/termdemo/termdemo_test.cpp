// The terminal demo run as a person's pipeline would: keys from piped bytes, ESC once they end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "progrun.h"

struct TermdemoCase {
  const char* name;
  const char* input;     // nullptr: standard input closed
  const char* expected;  // the key lines, in order
};

std::ostream& operator<<(std::ostream& o, const TermdemoCase& c) { return o << c.name; }


class TermdemoTest : public ::testing::TestWithParam<TermdemoCase> {};

TEST_P(TermdemoTest, AnswersEveryKeyAndEnds) {
  const TermdemoCase& c = GetParam();
  std::string dir = tmpdir_make();
  std::string in = c.input ? c.input : "";
  progresult r = prog_run(TERMDEMO_BIN, {"a", "b"}, dir, dir, c.input ? &in : nullptr);
  tmpdir_remove(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Headless: con_print's text is on standard output as plain text, without frames.
  EXPECT_NE(r.out.find("QOBOS terminal demo"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  // Text the screen shows in another window starts a new line on standard output.
  EXPECT_NE(r.out.find("ends **\nkey "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\xC9'), std::string::npos) << "a frame character reached standard output";
  EXPECT_NE(r.out.find("Press any key to continue"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TermdemoTest,
    ::testing::Values(
        TermdemoCase{"closed", nullptr, "key 27\n"},
        TermdemoCase{"empty", "", "key 27\n"},
        TermdemoCase{"after_the_end", "\n", "last 27\n"},
        TermdemoCase{"letters", "xy\n", "key 120\nkey 121\nkey 13\n"},
        // Shifted digits come through the Finnish layout's combinations.
        TermdemoCase{"shifted", "\"!=\r", "key 34\nkey 33\nkey 61\nkey 13\n"},
        TermdemoCase{"capital", "Q\x1b", "key 113\nkey 27\n"},
        TermdemoCase{"backspace", "\x7f\n", "key 8\nkey 13\n"},
        // A DOS line end answers one wait; the next one gets ESC.
        TermdemoCase{"crlf", "\r\nz", "key 13\n\rPress any key to continue ...\r"
                                          "                             \rlast 122\n"}),
    [](const ::testing::TestParamInfo<TermdemoCase>& i) { return std::string(i.param.name); });

// At a terminal (a pseudo-terminal here): the screen is drawn with its frames,
// typed keys reach the driver as scan codes, and the terminal is put back.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// Reads what the program drew until `want` shows up, the program ends, or time runs out.
bool pty_read_until(int fd, std::string& seen, const std::string& want, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (want.empty() || seen.find(want) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return !want.empty() ? seen.find(want) != std::string::npos : true;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

TEST(TermdemoTerminal, DrawsFramesTakesTypedKeysAndRestores) {
  std::string dir = tmpdir_make();
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("QOBOS_ROOT", dir.c_str(), 1);
    execl(TERMDEMO_BIN, "termdemo", "a", "b", "20", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  EXPECT_TRUE(pty_read_until(master, seen, "QOBOS terminal demo", 10000));
  EXPECT_NE(seen.find("\xE2\x95\x94"), std::string::npos) << "double frame corner";
  EXPECT_NE(seen.find("\xE2\x94\x8C"), std::string::npos) << "single frame corner";
  // Shift+Up gives the key-name text, then a letter, then Enter ends the loop.
  const char keys[] = "\x1b[1;2Aa\r";
  ASSERT_EQ(write(master, keys, sizeof keys - 1), static_cast<ssize_t>(sizeof keys - 1));
  EXPECT_TRUE(pty_read_until(master, seen, "key 13", 10000)) << seen;
  EXPECT_TRUE(pty_read_until(master, seen, "Press any key", 10000));
  ASSERT_EQ(write(master, "x", 1), 1);
  pty_read_until(master, seen, "", 10000);
  int status = -1;
  pid_t done = 0;
  for (int i = 0; i < 100 && done == 0; i++) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(50000);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_EQ(done, pid) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const char* k : {"key -2", "key 91", "key 117", "key 35", "key 97", "last 120"})
    EXPECT_NE(seen.find(k), std::string::npos) << k;
  struct termios t;
  ASSERT_EQ(tcgetattr(master, &t), 0);
  EXPECT_TRUE((t.c_lflag & ICANON) && (t.c_lflag & ECHO)) << "terminal left in raw mode";
  close(master);
  tmpdir_remove(dir);
}

}  // namespace
