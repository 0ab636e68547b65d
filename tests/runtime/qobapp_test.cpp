// Number file, flag pass, command dispatch, run-once shutdown, presence probe and memory figures.
#include "qobos/qobapp.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "conlog.h"
#include "keyscript.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos/drv.h"
#include "qobos/gl.h"
#include "qobos/inst.h"
#include "qobos/kb.h"
#include "qobos/msb.h"
#include "qobos/startcfg.h"
#include "qobos/tm.h"
#include "qobos/twin.h"
#include "qobtest.h"

// Runs the runtime's program-level functions on a simulated PC: a test places files below the root
// folder, queues BIOS keys or limits memory and disk space, makes its call, then compares globals,
// files and console text. Command tests go through syscmd, which hands a word list to the flag and
// command pass as if it were argv. State such as appcfg, sysflags, startcfg, qobsys and tasktab is
// global, so SetUp resets the runtime first, and loops clear by hand what one case could leave for
// the next. Keys, limits and files have to be in place before the call that uses them.
class QobappTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    qobos_reset_all();
    pc_clock_manual(true);
    // The folder c below root plays drive C:, so what the runtime calls c:\qobos.msb is checked
    // here as c/qobos.msb.
    mkdir(at("c").c_str(), 0755);
  }
  // Runs the flag and command pass over a copy of the words.
  int syscmd(std::vector<std::string> words) {
    // argv_ points into the strings of store_, so store_ is filled first and left alone
    // afterwards; a string added later could move the buffers. Both are members, which keeps the
    // pointers valid until the next syscmd.
    store_ = std::move(words);
    argv_.clear();
    for (auto& w : store_) argv_.push_back(w.data());
    // Ends the array with a null pointer as C's argv does; the count passed below leaves it out.
    argv_.push_back(nullptr);
    return qobapp_syscmd(static_cast<int>(store_.size()), argv_.data());
  }
  // Drops file_read's result, so the text alone does not tell an absent file from an empty one.
  // Tests that need the difference ask std::filesystem or call file_read themselves.
  std::string slurp(const std::string& rel) {
    std::string s;
    file_read(at(rel), s);
    return s;
  }
  // The name lives inside appcfg, so clearing the struct with "appcfg = {}" wipes it too and this
  // has to be called again afterwards.
  void use_numberfile(const char* name) { snprintf(appcfg.name, sizeof appcfg.name, "%s", name); }

 private:
  std::vector<std::string> store_;
  std::vector<char*> argv_;
};

// The extension is swapped for ".cfg", or ".cfg" is added when there is none. The limit is 255
// characters: 251 + 4 = 255 still fits, while 252 + 4 = 256 gives an empty name.
TEST_F(QobappTest, NumberFileNameIsTheProgramFilesOwn) {
  struct Case {
    std::string path, name;
  } cases[] = {
      {"c:\\qobos\\volp.exe", "c:\\qobos\\volp.cfg"},
      {"C:\\QOBOS\\VOLP.EXE", "C:\\QOBOS\\VOLP.cfg"},
      {"/usr/local/bin/mcconv", "/usr/local/bin/mcconv.cfg"},  // no extension: ".cfg" is added
      {"/opt/q/volp", "/opt/q/volp.cfg"},
      {"abc", "abc.cfg"},
      {".exe", ".cfg"},
      {"", ".cfg"},
      {std::string(252, 'p') + ".exe", ""},  // would not fit: no number file at all
      {std::string(251, 'p') + ".exe", std::string(251, 'p') + ".cfg"},
      {std::string(252, 'p'), ""},
  };
  // appcfg.name is not cleared between cases, so an expected "" also proves that a path that is
  // too long removes the name set by the case before.
  for (const Case& c : cases) {
    qobapp_appcfg_name(c.path.c_str());
    EXPECT_EQ(std::string(appcfg.name), c.name) << c.path;
  }
  // A null path counts as an empty one.
  qobapp_appcfg_name(nullptr);
  EXPECT_EQ(std::string(appcfg.name), ".cfg");
}

