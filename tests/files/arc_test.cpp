// Binary archives: the exact index and data files, round trips, and indexes that try to leave their folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../../fuzz/arc_fuzz.h"
#include "conlog.h"
#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

class ArcTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    // The index carries a date line, so the clock is fixed to make the files comparable byte for
    // byte.
    pc_set_rtc(2026, 12, 30, 7, 29, 54);
  }
  // A test may end with the converter build selected, and the next one expects the standard build.
  void TearDown() override {
    qobsys.build = kBuildStandard;
    QobTest::TearDown();
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and is
  // reported as failed.
  void put(const std::string& rel, const std::string& bytes) { ASSERT_TRUE(file_write(at(rel), bytes)) << rel; }
  // The marker keeps a missing file apart from an empty one, since an empty member is a valid
  // result here.
  std::string get(const std::string& rel) {
    std::string b;
    return file_read(at(rel), b) ? b : "<missing>";
  }
  // Builds the whole text of an index as arc_write should produce it. The entries go in as lines
  // of name, offset and length, both numbers in hexadecimal; the defaults for version and library
  // are those of the standard build.
  static std::string index(const char* source, const std::string& entries, const char* version = "v1.2",
                           const char* lib = "0.620500") {
    return std::string(";QOBOS binary archive ") + version + "\nSource= \"" + source + "\"\nArchiver= QOBOS " + lib +
           "\nDate= Wed Dec 30 07:29:54 2026\n\nSubtype= none\n^list\n" + entries + "^liste\n;End of archive file.\n";
  }
};

TEST_F(ArcTest, WritesTheExactIndexAndDataInBothBuilds) {
  put("a.txt", "0123456789");
  put("b.txt", "");
  put("c.txt", "abcde");
  mkdir(at("out").c_str(), 0777);
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    conlog_start();
    EXPECT_EQ(arc_write("out/arch", "*.txt", 1), 0);
    EXPECT_EQ(conlog_take(), "a.txt\nb.txt\nc.txt\n");
    bool conv = b == kBuildConverter;
    // a.txt fills bytes 0 to 9, so the next offset is a, which is 10. The empty b.txt takes no
    // room, and c.txt therefore starts at a as well.
    EXPECT_EQ(get("out/arch.ctr"), index("*.txt", "a.txt 0 a\nb.txt a 0\nc.txt a 5\n", conv ? "v1.1" : "v1.2",
                                         conv ? "0.620400" : "0.620500"));
    EXPECT_EQ(get("out/arch.bin"), "0123456789abcde");
    conlog_start();
    EXPECT_EQ(arc_write("out/quiet", "*.txt", 0), 0);
    EXPECT_EQ(conlog_take(), "") << "verbose 0 names no member";
  }
}

// An archive without members is still a success: the index has its full frame and the data file
// exists with no bytes.
TEST_F(ArcTest, PatternThatMatchesNothing) {
  EXPECT_EQ(arc_write("arch", "*.none", 0), 0);
  EXPECT_EQ(get("arch.ctr"), index("*.none", ""));
  EXPECT_EQ(get("arch.bin"), "");
}

// The pattern matches the old arch.ctr too. Were it packed, the archive would hold a copy of its
// own former index.
TEST_F(ArcTest, NeverPacksItsOwnFiles) {
  put("m.dat", "member");
  put("arch.ctr", "old index");
  EXPECT_EQ(arc_write("arch", "*.*", 0), 0);
  EXPECT_EQ(get("arch.ctr"), index("*.*", "m.dat 0 6\n"));
  EXPECT_EQ(get("arch.bin"), "member");
}

