// Configuration lookup: a table of file bytes and lookups, the lookup state, both builds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform.h"
#include "progrun.h"
#include "qobos.h"
#include "dosfiles.h"
#include "qobtest.h"

namespace {

class CfgTest : public QobTest {
 protected:
  void TearDown() override {
    qobsys.build = kBuildStandard;
    QobTest::TearDown();
  }
  // Writes bytes to a DOS path through the platform's mapping.
  static void put(const char* dospath, const std::string& bytes) { dosfile_put(dospath, bytes); }
  std::string msb() { return msb_read(root); }
};

struct LookupCase {
  const char* name;
  std::string file;
  const char* group;
  const char* var;
  std::string want;
  bool logged;   // "?Cannot find specified group" written
};

const LookupCase kLookups[] = {
    {"plain", "begin preferences\nmousecomport= $2\nend.\n", "preferences", "mousecomport=", "$2", false},
    {"no value takes the end word", "begin g\nv=\nend.\n", "g", "v=", "end.", false},
    {"value on the next line", "begin g\nv=\n\n  abc\nend.\n", "g", "v=", "abc", false},
    {"end without dot closes", "begin g\nend\nv= 1\n", "g", "v=", "", false},
    {"begin begin drives", "begin begin drives\nx= 1\nend.\n", "drives", "x=", "", true},
    {"rem line starts a group", "rem begin drives x= 5\n", "drives", "x=", "5", false},
    {"quotes do not hide words", "begin g\na= \"x b= 7\"\nend.\n", "g", "b=", "7\"", false},
    {"blanks around = never match", "begin g\nv = 3\nend.\n", "g", "v=", "", false},
    {"tab before quote reads a word", "begin g\nv=\t\"abc\"\nend.\n", "g", "v=", "\"abc\"", false},
    {"quoted value ends in CR", "begin g\nv= \"abc\"\nend.\n", "g", "v=", "abc\r", false},
    {"quoted value with ;", "begin g\nv= \"abc\"; rest\nend.\n", "g", "v=", "abc", false},
    {"quoted escapes", "begin g\nv= \"a\\nb\\rc\\\"d\\qe\"\nend.\n", "g", "v=", "a\rb\x0e" "c\"d\\qe\r", false},
    {"percent takes the first byte", "rem x\nbegin g\nv= %:/pics\nend.\n", "g", "v=", "r:/pics", false},
    {"group names are case-sensitive", "begin Drives\nx= 1\nend.\n", "drives", "x=", "", true},
    {"missing variable is silent", "begin g\nx= 1\nend.\n", "g", "y=", "", false},
    {"first group of a name wins", "begin g\nend.\nbegin g\nv= 2\nend.\n", "g", "v=", "", false},
    {"first variable wins", "begin g\nv= 1\nv= 2\nend.\n", "g", "v=", "1", false},
    {"group that never ends", "begin g\nx= 1\n", "g", "y=", "", false},
    {"no line end at all", "begin g v= 1 end.", "g", "v=", "1", false},
    {"variable as the very last word", "begin g v=", "g", "v=", "", false},
    {"lone =", "begin g\n=\nv= 4\nend.\n", "g", "v=", "4", false},
    {"quote that never closes", "begin g\nv= \"abc", "g", "v=", "abc\r", false},
    {"NUL byte inside a value", std::string("begin g\nv= a\0b\nend.\n", 20), "g", "v=", "a", false},
    {"empty file", "", "g", "v=", "", true},
    {"over-long value is cut to 255", "begin g\nv= " + std::string(300, 'x') + "\nend.\n", "g", "v=",
     std::string(255, 'x'), false},
    {"over-long quoted value is cut to 255", "begin g\nv= \"" + std::string(300, 'q') + "\"\nend.\n", "g",
     "v=", std::string(255, 'q'), false},
    {"over-long word before the group", std::string(1000, 'w') + " begin g v= ok\n", "g", "v=", "ok", false},
};

TEST_F(CfgTest, LookupTable) {
  for (const LookupCase& c : kLookups) {
    SCOPED_TRACE(c.name);
    put("c:/qobos.cfg", c.file);
    dos_remove("c:/qobos.msb");
    const char* v = cfg_get(c.group, c.var);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v), c.want);
    std::string log = msb();
    std::string line = std::string("?Cannot find specified group(") + c.group + ")";
    EXPECT_EQ(log.find(line) != std::string::npos, c.logged) << log;
  }
}