// Each number keeps its low byte: 300 - 256 = 44, 256 gives 0 and -1 gives 255. 4294967296 has to
// give 0, so values are not clamped at 32 bits. A word with a tail, such as 3abc, is dropped whole
// and not read as 3.
TEST_F(QobappTest, NumberFileReadsLowBytesUpTo256Numbers) {
  struct Case {
    std::string text;
    std::vector<int> want;  // entries 0.. ; the rest must be 0
  } cases[] = {
      {"5 44 7 ", {5, 44, 7}},
      {"1\n2\r\n\t3", {1, 2, 3}},
      {"300 256 4294967295 4294967296 99999999999999999999", {44, 0, 255, 0, 255}},
      {"-1 +2", {255, 2}},
      {"1 2 x 4", {1, 2}},           // a word that is no number ends the reading
      {"1 2 3abc 4", {1, 2}},
      {"", {}},
  };
  for (const Case& c : cases) {
    appcfg = {};
    use_numberfile("prog.cfg");
    file_write(at("prog.cfg"), c.text);
    // A bad word or an empty file still counts as success; status 1 is for a file that cannot be
    // read at all.
    EXPECT_EQ(qobapp_appcfg_read(), 0) << c.text;
    // Goes through the whole table, so a stray store behind the last number read would show up.
    for (int k = 0; k < kAppCfgEntries; k++) {
      int want = k < static_cast<int>(c.want.size()) ? c.want[k] : 0;
      EXPECT_EQ(appcfg.table[k], want) << c.text << " entry " << k;
    }
  }
}

TEST_F(QobappTest, NumberFileStopsAt256Numbers) {
  std::string text;
  // The 44 numbers past the table are 9, not 1, so one that wrapped round to the start would be
  // seen in the loop below.
  for (int k = 0; k < 300; k++) text += std::to_string(k < 256 ? 1 : 9) + " ";
  file_write(at("prog.cfg"), text);
  use_numberfile("prog.cfg");
  EXPECT_EQ(qobapp_appcfg_read(), 0);
  for (int k = 0; k < kAppCfgEntries; k++) EXPECT_EQ(appcfg.table[k], 1) << k;
}

TEST_F(QobappTest, NumberFileMissingOrUnnamed) {
  use_numberfile("none.cfg");
  EXPECT_EQ(qobapp_appcfg_read(), 1);
  // An empty name, as a path that is too long leaves it, makes both reading and writing fail with
  // 1.
  appcfg.name[0] = 0;
  EXPECT_EQ(qobapp_appcfg_read(), 1);
  EXPECT_EQ(qobapp_appcfg_write(), 1);
}

// The file holds one number fewer than the table. Every number, the last included, is followed by
// a blank.
TEST_F(QobappTest, NumberFileWritesEntries0To254) {
  use_numberfile("prog.cfg");
  appcfg.table[0] = 5;
  appcfg.table[1] = 44;
  appcfg.table[254] = 9;
  appcfg.table[255] = 77;  // never written
  ASSERT_EQ(qobapp_appcfg_write(), 0);
  std::string want = "5 44 ";
  // Entries 2 to 253 make 252 zeros; with 5, 44 and 9 that is 255 numbers.
  for (int k = 2; k < 254; k++) want += "0 ";
  want += "9 ";
  EXPECT_EQ(slurp("prog.cfg"), want);

  // Clears the 77 as well, so the 0 expected in entry 255 shows that the file brought nothing for
  // it.
  appcfg = {};
  use_numberfile("prog.cfg");
  ASSERT_EQ(qobapp_appcfg_read(), 0);
  EXPECT_EQ(appcfg.table[1], 44);
  EXPECT_EQ(appcfg.table[254], 9);
  EXPECT_EQ(appcfg.table[255], 0);
}

