// Pagers and the document viewer on the text screen: pages, prompts, colours, search order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos/cfg.h"
#include "qobos/pager.h"
#include "qobtest.h"

namespace {

class PagerTest : public QobTest {
 protected:
  // Keys for the prompts; the pager's prompts take some, the rest stay queued.
  void keys(int n) {
    for (int i = 0; i < n; i++) pc_bios_pushkey(uint16_t(0x1E61 + i));  // 'a', 'b', ...
  }
  int keys_left() {
    int n = 0;
    while (cio_kbhit()) {
      cio_getch();
      n++;
    }
    return n;
  }
  std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; i++) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
  std::string msb() { return msb_read(root); }
  // The same lines with Linux line ends.
  static std::string lf(std::string s) {
    std::erase(s, '\r');
    return s;
  }
};

TEST_F(PagerTest, Type20PagesTwentyLinesAtATime) {
  struct {
    const char* what;
    std::string file;
    int prompts;
    std::string last;  // the text of the last line shown
  } cases[] = {
      {"30 lines: 20, prompt, 10, prompt", lines(1, 30), 2, "line 30"},
      {"20 lines: one prompt at the page end", lines(1, 20), 1, "line 20"},
      {"one line without a carriage return: no prompt", "only line", 0, "only line"},
      {"a NUL ends the paging", "shown\r\nshown too" + std::string(1, '\0') + "hidden\r\n", 0, "shown too"},
      {"30 lines ended by bare line feeds", lf(lines(1, 30)), 2, "line 30"},
      {"20 bare line feeds: one prompt", lf(lines(1, 20)), 1, "line 20"},
  };
  for (const auto& c : cases) {
    dosfile_put("f.txt", c.file);
    cio_clrscr();
    keys(3);
    EXPECT_EQ(pager_type20("f.txt"), 0) << c.what;
    EXPECT_EQ(keys_left(), 3 - c.prompts) << c.what;
    std::string screen;
    for (int r = 0; r < 25; r++) screen += pc_textrow(r) + "\n";
    EXPECT_NE(screen.find(c.last), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(screen.find("hidden"), std::string::npos) << c.what;
  }
  EXPECT_EQ(pager_type20("nosuch.txt"), 1);
}

// Every line starts at column 0 whatever ends the one before it, and a
// CR LF pair ends one line, not two.
TEST_F(PagerTest, Type20LineEnds) {
  struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\nthree\r\n"},
      {"bare line feeds", "one\ntwo\nthree\n"},
      {"mixed", "one\ntwo\r\nthree"},
  };
  for (const auto& c : cases) {
    dosfile_put("f.txt", c.file);
    cio_clrscr();
    keys(1);
    EXPECT_EQ(pager_type20("f.txt"), 0) << c.what;
    EXPECT_EQ(pc_textrow(0), "one") << c.what;
    EXPECT_EQ(pc_textrow(1), "two") << c.what;
    EXPECT_EQ(pc_textrow(2), "three") << c.what;
    keys_left();
  }
  // A full page of bare line feeds shows its twenty lines before the prompt.
  dosfile_put("f.txt", lf(lines(1, 21)));
  cio_clrscr();
  keys(2);
  pager_type20("f.txt");
  for (int r = 0; r < 20; r++) EXPECT_EQ(pc_textrow(r), "line " + std::to_string(r + 1));
  EXPECT_EQ(keys_left(), 1);
}

TEST_F(PagerTest, TypeColoursAndLowerCases) {
  dosfile_put("f.txt", std::string("Hello World/X") + '\x01' + "y\r\nNext\r\n");
  keys(1);
  EXPECT_EQ(pager_type("f.txt"), 0);
  EXPECT_EQ(keys_left(), 0);  // the prompt after the file
  EXPECT_EQ(pc_textrow(0), "hello world/x.y");
  EXPECT_EQ(pc_textrow(1), "next");  // the line feed of the pair is dropped
  auto attr = [](int col) { return pc_text_cell(col, 0) >> 8 & 0x0F; };
  EXPECT_EQ(attr(0), 14);   // yellow from the start
  EXPECT_EQ(attr(5), 14);   // the blank sets yellow again
  EXPECT_EQ(attr(11), 7);   // '/' turns grey, and the grey stays
  EXPECT_EQ(attr(12), 7);
  EXPECT_EQ(attr(13), 4);   // the unprintable byte is a red '.'
  EXPECT_EQ(attr(14), 4);
  EXPECT_EQ(pager_type("nosuch.txt"), 1);
}

TEST_F(PagerTest, TypePromptsEveryTwelveLines) {
  dosfile_put("f.txt", lines(1, 24));
  keys(4);
  pager_type("f.txt");
  EXPECT_EQ(keys_left(), 1);  // after lines 12 and 24, and after the file
}

TEST_F(PagerTest, VtypeStopsOnEscAndWaitsOnlyWhenAsked) {
  dosfile_put("f.txt", lines(1, 30));
  keys(3);
  EXPECT_EQ(pager_vtype("f.txt", 0), 0);
  EXPECT_EQ(keys_left(), 0);  // the polls took the keys, nothing stopped it
  cio_clrscr();
  pc_bios_pushkey(0x011B);
  EXPECT_EQ(pager_vtype("f.txt", 1), 0);
  EXPECT_EQ(pc_textrow(0), "");
  EXPECT_EQ(pager_vtype("nosuch.txt", 1), 1);
}