TEST_F(ArcTest, RoundTripIntoAnotherFolder) {
  // 70000 bytes is more than 16 bits can count, so the length of this member and the offset of the
  // one after it both need wider numbers.
  std::string big(70000, '\0');
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 31 + i / 256);
  put("one.bin", big);
  put("two.txt", "second");
  put("empty", "");
  EXPECT_EQ(arc_write("arch", "*.*", 0), 0);
  mkdir(at("dest").c_str(), 0777);
  // The older file is longer than the member, so its tail would show if extraction wrote over it
  // without cutting it off.
  put("dest/two.txt", "an older file of that name");
  ASSERT_EQ(chdir(at("dest").c_str()), 0);
  conlog_start();
  // Members land in the current folder, not beside the archive.
  EXPECT_EQ(arc_extract("../arch", 0), 0);
  EXPECT_EQ(conlog_take(), "empty\none.bin\ntwo.txt\n");
  EXPECT_EQ(get("dest/one.bin"), big);
  EXPECT_EQ(get("dest/two.txt"), "second");
  EXPECT_EQ(get("dest/empty"), "");
  conlog_start();
  EXPECT_EQ(arc_list("../arch", 1), 0);
  // The listing gives sizes in decimal although the index holds them in hexadecimal.
  EXPECT_EQ(conlog_take(), "empty 0 bytes\none.bin 70000 bytes\ntwo.txt 6 bytes\n");
  conlog_start();
  EXPECT_EQ(arc_list("../arch", 0), 0);
  EXPECT_EQ(conlog_take(), "");
}

TEST_F(ArcTest, HostileIndexWritesNothingOutsideItsFolder) {
  mkdir(at("work").c_str(), 0777);
  put("work/arc.bin", "xyz");
  // The first names carry a path, a drive or a backslash, or are the dot folders. The last lines
  // test the range against 3 bytes of data: offset 3 is already past the end, 4 bytes are too
  // many, and ffffffffffffffff + 2 wraps to 1 in 64 bits, so a check on the plain sum would let it
  // pass.
  put("work/arc.ctr", index("*", "../x 0 1\n/tmp/qobos-arc-x 0 1\nc:x 0 1\nd:\\x 0 1\na\\b 0 1\n. 0 1\n.. 0 1\n"
                                 "past 3 1\nlong 0 4\nwrap ffffffffffffffff 2\nok 0 3\n"));
  ASSERT_EQ(chdir(at("work").c_str()), 0);
  conlog_start();
  // The result 2 reports the refusals, but they do not stop the run: ok comes last in the list and
  // is still extracted.
  EXPECT_EQ(arc_extract("arc", 0), 2);
  std::string out = conlog_take();
  EXPECT_NE(out.find("Member name ../x refused"), std::string::npos) << out;
  EXPECT_NE(out.find("Member past refused: it lies outside the data file."), std::string::npos) << out;
  EXPECT_EQ(get("work/ok"), "xyz");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(at("work"))) {
    std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "arc.bin" || n == "arc.ctr" || n == "ok") << n;
    entries++;
  }
  EXPECT_EQ(entries, 3);
  // These are the names that the refused members would leave one folder up if only part of each
  // name were respected.
  for (const char* outside : {"x", "c", "d", "b"}) EXPECT_FALSE(std::filesystem::exists(at(outside))) << outside;
  EXPECT_FALSE(std::filesystem::exists("/tmp/qobos-arc-x"));
}