// A write that fails leaves the old numbers whole and no temporary file behind.
TEST_F(QobappTest, NumberFileWriteFailureKeepsTheOldFile) {
  struct Case {
    const char* what;
    int failopens;
    long long freespace;
    bool readonly;
  } cases[] = {
      {"cannot be created", 1, -1, false},
      {"disk full", 0, 10, false},
      {"read-only file", 0, -1, true},
  };
  for (const Case& c : cases) {
    use_numberfile("prog.cfg");
    file_write(at("prog.cfg"), "1 2 3 ");
    // In POSIX a rename over a file needs write permission on the folder, not on the file. This
    // case therefore catches a writer that counts on the rename to refuse a read-only file.
    if (c.readonly) chmod(at("prog.cfg").c_str(), 0444);
    appcfg.table[0] = 9;
    pc_fail_opens(c.failopens);
    // The 255 one-digit entries with their blanks take 510 bytes, so 10 free bytes run out partway
    // through the write; -1 sets no limit.
    pc_set_freespace(c.freespace);
    EXPECT_EQ(qobapp_appcfg_write(), 1) << c.what;
    // Lifts the limits before the checks, so that they cannot disturb the reading below or the
    // next case's file_write.
    pc_reset();
    EXPECT_EQ(slurp("prog.cfg"), "1 2 3 ") << c.what;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename());
    // The order of a directory listing is unspecified, so the names are sorted before the
    // comparison. Anything besides the c folder from SetUp and the number file would be a
    // leftover.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c", "prog.cfg"})) << c.what;
    chmod(at("prog.cfg").c_str(), 0644);
  }
}

// A number file that is a link is replaced by the new file, never written through.
TEST_F(QobappTest, NumberFileLinkIsNotFollowed) {
  file_write(at("victim"), "keep");
  ASSERT_EQ(symlink(at("victim").c_str(), at("prog.cfg").c_str()), 0);
  use_numberfile("prog.cfg");
  ASSERT_EQ(qobapp_appcfg_write(), 0);
  // slurp follows links, so this check is the one that tells replacing from writing through: the
  // next one would pass in both cases.
  EXPECT_EQ(slurp("victim"), "keep");
  EXPECT_EQ(slurp("prog.cfg").substr(0, 4), "0 0 ");
}

// A set flag is 255 for logtomsb and fas but 1 for makingmovie. Flags are found at any position,
// and none of them counts as a command, so handled stays 0.
TEST_F(QobappTest, FlagPass) {
  struct Case {
    std::vector<std::string> words;
    int logtomsb, fas, makingmovie;
  } cases[] = {
      {{"prog", "(logtomsb)"}, 255, 0, 0},
      {{"prog", "a", "(fas)", "b"}, 0, 255, 0},
      {{"prog", "x", "y", "(makingmovie)"}, 0, 0, 1},
      {{"(fas)", "x"}, 0, 255, 0},           // argv[0] is compared too
      {{"(fas)"}, 0, 0, 0},                  // no argument after the name: no flags
      {{"prog", "(FAS)", "(fas "}, 0, 0, 0}, // exact and case-sensitive
  };
  for (const Case& c : cases) {
    sysflags = {};
    syscmd(c.words);
    // The remainder picks words[1], or words[0] when the list has a single word, so the failure
    // text never reads past the end.
    EXPECT_EQ(sysflags.logtomsb, c.logtomsb) << c.words[1 % c.words.size()];
    EXPECT_EQ(sysflags.fas, c.fas);
    EXPECT_EQ(sysflags.makingmovie, c.makingmovie);
    EXPECT_EQ(sysflags.handled, 0);
  }
}

TEST_F(QobappTest, LogtoOpensTheFollowingArgument) {
  syscmd({"prog", "(logto)", "log.txt", "x"});
  EXPECT_EQ(sysflags.logto, 255);
  ASSERT_NE(sysflags.logtofile, nullptr);
  fputs("captured", sysflags.logtofile);
  // The text may still sit in the stream's buffer; closing brings it to the file before slurp
  // reads it. Closing also clears flag and pointer together.
  EXPECT_EQ(qobapp_logto_close(), 0);
  EXPECT_EQ(sysflags.logto, 0);
  EXPECT_EQ(sysflags.logtofile, nullptr);
  EXPECT_EQ(slurp("log.txt"), "captured");
  EXPECT_EQ(qobapp_logto_close(), 0);  // nothing open: nothing to do
}

// The flag goes up only together with an open file. It stays 0 both when no argument follows
// "(logto)" and when the named file cannot be opened.
TEST_F(QobappTest, LogtoWithoutUsableFileHasNoEffect) {
  syscmd({"prog", "x", "(logto)"});
  EXPECT_EQ(sysflags.logto, 0);
  EXPECT_EQ(sysflags.logtofile, nullptr);
  syscmd({"prog", "(logto)", "no/such/folder/log.txt"});
  EXPECT_EQ(sysflags.logto, 0);
  EXPECT_EQ(sysflags.logtofile, nullptr);
}

