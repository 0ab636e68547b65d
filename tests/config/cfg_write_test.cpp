// The configuration writer as (file before, edit) -> file after, its failures, and the group listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Checks the configuration writer by putting a file on the test's drive C:, making an edit and
// comparing the whole file afterwards, so a stray blank or line end fails a case too. The standard
// build names the file to cfg_write and the converter build does not; tests that cover both switch
// the global qobsys.build, which the fixture puts back. strays() shows whether an edit, done or
// failed, left a temporary file behind. Further tests cover two writing processes, links, failed
// rewrites, very long lines, the byte-level insert and delete, and the group listing.
class CfgWriteTest : public QobTest {
 protected:
  void TearDown() override {
    // The build is global state: left on the converter, it would change the lookups of whichever
    // test runs next in this process.
    qobsys.build = kBuildStandard;
    QobTest::TearDown();
  }
  // Entries of the drive folder C: other than the configuration file: left-over temporary files.
  int strays() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(at("c")))
      if (e.path().filename() != "qobos.cfg" && e.path().filename() != "qobos.cfg.lock") n++;  // the lock file stays
    return n;
  }
};

// Two programs setting variables at once: every edit of both is kept.
TEST_F(CfgWriteTest, TwoProgramsSettingAtOnceKeepEveryEdit) {
  // The group is there before the fork, so both children add variables to the same group instead
  // of each making one.
  dosfile_put("c:/qobos.cfg", "rem x\nbegin g\nend.\n");
  constexpr int kEdits = 40;
  pid_t kids[2];
  for (int k = 0; k < 2; k++) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      // Failures are counted, not asserted, since a child's test results never reach the parent.
      // The count travels as the exit status, where at most 40 fits in the byte available.
      int failed = 0;
      for (int i = 0; i < kEdits; i++) {
        std::string name = "p" + std::to_string(k) + "_" + std::to_string(i);
        if (cfg_set("g", name.c_str(), "v") != 0) failed++;
      }
      // _exit leaves at once, so the child neither runs the rest of the tests nor flushes output
      // buffers copied from the parent.
      _exit(failed);
    }
  }
  for (pid_t kid : kids) {
    int st = 0;
    ASSERT_EQ(waitpid(kid, &st, 0), kid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  }
  int kept = 0;
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < kEdits; i++) {
      // The names run from "p0_0=" to "p1_39=", all different. An edit overwritten by the other
      // process is therefore a missing name, and kept falls below 80.
      std::string var = "p" + std::to_string(k) + "_" + std::to_string(i) + "=";
      const char* v = cfg_get("g", var.c_str());
      kept += v && std::string(v) == "v";
    }
  EXPECT_EQ(kept, 2 * kEdits) << dosfile_get("c:/qobos.cfg");
}

// A configuration that is a link: the file it leads to gets the edit, with its
// temporary file beside it, and the link stays.
TEST_F(CfgWriteTest, LinkedConfigurationIsEditedWhereItLeads) {
  std::filesystem::create_directories(at("shared"));
  std::filesystem::create_directories(at("c"));
  ASSERT_TRUE(file_write(at("shared/mine.cfg"), "begin g\nn= 1\nend.\n"));
  // A relative link target counts from the folder of the link, here c, so it leads to
  // shared/mine.cfg.
  ASSERT_EQ(symlink("../shared/mine.cfg", at("c/qobos.cfg").c_str()), 0);
  // The second round edits what the first one left: n goes from 1 to 2, then from 2 to 3.
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    std::string v = b == kBuildStandard ? "2" : "3";
    int r = b == kBuildStandard ? cfg_write("c:/qobos.cfg", "g", "n", v.c_str()) : cfg_write("g", "n", v.c_str());
    EXPECT_EQ(r, 0) << b;
    EXPECT_TRUE(std::filesystem::is_symlink(at("c/qobos.cfg"))) << b;
    std::string s;
    ASSERT_TRUE(file_read(at("shared/mine.cfg"), s));
    EXPECT_EQ(s, "begin g\nn= " + v + "\nend.\n") << b;
    EXPECT_EQ(strays(), 0);
    EXPECT_EQ(pc_tmpfiles_open(), 0);
  }
  // strays() looks only in the folder of the link, so the folder of the real file is searched
  // separately; only the file and its lock may be there.
  for (const auto& e : std::filesystem::directory_iterator(at("shared")))
    EXPECT_TRUE(e.path().filename() == "mine.cfg" || e.path().filename() == "mine.cfg.lock") << e.path();
}

