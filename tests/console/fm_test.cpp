// File manager driven by scan codes through the keyboard driver, read back from text memory.
#include "qobos/fm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qobapp.h"
#include "qobos/qobsys.h"
#include "qobtest.h"

namespace {

// Scan codes as the keyboard sends them on a press, with bit 7 clear; pump() derives the release
// codes from them. The letters serve both as commands and as typed text: kN answers a question
// with no in one test and types the n of "new" in another.
constexpr uint8_t kEnter = 28, kEsc = 1, kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81,
                  kIns = 82, kDel = 83, kY = 21, kN = 49;
constexpr uint8_t kC = 46, kE = 18, kW = 17, kS = 31, kU = 22, kB = 48;

// Each key goes in when a wait asks for one and the driver's stack is empty, so
// the keys arrive in order; the screen is kept as it was before each key. Once
// the script has run out, ESC.
struct Script {
  std::vector<uint8_t> codes;
  size_t next = 0;
  // screens[i] is taken just before codes[i] goes in, so the effect of codes[i] shows in screens[i
  // + 1]. The fallback ESC adds no entry. What the last scripted key did has to be read from text
  // memory after the run.
  std::vector<std::string> screens;
};
// Global because the pump is installed as a plain function pointer and has no other way to reach
// its keys.
Script script;

std::string screen() {
  std::string s;
  for (int row = 0; row < 25; row++) s += pc_textrow(row) + "\n";
  return s;
}

// The stack and the controller must both be empty before the next key goes in. Otherwise a key
// could be queued while the previous one is still unhandled, and its saved screen would miss that
// key's effect.
void pump(int why) {
  if (why != 1 || qobkeyb.scancount != 0 || pc_kbc_waiting()) return;
  // With the script used up, ESC goes in at every further wait, so a run whose keys don't end it
  // still returns.
  uint8_t code = kEsc;
  if (script.next < script.codes.size()) {
    script.screens.push_back(screen());
    code = script.codes[script.next++];
  }
  pc_kbc_push(code);
  // The release is the press code with bit 7 set: Enter, 28 or 0x1C, is followed by 0x9C.
  pc_kbc_push(static_cast<uint8_t>(code | 0x80));
}

class FmTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    QOBKEYB_ON();
    script = {};
    pc_set_input_pump(pump);
  }
  // Replaces the previous script along with its screens, so the screens of one run must be checked
  // before the next run starts.
  std::string run(const std::vector<uint8_t>& codes, const char* pattern = "*.*") {
    script = {};
    script.codes = codes;
    return fm_run(pattern);
  }
  // Makes f00, f01 and so on, with file i holding i bytes. Together with "." and ".." the listing
  // has n + 2 entries and file i stands at index i + 2: files(18) gives 20 entries, with f17 at
  // index 19.
  void files(int n) {
    for (int i = 0; i < n; i++) {
      char name[16];
      snprintf(name, sizeof name, "f%02d", i);
      dosfile_put(name, std::string(static_cast<size_t>(i), 'x'));
    }
  }
  // The listing's rows are 6 .. 18 of the screen, its columns start at 5.
  static std::string field(int line, int col, int len) {
    // col counts from the listing's left edge, 0-based. substr throws if the row ends before the
    // start column and gives a shorter string if it ends within the field.
    return pc_textrow(6 + line).substr(static_cast<size_t>(4 + col), static_cast<size_t>(len));
  }
  // Reads screen column 20, the second character of the name field. In a text cell bits 8-11 are
  // the foreground and 12-14 the background; the mask 7 drops bit 15.
  static int background(int line) { return (pc_text_cell(20, 6 + line) >> 12) & 7; }
  static int foreground(int line) { return (pc_text_cell(20, 6 + line) >> 8) & 15; }
};

