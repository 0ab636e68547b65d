// Script host: a table of tiny scripts with their results, screen text and records; PlayAudio through
// the configuration; the start-up script; bad scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fuzz/qsh_fuzz.h"
#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

// Runs small scripts through qsh_run on a simulated PC and compares the result number, the text
// screen, the error buffer and the record in c:/qobos.msb. The results are 0 for a block that was
// closed, 1 for a script that cannot be opened, 2 for no "main()", 3 for an unknown statement and
// 4 for text that ends inside the block. qsh_startup takes the script's name from the
// configuration and reports the same numbers. Files are placed before the call, and loops that
// check the screen or error buffer reset the runtime for each case, since both are global.
class QshTest : public QobTest {
 protected:
  // Blank rows are left out, so the result shows the order of the text but not its row numbers; a
  // blank screen gives "".
  std::string screen() {
    std::string s;
    for (int r = 0; r < 25; r++) {
      std::string row = pc_textrow(r);
      if (!row.empty()) s += row + "|";
    }
    return s;
  }
  static bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// An empty errbuf is an expectation too: the buffer must then be empty, while other texts need
// only occur in it.
struct ScriptCase {
  const char* script;
  int32_t result;
  const char* screen;  // rows joined by '|'
  const char* errbuf;  // a part the error buffer holds ("" for none)
};

TEST_F(QshTest, ScriptsAndTheirResults) {
  // A word that ends in '}', such as "x}" or "end}", closes the block and is no syntax error, and
  // a word that ends in ':' is passed over. "main()" must match exactly. Text written before an
  // error or a sudden end stays on the screen.
  const ScriptCase cases[] = {
      {"main() { }", 0, "", ""},
      {"junk words main() { }", 0, "", ""},
      {"main() {\r\n intro: // a comment up to the line end } ignored\r\n }", 0, "", ""},
      // ';' after the text also skips the rest of its line.
      {"main() { write \"hello\"; write \"lost\"; }\r\nwrite \"world\";\r\n}", 0, "helloworld|", ""},
      // Without ';' a CR follows the text: text mode goes back to the line's start.
      {"main() { write \"aa\" write \"b\";\r\n}", 0, "ba|", ""},
      {"main() { x}", 0, "", ""},
      {"main() { label: write \"x\";\r\nend}", 0, "x|", ""},
      {"", 2, "", ""},
      {"main { }", 2, "", ""},
      {"Main() { }", 2, "", ""},
      {"main() { print \"x\"; }", 3, "",
       "QOBOS Scriting Host: Syntax error \"print\".\nQOBOS Scripting Host: Syntax error.\n"},
      {"main() { WRITE \"x\"; }", 3, "", "Syntax error \"WRITE\"."},
      {"main() { write \"x\";", 4, "x|", ""},
      {"main() {", 4, "", ""},
      {"main()", 4, "", ""},
      {"main() { write \"never closed", 4, "never closed|", ""},
  };
  for (const ScriptCase& c : cases) {
    qobos_reset_all();
    pc_clock_manual(true);
    dosfile_put("c:/s.qsh", c.script);
    EXPECT_EQ(qsh_run("c:/s.qsh"), c.result) << c.script;
    EXPECT_EQ(screen(), c.screen) << c.script;
    if (*c.errbuf)
      EXPECT_TRUE(has(errbuf.text, c.errbuf)) << c.script << " -> " << errbuf.text;
    else
      EXPECT_STREQ(errbuf.text, "") << c.script;
    // The record is expected for failing scripts as well, so it tells of the attempt and not of
    // success.
    EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"),
                    "QOBOS Scripting Host event: Now attempting to execute script c:/s.qsh."))
        << c.script;
  }
}

TEST_F(QshTest, MissingScriptIsResultOne) {
  EXPECT_EQ(qsh_run("c:/none.qsh"), 1);
  EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"), "execute script c:/none.qsh."));
}