TEST_F(PagerTest, ViewDocPageSearchOrderAndRecords) {
  dosfile_put("c:/qobos.cfg", "begin path\nhelp= c:/docs\nend.\n");
  std::filesystem::create_directories(at("c/docs"));
  dosfile_put("c:/docs/inhelp.txt", "from the help folder\r\n");
  dosfile_put("here.txt", "from the current folder\r\n");
  EXPECT_EQ(VIEWDOCPAGE("inhelp.txt"), 0);
  EXPECT_EQ(pc_textrow(0), "from the help folder");
  cio_clrscr();
  EXPECT_EQ(VIEWDOCPAGE("here.txt"), 0);
  EXPECT_EQ(pc_textrow(0), "from the current folder");
  std::string log = msb();
  EXPECT_NE(log.find("{Viewing document page:"), std::string::npos) << log;
  EXPECT_NE(log.find("c:/docs/here.txt"), std::string::npos) << log;  // the first path tried
  EXPECT_NE(log.find("}"), std::string::npos) << log;
  cio_clrscr();
  EXPECT_EQ(VIEWDOCPAGE("nowhere.txt"), 1);
  EXPECT_NE(pc_textrow(0).find("VIEWDOCPAGE: Couldn't find document anywhere(nowhere.txt)."), std::string::npos)
      << pc_textrow(0);
}

TEST_F(PagerTest, ViewDocPageWithoutConfiguration) {
  dosfile_put("here.txt", "found\r\n");
  EXPECT_EQ(VIEWDOCPAGE("here.txt"), 0);
  EXPECT_EQ(pc_textrow(0), "found");
}

// Without a "help" entry the first place is the current folder: a page name
// never reaches the host's root.
TEST_F(PagerTest, ViewDocPageWithoutHelpNeverLooksAtTheRoot) {
  EXPECT_EQ(VIEWDOCPAGE("etc/passwd"), 1);
  EXPECT_NE(pc_textrow(0).find("Couldn't find document anywhere(etc/passwd)."), std::string::npos)
      << pc_textrow(0);
  EXPECT_NE(msb().find("./etc/passwd"), std::string::npos) << msb();
}

// A path that does not fit is refused; a cut one would name another file.
TEST_F(PagerTest, ViewDocPageRefusesAPathThatDoesNotFit) {
  std::string folders;
  for (int i = 0; i < 100; i++) folders += "s/";
  std::filesystem::create_directories(at(folders));
  const std::string longest = folders + std::string(53, 'f');  // "./" and it: 255 characters
  dosfile_put(longest.c_str(), "the longest page\r\n");
  EXPECT_EQ(VIEWDOCPAGE(longest.c_str()), 0);
  EXPECT_EQ(pc_textrow(0), "the longest page");
  struct {
    const char* cfg;
    std::string page;
  } cases[] = {
      {nullptr, longest + "g"},
      {nullptr, longest + "/../../x.txt"},  // cut, it names the longest page
      {"begin path\nhelp= .\nend.\n", longest + "/x"},
  };
  for (const auto& c : cases) {
    if (c.cfg) dosfile_put("c:/qobos.cfg", c.cfg);
    cio_clrscr();
    EXPECT_EQ(VIEWDOCPAGE(c.page.c_str()), 2) << c.page.size();
    EXPECT_EQ(pc_textrow(0).rfind("VIEWDOCPAGE: Path too long(", 0), 0u) << pc_textrow(0);
    EXPECT_EQ(msb().find(c.page), std::string::npos);
  }
}

TEST_F(PagerTest, QobShowReportsUnsupportedFormats) {
  dosfile_put("f.txt", "abc");
  EXPECT_EQ(QOB_SHOW(1, "f.txt"), 0);
  EXPECT_NE(msb().find("QOB_SHOW: Unknown/Unsupported file format."), std::string::npos);
  EXPECT_EQ(pc_textrow(0).find("abc"), std::string::npos);
}

TEST_F(PagerTest, FileToUpperCopiesEveryByte) {
  std::string src = "abc xyz\r\n\xE4\xFF" + std::string(1, '\0') + "q";
  dosfile_put("s.txt", src);
  pager_filetoupper("s.txt", "t.txt");
  EXPECT_EQ(dosfile_get("t.txt"), "ABC XYZ\r\n\xE4\xFF" + std::string(1, '\0') + "Q");
}

TEST_F(PagerTest, FileToUpperEndsTheProgramOnFailure) {
  dosfile_put("s.txt", "a");
  EXPECT_EXIT(pager_filetoupper("nosuch.txt", "t.txt"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(pager_filetoupper("s.txt", "nofolder/t.txt"), ::testing::ExitedWithCode(2), "");
}

// The copy is written whole: a disk that fills part way ends the program as a
// target that cannot be made does, and the old file stays with nothing beside
// it; a link at the target is replaced, the file it led to untouched.
TEST_F(PagerTest, FileToUpperWritesItsTargetWhole) {
  std::string src;
  for (int i = 0; i < 300; i++) src += static_cast<char>('a' + i % 26);
  dosfile_put("s.txt", src);
  dosfile_put("t.txt", "old");
  const std::vector<std::string> before = folder_names(root);
  EXPECT_EXIT(
      {
        pc_set_freespace(100);
        pager_filetoupper("s.txt", "t.txt");
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(dosfile_get("t.txt"), "old");
  EXPECT_EQ(folder_names(root), before) << "a temporary file is left";

  dosfile_put("victim.txt", "keep me");
  ASSERT_EQ(unlink(at("t.txt").c_str()), 0);
  ASSERT_EQ(symlink(at("victim.txt").c_str(), at("t.txt").c_str()), 0);
  pager_filetoupper("s.txt", "t.txt");
  EXPECT_EQ(dosfile_get("victim.txt"), "keep me");
  struct stat st;
  ASSERT_EQ(lstat(at("t.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  std::string upper = src;
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  EXPECT_EQ(dosfile_get("t.txt"), upper);
  EXPECT_EQ(pc_tmpfiles_open(), 0);
}

}  // namespace
