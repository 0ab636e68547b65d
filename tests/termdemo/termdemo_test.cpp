// The terminal demo run as a person's pipeline would: keys from piped bytes, ESC once they end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>

#include "progrun.h"
#include "ptyterm.h"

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
        // A DOS line end answers one wait; the next one gets ESC. The prompt's
        // line ends when its wait does, so the next text has a line of its own.
        TermdemoCase{"crlf", "\r\nz", "key 13\n\rPress any key to continue ...\r\nlast 122\n"}),
    [](const ::testing::TestParamInfo<TermdemoCase>& i) { return std::string(i.param.name); });

// At a terminal (a pseudo-terminal here): the screen is drawn with its frames,
// typed keys reach the driver as scan codes, and the terminal is put back.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One run of termdemo on a pseudo-terminal in its own temporary QOBOS_ROOT.
class TermdemoPty : public ::testing::Test {
 protected:
  void SetUp() override { dir = tmpdir_make(); }
  void TearDown() override {
    if (p.master >= 0) close(p.master);
    tmpdir_remove(dir);
  }
  void start(const std::vector<std::string>& args, int rows = 25, int cols = 80) {
    ASSERT_TRUE(pty_spawn(p, TERMDEMO_BIN, args, dir, rows, cols));
  }
  bool until(const std::string& want, size_t from = 0) { return pty_until(p, want, 10000, from); }
  int finish() { return pty_finish(p, 10000); }
  bool restored() {
    struct termios t;
    return tcgetattr(p.master, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }
  std::string msb() { return msb_read(dir); }
  std::string dir;
  ptyproc p;
};

TEST_F(TermdemoPty, DrawsFramesTakesTypedKeysAndRestores) {
  start({"a", "b", "20"});
  EXPECT_TRUE(until("QOBOS terminal demo"));
  EXPECT_NE(p.seen.find("\xE2\x95\x94"), std::string::npos) << "double frame corner";
  EXPECT_NE(p.seen.find("\xE2\x94\x8C"), std::string::npos) << "single frame corner";
  // Shift+Up gives the key-name text, then a letter, then Enter ends the loop.
  pty_send(p, "\x1b[1;2Aa\r");
  EXPECT_TRUE(until("key 13")) << p.seen;
  EXPECT_TRUE(until("Press any key"));
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
  for (const char* k : {"key -2", "key 91", "key 117", "key 35", "key 97", "last 120"})
    EXPECT_NE(p.seen.find(k), std::string::npos) << k;
  EXPECT_TRUE(restored()) << "terminal left in raw mode";
}

// Standard output at a terminal goes onto the text screen: each line once,
// whoever puts it there (a key wait, a started program, the exit).
TEST_F(TermdemoPty, PrintedLinesShowOnce) {
  // One row more than the screen, so leaving it below the screen scrolls nothing away.
  start({"print", "b"}, 26, 80);
  ASSERT_TRUE(until("efore the key wait"));
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
  vtscreen vt(26, 80);
  vt.feed(p.seen);
  for (const char* line : {"printed before the key wait", "printed before the program",
                           "printed before the exit"})
    EXPECT_EQ(vt.count(line), 1) << line << "\n" << p.seen;
}

// "cat?" of a file with Linux line ends pages it twenty lines at a time, every
// line at column 0 of the terminal.
TEST_F(TermdemoPty, CatPagesLinuxTextFiles) {
  std::string text;
  for (int i = 1; i <= 30; i++) text += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(file_write(dir + "/f.txt", text));
  start({"cat?", "f.txt"});
  ASSERT_TRUE(until("Press any key")) << p.seen;
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  for (int r = 0; r < 20; r++) EXPECT_EQ(vt.row(r), "line " + std::to_string(r + 1)) << p.seen;
  EXPECT_EQ(vt.count("line 21"), 0) << "the first page waits for its key";
  size_t from = p.seen.size();
  pty_send(p, "x");
  ASSERT_TRUE(until("Press any key", from)) << p.seen.substr(from);
  vt.feed(p.seen.substr(from));
  for (int i = 21; i <= 30; i++) {
    bool at0 = false;
    for (int r = 0; r < 25; r++) at0 = at0 || vt.row(r) == "line " + std::to_string(i);
    EXPECT_TRUE(at0) << "line " << i << "\n" << p.seen.substr(from);
  }
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
}

// Keys typed at a terminal that reports no releases stay down across timer
// ticks, so the hot-key task sees them; xterm's modifier forms hold their modifier.
TEST_F(TermdemoPty, MadeUpKeysReachTheTicks) {
  start({"hold", "b"});
  ASSERT_TRUE(until("ESC ends"));
  struct {
    const char* bytes;
    const char* report;
  } const kKeys[] = {
      {"\x1b[23~", "key 57 ticked with 0"},    // F11
      {"\x1b[24~", "key 58 ticked with 0"},    // F12
      {"\x1b[24;2~", "key 58 ticked with 1"},  // Shift+F12: the left Shift
      {"\x1bp", "key 19 ticked with 8"},       // Alt+P
      {"\x1b[1;5D", "key 4b ticked with 4"},   // Ctrl+Left
  };
  for (const auto& k : kKeys) {
    size_t from = p.seen.size();
    pty_send(p, k.bytes);
    EXPECT_TRUE(until(k.report, from)) << k.report << "\n" << p.seen.substr(from);
  }
  pty_send(p, "\x1b");
  EXPECT_EQ(finish(), 0);
}

// A terminal that answers the kitty keyboard query gets presses and releases
// reported, and the keys are down exactly as long as the person holds them.
TEST_F(TermdemoPty, KittyKeysPressAndRelease) {
  start({"hold", "b"});
  ASSERT_TRUE(until("\x1b[?u")) << "the query";
  ASSERT_TRUE(until("ESC ends"));
  pty_send(p, "\x1b[?0u");
  ASSERT_TRUE(until("\x1b[>15u")) << "flags pushed";
  size_t from = p.seen.size();
  // Left Shift down, F12 down, a pause of several ticks, F12 up, Shift up.
  pty_send(p, "\x1b[57441;2u\x1b[24;2~");
  usleep(300000);
  pty_send(p, "\x1b[24;2:3~\x1b[57441;1:3u");
  EXPECT_TRUE(until("key 58 ticked with 1", from)) << p.seen.substr(from);
  // A character: '+' has no Shift on the driver's layout, '"' has.
  from = p.seen.size();
  pty_send(p, "\x1b[57441;2u\x1b[61:43;2u\x1b[61:43;2:3u\x1b[57441;1:3u");
  EXPECT_TRUE(until("key 0c", from)) << p.seen.substr(from);
  pty_send(p, "\x1b[27u\x1b[27;1:3u");
  EXPECT_EQ(finish(), 0);
  EXPECT_NE(p.seen.rfind("\x1b[<u"), std::string::npos) << "flags popped at exit";
}

// With the kitty protocol a character gets the Shift state of its key on the
// driver's layout, whatever the person's keyboard needed: '+' (Shift+= on a
// US keyboard) without Shift, '"' (Shift+') with it.
TEST_F(TermdemoPty, KittyCharactersFollowTheLayout) {
  start({"a", "b", "20"});
  ASSERT_TRUE(until("\x1b[?u"));
  ASSERT_TRUE(until("QOBOS terminal demo"));
  pty_send(p, "\x1b[?0u");
  ASSERT_TRUE(until("\x1b[>15u"));
  pty_send(p, "\x1b[57441;2u\x1b[61:43;2u\x1b[61:43;2:3u\x1b[39:34;2u\x1b[39:34;2:3u"
              "\x1b[57441;1:3u\x1b[13u\x1b[13;1:3u");
  EXPECT_TRUE(until("key 13")) << p.seen;
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  EXPECT_EQ(vt.count("key 43"), 1);
  EXPECT_EQ(vt.count("key 34"), 1);
  EXPECT_EQ(vt.count("key 63"), 0) << "'?' is Shift with the '+' key";
  pty_send(p, "\x1b[120u\x1b[120;1:3u");
  EXPECT_EQ(finish(), 0);
}

// Ctrl+C and the end signals take the emergency exit: the shutdown writes
// the message file's record, the terminal is put back, the status is 128 + signal.
struct EndCase {
  const char* name;
  int sig;     // sent with kill, or 0: Ctrl+C typed
  int status;
};

std::ostream& operator<<(std::ostream& o, const EndCase& c) { return o << c.name; }

class TermdemoEnd : public TermdemoPty, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TermdemoEnd, RunsTheShutdownAndRestores) {
  start({"a", "b", "20"});
  ASSERT_TRUE(until("QOBOS terminal demo"));
  if (GetParam().sig == 0)
    pty_send(p, "\x03");
  else
    kill(p.pid, GetParam().sig);
  EXPECT_EQ(finish(), GetParam().status);
  // The shutdown's record: the emergency exit's process list fills the error
  // buffer, so its last line is the mouse driver's.
  EXPECT_NE(msb().find("Processes running : "), std::string::npos) << msb();
  EXPECT_NE(msb().find("QOBMOUSE_OFF: Mouse device successfully uninstalled."), std::string::npos) << msb();
  EXPECT_TRUE(restored());
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  EXPECT_EQ(vt.count("Emergency exit proceed."), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, TermdemoEnd,
                         ::testing::Values(EndCase{"ctrl_c", 0, 130}, EndCase{"sigint", SIGINT, 130},
                                           EndCase{"sigterm", SIGTERM, 143},
                                           EndCase{"sighup", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// A program that never reaches the emergency exit (it never calls the
// platform) still ends at the second Ctrl+C, with the terminal put back.
TEST_F(TermdemoPty, SecondCtrlCEndsAtOnce) {
  start({"busy", "b"});
  ASSERT_TRUE(until("busy after a key"));
  pty_send(p, "x");
  usleep(200000);
  pty_send(p, "\x03");
  usleep(300000);
  int status = 0;
  EXPECT_EQ(waitpid(p.pid, &status, WNOHANG), 0) << "the first Ctrl+C waits for the program";
  pty_send(p, "\x03");
  EXPECT_EQ(finish(), 130);
  EXPECT_TRUE(restored());
}

// One end signal bounds the end: a program that never reaches the emergency
// exit still ends about 5 s later, with 128 + the signal, the terminal put back.
TEST_F(TermdemoPty, OneEndSignalEndsWithinItsBound) {
  start({"busy", "b"});
  ASSERT_TRUE(until("busy after a key"));
  pty_send(p, "x");
  usleep(200000);
  auto sent = std::chrono::steady_clock::now();
  kill(p.pid, SIGTERM);
  EXPECT_EQ(finish(), 143) << "-1: killed after 10 s, the end signal never ended it";
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  EXPECT_GE(took.count(), 4000) << "the program gets its seconds";
  EXPECT_TRUE(restored());
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".busy.out", 0), std::string::npos) << e.path() << " left behind";
}

// A terminal smaller than the screen shows the part that holds the cursor,
// with a note on its last line.
TEST_F(TermdemoPty, SmallTerminalFollowsTheCursor) {
  start({"a", "b", "20"}, 20, 60);
  ASSERT_TRUE(until("QOBOS terminal demo"));
  pty_send(p, "\r");
  ASSERT_TRUE(until("Press any key"));
  usleep(100000);
  pty_until(p, "\x01", 200);  // the rest of the drawing
  vtscreen vt(20, 60);
  vt.feed(p.seen);
  EXPECT_NE(vt.row(vt.r).find("Press any key"), std::string::npos) << "cursor row: " << vt.row(vt.r);
  EXPECT_NE(vt.row(19).find("smaller than the 80x25 screen"), std::string::npos) << vt.row(19);
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
}

// After a resize the terminal is cleared before the screen is drawn again:
// lines the terminal brings back from its history do not stay beside it.
TEST_F(TermdemoPty, ResizeClearsBeforeTheRedraw) {
  vtscreen vt(20, 60);
  for (int i = 0; i < 40; i++) vt.feed("shell line\r\n");
  start({"a", "b", "20"}, 20, 60);
  ASSERT_TRUE(until("QOBOS terminal demo"));
  usleep(100000);
  pty_until(p, "\x01", 200);
  size_t from = p.seen.size();
  vt.feed(p.seen);
  pty_resize(p, 30, 100);
  vt.resize(30, 100);
  ASSERT_TRUE(until("QOBOS terminal demo", from));
  usleep(100000);
  pty_until(p, "\x01", 200);
  vt.feed(p.seen.substr(from));
  for (int r = 25; r < 30; r++) EXPECT_EQ(vt.row(r), "") << "row " << r;
  for (int r = 0; r < 25; r++) EXPECT_LE(vt.row(r).size(), 80u * 3) << "row " << r;
  EXPECT_EQ(vt.count("smaller than"), 0);
  pty_send(p, "\r");
  ASSERT_TRUE(until("Press any key", from));
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
}

// The terminal's mouse reports become serial-mouse packets on COM1 while the
// mouse driver listens there; reporting is off again at the exit.
TEST_F(TermdemoPty, MouseReportsMoveTheDriver) {
  ASSERT_EQ(mkdir((dir + "/c").c_str(), 0755), 0);
  ASSERT_TRUE(file_write(dir + "/c/qobos.cfg", "begin preferences\nmousecomport= $1\nend.\n"));
  start({"mouse", "b"});
  ASSERT_TRUE(until("ESC ends"));
  ASSERT_TRUE(until("\x1b[?1006h")) << "SGR reports on";
  struct {
    const char* report;
    const char* driver;
  } const kMoves[] = {
      {"\x1b[<0;11;6M", "mouse 80 40 32 0"},    // left press, 10 cells right and 5 down
      {"\x1b[<0;11;6m", "mouse 80 40 0 0"},     // released
      {"\x1b[<34;31;7M", "mouse 240 48 0 16"},  // right held, moving: 160 across in two packets
      {"\x1b[<2;1;1m", "mouse 0 0 0 0"},        // back to the corner, released
  };
  for (const auto& m : kMoves) {
    size_t from = p.seen.size();
    pty_send(p, m.report);
    EXPECT_TRUE(until(m.driver, from)) << m.driver << "\n" << p.seen.substr(from);
  }
  pty_send(p, "\x1b");
  EXPECT_EQ(finish(), 0);
  EXPECT_NE(p.seen.rfind("\x1b[?1006l"), std::string::npos) << "SGR reports off at exit";
}

// Without a mouse driver on a serial port the terminal keeps its mouse.
TEST_F(TermdemoPty, NoMouseReportsWithoutThePort) {
  start({"mouse", "b"});
  ASSERT_TRUE(until("ESC ends"));
  pty_send(p, "\x1b");
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(p.seen.find("\x1b[?1006h"), std::string::npos);
}

// In a graphics mode the terminal shows a note of the mode and the text printed there.
TEST_F(TermdemoPty, GraphicsModeShowsItsText) {
  start({"gfx", "b"});
  ASSERT_TRUE(until("and a second line"));
  usleep(100000);
  pty_until(p, "\x01", 200);
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  EXPECT_NE(vt.row(0).find("Graphics mode 13h, 320 x 200"), std::string::npos) << vt.row(0);
  EXPECT_EQ(vt.row(1), "printed in mode 13h");
  EXPECT_EQ(vt.row(2), "and a second line");
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
}

// A converter prints its messages in its graphics console's mode; the mode
// set back to text at its end clears the text screen, so the terminal keeps
// the messages on it.
TEST_F(TermdemoPty, ConverterMessagesStayAfterTheGraphicsMode) {
  ASSERT_TRUE(file_write(dir + "/pic.raw", std::string(64000, '\0')));
  ASSERT_TRUE(pty_spawn(p, MCCONV_BIN, {"pic"}, dir, 25, 80));
  EXPECT_EQ(finish(), 0);
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  EXPECT_EQ(vt.count("Source file name......pic.raw"), 1) << p.seen;
  EXPECT_EQ(vt.count("Convert successfully completed."), 1);
  EXPECT_TRUE(restored());
}

}  // namespace

namespace {

// The terminal's rows from..to joined, each at its full width (a wrapped line
// reads on), and the last row that shows something (-1: none).
std::string vt_join(const vtscreen& vt, int from, int to) {
  std::string s;
  for (int r = from; r <= to && r < vt.rows; r++)
    for (const auto& cell : vt.cells[static_cast<size_t>(r)]) s += cell;
  return s;
}

int vt_lastfilled(const vtscreen& vt) {
  for (int r = vt.rows - 1; r >= 0; r--)
    if (!vt.row(r).empty()) return r;
  return -1;
}

// What the screen last showed stays on the terminal when the program leaves
// its text screen, however it ends: its rows up to the last one that is not
// blank, with the cursor (the shell's next line) just below them.
struct KeepCase {
  const char* name;
  int keys;    // keys typed once the report shows
  int status;
};

std::ostream& operator<<(std::ostream& o, const KeepCase& c) { return o << c.name; }

class TermdemoKeep : public TermdemoPty, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(TermdemoKeep, TheLastScreenStays) {
  start({"keep", "b", GetParam().name});
  ASSERT_TRUE(until("its last line"));
  for (int i = 0; i < GetParam().keys; i++) {
    usleep(150000);
    pty_send(p, "x");
  }
  EXPECT_EQ(finish(), GetParam().status);
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  EXPECT_EQ(vt.count("the report of the run"), 1) << p.seen;
  EXPECT_EQ(vt.count("its last line"), 1);
  EXPECT_EQ(vt.count("Press any key"), 0) << "the prompt was blanked before the end";
  int last = vt_lastfilled(vt);
  EXPECT_NE(vt.row(last).find("\xE2\x94\x98"), std::string::npos) << "the frame's bottom is the last row";
  EXPECT_EQ(vt.r, last + 1);
  EXPECT_EQ(vt.c, 0);
  EXPECT_TRUE(restored());
}

INSTANTIATE_TEST_SUITE_P(Ends, TermdemoKeep,
                         ::testing::Values(KeepCase{"return", 1, 0}, KeepCase{"exit", 1, 3},
                                           KeepCase{"abort", 1, 128 + SIGABRT}),
                         [](const ::testing::TestParamInfo<KeepCase>& i) { return std::string(i.param.name); });

// The abnormal end clears its own screen after its key: its words stay.
TEST_F(TermdemoPty, TheTerminatedScreenStays) {
  // A configuration of its own, so the message file's words (shown in the
  // system message under the line looked for) do not scroll that line away.
  std::filesystem::create_directories(dir + "/c");
  ASSERT_TRUE(file_write(dir + "/c/qobos.cfg", "rem\n"));
  start({"keep", "b", "terminate"});
  ASSERT_TRUE(until("its last line"));
  pty_send(p, "x");
  ASSERT_TRUE(until("Current program terminated"));
  usleep(150000);
  pty_send(p, "x");
  EXPECT_EQ(finish(), 1);
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  EXPECT_EQ(vt.count("QOBOS: Current program terminated"), 1) << p.seen;
  EXPECT_EQ(vt.r, vt_lastfilled(vt) + 1);
}

// Text printed in a graphics mode wraps at the terminal's width, while the
// program runs and after it ends; so does the note of the mode.
TEST_F(TermdemoPty, GraphicsTextWrapsAtTheWidth) {
  start({"long", "b"}, 25, 60);
  ASSERT_TRUE(until("a second line"));
  usleep(100000);
  pty_until(p, "\x01", 200);
  vtscreen vt(25, 60);
  vt.feed(p.seen);
  const std::string line = "a printed line " + std::string(100, '=') + " its end";
  EXPECT_NE(vt_join(vt, 0, 1).find("its text, not its picture."), std::string::npos) << vt_join(vt, 0, 1);
  EXPECT_NE(vt_join(vt, 2, 4).find(line), std::string::npos) << vt_join(vt, 2, 4);
  EXPECT_EQ(vt.row(5), "a second line");
  pty_send(p, "x");
  EXPECT_EQ(finish(), 0);
  vtscreen end(25, 60);
  end.feed(p.seen);
  int last = vt_lastfilled(end);
  EXPECT_EQ(end.row(last), "a second line");
  EXPECT_NE(vt_join(end, last - 3, last - 1).find(line), std::string::npos) << vt_join(end, 0, last);
  EXPECT_EQ(end.count("Graphics mode"), 0) << "the note goes with the mode";
  EXPECT_EQ(end.r, last + 1);
}

// A converter's usage line is longer than 80 columns: its end and the hint
// after it reach the terminal.
TEST_F(TermdemoPty, ConverterUsageWraps) {
  ASSERT_TRUE(pty_spawn(p, MCCONV_BIN, {}, dir, 25, 80));
  EXPECT_EQ(finish(), 1);
  vtscreen vt(25, 80);
  vt.feed(p.seen);
  std::string all = vt_join(vt, 0, 24);
  EXPECT_NE(all.find(std::string("Usage: ") + MCCONV_BIN +
                     " [image.raw] [save step=1,2,4 or 8]Hint: Do not include file types in the "
                     "commandline option(s)."),
            std::string::npos)
      << all;
  EXPECT_EQ(vt.r, vt_lastfilled(vt) + 1);
}

// The note of a small terminal goes at the end, also after Ctrl+C.
TEST_F(TermdemoPty, SmallTerminalNoteGoesAtTheEnd) {
  start({"a", "b", "20"}, 20, 60);
  ASSERT_TRUE(until("smaller than"));
  pty_send(p, "\x03");
  EXPECT_EQ(finish(), 130);
  vtscreen vt(20, 60);
  vt.feed(p.seen);
  EXPECT_EQ(vt.count("smaller than"), 0) << p.seen;
  EXPECT_EQ(vt.count("Emergency exit proceed."), 1);
  EXPECT_EQ(vt.r, vt_lastfilled(vt) + 1);
}

}  // namespace