// Command names are matched by exact case, so "Rmcaps?" is not "rmcaps?". A handled value of 0
// means that the pass carried out no command.
TEST_F(QobappTest, CommandsLeftToOtherModulesAreNotHandled) {
  for (const char* c : {"Rmcaps?", "Version?", "version", "x"}) {
    sysflags = {};
    syscmd({"prog", c, "file"});
    EXPECT_EQ(sysflags.handled, 0) << c;
  }
  // A picture view without its file is not carried out.
  for (const char* c : {"viewraw?", "viewraw?(gs16)", "viewraw?(vgapalette)", "viewpcx?"}) {
    sysflags = {};
    syscmd({"prog", c});
    EXPECT_EQ(sysflags.handled, 0) << c;
  }
}

// Only capture files of the capture folder go, and only after a 'y'.
TEST_F(QobappTest, RmcapsRemovesOnlyCaptureFilesAfterTheQuestion) {
  // A capture is "clip", one or more digits, then ".bmp" or ".raw" in any case. Each name in the
  // second list breaks one part of that: no digits, a letter instead of a digit, a longer ending,
  // another extension or another beginning.
  const char* caps[] = {"clip0001.bmp", "clip12345.raw", "CLIP0002.BMP", "clip7.bmp"};
  const char* others[] = {"clip.bmp", "clipx.bmp", "clip0001.bmp.bak", "clip0001.pcx", "xclip0001.bmp", "notes.txt"};
  struct {
    const char* capturepath;
    const char* folder;  // where its captures are, below root
    const char* prefix;  // the name part of the capture path
  } cases[] = {{"./", "", ""}, {"c:\\caps\\", "c/caps/", ""}, {"shots/run", "shots/", "run"}};
  // As the start-up reader leaves it.
  if (!startcfg.capturepath) startcfg.capturepath = static_cast<char*>(calloc(kCapturePathSize, 1));
  for (auto& c : cases) {
    // The low byte of a BIOS key is its character, and only the small 'y' (0x79) deletes; 'Y'
    // (0x59) counts as no. The files are written anew for each key, because the round before may
    // have removed them.
    for (int key : {0x1F73 /* 's' */, 0x1559 /* 'Y' */, 0x1579 /* 'y' */}) {
      std::filesystem::create_directories(at(c.folder));
      for (const char* n : caps) ASSERT_TRUE(file_write(at(std::string(c.folder) + c.prefix + n), "cap"));
      for (const char* n : others) ASSERT_TRUE(file_write(at(std::string(c.folder) + c.prefix + n), "keep"));
      ASSERT_TRUE(file_write(at(std::string(c.folder) + "clip0009.bmp"), "keep"));  // without the prefix
      // A folder whose name fits the pattern has to survive, since only files may go.
      std::filesystem::create_directories(at(std::string(c.folder) + c.prefix + "clip0003.bmp"));
      // The capture path is cut behind its last slash: "shots/run" means the folder shots/ and
      // names that begin with "run".
      snprintf(startcfg.capturepath, kCapturePathSize, "%s", c.capturepath);
      sysflags = {};
      // The answer is queued first, because the question is asked and answered inside syscmd.
      // Refusing is no failure: status and handled are the same for all three keys.
      pc_bios_pushkey(static_cast<uint16_t>(key));
      conlog_start();
      EXPECT_EQ(syscmd({"prog", "rmcaps?"}), 0);
      std::string said = conlog_take();
      EXPECT_EQ(sysflags.handled, 255);
      EXPECT_NE(said.find("Are you sure(Yes/No)?"), std::string::npos) << said;
      bool gone = key == 0x1579;
      for (const char* n : caps)
        EXPECT_EQ(std::filesystem::exists(at(std::string(c.folder) + c.prefix + n)), !gone) << c.capturepath << n;
      for (const char* n : others) EXPECT_EQ(slurp(std::string(c.folder) + c.prefix + n), "keep") << n;
      // Without a prefix, clip0009.bmp is an ordinary capture and may go, so it is checked only
      // where a prefix sets it apart.
      if (c.prefix[0]) {
        EXPECT_EQ(slurp(std::string(c.folder) + "clip0009.bmp"), "keep");
      }
      EXPECT_TRUE(std::filesystem::is_directory(at(std::string(c.folder) + c.prefix + "clip0003.bmp")));
    }
  }
  // Nothing to remove: no question, and it says so.
  std::filesystem::create_directories(at("empty"));
  snprintf(startcfg.capturepath, kCapturePathSize, "empty/");
  conlog_start();
  // No key is queued for this run. The exact comparison below also rules out the question's text.
  EXPECT_EQ(syscmd({"prog", "rmcaps?"}), 0);
  EXPECT_EQ(conlog_take(), "rmcaps?: No capture files in empty/.\n");
}