TEST_F(ArcTest, NeverWritesThroughALinkOrIntoAFolder) {
  put("victim", "keep me");
  put("arc.bin", "newdata");
  put("arc.ctr", index("*", "link 0 3\ndir 3 4\n"));
  ASSERT_EQ(symlink("victim", at("link").c_str()), 0);
  mkdir(at("dir").c_str(), 0777);
  conlog_start();
  // Only dir causes the 2: a folder cannot be replaced by a file. The link counts as a normal
  // member and receives its 3 bytes.
  EXPECT_EQ(arc_extract("arc", 0), 2);
  conlog_take();
  EXPECT_EQ(get("victim"), "keep me");
  struct stat st;
  ASSERT_EQ(lstat(at("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself is replaced";
  EXPECT_EQ(get("link"), "new");
  EXPECT_TRUE(std::filesystem::is_directory(at("dir")));
  EXPECT_TRUE(std::filesystem::is_empty(at("dir")));
}

// The end word is recognised in any case and even with numbers after it like a member's, so b,
// which follows it, is neither listed nor extracted.
TEST_F(ArcTest, EndWordInCapitalsEndsTheList) {
  put("arc.bin", "abc");
  put("arc.ctr", index("*", "a 0 1\n^LISTE 1 1\nb 2 1\n"));
  conlog_start();
  EXPECT_EQ(arc_list("arc", 1), 0);
  EXPECT_EQ(conlog_take(), "a 1 bytes\n");
  EXPECT_EQ(arc_extract("arc", 0), 0);
  EXPECT_EQ(get("a"), "a");
  EXPECT_EQ(get("b"), "<missing>");
}

// Entries are handled as they are read, so those before the damage are already on disk when the
// result 2 comes back. An index without a list counts as empty and succeeds, whereas a number with
// 0x in front or a name of 300 characters is damage.
TEST_F(ArcTest, DamagedIndexes) {
  struct {
    std::string ctr;
    int list, extract;
    const char* made;  // the members extracted before the damage
  } cases[] = {
      {"no list at all", 0, 0, ""},
      {"^list a 0 1 b 1", 2, 2, "a"},
      {"^list a 0x1 1", 2, 2, ""},
      {"^list a 0 1 b 1 2", 0, 0, "ab"},  // no end lines: the end of the file ends the list
      {"^list " + std::string(300, 'n') + " 0 1", 2, 2, ""},
  };
  put("arc.bin", "xyz");
  for (auto& c : cases) {
    put("arc.ctr", c.ctr);
    conlog_start();
    EXPECT_EQ(arc_list("arc", 0), c.list) << c.ctr;
    EXPECT_EQ(arc_extract("arc", 0), c.extract) << c.ctr;
    conlog_take();
    std::string made;
    // unlink both shows whether the member was made and removes it, so the next case starts
    // without it.
    for (const char* m : {"a", "b"})
      if (unlink(at(m).c_str()) == 0) made += m;
    EXPECT_EQ(made, c.made) << c.ctr;
  }
  // An archive that cannot be opened gives 1, distinct from the 2 for one that is damaged.
  EXPECT_EQ(arc_extract("missing", 0), 1);
  EXPECT_EQ(arc_list("missing", 1), 1);
}

TEST_F(ArcTest, MemberThatCannotBeOpenedStopsTheWriter) {
  mkdir(at("sub").c_str(), 0777);
  put("sub/a.txt", "aaa");
  put("a.txt", "top");  // found in sub/, opened by its name here
  put("sub/b.txt", "bbb");
  conlog_start();
  EXPECT_EQ(arc_write("arch", "sub/*.txt", 0), 2);
  std::string out = conlog_take();
  EXPECT_NE(out.find("Cannot open b.txt, the archive ends before it."), std::string::npos) << out;
  std::string ctr = get("arch.ctr");
  EXPECT_NE(ctr.find("^list\na.txt 0 3\n"), std::string::npos) << ctr;
  // The missing end line marks the index as cut short, yet the members stored before the failure
  // remain listed and their data is kept.
  EXPECT_EQ(ctr.find("^liste"), std::string::npos) << ctr;
  EXPECT_EQ(get("arch.bin"), "top");
}

TEST_F(ArcTest, ArchiveThatCannotBeCreated) {
  conlog_start();
  EXPECT_EQ(arc_write("nofolder/arch", "*.*", 0), 1);
  EXPECT_NE(conlog_take().find("Cannot create the archive nofolder/arch."), std::string::npos);
}

// Spaces separate the fields of an entry, so this name would be read back as a member called two
// with the offset words. The other files are still packed, and the result 2 tells that something
// was left out.
TEST_F(ArcTest, NamesTheIndexCannotCarryAreLeftOutAndSaid) {
  put("two words", "x");
  put("fine", "y");
  conlog_start();
  EXPECT_EQ(arc_write("arch", "*", 0), 2);
  EXPECT_NE(conlog_take().find("Cannot store the name two words in an archive"), std::string::npos);
  EXPECT_EQ(get("arch.ctr"), index("*", "fine 0 1\n"));
}

// A write that fails part-way (a full disk) says so and leaves the old archive
// whole: both files are put in place only once both are complete.
TEST_F(ArcTest, FullDiskKeepsTheOldArchiveAndSaysTheWriteFailed) {
  put("m0.dat", std::string(3000, 'm'));
  put("m1.dat", std::string(3000, 'n'));
  put("arch.ctr", "old index");
  put("arch.bin", "old data");
  // Each member has 3000 bytes, so room for 100 runs out within the first and room for 4000 within
  // the second, after one member has gone through whole.
  for (long long room : {100LL, 4000LL}) {
    pc_set_freespace(room);
    conlog_start();
    EXPECT_EQ(arc_write("arch", "*.dat", 0), 3) << room;
    std::string out = conlog_take();
    EXPECT_NE(out.find("Cannot write the archive arch."), std::string::npos) << out;
    // A failed write must not be blamed on the member being read, which is why it has its own
    // result, 3, and its own message.
    EXPECT_EQ(out.find("Cannot read"), std::string::npos) << out;
    EXPECT_EQ(get("arch.ctr"), "old index");
    EXPECT_EQ(get("arch.bin"), "old data");
    EXPECT_EQ(pc_tmpfiles_open(), 0);
  }
  pc_set_freespace(-1);
  // The iterator does not return the dot folders, so any name that starts with a dot here is a
  // left-over temporary file.
  for (const auto& e : std::filesystem::directory_iterator(at("")))
    EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left: " << e.path();
}

TEST_F(ArcTest, WriterReplacesALinkAtItsNamesAndNeverWritesThroughIt) {
  put("victim", "keep me");
  put("a.txt", "abc");
  // Both archive names lead to the same file, so a write through either link would change victim.
  ASSERT_EQ(symlink("victim", at("arch.bin").c_str()), 0);
  ASSERT_EQ(symlink("victim", at("arch.ctr").c_str()), 0);
  EXPECT_EQ(arc_write("arch", "*.txt", 0), 0);
  EXPECT_EQ(get("victim"), "keep me");
  EXPECT_EQ(get("arch.bin"), "abc");
  struct stat st;
  ASSERT_EQ(lstat(at("arch.ctr").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The longest names a folder holds go in and come back out.
TEST_F(ArcTest, LongestNamesRoundTrip) {
  mkdir(at("src").c_str(), 0777);
  mkdir(at("dst").c_str(), 0777);
  // 255 characters is the usual limit for a file name, so a temporary name made by adding to the
  // member's own name would not fit. Such names have to work both when packing and when
  // extracting.
  std::string n248(248, 'l'), n255(255, 'm');
  put("src/" + n248, "248");
  put("src/" + n255, "255");
  ASSERT_EQ(chdir(at("src").c_str()), 0);
  EXPECT_EQ(arc_write("../arch", "*", 0), 0);
  ASSERT_EQ(chdir(at("dst").c_str()), 0);
  EXPECT_EQ(arc_extract("../arch", 0), 0);
  EXPECT_EQ(get("dst/" + n248), "248");
  EXPECT_EQ(get("dst/" + n255), "255");
}

TEST_F(ArcTest, FuzzFixturesReplay) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QOBOS_FIXTURES) + "/fuzz/arc")) {
    std::string b;
    ASSERT_TRUE(file_read(e.path().string(), b));
    EXPECT_EQ(arc_fuzz_one(reinterpret_cast<const uint8_t*>(b.data()), b.size(), root), 0) << e.path();
    seen++;
  }
  // Without a lower limit an empty fixture folder would let this test pass without having replayed
  // anything.
  EXPECT_GE(seen, 5);
}

}  // namespace