TEST_F(FmTest, ListsEntriesInTheFrameWithTheirFields) {
  dosfile_put("a.txt", "12345");
  dosfile_put("b.txt", "");
  ASSERT_EQ(mkdir("sub", 0755), 0);
  // DOS attribute 0x21 is read-only (0x01) plus archive (0x20), which the listing shows as
  // "(R..A)".
  ASSERT_EQ(dos_setattr("b.txt", 0x21), 0);
  EXPECT_EQ(run({kDown, kEsc}), "[escape]");
  // A folder's own "." and ".." come first, as DOS gives them.
  EXPECT_EQ(fmlist.count, 5);
  EXPECT_NE(pc_textrow(4).find(" File manager "), std::string::npos);
  EXPECT_EQ(field(0, 15, 16), ".               ");
  EXPECT_EQ(field(1, 15, 16), "..              ");
  EXPECT_EQ(field(2, 15, 16), "a.txt           ");
  EXPECT_EQ(field(2, 39, 16), "5 bytes         ");
  EXPECT_EQ(field(3, 1, 6), "(R..A)");
  EXPECT_EQ(field(3, 39, 7), "0 bytes");
  EXPECT_EQ(field(4, 15, 3), "sub");
  EXPECT_EQ(field(4, 39, 16), "[Folder]        ");
  EXPECT_EQ(foreground(4), 14);
  EXPECT_EQ(foreground(2), 7);
  EXPECT_EQ(background(1), 1);  // the highlight
  EXPECT_EQ(background(0), 4);
  EXPECT_EQ(field(5, 0, 60), std::string(60, ' '));
  // 000050 matches kDown, 80, in hexadecimal; the ESC that ended the run has not replaced it.
  EXPECT_EQ(pc_textrow(19).substr(4, 28), "*.* (000050, yloc=000000)   ");
}

TEST_F(FmTest, LongNamesAreCutToTheirField) {
  dosfile_put("averyveryverylongname.txt", "");
  run({});
  // The name is cut to 16 characters, and 8 blanks follow up to the size field at column 39.
  EXPECT_EQ(field(2, 15, 24), "averyveryverylon        ");
}

TEST_F(FmTest, ConverterBuildPadsNamesWithoutCutting) {
  qobsys.build = kBuildConverter;
  dosfile_put("averyveryverylongname.txt", "");
  run({});
  // The size field, at its own column, is written over the name's end.
  EXPECT_EQ(field(2, 15, 31), "averyveryverylongname.tx0 bytes");
}

struct MoveCase {
  const char* name;
  int entries;
  std::vector<uint8_t> keys;
  // Index of the entry on the listing's top row after the run. The chosen entry is yloc plus the
  // highlight's row, 0 to 12: with 20 entries yloc goes up to 7, and 7 + 12 = 19 is f17.
  int yloc;
  std::string chosen;
  const char* into = nullptr;  // a folder of three entries (".", "..", "a") made for the case
};