// The help and pager commands end the run, with or without their file.
TEST_F(QobappTest, HelpAndPagerCommandsAreHandled) {
  for (const char* c : {"syshelp?", "systemhelp?", "cat?", "page?"}) {
    for (bool withfile : {true, false}) {
      sysflags = {};
      if (withfile) syscmd({"prog", c, "missing.txt"});
      else syscmd({"prog", c});
      // Handled means that the command was recognised, not that it succeeded: an absent file or no
      // file name at all gives 255 too.
      EXPECT_EQ(sysflags.handled, 255) << c;
    }
  }
}

TEST_F(QobappTest, ConfigStoresLowBytesAndWritesTheFile) {
  use_numberfile("prog.cfg");
  pc_bios_pushkey(0x011B);  // answers "Press any key"
  syscmd({"prog", "config?", "5", "300", "7"});
  EXPECT_EQ(sysflags.handled, 255);
  EXPECT_EQ(appcfg.table[0], 5);
  EXPECT_EQ(appcfg.table[1], 44);
  EXPECT_EQ(appcfg.table[2], 7);
  std::string want = "5 44 7 ";
  // The rest of the table is written as well, so three numbers on the command line still give a
  // full-length file.
  for (int k = 3; k < kAppCfgWritten; k++) want += "0 ";
  EXPECT_EQ(slurp("prog.cfg"), want);
}

// The flags (and the "(logto)" file) among the numbers are the flag pass's.
TEST_F(QobappTest, ConfigTakesFlagsAsFlags) {
  struct Case {
    std::vector<std::string> words;
    std::vector<int> want;
  } cases[] = {
      {{"prog", "config?", "5", "(logtomsb)"}, {5}},
      {{"prog", "config?", "(fas)", "5", "(makingmovie)", "7"}, {5, 7}},
      {{"prog", "config?", "5", "(logto)", "log.txt", "6"}, {5, 6}},
      {{"prog", "config?"}, {}},  // filled below: more numbers than the table holds
  };
  // The words carry 1 to 300, of which the first 255 reach the file. Those all fit in a byte, so
  // the expected text needs no reduction, and the surplus numbers do not make the command fail.
  for (int k = 0; k < 300; k++) cases[3].words.push_back(std::to_string(k + 1));
  for (int k = 0; k < kAppCfgWritten; k++) cases[3].want.push_back(k + 1);
  for (const Case& c : cases) {
    appcfg = {};
    sysflags = {};
    use_numberfile("prog.cfg");
    pc_bios_pushkey(0x011B);
    EXPECT_EQ(syscmd(c.words), 0) << c.words.size();
    // Closes log.txt from the "(logto)" case before the next round clears sysflags and with it the
    // pointer to the stream; in the other cases there is nothing to close.
    qobapp_logto_close();
    std::string want;
    for (int k = 0; k < kAppCfgWritten; k++)
      want += std::to_string(k < static_cast<int>(c.want.size()) ? c.want[k] : 0) + " ";
    EXPECT_EQ(slurp("prog.cfg"), want) << c.words.size();
  }
}

TEST_F(QobappTest, ConfigWithAWordThatIsNoNumberChangesNothing) {
  use_numberfile("prog.cfg");
  file_write(at("prog.cfg"), "1 2 3 ");
  // Loads 1 2 3 into the table, so that a partial store would be visible.
  ASSERT_EQ(qobapp_appcfg_read(), 0);
  pc_bios_pushkey(0x011B);
  // The 9 is valid and stands before the bad word, yet table[0] stays 1: all the words are checked
  // before any is stored.
  EXPECT_EQ(syscmd({"configure?", "configure?", "9", "many"}), 1);
  EXPECT_EQ(sysflags.handled, 255);
  EXPECT_EQ(appcfg.table[0], 1);
  EXPECT_EQ(slurp("prog.cfg"), "1 2 3 ");
}