TEST_F(QshTest, PlayAudioPlaysTheConfiguredFileOnce) {
  // In "sounds.intro%" the group is sounds and the key is intro, so this entry supplies the file
  // name to play.
  dosfile_put("c:/qobos.cfg", "begin sounds\r\n intro= c:/intro.raw\r\nend\r\n");
  std::string bytes(300, '\x40');
  dosfile_put("c:/intro.raw", bytes);
  pc_sb_insert(true);
  dosfile_put("c:/s.qsh", "main() { PlayAudio sounds.intro% write \"after\";\r\n}");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 0);
  EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"),
                  "QOBOS Scripting Host: Attempting to play audiofile \"c:/intro.raw\".\n"));
  EXPECT_EQ(qobsnd.mode, 1);
  ASSERT_EQ(pc_sb_transfers().size(), 1u);
  // The 300 bytes of the file go out as a single transfer.
  EXPECT_EQ(pc_sb_transfers()[0].count, 300u);
  EXPECT_EQ(screen(), "after|");
}

// A well-formed argument whose key is not configured gives an empty name. The failure to play is
// noted in the error buffer, and the script carries on with result 0.
TEST_F(QshTest, PlayAudioOfAMissingFileGoesOn) {
  dosfile_put("c:/s.qsh", "main() { PlayAudio sounds.none% write \"on\";\r\n}");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 0);
  EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"), "Attempting to play audiofile \"\".\n"));
  EXPECT_TRUE(has(errbuf.text, "Cannot play: , file not found!\n"));
  EXPECT_EQ(screen(), "on|");
}

// An argument without '%' or without '.' leaves the statement's own word in the buffer, so
// "PlayAudio" is taken as the file name. The bad argument is used up and the next statement runs
// normally.
TEST_F(QshTest, PlayAudioWithAMalformedArgumentPlaysItsOwnWord) {
  struct {
    const char* script;
    int32_t result;
    const char* screen;
  } cases[] = {
      {"main() { PlayAudio sounds.intro write \"on\";\r\n}", 0, "on|"},
      {"main() { PlayAudio soundsintro% write \"on\";\r\n}", 0, "on|"},
      {"main() { PlayAudio % }", 0, ""},
      {"main() { PlayAudio }", 4, ""},  // the brace is taken as the argument
      {"main() { PlayAudio", 4, ""},    // no argument at all
  };
  for (const auto& c : cases) {
    qobos_reset_all();
    pc_clock_manual(true);
    dosfile_put("c:/s.qsh", c.script);
    EXPECT_EQ(qsh_run("c:/s.qsh"), c.result) << c.script;
    EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"), "Attempting to play audiofile \"PlayAudio\".\n")) << c.script;
    EXPECT_TRUE(has(errbuf.text, "Cannot play: PlayAudio, file not found!\n")) << errbuf.text;
    EXPECT_FALSE(has(errbuf.text, "Syntax error")) << c.script;
    EXPECT_EQ(screen(), c.screen) << c.script;
  }
}

TEST_F(QshTest, CfgArgSplitsGroupAndKey) {
  dosfile_put("c:/qobos.cfg", "begin g\r\n k= v1\r\nend\r\nbegin a\r\n b.c= v2\r\nend\r\n");
  struct Case {
    const char* arg;
    int32_t result;
    const char* word;
  };
  // The first '.' separates group and key, so "a.b.c%" looks up b.c in group a. The first '%' ends
  // the key, so "g.k%x%" is the same as "g.k%".
  for (Case c : {Case{"g.k%", 0, "v1"}, Case{"a.b.c%", 0, "v2"}, Case{"g.k%x%", 0, "v1"},
                 Case{"g.missing%", 0, ""}, Case{"g.k", 1, "PlayAudio"}, Case{"gk%", 1, "PlayAudio"}}) {
    FILE* f = stream_of(std::string(c.arg) + " ");
    // Filled beforehand to tell the two outcomes apart: result 1 leaves the word untouched, while
    // an unknown key gives result 0 and empties it.
    char word[kQshWordSize] = "PlayAudio";
    EXPECT_EQ(qsh_cfgarg(f, word, sizeof word), c.result) << c.arg;
    EXPECT_STREQ(word, c.word) << c.arg;
    fclose(f);
  }
}