TEST_F(CfgWriteTest, EditsAsTheirBytes) {
  // A result of 0 also covers edits with nothing to do, such as removing a variable that is not
  // there; 2 is a refusal, and after then equals before. Names match as whole words: "n=old" is
  // one word and not "n=", so that case gains a new line "n= new" above the old one.
  struct {
    qobbuild build;
    const char* before;
    const char* group;
    const char* name;
    const char* value;
    int result;
    const char* after;
  } cases[] = {
      // A new group: behind a leading "rem ", else at the start, never inside a group.
      {kBuildStandard, "rem x\nbegin a\nend.\n", "g", "n", "v", 0, "rem begin g\nn= v\nend.\nx\nbegin a\nend.\n"},
      {kBuildStandard, "begin preferences\nx= 1\nend.\n", "g", "n", "v", 0,
       "begin g\nn= v\nend.\nbegin preferences\nx= 1\nend.\n"},
      {kBuildStandard, "remark\n", "g", "n", "v", 0, "begin g\nn= v\nend.\nremark\n"},
      {kBuildStandard, "ab", "g", "n", "v", 2, "ab"},
      {kBuildStandard, "begin a\nend.\n", "g", "n", "", 0, "begin a\nend.\n"},
      // Replacing a value, whatever the blanks behind the '='.
      {kBuildStandard, "begin g\nn= old\nend.\n", "g", "n", "new", 0, "begin g\nn= new\nend.\n"},
      {kBuildStandard, "begin g\nn=   old\nend.\n", "g", "n", "new", 0, "begin g\nn= new\nend.\n"},
      {kBuildStandard, "begin g\nn=old\nend.\n", "g", "n", "new", 0, "begin g\nn= new\nn=old\nend.\n"},
      {kBuildStandard, "begin g\nn= \"a b\";\nend.\n", "g", "n", "new", 0, "begin g\nn= new\nend.\n"},
      {kBuildStandard, "begin a\nn= 1\nend.\nbegin b\nn= 2\nend.\n", "b", "n", "3", 0,
       "begin a\nn= 1\nend.\nbegin b\nn= 3\nend.\n"},
      // A variable without a value keeps the group's closing word.
      {kBuildStandard, "begin g\nn=\nend.\n", "g", "n", "v", 0, "begin g\nn= v\nend.\n"},
      {kBuildStandard, "begin g\nn= end\n", "g", "n", "v", 0, "begin g\nn= v end\n"},
      // A missing variable goes on its own line behind the group name; also without "end.".
      {kBuildStandard, "begin g\nm= 1\nend.\n", "g", "n", "v", 0, "begin g\nn= v\nm= 1\nend.\n"},
      {kBuildStandard, "begin g\nm= 1\n", "g", "n", "v", 0, "begin g\nn= v\nm= 1\n"},
      {kBuildStandard, "begin g\nn= 1", "g", "n", "2", 0, "begin g\nn= 2"},
      {kBuildStandard, "begin g\nend.\n", "g", "n", "", 0, "begin g\nend.\n"},
      // Removing a variable removes its whole line, or only its words where the line holds more.
      {kBuildStandard, "begin g\nm= 1\nn= old\nk= 2\nend.\n", "g", "n", "", 0, "begin g\nm= 1\nk= 2\nend.\n"},
      {kBuildStandard, "begin g\r\n  n= old  \r\nend.\r\n", "g", "n", "", 0, "begin g\r\nend.\r\n"},
      {kBuildStandard, "begin g n= v end.", "g", "n", "", 0, "begin g  end."},
      {kBuildStandard, "begin g\nn=\nend.\n", "g", "n", "", 0, "begin g\nend.\n"},
      // Texts that would not read back as one word are refused.
      {kBuildStandard, "begin g\nn= 1\nend.\n", "g", "n", "a b", 2, "begin g\nn= 1\nend.\n"},
      {kBuildStandard, "begin g\nn= 1\nend.\n", "g", "n m", "1", 2, "begin g\nn= 1\nend.\n"},
      {kBuildStandard, "begin g\nn= 1\nend.\n", "g", "n", "\"q", 2, "begin g\nn= 1\nend.\n"},
      // Converter build: an empty value leaves a lone blank, and missing ones are added for it too.
      {kBuildConverter, "begin g\nn= old\nend.\n", "g", "n", "", 0, "begin g\nn= \nend.\n"},
      {kBuildConverter, "begin g\nn= \"a b\"\nend.\n", "g", "n", "c", 0, "begin g\nn= c b\"\nend.\n"},
      {kBuildConverter, "rem x\n", "g", "n", "", 0, "rem begin g\nn= \nend.\nx\n"},
      {kBuildConverter, "begin g\nend.\n", "g", "n", "", 0, "begin g\nn= \nend.\n"},
      {kBuildConverter, "begin g\nn=  1\nend.\n", "g", "n", "2", 0, "begin g\nn= 2\nend.\n"},
  };
  for (auto& c : cases) {
    qobsys.build = c.build;
    // The converter build's opens add to the counts in qobstdio, so they start afresh for each
    // case.
    qobstdio_reset();
    dosfile_put("c:/qobos.cfg", c.before);
    int r = c.build == kBuildConverter ? cfg_write(c.group, c.name, c.value)
                                       : cfg_write("c:/qobos.cfg", c.group, c.name, c.value);
    EXPECT_EQ(r, c.result) << c.before << " | " << c.name << "=" << c.value;
    EXPECT_EQ(dosfile_get("c:/qobos.cfg"), c.after) << c.before << " | " << c.name << "=" << c.value;
    EXPECT_EQ(strays(), 0);
    // What was written reads back.
    if (c.result == 0 && c.value[0]) {
      // Refused edits and empty values are left out, as they leave no new value to look up. The
      // writer takes the bare name, the lookup wants it with its '='.
      std::string var = std::string(c.name) + "=";
      EXPECT_STREQ(cfg_get(c.group, var.c_str()), c.value) << c.before;
    }
  }
}