// "delmsb?" lets the message file go only after a whole copy, and says so otherwise.
TEST_F(QobappTest, DelmsbFailuresKeepTheMessageFile) {
  const std::string text(100, 'm');
  struct Case {
    const char* what;
    long long freespace;
    bool readonly;
    bool copy;  // a whole copy is left in the trashcan
  } cases[] = {
      {"disk full", 10, false, false},   // the cut copy is removed again
      {"read-only message file", -1, true, true},
  };
  for (const Case& c : cases) {
    file_write(at("c/qobos.msb"), text);
    if (c.readonly) chmod(at("c/qobos.msb").c_str(), 0444);
    // The message file has 100 bytes, so 10 free bytes cut the copy short. In the read-only case
    // the copy succeeds and only the removal is refused, which is why that copy stays.
    pc_set_freespace(c.freespace);
    EXPECT_EQ(syscmd({"prog", "delmsb?"}), 1) << c.what;
    pc_set_freespace(-1);
    EXPECT_EQ(slurp("c/qobos.msb"), text) << c.what;
    std::string copy;
    EXPECT_EQ(file_read(at("c/trashcan/qobos.msb"), copy), c.copy) << c.what;
    chmod(at("c/qobos.msb").c_str(), 0644);
    // Empties the trashcan, so that a copy from one case cannot pass for the result of the next.
    std::filesystem::remove_all(at("c/trashcan"));
  }
  // With space free and the file writable again, the same command moves the message file left by
  // the last case.
  EXPECT_EQ(syscmd({"prog", "delmsb?"}), 0);
  EXPECT_FALSE(std::filesystem::exists(at("c/qobos.msb")));
  EXPECT_EQ(slurp("c/trashcan/qobos.msb"), text);
}

TEST_F(QobappTest, VmsbTypesTheMessageFileItself) {
  pc_runner_record(true, 0);
  EXPECT_EQ(syscmd({"prog", "vmsb?"}), 1);  // none there
  file_write(at("c/qobos.msb"), "m");
  EXPECT_EQ(syscmd({"prog", "vmsb?"}), 0);
  // Two commands ran but one call is recorded, so the absent file was noticed before "type" was
  // started. The program is given the DOS path.
  EXPECT_EQ(pc_runner_calls(), (std::vector<std::vector<std::string>>{{"type", "c:\\qobos.msb"}}));
  pc_runner_record(false);
}

TEST_F(QobappTest, ShutdownRunsOnce) {
  qobapp_shutdown();
  std::string first = slurp("c/qobos.msb");
  EXPECT_NE(first.find("Releasing system resources.\nReturning to MS-DOS ...\n\" \n"),
            std::string::npos)
      << first;
  // The second call must add nothing, so the message file has to stay identical to the text read
  // after the first.
  qobapp_shutdown();
  EXPECT_EQ(slurp("c/qobos.msb"), first);
}

// The start-up loads the drive map, so a named drive reaches its folder; the
// shutdown frees it. The converter build has none.
TEST_F(QobappTest, DrivesLoadAtStartAndGoAtShutdown) {
  // The map turns "pics:a.txt" into c:/pictures/a.txt. The configuration has to exist before
  // qobapp_drivers_on, which loads the map.
  file_write(at("c/qobos.cfg"), "begin drives\r\npics= c:/pictures/\r\nend.\r\n");
  std::filesystem::create_directories(at("c/pictures"));
  file_write(at("c/pictures/a.txt"), "A");
  qobapp_drivers_on();
  EXPECT_EQ(drvtab.loaded, 1);
  qfile* f = qfopen("pics:a.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(qfgetc(f), 'A');
  qfclose(f);
  qobapp_shutdown();
  EXPECT_EQ(drvtab.loaded, 0);
  EXPECT_EQ(drvtab.name[0], nullptr);

  qobos_reset_all();
  qobsys.build = kBuildConverter;
  qobapp_drivers_on();
  EXPECT_EQ(drvtab.loaded, 0);
  qobapp_shutdown();
}

TEST_F(QobappTest, ShutdownClosesTheLogtoFile) {
  ASSERT_NE(qobapp_logto_open("log.txt"), nullptr);
  qobapp_shutdown();
  EXPECT_EQ(sysflags.logto, 0);
  EXPECT_EQ(sysflags.logtofile, nullptr);
}

// The probe clears byte 0 of its build's own area and returns 1 if it stays 0. A running copy
// would answer through its heartbeat by setting it to 255. Byte 1 is left alone.
TEST_F(QobappTest, PresenceProbeFindsNobodyAndLeavesByteZero) {
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    int area = b == kBuildStandard ? kPcPresenceAreaStd : kPcPresenceAreaConv;
    pc_presence_write(area, {0x41, 0x07});
    EXPECT_EQ(inst_probe(), 1);
    EXPECT_EQ(pc_presence_read(area, 2), (std::vector<uint8_t>{0, 0x07}));
  }
}