TEST_F(CfgTest, LookupStateRecordsWhereTheVariableStands) {
  struct {
    std::string file;
    int valuepos, linepos, valuelen;
  } cases[] = {
      {"begin g\nv= abc\nend.\n", 10, 9, 3},
      {"begin g\nv=\nabc\nend.\n", 10, 12, 3},    // line end right behind '='
      {"begin g v= 12\n", 10, 1, 2},               // the walk back reaches offset 0
      {"begin g\r\nv= 7\r\n", 11, 10, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    put("c:/qobos.cfg", c.file);
    cfgstate = {};
    ASSERT_NE(cfg_get("g", "v="), nullptr);
    EXPECT_EQ(cfgstate.cfg_valuepos, c.valuepos);
    EXPECT_EQ(cfgstate.cfg_linepos, c.linepos);
    EXPECT_EQ(cfgstate.cfg_valuelen, c.valuelen);
  }
}

TEST_F(CfgTest, NoFileGivesNullAndLogsNothing) {
  EXPECT_EQ(cfg_get("g", "v="), nullptr);
  EXPECT_EQ(msb(), "");
  char path[kCfgPathSize];
  EXPECT_EQ(cfg_locate(path), 1);
  EXPECT_STREQ(path, "c:/qobos.cfg");
}

TEST_F(CfgTest, FallsBackToTheCurrentFolder) {
  put("qobos.cfg", "rem\nbegin g\nv= here\nw= %x\nend.\n");
  char path[kCfgPathSize];
  EXPECT_EQ(cfg_locate(path), 0);
  EXPECT_STREQ(path, "qobos.cfg");
  EXPECT_STREQ(cfg_get("g", "v="), "here");
  // The '%' byte comes from c:/qobos.cfg only; without it the value stays.
  EXPECT_STREQ(cfg_get("g", "w="), "%x");
  // c:/qobos.cfg wins once it exists.
  put("c:/qobos.cfg", "begin g\nv= there\nend.\n");
  EXPECT_STREQ(cfg_get("g", "v="), "there");
}

TEST_F(CfgTest, ReadOnANamedFileAndGetPath) {
  put("c:/other.cfg", "begin path\nhelp= c:/docs/\nend.\n");
  EXPECT_STREQ(cfg_read("c:/other.cfg", "path", "help="), "c:/docs/");
  EXPECT_EQ(cfg_read("c:/missing.cfg", "path", "help="), nullptr);
  put("c:/qobos.cfg", "begin path\nhelp= c:/help/\nend.\n");
  EXPECT_STREQ(cfg_getpath("help"), "c:/help/");
}

// A start makes dozens of lookups: the file is read once, and again only after
// the program itself has changed a file of that name (or run another program).
// A change made behind the program's back is not seen until then.
TEST_F(CfgTest, ReadOnceUntilTheProgramChangesIt) {
  put("c:/qobos.cfg", "begin g\nv= one\nend.\n");
  for (bool conv : {false, true}) {
    qobsys.build = conv ? kBuildConverter : kBuildStandard;
    put("c:/qobos.cfg", "begin g\nv= one\nend.\n");
    EXPECT_STREQ(cfg_get("g", "v="), "one") << conv;
    ASSERT_TRUE(file_write(at("c/qobos.cfg"), "begin g\nv= two\nend.\n"));
    EXPECT_STREQ(cfg_get("g", "v="), "one") << conv;
    EXPECT_STREQ(cfg_get("x", "v="), "") << conv;  // logged: the message file changes, not this one
    put("c:/other.txt", "x");
    EXPECT_STREQ(cfg_get("g", "v="), "one") << conv;
    put("c:/other.txt", "x");
    // Only the file in capitals is left, so the lookup takes it; the change to it,
    // named in capitals, is a change to the file read.
    ASSERT_EQ(unlink(at("c/qobos.cfg").c_str()), 0);
    dosfile_put("c:/QOBOS.CFG", "begin g\nv= three\nend.\n");
    EXPECT_STREQ(cfg_get("g", "v="), "three") << conv;
    ASSERT_TRUE(file_write(at("c/qobos.cfg"), "begin g\nv= four\nend.\n"));
    ASSERT_EQ(dos_chdir("."), 0);  // the current folder's qobos.cfg may be another file now
    EXPECT_STREQ(cfg_get("g", "v="), "four") << conv;
  }
  // The converter build's lookups still take their tracked slots, read or kept.
  qobsys.build = kBuildConverter;
  int before = qobstdio.handles;
  cfg_get("g", "v=");
  EXPECT_EQ(qobstdio.handles, before + 3);  // first byte, existence, the lookup
  EXPECT_EQ(qobstdio.files, 0);
}

TEST_F(CfgTest, ConverterBuildIsStrict) {
  qobsys.build = kBuildConverter;
  // No file: an empty text and the fatal line.
  const char* v = cfg_get("g", "v=");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "");
  EXPECT_NE(msb().find("Fatal error: System configuration file not found. (qobos.cfg)"), std::string::npos);

  put("c:\\qobos.cfg", "begin g\nv= \"a b\"\nw= %q\nend.\n");
  EXPECT_STREQ(cfg_get_strict("g", "v="), "\"a");   // no quoted values
  EXPECT_STREQ(cfg_get("g", "w="), "bq");            // first byte 'b'
  EXPECT_STREQ(cfg_get("x", "v="), "");
  EXPECT_NE(msb().find("?Cannot find specified group(x)"), std::string::npos);
  // Every open went through the tracked table, and each was closed.
  EXPECT_GT(qobstdio.handles, 0);
  EXPECT_EQ(qobstdio.files, 0);
}