TEST_F(CfgWriteTest, NewGroupInTheDefaultFile) {
  ASSERT_EQ(qobapp_defaultcfg(), 0);
  std::string before = dosfile_get("c:/qobos.cfg");
  // The expected text below depends on this start: the new group goes in at offset 4, behind "rem
  // ", and the rest of the old file follows it.
  ASSERT_EQ(before.substr(0, 4), "rem ");
  EXPECT_EQ(cfg_set("g", "n", "v"), 0);
  EXPECT_EQ(dosfile_get("c:/qobos.cfg"), "rem begin g\nn= v\nend.\n" + before.substr(4));
  EXPECT_STREQ(cfg_get("g", "n="), "v");
  EXPECT_EQ(qobapp_cfgstate(), 0) << "the marker line is still there";
}

TEST_F(CfgWriteTest, TheGroupIsEditedInTheFileItWasFoundIn) {
  dosfile_put("qobos.cfg", "begin g\nn= 1\nend.\n");
  EXPECT_EQ(cfg_set("g", "n", "2"), 0);
  EXPECT_EQ(dosfile_get("qobos.cfg"), "begin g\nn= 2\nend.\n");
  // The edit must not create a second file on C:, because a lookup would prefer that one to the
  // file in the current folder.
  EXPECT_EQ(dosfile_get("c:/qobos.cfg"), "<missing>");
  dos_remove("qobos.cfg");
  // With no file in either place the call reports 1 and does not make one.
  EXPECT_EQ(cfg_set("g", "n", "2"), 1);
  EXPECT_EQ(cfg_write("c:/none.cfg", "g", "n", "2"), 1);
}

TEST_F(CfgWriteTest, FailedRewriteLeavesTheOldFileWhole) {
  // The value alone is 5000 bytes, so a rewritten copy cannot fit into the 10 bytes left free in
  // the first round.
  std::string before = "rem x\nbegin g\nn= " + std::string(5000, 'o') + "\nend.\n";
  for (int fault = 0; fault < 2; fault++) {
    dosfile_put("c:/qobos.cfg", before);
    if (fault == 0) pc_set_freespace(10);  // a full disk
    if (fault == 1) chmod(at("c/qobos.cfg").c_str(), 0444);
    // The four edits take the different ways through the writer: replace a value, remove a
    // variable, add a variable, add a group. Each must fail before the old file is touched.
    EXPECT_EQ(cfg_write("c:/qobos.cfg", "g", "n", "new"), 2) << fault;
    EXPECT_EQ(cfg_write("c:/qobos.cfg", "g", "n", ""), 2) << fault;
    EXPECT_EQ(cfg_write("c:/qobos.cfg", "g", "m", "v"), 2) << fault;
    EXPECT_EQ(cfg_write("c:/qobos.cfg", "h", "n", "v"), 2) << fault;
    EXPECT_EQ(cfg_fileinsert("c:/qobos.cfg", 0, "x"), 1) << fault;
    // Both limits are lifted whatever the round, so that the next round can write its starting
    // file.
    pc_set_freespace(-1);
    chmod(at("c/qobos.cfg").c_str(), 0644);
    EXPECT_EQ(dosfile_get("c:/qobos.cfg"), before) << fault;
    EXPECT_EQ(strays(), 0) << fault;
  }
}