TEST_F(FmTest, MovesScrollAndStopAtTheEnds) {
  std::vector<uint8_t> down12(12, kDown);
  std::vector<uint8_t> down13(13, kDown);
  // A page moves the highlight by 13 entries. From index 0, Page Down gives 13 (f11, yloc 1), a
  // second one stops at 19 (f17, yloc 7), and Page Up goes back to 6 (f04, yloc 6).
  MoveCase cases[] = {
      {"page down twice", 18, {kPgDn, kPgDn, kEnter}, 7, "f17"},
      {"page down once", 18, {kPgDn, kEnter}, 1, "f11"},
      {"down to row 12", 18, down12, 0, "f10"},
      {"down past row 12 scrolls", 18, down13, 1, "f11"},
      {"page up at the top", 18, {kPgUp, kUp, kEnter}, 0, "."},
      {"page down and back", 18, {kPgDn, kPgDn, kPgUp, kEnter}, 6, "f04"},
      {"five entries stop at row 4", 3, {kDown, kDown, kDown, kDown, kDown, kDown, kEnter}, 0, "f02"},
      // Letter c into a shorter folder: yloc comes back while it exceeds the count.
      {"a shorter listing pulls yloc back", 18, {kPgDn, kPgDn, kC, kS, kU, kB, kEnter, kEnter}, 3, "", "sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes first; the driver and the pump are then set up again, as SetUp did for the
    // first case.
    qobos_reset_all();
    pc_clock_manual(true);
    QOBKEYB_ON();
    pc_set_input_pump(pump);
    // The cases share one working directory. Files left from an 18-file case would break the one
    // that needs exactly five entries.
    for (const char* f : {"f00", "f01", "f02", "f03", "f04", "f05", "f06", "f07", "f08", "f09",
                          "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f19"})
      unlink(f);
    files(c.entries);
    if (c.into) {
      ASSERT_EQ(mkdir(c.into, 0755), 0);
      dosfile_put((std::string(c.into) + "/a").c_str(), "");
    }
    std::vector<uint8_t> keys = c.keys;
    // back() needs a non-empty vector, so a case must have at least one key.
    if (keys.back() != kEnter) keys.push_back(kEnter);
    EXPECT_EQ(run(keys), c.chosen);
    EXPECT_EQ(fmlist.yloc, c.yloc);
    if (c.into) {
      // yloc stops at 3, equal to the count and already past the last index, 2. That is why Enter
      // gives an empty name.
      EXPECT_EQ(fmlist.count, 3);
      // Letter C moved the process itself into the folder. It has to step out before the folder
      // can be removed by its relative name and the next case can start in the right place.
      ASSERT_EQ(chdir(".."), 0);
      std::filesystem::remove_all(c.into);
    }
  }
}

TEST_F(FmTest, AnEmptyListingGivesAnEmptyName) {
  dosfile_put("a", "");
  EXPECT_EQ(run({kDown, kPgDn, kEnter}, "*.none"), "");
  EXPECT_EQ(fmlist.count, 0);
  EXPECT_EQ(fmlist.yloc, 0);
}

TEST_F(FmTest, SecondPageDownShowsEntries7To19AndItsStatusLine) {
  files(18);
  run({kPgDn, kPgDn, kEnter});
  // The screen before Enter: after the second Page Down.
  ASSERT_EQ(script.screens.size(), 3u);
  const std::string& s = script.screens[2];
  EXPECT_NE(s.find("f05"), std::string::npos);
  // f04 has index 6, just above the top row at yloc 7.
  EXPECT_EQ(s.find("f04"), std::string::npos);
  EXPECT_NE(s.find("*.* (000051, yloc=000007)"), std::string::npos);
  EXPECT_EQ(field(0, 15, 3), "f05");
  EXPECT_EQ(field(12, 15, 3), "f17");
  EXPECT_EQ(background(12), 1);
}

TEST_F(FmTest, DeleteAsksFirstAndRemovesOnlyOnY) {
  dosfile_put("a.txt", "a");
  dosfile_put("b.txt", "b");
  ASSERT_EQ(mkdir("sub", 0755), 0);
  // Two steps down pass "." and ".." and reach a.txt. screens[2] is then the listing before Del,
  // and screens[3] the question before the answer.
  run({kDown, kDown, kDel, kN});
  EXPECT_EQ(dosfile_get("a.txt"), "a");
  ASSERT_EQ(script.screens.size(), 4u);
  EXPECT_EQ(script.screens[2].find("Removing file"), std::string::npos);
  EXPECT_NE(script.screens[3].find("Removing file a.txt"), std::string::npos);
  EXPECT_NE(script.screens[3].find("Are you sure(Yes/No)?"), std::string::npos);

  run({kDown, kDown, kDel, kY});
  EXPECT_EQ(dosfile_get("a.txt"), "<missing>");
  EXPECT_EQ(dosfile_get("b.txt"), "b");
  EXPECT_EQ(fmlist.count, 4);  // read again after the deletion
  EXPECT_EQ(field(2, 15, 5), "b.txt");

  run({kDown, kDown, kDown, kDel, kY});
  ASSERT_EQ(script.screens.size(), 5u);
  EXPECT_NE(script.screens[4].find("Removing folder sub"), std::string::npos);
  struct stat st;
  EXPECT_NE(stat("sub", &st), 0);
}

TEST_F(FmTest, DeletingTheLastEntryKeepsTheListingWhole) {
  files(18);
  // The highlight on f17, which goes; yloc stays, as it is not past the count.
  EXPECT_EQ(run({kPgDn, kPgDn, kDel, kY, kEnter}), "");
  // The highlight was at index 19 (yloc 7 + row 12). With 19 entries left that is one past the
  // end, hence the empty name from Enter.
  EXPECT_EQ(fmlist.count, 19);
  EXPECT_EQ(dosfile_get("f17"), "<missing>");
  EXPECT_EQ(dosfile_get("f16"), std::string(16, 'x'));
  EXPECT_EQ(fmlist.yloc, 7);
}


std::string cwd_tail() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  std::string s = cwd;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
  return s.substr(s.rfind('/') + 1);
}