// A 0 in byte 0 is the question and 255 the answer. Another value, such as 7, is no question and
// is kept.
TEST_F(QobappTest, HeartbeatAnswersOnlyAClearedByte) {
  pc_presence_write(kPcPresenceAreaStd, {0, 9});
  inst_heartbeat();
  EXPECT_EQ(pc_presence_read(kPcPresenceAreaStd, 2), (std::vector<uint8_t>{255, 9}));
  pc_presence_write(kPcPresenceAreaStd, {7});
  inst_heartbeat();
  EXPECT_EQ(pc_presence_read(kPcPresenceAreaStd, 1), (std::vector<uint8_t>{7}));
}

TEST_F(QobappTest, MemoryFiguresComeFromThePlatform) {
  pc_set_freemem(3u << 20, 1u << 20);
  EXPECT_EQ(qobapp_memfree(), 3u << 20);
  EXPECT_EQ(qobapp_memlargest(), 1u << 20);
}

// "memorytest?" wants all free memory in one block, so 64 pages free with a largest block of 16
// makes it fail. "memorytest2?" is content with the largest block.
TEST_F(QobappTest, MemoryTestsUseTheAllocatedBlock) {
  const std::string fine = "Testing memory ...\rMemory test completed - Memory working fine.\n";
  const std::string none = "Testing memory ...\nCouldn't allocate maximum amount of memory.\n";
  struct Case {
    uint32_t physical, largest;
    const char* cmd;
    std::string out;
  } cases[] = {
      {64 * 4096, 64 * 4096, "memorytest?", fine},
      {64 * 4096, 64 * 4096, "memorytest2?", fine},
      {64 * 4096, 16 * 4096, "memorytest?", none},  // more is free than one block can hold
      {64 * 4096, 16 * 4096, "memorytest2?", fine},
      {0, 0, "memorytest?", none},
  };
  for (const Case& c : cases) {
    qobos_reset_all();
    pc_set_freemem(c.physical, c.largest);
    // The output is collected through "(logto)". It stands behind the command and still catches
    // all its text, so the flags are handled before the command runs.
    syscmd({"prog", c.cmd, "(logto)", "log.txt"});
    qobapp_logto_close();
    EXPECT_EQ(sysflags.handled, 255) << c.cmd;
    EXPECT_EQ(slurp("log.txt"), c.out) << c.cmd << " " << c.physical << " " << c.largest;
    EXPECT_EQ(qobapp_memlargest(), c.largest) << "the tested block is given back";
  }
}

// The count comes first, unlike in memset, and a count of zero or less writes nothing. The 1 and
// the 6 on either side show that exactly four bytes were cleared.
TEST_F(QobappTest, ZeroWritesCountBytes) {
  unsigned char b[6] = {1, 2, 3, 4, 5, 6};
  qobapp_zero(0, b);
  qobapp_zero(-3, b);
  EXPECT_EQ(b[0], 1);
  qobapp_zero(4, b + 1);
  EXPECT_EQ(std::vector<unsigned char>(b, b + 6), (std::vector<unsigned char>{1, 0, 0, 0, 0, 6}));
}