TEST_F(CfgWriteTest, MegabyteLines) {
  // 1 << 20 is 1048576 bytes, in one word without a blank, far beyond the 255 characters a lookup
  // returns. The edits must still carry such words over whole.
  std::string big(1 << 20, 'x');
  dosfile_put("c:/qobos.cfg", "rem " + big + "\nbegin g\nn= " + big + "\nend.\n");
  EXPECT_EQ(cfg_write("c:/qobos.cfg", "g", "n", "v"), 0);
  EXPECT_EQ(dosfile_get("c:/qobos.cfg"), "rem " + big + "\nbegin g\nn= v\nend.\n");
  EXPECT_EQ(cfg_write("c:/qobos.cfg", "h", "m", "w"), 0);
  // The new group lands behind "rem ", which pushes the long word onto the line after "end.".
  EXPECT_EQ(dosfile_get("c:/qobos.cfg"), "rem begin h\nm= w\nend.\n" + big + "\nbegin g\nn= v\nend.\n");
  EXPECT_EQ(cfg_write("c:/qobos.cfg", "g", "n", ""), 0);
  EXPECT_EQ(dosfile_get("c:/qobos.cfg"), "rem begin h\nm= w\nend.\n" + big + "\nbegin g\nend.\n");
  // A lookup cuts values at 255 characters, so 300 would not read back whole and is refused.
  EXPECT_EQ(cfg_write("c:/qobos.cfg", "g", "n", std::string(300, 'v').c_str()), 2);
}

TEST_F(CfgWriteTest, InsertAndDeleteBytes) {
  struct {
    bool insert;
    // Only deletions use count, and only insertions use text.
    long offset, count;
    const char* text;
    int result;
    const char* after;
  } cases[] = {
      {true, 0, 0, "<", 0, "<abcdef"},   {true, 6, 0, ">", 0, "abcdef>"}, {true, 3, 0, "--", 0, "abc--def"},
      {true, 7, 0, "x", 1, "abcdef"},    {false, 1, 2, "", 0, "adef"},    {false, 4, 10, "", 0, "abcd"},
      {false, 6, 1, "", 0, "abcdef"},    {false, 7, 1, "", 1, "abcdef"},  {true, -1, 0, "x", 1, "abcdef"},
  };
  for (auto& c : cases) {
    dosfile_put("c:/f.txt", "abcdef");
    // The file is 6 bytes long: offset 6 is its end and still valid, while 7 and -1 give 1 and
    // change nothing. A count past the end is cut there, so deleting 10 bytes from offset 4 leaves
    // "abcd".
    int r = c.insert ? cfg_fileinsert("c:/f.txt", c.offset, c.text) : cfg_filedelete("c:/f.txt", c.offset, c.count);
    EXPECT_EQ(r, c.result) << c.insert << " " << c.offset;
    EXPECT_EQ(dosfile_get("c:/f.txt"), c.after) << c.insert << " " << c.offset;
  }
  EXPECT_EQ(cfg_fileinsert("c:/missing.txt", 0, "x"), 1);
  EXPECT_EQ(dosfile_get("c:/missing.txt"), "<missing>");
}

TEST_F(CfgWriteTest, GroupListing) {
  struct {
    const char* cfg;
    const char* group;
    // The number of names found, 0 for an empty group and -1 when the group is not found. The
    // second case shows that a plain "end" does not close the listing: it runs on to "end." and
    // takes c from the next group.
    int result;
    const char* names;  // joined with ','
  } cases[] = {
      {"begin drives a= x b= y end. begin other c= z end.", "drives", 2, "a,b"},
      {"begin drives a= x end begin other c= z end. d= w", "drives", 2, "a,c"},
      {"begin drives = x v= y= end.", "drives", 3, ",v,y"},
      {"begin drives a= x", "drives", 1, "a"},
      {"begin Drives a= x end.", "drives", -1, ""},
      {"begin drives end.", "drives", 0, ""},
  };
  for (auto& c : cases) {
    dosfile_put("c:/qobos.cfg", c.cfg);
    char* names[4] = {};
    int r = cfg_readsection(c.group, names, 4);
    EXPECT_EQ(r, c.result) << c.cfg;
    std::string joined;
    // A result of -1 skips the loop, and the second bound keeps it inside the array should the
    // count exceed the capacity.
    for (int i = 0; i < r && i < 4; i++) {
      if (i) joined += ",";
      joined += names[i];
      // The names are allocated for the caller, who has to free each one.
      free(names[i]);
    }
    EXPECT_EQ(joined, c.names) << c.cfg;
  }
  // A full array: the count of the group's names, only the first capacity stored.
  dosfile_put("c:/qobos.cfg", "begin drives a= 1 b= 2 c= 3 end.");
  // The array has one slot more than the capacity passed, so a write beyond the second name would
  // show in names[2].
  char* names[3] = {nullptr, nullptr, nullptr};
  EXPECT_EQ(cfg_readsection("drives", names, 2), 3);
  EXPECT_STREQ(names[0], "a");
  EXPECT_STREQ(names[1], "b");
  EXPECT_EQ(names[2], nullptr);
  free(names[0]);
  free(names[1]);
  dos_remove("c:/qobos.cfg");
  EXPECT_EQ(cfg_readsection("drives", names, 2), -1);
}

}  // namespace