TEST_F(CfgTest, ConverterBuildFallsBackToTheCurrentFolder) {
  qobsys.build = kBuildConverter;
  put("qobos.cfg", "begin g v= local end.\n");
  EXPECT_STREQ(cfg_get("g", "v="), "local");
  EXPECT_EQ(msb().find("Fatal error"), std::string::npos);
}

TEST(CfgScan, PairTripleToken) {
  struct {
    const char* text;
    int pair;   // cfg_findpair(begin, x)
  } pairs[] = {{"a begin x b", 0}, {"begin begin x", 1}, {"begin y begin x", 0}, {"begin", 1}, {"", 1}};
  for (auto& c : pairs) {
    SCOPED_TRACE(c.text);
    FILE* f = stream_of(c.text);
    EXPECT_EQ(cfg_findpair(f, "begin", "x"), c.pair);
    fclose(f);
  }
  FILE* f = stream_of("rem \" >>> a b c <<< \"\n");
  EXPECT_EQ(cfg_findtriple(f, "a", "b", "c"), 0);
  char w[64];
  tok_readword(f, w, sizeof w);
  EXPECT_STREQ(w, "<<<");   // the stream stands behind the third word
  fclose(f);
  f = stream_of("a a b c");
  EXPECT_EQ(cfg_findtriple(f, "a", "b", "c"), 1);   // the second a is not tried as a first word
  fclose(f);
  f = stream_of("one two three");
  EXPECT_EQ(cfg_findtoken(f, "two"), 0);
  tok_readword(f, w, sizeof w);
  EXPECT_STREQ(w, "three");
  EXPECT_EQ(cfg_findtoken(f, "two"), 1);
  fclose(f);
}

}  // namespace