TEST_F(QobappTest, CreditLineAndLibraryVersionPerBuild) {
  // Static, because qobsys.info keeps only the pointer to it.
  static const appinfo info = {"t", 1.0, "Author X", "", "", 0, "novidra,", kBuildStandard};
  qobsys.info = &info;
  EXPECT_STREQ(qobapp_creditline(), "qobos 0.62 (c) 1999 Author X\n");
  EXPECT_DOUBLE_EQ(qob_libversion(), 0.6205);
  qobsys.build = kBuildConverter;
  EXPECT_DOUBLE_EQ(qob_libversion(), 0.6204);
  EXPECT_EQ(qobapp_getbuild(), kBuildConverter);
  // Without program information the author's place reads "(undefined)".
  qobsys.info = nullptr;
  EXPECT_STREQ(qobapp_creditline(), "qobos 0.62 (c) 1999 (undefined)\n");
}

TEST_F(QobappTest, DesktopSetsMode7AndTheInnerWindow) {
  qobapp_desktop();
  EXPECT_EQ(glvideo.mode, 7);
  ASSERT_NE(twintab.win[60], nullptr);
  const twinrec& w = *twintab.win[60];
  // Each coordinate is split into a low and a high byte; the window runs from column 2, row 4 to
  // column 79, row 23.
  EXPECT_EQ(w.x1lo + 256 * w.x1hi, 2);
  EXPECT_EQ(w.y1lo + 256 * w.y1hi, 4);
  EXPECT_EQ(w.x2lo + 256 * w.x2hi, 79);
  EXPECT_EQ(w.y2lo + 256 * w.y2hi, 23);
}

// The message file's words are shown glued together in the system message box,
// each "message:" (any case) without its quoted text; then a key and status 1.
TEST_F(QobappTest, TerminateEndsWithAFailureStatus) {
  // The prompt's "\r" writes over the first 29 characters of the words' line.
  file_write(at("c/qobos.msb"),
             std::string(29, '-') + " alpha message: \"hidden words\" beta\nMESSAGE: \"more\" gamma\n");
  // The block runs in a child process, so qobapp_terminate ends that child and not the test run.
  EXPECT_EXIT(
      {
        keyscript_start();
        keyscript_bios("k");
        // At the key wait: the box as the user sees it; a wrong one ends with 9.
        ks.atkey = [] {
          std::string box;
          for (int r = 7; r < 18; r++) box += pc_textrow(r) + "\n";
          // EXPECT_EXIT matches its pattern against the child's standard error, so the box is
          // copied there.
          fprintf(stderr, "%s", box.c_str());
          bool right = box.find("QOBOS: Current program terminated") != std::string::npos &&
                       box.find("alphamessage:betaMESSAGE:gamma") != std::string::npos &&
                       box.find("hidden") == std::string::npos && box.find("more") == std::string::npos;
          // Status 9 instead of 1 makes the exit check fail, which is how a wrong box is reported
          // from inside the child.
          if (!right) _exit(9);
        };
        qobapp_terminate();
      },
      ::testing::ExitedWithCode(1), "alphamessage:betaMESSAGE:gamma");
}

TEST_F(QobappTest, InstStartRegistersTheHeartbeat) {
  pc_presence_write(kPcPresenceAreaStd, {5, 6});
  inst_start();
  EXPECT_EQ(pc_presence_read(kPcPresenceAreaStd, 2), (std::vector<uint8_t>{0, 0}));
  ASSERT_EQ(tasktab.count, 1);
  EXPECT_EQ(tasktab.fn[0], inst_heartbeat);
  EXPECT_EQ(tasktab.kind[0], 1);

  qobos_reset_all();
  qobsys.build = kBuildConverter;
  pc_presence_write(kPcPresenceAreaConv, {5});
  QOBKEYB_ON();
  // The count is taken after QOBKEYB_ON, so that tasks registered until then do not matter; the
  // heartbeat must be the next one.
  const int tasks = tasktab.count;
  inst_start();
  EXPECT_NE(pc_presence_read(kPcPresenceAreaConv, 1)[0], 0);  // not cleared
  ASSERT_EQ(tasktab.count, tasks + 1);
  EXPECT_EQ(tasktab.fn[tasks], inst_heartbeat);
  // The converter build hands the keyboard back to the BIOS.
  EXPECT_EQ(qobkeyb.state, 0);
  EXPECT_EQ(pc_kbd_hooked(), 0);
}