TEST_F(FmTest, InsertAsksForANewFolderAndListsIt) {
  dosfile_put("a", "");
  run({kIns, kN, kE, kW, kEnter});
  struct stat st;
  ASSERT_EQ(stat("new", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ASSERT_EQ(script.screens.size(), 5u);
  EXPECT_NE(script.screens[1].find("Creating new folder - Please enter new folder name"),
            std::string::npos);
  EXPECT_EQ(fmlist.count, 4);
  EXPECT_EQ(field(3, 15, 3), "new");

  // An empty answer makes nothing, nor does ESC, also after some letters.
  run({kIns, kEnter, kIns, kEsc, kIns, kN, kEsc});
  EXPECT_EQ(fmlist.count, 4);
  // The line input returns the word "leave" on ESC, so a cancelled prompt taken for an answer
  // would show up as a folder of that name.
  EXPECT_NE(stat("leave", &st), 0);
  // A folder called "leave" typed out is made.
  run({kIns, 38, kE, 30, 47, kE, kEnter});
  // Codes 38, 18, 30, 47, 18 type l, e, a, v, e. The typed word must be told apart from a
  // cancelled prompt, although the text is the same.
  EXPECT_EQ(stat("leave", &st), 0);
}

TEST_F(FmTest, AFolderThatCannotBeMadeShowsTheErrorBox) {
  // A plain file holding the name makes the folder's creation fail; it must still be there
  // afterwards, as a lost one would read "<missing>".
  dosfile_put("new", "");
  run({kIns, kN, kE, kW, kEnter, kY});
  ASSERT_EQ(script.screens.size(), 6u);
  EXPECT_EQ(script.screens[4].find("Couldn't create folder !"), std::string::npos);
  EXPECT_NE(script.screens[5].find("Couldn't create folder !"), std::string::npos);
  EXPECT_NE(script.screens[5].find("Error"), std::string::npos);
  EXPECT_EQ(dosfile_get("new"), "");
}

TEST_F(FmTest, LetterCChangesTheFolderAndReadsAgain) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  dosfile_put("sub/inner", "");
  std::string here = cwd_tail();
  run({kC, kS, kU, kB, kEnter});
  EXPECT_EQ(cwd_tail(), "sub");
  EXPECT_EQ(field(2, 15, 5), "inner");
  // A folder that is not there leaves the current one; the listing is read all the same.
  run({kC, kB, kEnter});
  EXPECT_EQ(cwd_tail(), "sub");
  EXPECT_EQ(fmlist.count, 3);
  // The folder change outlives fm_run, so the test goes back to its own directory itself.
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_EQ(cwd_tail(), here);
}

TEST_F(FmTest, MkdirGivesTheDosResult) {
  dosfile_put("new", "");
  ASSERT_EQ(fm_mkdir("new"), -1);
  EXPECT_EQ(fm_mkdir("made"), 0);
  struct stat st;
  EXPECT_EQ(stat("made", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FmTest, EscapeGivesItsWordAlsoBesideAnEntryOfThatName) {
  dosfile_put("[escape]", "");
  dosfile_put("x", "");
  // The highlight is on "..", so the word comes from ESC and not from an entry. A caller can't
  // tell the two results apart by the text alone.
  EXPECT_EQ(run({kDown, kEsc}), "[escape]");
  EXPECT_EQ(run({kDown, kDown, kEnter}), "[escape]");  // the entry itself, chosen with Enter
}

TEST_F(FmTest, WithoutTheDriverTheBiosKeysEndIt) {
  QOBKEYB_OFF();
  pc_set_input_pump(nullptr);
  dosfile_put("a", "");
  pc_bios_pushkey(0x5000);  // Down
  // A BIOS key word has the scan code in its high byte and the character in its low byte: 0x01 and
  // 0x1B for ESC, while Down has character 0.
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(std::string(fm_run("*.*")), "[escape]");
}

TEST_F(FmTest, DelentryAndAskdeleteOnAMissingEntry) {
  EXPECT_NE(fm_askdelete("nosuch"), 0);
  // The result is 0 for a missing entry as well as for a removed one, so the removal below is
  // checked on the file itself.
  EXPECT_EQ(fm_delentry("nosuch"), 0);
  dosfile_put("keep", "k");
  EXPECT_EQ(fm_delentry("keep"), 0);
  EXPECT_EQ(dosfile_get("keep"), "<missing>");
}

TEST_F(FmTest, OpenEntryStartsOnlyCapitalExeAsThePickedFile) {
  pc_runner_record(true);
  dosfile_put("GAME.EXE", "");
  dosfile_put("game.exe", "");
  EXPECT_EQ(fm_openentry("game.exe"), 0);
  EXPECT_TRUE(pc_runner_calls().empty());
  EXPECT_EQ(fm_openentry("GAME.EXE"), 0);
  ASSERT_EQ(pc_runner_calls().size(), 1u);
  // The "./" prefix names the file in the current folder instead of leaving it to a search of
  // PATH.
  EXPECT_EQ(pc_runner_calls()[0], std::vector<std::string>{"./GAME.EXE"});
  EXPECT_EQ(fm_openentry("a b;rm x.EXE"), 0);
  ASSERT_EQ(pc_runner_calls().size(), 2u);
  // A picked name stays one argument, blanks and semicolon included, unlike a qsystem command
  // line, which is split at blanks.
  EXPECT_EQ(pc_runner_calls()[1], std::vector<std::string>{"./a b;rm x.EXE"});

  ASSERT_EQ(mkdir("sub", 0755), 0);
  EXPECT_EQ(fm_openentry("sub"), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd).substr(std::string(cwd).size() - 4), "/sub");
  EXPECT_EQ(fm_openentry(".."), 0);

  qobsys.build = kBuildConverter;
  EXPECT_EQ(fm_openentry("GAME.EXE"), 0);
  // Still 2 calls: the converter build returns 0 as well but starts nothing.
  EXPECT_EQ(pc_runner_calls().size(), 2u);
}

TEST_F(FmTest, CommandsRunAsArgumentVectors) {
  // The second argument is the status the recorded calls return, which qsystem must pass on.
  pc_runner_record(true, 3);
  EXPECT_EQ(qsystem("prog a;b $(x)"), 3);
  ASSERT_EQ(pc_runner_calls().size(), 1u);
  EXPECT_EQ(pc_runner_calls()[0], (std::vector<std::string>{"prog", "a;b", "$(x)"}));
}

TEST_F(FmTest, ShellLeavesTheDriverOff) {
  pc_runner_record(true, 0);
  ASSERT_EQ(qobkeyb.state, 1);
  // Starting in a graphics mode shows that qshell itself switches to text mode 3.
  gl_setmode(0x13);
  EXPECT_EQ(qshell("prog x"), 0);
  EXPECT_EQ(glvideo.mode, 3);
  EXPECT_EQ(qobkeyb.state, 0);
  EXPECT_EQ(pc_kbd_hooked(), 0);
  ASSERT_EQ(pc_runner_calls().size(), 1u);
  EXPECT_EQ(pc_runner_calls()[0], (std::vector<std::string>{"prog", "x"}));
  // Key waits go on without the driver, through the BIOS keyboard.
  pc_bios_pushkey(0x1E61);
  EXPECT_EQ(con_getkey(), 'a');
  EXPECT_EQ(qshell("prog y"), 0);
  // A second call with the driver already off must leave it off, not toggle it back on.
  EXPECT_EQ(qobkeyb.state, 0);
}

}  // namespace