TEST_F(QshTest, StartupRunsTheConfiguredScript) {
  dosfile_put("c:/qobos.cfg", "begin startup\r\n startscript= c:/start.qsh\r\nend\r\n");
  dosfile_put("c:/start.qsh", "main() { write \"started\";\r\n}");
  qsh_startup();
  EXPECT_TRUE(has(errbuf.text, "QOBOS Scripting Host: Script successfully executed.\n"));
  // Success is noted in the error buffer only; the screen shows nothing but the script's own text.
  EXPECT_EQ(screen(), "started|");
}

TEST_F(QshTest, StartupReportsTheErrorNumber) {
  dosfile_put("c:/qobos.cfg", "begin startup\r\n startscript= c:/start.qsh\r\nend\r\n");
  dosfile_put("c:/start.qsh", "no block here");
  qsh_startup();
  EXPECT_TRUE(has(errbuf.text, "QOBOS Scripting Host: Error number 2 occured.\n"));
  // Unlike the success note, the error line is shown on the screen too.
  EXPECT_EQ(screen(), "QOBOS Scripting Host: Error number 2 occured.|");
}

TEST_F(QshTest, StartupWithoutAConfigurationFileIsAnEmptyName) {
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobos_reset_all();
    pc_clock_manual(true);
    qobsys.build = b;
    // With no configured name the host still tries to run a script called "", which ends as result
    // 1 in both builds.
    qsh_startup();
    EXPECT_TRUE(has(errbuf.text, "QOBOS Scripting Host: Error number 1 occured.\n")) << b;
    EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"), "execute script ."));
  }
}

TEST_F(QshTest, LongWordsAreCutAt511Characters) {
  std::string huge(100000, 'w');
  dosfile_put("c:/s.qsh", "main() { " + huge + " }");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 3);
  EXPECT_TRUE(has(errbuf.text, "QOBOS Scriting Host: Syntax error \"w")) << "first line kept";
  dosfile_put("c:/s.qsh", "main() { " + huge + ": }");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 3) << "the ':' is past the 511th character";
  // 510 letters and the ':' make 511 characters, the longest word that is kept whole.
  std::string label(510, 'l');
  dosfile_put("c:/s.qsh", "main() { " + label + ": }");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 0) << "511 characters with the ':'";
  // The argument cut at 511 characters has no '%': the word itself is played.
  dosfile_put("c:/s.qsh", huge + " main() { PlayAudio " + huge + ".k% }");
  // Result 0 also shows that the cut-off rest of the argument is used up with it; left in the
  // stream, it would come back as an unknown statement and give 3.
  EXPECT_EQ(qsh_run("c:/s.qsh"), 0);
  EXPECT_TRUE(has(dosfile_get("c:/qobos.msb"), "audiofile \"PlayAudio\"."));
}

TEST_F(QshTest, NestedBracesEndAtTheFirstClosingOne) {
  dosfile_put("c:/s.qsh", "main() { { write \"in\";\r\n} }");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 3) << "the inner '{' is not a statement";
  // Joined braces act as one: "{{" opens the block and "}}" closes it.
  dosfile_put("c:/s.qsh", "main() {{ }} write \"after\";\r\n");
  EXPECT_EQ(qsh_run("c:/s.qsh"), 0);
}

// The bad-input fixtures of the fuzz target replay here.
TEST_F(QshTest, FuzzFixturesEndWithAResult) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QOBOS_FIXTURES) + "/fuzz/qsh")) {
    std::string b;
    ASSERT_TRUE(file_read(e.path().string(), b));
    // NAME.rN.qsh gives result N.
    std::string name = e.path().filename().string();
    // The search takes the first ".r", so a fixture's NAME must not contain one itself, and the
    // result has to be a single digit.
    size_t at = name.find(".r");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_EQ(qsh_fuzz_one(reinterpret_cast<const uint8_t*>(b.data()), b.size()), name[at + 2] - '0')
        << name;
    seen++;
  }
  // Keeps the test from passing on an empty fixture folder, where the loop would check nothing.
  EXPECT_GE(seen, 5);
}

}  // namespace
