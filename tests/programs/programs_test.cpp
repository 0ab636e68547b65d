// Runs qobprobe in both builds: start-up order, usage, system commands and the files they leave.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "progrun.h"
#include "shots.h"

namespace {

// "msg" and lower-case hexadecimal digits, or "message".
bool record_head(const std::string& h) {
  if (h == "message") return true;
  // At least one digit must follow "msg", hence the minimum of 4 characters. "message" does not
  // begin with "msg", so it needs its own test above.
  if (h.size() < 4 || h.compare(0, 3, "msg") != 0) return false;
  for (size_t i = 3; i < h.size(); i++)
    if (!((h[i] >= '0' && h[i] <= '9') || (h[i] >= 'a' && h[i] <= 'f'))) return false;
  return true;
}

// True when a record begins at p.
bool record_starts(const std::string& s, size_t p) {
  // The first colon-and-quote after p may lie far ahead. The text up to it then holds other
  // characters and fails as a head, so ordinary text is not taken for a record.
  size_t colon = s.find(": \"", p);
  return colon != std::string::npos && record_head(s.substr(p, colon - p));
}

// The text is stored without its enclosing quotes and may hold quotes and line ends of its own.
struct Record {
  std::string head;  // "msg1a" or "message"
  std::string text;
};

// Splits a message file into its records; false when a byte does not fit the format.
bool records_parse(const std::string& file, std::vector<Record>& out) {
  // p stands at the start of a record on every pass. An empty file gives no records and counts as
  // well formed.
  size_t p = 0;
  while (p < file.size()) {
    size_t colon = file.find(": \"", p);
    if (colon == std::string::npos) return false;
    // Opening and closing marks are three bytes each. For msg1a: "hi" and its line end, colon is
    // 5, the text starts at 8, end is 10, the length is 10 - 5 - 3 = 2, and the next record starts
    // at 13.
    size_t end = file.find("\" \n", colon + 3);
    // A text may hold '" \n' itself; the record ends where the next record begins.
    while (end != std::string::npos && end + 3 < file.size() && !record_starts(file, end + 3))
      end = file.find("\" \n", end + 1);
    // A last record without its closing mark fails the parse, though the records before it are
    // already in out.
    if (end == std::string::npos) return false;
    out.push_back({file.substr(p, colon - p), file.substr(colon + 3, end - colon - 3)});
    p = end + 3;
  }
  return true;
}

// The error buffer's rule: an append is taken while the text holds <= 255 characters.
std::string rule_append(std::string buf, const std::vector<std::string>& texts) {
  // The length is tested before the append, so a text taken at 255 characters or fewer may carry
  // the buffer well past that. From then on the rest are dropped, because the buffer does not
  // shrink.
  for (const auto& t : texts)
    if (buf.size() <= 255) buf += t;
  return buf;
}

// These three lines are compared byte for byte with the end of the shutdown record, so line ends
// and blanks count.
const char* kWait = "\nPlease wait, completing all tasks first. (Press ESC to ignore)\n";
const char* kRelease = "Releasing system resources.\n";
const char* kReturn = "Returning to MS-DOS ...\n";

// Each test gets a temporary folder that is both the working folder and the drive root of the
// programs it runs. Tests that loop over both builds replace root in the middle; TearDown removes
// whichever folder root names last.
class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override { root = tmpdir_make(); }
  void TearDown() override { tmpdir_remove(root); }
  progresult run(const char* prog, const std::vector<std::string>& args) {
    return prog_run(prog, args, root, root);
  }
  // A file that cannot be read gives an empty string here, so tests that must prove a file absent
  // call file_read or the filesystem functions instead.
  std::string slurp(const std::string& rel) {
    std::string s;
    file_read(root + "/" + rel, s);
    return s;
  }
  std::string msb() { return msb_read(root); }
  // The shutdown record of a run: the last one, and the only one that has the shutdown lines.
  void expect_one_shutdown_record(const std::string& tag) {
    // The whole file is parsed first, so one malformed byte anywhere fails the check before any
    // record is counted.
    std::vector<Record> recs;
    ASSERT_TRUE(records_parse(msb(), recs)) << tag << ": " << msb();
    ASSERT_FALSE(recs.empty()) << tag;
    // Either mark identifies a shutdown record, because the 255-character rule may have cut off
    // the wait line. A record with both still counts once.
    int found = 0;
    for (const auto& r : recs)
      if (r.text.find("QOBMOUSE_OFF") != std::string::npos || r.text.find(kWait) != std::string::npos)
        found++;
    EXPECT_EQ(found, 1) << tag << ": " << msb();
    const std::string& body = recs.back().text;
    size_t wait = body.find(kWait);
    // Without the wait line the whole body is taken as the part before it. rule_append then leaves
    // it unchanged only if it is already over 255 characters, so a wait line missing from a
    // shorter record fails the comparison.
    std::string before = wait == std::string::npos ? body : body.substr(0, wait);
    EXPECT_EQ(body, rule_append(before, {kWait, kRelease, kReturn})) << tag;
    EXPECT_NE(before.find("QOBMOUSE_OFF"), std::string::npos) << tag << ": " << body;
  }
  std::string root;
};

// argc counts the program name as well: the arguments one and two give argc=3, with argv[1]=one
// and argv[2]=two.
std::string entry_lines(const char* prog, const std::vector<std::string>& args) {
  std::string s = "entry argc=" + std::to_string(args.size() + 1) + "\nargv[0]=" + prog + "\n";
  for (size_t i = 0; i < args.size(); i++)
    s += "argv[" + std::to_string(i + 1) + "]=" + args[i] + "\n";
  return s;
}

TEST_F(ProgramsTest, StandardCallsTheEntryFromTwoArgumentsOn) {
  struct Case {
    std::vector<std::string> args;
    bool entry;
  } cases[] = {{{}, false}, {{"one"}, false}, {{"one", "two"}, true},
               {{"one", "two", "(fas)"}, true}};
  for (const Case& c : cases) {
    progresult r = run(QOBPROBE, c.args);
    // Too few arguments is no failure: the usage is shown and the status is still 0.
    EXPECT_EQ(r.status, 0) << c.args.size();
    bool called = r.out.find("entry argc=") != std::string::npos;
    EXPECT_EQ(called, c.entry) << r.out;
    if (c.entry) {
      EXPECT_NE(r.out.find(entry_lines(QOBPROBE, c.args)), std::string::npos) << r.out;
    }
    bool usage = r.out.find("qobprobe version 1.0000 by The Probe Team.\n"
                            "Description: Shows its arguments.\n"
                            "Usage: qobprobe [a] [b]\n"
                            "Arguments required = 2\n") != std::string::npos;
    // Entry and usage exclude each other, so a run that shows both, or neither, fails here.
    EXPECT_EQ(usage, !c.entry) << r.out;
  }
}

TEST_F(ProgramsTest, ConverterAlwaysCallsTheEntry) {
  // The first element spells out its type because the type of the whole list is deduced from it;
  // the bare braces after it cannot supply one.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"one"}, {"one", "two"}}) {
    progresult r = run(QOBPROBE_CONV, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(entry_lines(QOBPROBE_CONV, args)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Arguments required"), std::string::npos) << r.out;
  }
}

// Two real processes: the first runs its heartbeat while the second starts.
TEST_F(ProgramsTest, SecondStartFindsTheRunningOneAndALaterStartRuns) {
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    // The probe is told to start prog with one and two while it runs itself, so r.out holds the
    // output of both processes.
    progresult r = run(prog, {"heartbeat", prog, "one", "two"});
    EXPECT_EQ(r.status, 0) << prog;
    EXPECT_NE(r.out.find("You are already running QOBOS.\n"), std::string::npos) << r.out;
    // The second process must stop before its entry, so its argument lines may not appear.
    EXPECT_EQ(r.out.find(entry_lines(prog, {"one", "two"})), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("started=0\n"), std::string::npos) << r.out;
    // The comparison goes through std::string, since == on two char pointers would compare
    // addresses.
    if (prog == std::string(QOBPROBE)) {
      EXPECT_NE(msb().find("An attempt to reload QOBOS heart detected"), std::string::npos) << msb();
    }
    // The first process has ended by now, so nothing it left in the root may block a new start.
    progresult later = run(prog, {"one", "two"});
    EXPECT_EQ(later.out.find("already running"), std::string::npos) << later.out;
    EXPECT_NE(later.out.find(entry_lines(prog, {"one", "two"})), std::string::npos) << later.out;
  }
}

TEST_F(ProgramsTest, EntryResultIsTheExitStatus) {
  // The standard build needs two arguments to reach its entry, hence the extra x; the converter
  // does without.
  EXPECT_EQ(run(QOBPROBE, {"status7", "x"}).status, 7);
  EXPECT_EQ(run(QOBPROBE_CONV, {"status7"}).status, 7);
}

TEST_F(ProgramsTest, StandardRunLeavesOneShutdownRecordLast) {
  ASSERT_EQ(run(QOBPROBE, {"a", "b"}).status, 0);
  expect_one_shutdown_record("standard");
  std::vector<Record> recs;
  ASSERT_TRUE(records_parse(msb(), recs));
  // The standard build's head must be msg with hexadecimal digits, which is the tick count; plain
  // "message" is the converter's form.
  EXPECT_TRUE(record_head(recs.back().head) && recs.back().head != "message") << recs.back().head;
}

TEST_F(ProgramsTest, ConverterRecordsCarryNoTick) {
  ASSERT_EQ(run(QOBPROBE_CONV, {"a"}).status, 0);
  expect_one_shutdown_record("converter");
  std::vector<Record> recs;
  ASSERT_TRUE(records_parse(msb(), recs));
  for (const auto& r : recs) EXPECT_EQ(r.head, "message");
}

TEST_F(ProgramsTest, ShutdownCalledByTheProgramRunsOnce) {
  // The entry shuts down by itself, and the shutdown at the end of the run must then add nothing.
  // Both builds use one root, so the count of one after the second run also shows that the first
  // run's shutdown record is no longer in the file.
  ASSERT_EQ(run(QOBPROBE, {"shutdown-first", "x"}).status, 0);
  expect_one_shutdown_record("standard");
  ASSERT_EQ(run(QOBPROBE_CONV, {"shutdown-first"}).status, 0);
  expect_one_shutdown_record("converter");
}

// The message file is the library's own: a link there is never written
// through nor removed, and the run says why on standard error.
TEST_F(ProgramsTest, MessageFileThatIsALinkIsLeftAlone) {
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    // A new root for each build keeps the second from meeting files that the first wrote.
    tmpdir_remove(root);
    root = tmpdir_make();
    ASSERT_TRUE(file_write(root + "/users.txt", "a user's file\n"));
    std::filesystem::create_directories(root + "/c");
    // The link's target is relative to the folder that holds the link, so from c it leads to
    // users.txt in the root.
    ASSERT_EQ(symlink("../users.txt", (root + "/c/qobos.msb").c_str()), 0);
    progresult r = run(prog, {"a", "b"});
    EXPECT_EQ(r.status, 0) << prog;
    EXPECT_EQ(slurp("users.txt"), "a user's file\n") << prog;
    // The first check shows that nothing was written through the link, this one that the link was
    // not replaced by a new file.
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/c/qobos.msb")) << prog;
    EXPECT_NE(r.err.find("c:/qobos.msb is a link"), std::string::npos) << r.err;
  }
}

TEST_F(ProgramsTest, DefaultConfigurationIsWritten) {
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    // Without a new root the second build would find the first one's configuration and write none.
    tmpdir_remove(root);
    root = tmpdir_make();
    ASSERT_EQ(run(prog, {"a", "b"}).status, 0);
    EXPECT_EQ(slurp("c/qobos.cfg"),
              "rem \"C:\\QOBOS.CFG\"\n"
              "rem \"This file was created by QOBOS, application programming interface.\"\n"
              "rem \" >>> qobosmark 6205a1c0fe99 safemode <<< \"\n")
        << prog;
  }
}

// The whole message file of a plain run on a fresh root: the default
// configuration's record, its missing groups, then the shutdown record as far
// as the 255-character rule lets it grow.
TEST_F(ProgramsTest, MessageFileOfAPlainRunByteForByte) {
  // The first eleven texts, indexes 0 to 10, are the start-up records in the order they are
  // written; the shutdown record comes last at index 11.
  std::vector<std::string> texts;
  texts.push_back("C:\\QOBOS.CFG doesn't exist, creating default.\n");
  texts.push_back("?Cannot find specified group(shortcuts)");
  for (int k = 0; k < 7; k++) texts.push_back("?Cannot find specified group(preferences)");
  texts.push_back("?Cannot find specified group(shortcuts)");
  texts.push_back("?Cannot find specified group(shortcuts)");
  // The first six parts are 32 + 3 + 43 + 47 + 53 + 62 = 240 characters, so the 64 of kWait are
  // still taken and give 304. kRelease and kReturn then find more than 255 and are dropped.
  texts.push_back(rule_append("", {"Initializing mouse ... result = ", "00\n",
                                   "Installing Mirel's mouse device driver ...\n",
                                   "Mirel's mouse device driver 14/4/98 installed.\n",
                                   "QOBMOUSE_OFF: Mouse device successfully uninstalled.\n",
                                   "QOBKEYB_OFF: Keyboard system driver successfully uninstalled.\n",
                                   kWait, kRelease, kReturn}));
  // The standard build must come first: the converter's pass inserts four texts into the shared
  // list at index 11, just before the shutdown record, and they stay there.
  for (bool conv : {false, true}) {
    // The converters' pointer looks up its logo and three images in the same group.
    if (conv) texts.insert(texts.begin() + 11, 4, "?Cannot find specified group(shortcuts)");
    tmpdir_remove(root);
    root = tmpdir_make();
    ASSERT_EQ(run(conv ? QOBPROBE_CONV : QOBPROBE, {"a", "b"}).status, 0);
    std::string file = msb();
    std::vector<Record> recs;
    ASSERT_TRUE(records_parse(file, recs)) << file;
    // Both sides are rebuilt into one string each, so a single comparison covers count, order and
    // content and shows the whole file on a mismatch.
    std::string want, got;
    for (size_t i = 0; i < texts.size(); i++) {
      // The shutdown record carries the tick count of its moment; the others come before the timer.
      std::string head = conv ? "message" : (i + 1 < texts.size() ? "msg0" : "msgT");
      want += head + ": \"" + texts[i] + "\" \n";
    }
    for (size_t i = 0; i < recs.size(); i++) {
      std::string head = recs[i].head;
      // The tick count differs from run to run, so a valid head on the last record is replaced by
      // msgT. A malformed head is left as it is and fails, and earlier records must read exactly
      // msg0.
      if (!conv && i + 1 == recs.size() && record_head(head)) head = "msgT";
      got += head + ": \"" + recs[i].text + "\" \n";
    }
    EXPECT_EQ(got, want) << (conv ? "converter" : "standard");
  }
}

TEST_F(ProgramsTest, SystemCommandEndsTheRunWithoutTheEntry) {
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    // "delmsb?" needs the new root: with a copy already in the trashcan it would ask before
    // replacing it, get no from the closed input and end with status 1.
    tmpdir_remove(root);
    root = tmpdir_make();
    for (const char* cmd : {"version?", "copyright?", "ver?", "system?", "config?", "memorytest?",
                            "memorytest2?", "vmsb?", "delmsb?"}) {
      progresult r = run(prog, {cmd});
      EXPECT_EQ(r.status, 0) << prog << " " << cmd;
      EXPECT_EQ(r.out.find("entry argc="), std::string::npos) << prog << " " << cmd << r.out;
      EXPECT_EQ(r.out.find("Arguments required"), std::string::npos) << cmd;
    }
  }
}

TEST_F(ProgramsTest, RmcapsAsksThenRemovesTheCaptureFiles) {
  // Two files have capture names and one does not. picture.bmp shares the extension with the
  // first, so its survival shows that the extension alone does not select a file.
  ASSERT_TRUE(file_write(root + "/clip0001.bmp", "cap"));
  ASSERT_TRUE(file_write(root + "/clip0002.raw", "cap"));
  ASSERT_TRUE(file_write(root + "/picture.bmp", "keep"));
  // Standard input closed: the question is answered no.
  progresult r = run(QOBPROBE, {"rmcaps?"});
  EXPECT_EQ(r.status, 0);
  // The title "Removing file ./*.*" stands in the box's frame on the text screen.
  EXPECT_NE(r.out.find("Are you sure(Yes/No)?"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("entry argc"), std::string::npos) << r.out;
  EXPECT_EQ(slurp("clip0001.bmp"), "cap");
  std::string yes = "y";
  // The fifth argument is the text for standard input; the run without it stands for a closed
  // input.
  r = prog_run(QOBPROBE, {"rmcaps?"}, root, root, &yes);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(std::filesystem::exists(root + "/clip0001.bmp"));
  EXPECT_FALSE(std::filesystem::exists(root + "/clip0002.raw"));
  EXPECT_EQ(slurp("picture.bmp"), "keep");
}

TEST_F(ProgramsTest, VersionReportSafeModeThenOk) {
  for (bool conv : {false, true}) {
    const char* prog = conv ? QOBPROBE_CONV : QOBPROBE;
    // The safe mode part depends on a root without a configuration, where this first run writes
    // the default one with its marker line.
    tmpdir_remove(root);
    root = tmpdir_make();
    progresult r = run(prog, {"version?"});
    const std::string& o = r.out;
    EXPECT_NE(o.find(conv ? "QOBOS version 0.6204, (C) 1999 The Probe Team\n"
                          : "QOBOS version 0.6205, (C) 1999 The Probe Team\n"),
              std::string::npos)
        << o;
    // The size itself is left open, because it changes with every build of the probe.
    EXPECT_NE(o.find(std::string("Application main file: ") + prog + ", size: "), std::string::npos);
    EXPECT_NE(o.find(conv ? "Flags defined: novidra.\n" : "Flags defined: novidra,probe.\n"),
              std::string::npos)
        << o;
    EXPECT_NE(o.find("Maximum size of video buffer: 1875 kilobytes.\n"), std::string::npos);
    EXPECT_NE(o.find("Remaining physical memory = "), std::string::npos);
    EXPECT_NE(o.find("Configuration state [SAFEMODE].\n"
                     "Warning: Current configuration is so called safemode configuration,\n"),
              std::string::npos)
        << o;
    EXPECT_NE(o.find("You are currently using drive C:\n"), std::string::npos);
    // The checksum line belongs to the standard build, so it must be present there and absent from
    // the converter.
    EXPECT_EQ(o.find("fchksum32(argv[0])=0x") != std::string::npos, !conv) << o;

    // Without the marker line the configuration counts as a real one.
    std::string cfg = slurp("c/qobos.cfg");
    size_t marker = cfg.find(">>>");
    ASSERT_NE(marker, std::string::npos) << cfg;
    // The marker's whole line is cut out, from the character after the previous line end up to and
    // including its own. When no line end comes before it, the marker is on the first line and the
    // cut starts at 0.
    size_t start = cfg.rfind('\n', marker);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = cfg.find('\n', marker);
    cfg.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
    ASSERT_TRUE(file_write(root + "/c/qobos.cfg", cfg));
    r = run(prog, {"version?"});
    EXPECT_NE(r.out.find("Configuration state [OK].\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SAFEMODE"), std::string::npos);
    // The reported size must be that of the shortened file, so this run has read the edited
    // configuration and not written a new default.
    EXPECT_NE(r.out.find("exist, size=" + std::to_string(cfg.size()) + " bytes.\n"),
              std::string::npos)
        << r.out;
  }
}

// Every configured mouse port, with standard input closed: the usage banner's key
// wait ends (bounded here, so a hang fails instead of waiting for ever).
TEST_F(ProgramsTest, KeyWaitEndsWhateverMousePort) {
  std::filesystem::create_directories(root + "/c");
  for (const char* port : {"$1", "$2", "$3", "$4", "$5", "$D", "$FF", "$80000000"}) {
    ASSERT_TRUE(file_write(root + "/c/qobos.cfg", std::string("begin preferences mousecomport= ") + port + " end.\n"));
    // On a hang timeout kills the probe after 20 seconds and returns a status other than 0, which
    // the next check catches.
    progresult r = prog_run("/usr/bin/timeout", {"20", QOBPROBE}, root, root);
    EXPECT_EQ(r.status, 0) << port << ": " << r.out << r.err;
    EXPECT_NE(r.out.find("Arguments required = 2\n"), std::string::npos) << port;
    bool refused = msb().find(std::string("mousecomport= ") + port + " refused") != std::string::npos;
    // $1 and $2 are accepted and the other values refused with a record. Either way the run must
    // reach the usage and end with status 0.
    EXPECT_EQ(refused, std::string(port) != "$1" && std::string(port) != "$2") << port << ": " << msb();
  }
}

// With QTEMP set a start writes nothing there, nor beside it, in either build.
TEST_F(ProgramsTest, TempProbeWritesNoFile) {
  std::filesystem::create_directories(root + "/tmp");
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV})
    for (const char* qtemp : {"/tmp/", "/tmp", ""}) {
      // The three values give the folder with a slash, the folder without one, and the root
      // itself. A name joined without a slash would land beside tmp, so the search below covers
      // the whole root.
      progresult r = prog_run(prog, {"a", "b"}, root, root, nullptr, {std::string("QTEMP=") + root + qtemp});
      EXPECT_EQ(r.status, 0) << prog << qtemp;
      EXPECT_NE(r.out.find("entry argc=3"), std::string::npos) << prog << qtemp;
    }
  EXPECT_TRUE(std::filesystem::is_empty(root + "/tmp"));
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    EXPECT_EQ(e.path().filename().string().find("tempfile"), std::string::npos) << e.path();
}

// A FIFO where the configuration file should be is never opened: the run goes
// on with the defaults and says why (bounded here, an open would wait for ever).
TEST_F(ProgramsTest, ConfigurationFifoIsNotRead) {
  std::filesystem::create_directories(root + "/c");
  // Opening a FIFO for reading blocks until a writer appears, and none does here.
  ASSERT_EQ(mkfifo((root + "/c/qobos.cfg").c_str(), 0644), 0);
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    progresult r = prog_run("/usr/bin/timeout", {"20", prog, "a", "b"}, root, root);
    EXPECT_EQ(r.status, 0) << prog;
    EXPECT_NE(r.out.find("entry argc=3"), std::string::npos) << prog << r.out;
    // Standard error is compared whole, so the notice must come once and nothing else may be
    // printed there.
    EXPECT_EQ(r.err, "qobos: c:/qobos.cfg is not a regular file, it is not read.\n") << prog;
    EXPECT_NE(msb().find("C:\\QOBOS.CFG is not a regular file, it is not read.\n"), std::string::npos) << msb();
  }
}

// The probe as a program file of its own in the test folder, so its number file lands there too.
class NumberFileTest : public ProgramsTest {
 protected:
  void SetUp() override {
    // The base class must run first, because the copy goes into the root that it creates.
    ProgramsTest::SetUp();
    prog = root + "/probe.exe";
    std::filesystem::copy_file(QOBPROBE, prog);
  }
  std::string prog;
};

TEST_F(NumberFileTest, ConfigWritesTheNumbers) {
  // Numbers are stored as bytes: 300 is kept as 300 - 256 = 44.
  progresult r = prog_run(prog, {"config?", "5", "300", "7"}, root, root);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Application successfully configured (" + root + "/probe.cfg).\n"),
            std::string::npos)
      << r.out;
  std::string want = "5 44 7 ";
  // The file holds 255 numbers, so three given ones are followed by 252 zeros.
  for (int k = 3; k < 255; k++) want += "0 ";
  EXPECT_EQ(slurp("probe.cfg"), want);

  // The next start reads them back; "config?" alone shows them.
  r = prog_run(prog, {"config?"}, root, root);
  EXPECT_NE(r.out.find("QOBOS internal configurating utility\n"
                       "Usage: program.exe config? [argument1] [argument2] ...\n"
                       "Decimal dump of file \"" + root + "/probe.cfg\":\n5>44>7>0>"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("0>\n*End of dump*\n"), std::string::npos);
  // Showing the numbers must not rewrite or shorten the file.
  EXPECT_EQ(slurp("probe.cfg"), want);
}

TEST_F(NumberFileTest, ConfigAloneWithoutNumberFile) {
  // "configure?" is accepted as another spelling of "config?", and with no file to dump it says
  // so.
  progresult r = prog_run(prog, {"configure?"}, root, root);
  EXPECT_NE(r.out.find("QOBOS internal configurating utility\n"
                       "Usage: program.exe config? [argument1] [argument2] ...\n"
                       "No configuration file found for current application, OK.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(NumberFileTest, ConfigFailuresKeepTheFile) {
  file_write(root + "/probe.cfg", "1 2 3 ");
  // One bad word refuses the whole command: the valid 9 before it may not reach the file either.
  progresult r = prog_run(prog, {"config?", "9", "ten"}, root, root);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("successfully"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"ten\" is not a number"), std::string::npos) << r.out;
  EXPECT_EQ(slurp("probe.cfg"), "1 2 3 ");
}

TEST_F(NumberFileTest, ConfigReportsAFileThatCannotBeWritten) {
  // A folder under the file's name makes the write fail whatever rights the test runs with;
  // permission bits would not stop the superuser.
  ASSERT_EQ(mkdir((root + "/probe.cfg").c_str(), 0755), 0);
  progresult r = prog_run(prog, {"config?", "1"}, root, root);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("successfully"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Couldn't write the configuration file (" + root + "/probe.cfg)"),
            std::string::npos)
      << r.out;
}

TEST_F(NumberFileTest, NumberFileWithBadWordsStillStarts) {
  // The words are a valid number, a letter, a number of 5000 digits that overflows any integer
  // type, and a negative one. None of them may stop the start.
  file_write(root + "/probe.cfg", std::string("7 x ") + std::string(5000, '9') + " -3");
  progresult r = prog_run(prog, {"a", "b"}, root, root);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("entry argc=3"), std::string::npos);
}

// Started from PATH, or through a link, the program's number file is its own
// file's name with ".cfg" added, beside it: nothing is written where the user stands.
TEST_F(NumberFileTest, NumberFileStandsBesideTheProgramFile) {
  std::filesystem::create_directories(root + "/bin");
  std::filesystem::create_directories(root + "/work");
  std::filesystem::copy_file(QOBPROBE, root + "/bin/volp");
  ASSERT_EQ(symlink((root + "/bin/volp").c_str(), (root + "/work/link").c_str()), 0);
  // env finds it on PATH, so argv[0] is the bare name.
  progresult r = prog_run("/usr/bin/env", {"PATH=" + root + "/bin", "volp", "config?", "3"}, root + "/work", root);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Application successfully configured (" + root + "/bin/volp.cfg).\n"), std::string::npos)
      << r.out;
  // rfind with position 0 can match only at the start, so this tests for a prefix without
  // searching the rest.
  EXPECT_EQ(slurp("bin/volp.cfg").rfind("3 0 ", 0), 0u);
  // Through the link the file must still land in bin, beside the program the link leads to, and
  // replace the 3 written before.
  r = prog_run(root + "/work/link", {"config?", "4"}, root + "/work", root);
  EXPECT_EQ(slurp("bin/volp.cfg").rfind("4 0 ", 0), 0u);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(root + "/work")) names.push_back(e.path().filename());
  // work may hold nothing but the link, so neither run wrote into its working folder.
  EXPECT_EQ(names, std::vector<std::string>{"link"});
}

TEST_F(ProgramsTest, MemoryTestPasses) {
  for (const char* cmd : {"memorytest?", "memorytest2?"}) {
    progresult r = run(QOBPROBE, {cmd});
    // The carriage return puts the result over the progress line on a screen; in captured output
    // both texts remain, one after the other.
    EXPECT_NE(r.out.find("Testing memory ...\rMemory test completed - Memory working fine.\n"),
              std::string::npos)
        << cmd << r.out;
  }
}

TEST_F(ProgramsTest, LogtoTakesTheConsoleText) {
  progresult r = run(QOBPROBE, {"version?", "(logto)", "log.txt"});
  EXPECT_EQ(r.status, 0);
  std::string log = slurp("log.txt");
  EXPECT_NE(log.find("Configuration state [SAFEMODE]."), std::string::npos) << log;
  // The text is diverted and not copied, so it may not appear on standard output as well.
  EXPECT_EQ(r.out.find("Configuration state"), std::string::npos) << r.out;
}

TEST_F(ProgramsTest, LogtoWithoutUsableFileHasNoEffect) {
  // The first case lacks the file name, the second names a folder that does not exist. Both must
  // fall back to the console and not lose the text.
  for (std::vector<std::string> args : {std::vector<std::string>{"version?", "(logto)"},
                                        {"version?", "(logto)", "no/such/folder/log.txt"}}) {
    progresult r = run(QOBPROBE, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Configuration state [SAFEMODE]."), std::string::npos) << r.out;
  }
}

// A FIFO or a device is no log: refused with a line on standard error (a
// FIFO is never opened, so nothing waits on it), and the text goes on as usual.
TEST_F(ProgramsTest, LogtoRefusesAFifoOrADeviceAloud) {
  ASSERT_EQ(mkfifo((root + "/log.fifo").c_str(), 0600), 0);
  // The FIFO would block on opening, while the device would accept the text and discard it, so
  // each needs the refusal for its own reason.
  for (const std::string& log : {root + "/log.fifo", std::string("/dev/null")}) {
    progresult r = run(QOBPROBE, {"version?", "(logto)", log});
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_NE(r.err.find("(logto) " + log + " is not a regular file; no log is written."), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("Configuration state [SAFEMODE]."), std::string::npos) << r.out;
  }
}

TEST_F(ProgramsTest, UnwritableMessageFileDoesNotStopTheRun) {
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  // A folder in the place of the message file makes every write to it fail.
  ASSERT_EQ(mkdir((root + "/c/qobos.msb").c_str(), 0755), 0);
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    progresult r = run(prog, {"a", "b"});
    EXPECT_EQ(r.status, 0) << prog << r.err;
    EXPECT_NE(r.out.find("entry argc=3"), std::string::npos) << prog;
  }
}

TEST_F(ProgramsTest, VmsbShowsTheMessageFileWithoutAShell) {
  // A name a shell would act on: the runner must take it as plain text.
  progresult r = run(QOBPROBE, {"vmsb?", "$(touch pwned)"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("?Cannot find specified group(preferences)"), std::string::npos) << r.out;
  std::string dummy;
  EXPECT_FALSE(file_read(root + "/c/qobosmsb.tmp", dummy));
  // A shell would run the substitution in the working folder, which is the root, so the file would
  // appear here.
  EXPECT_FALSE(file_read(root + "/pwned", dummy));
}

TEST_F(ProgramsTest, DelmsbMovesACompleteCopyToTheTrashcan) {
  // The start on a new root writes records before the command runs, so there is a message file to
  // move.
  progresult r = run(QOBPROBE, {"delmsb?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("DELMSB? = Delete Message Buffer\nQOBOS.MSB -> Trashcan\n"),
            std::string::npos)
      << r.out;
  std::string trash = slurp("c/trashcan/qobos.msb");
  EXPECT_NE(trash.find("?Cannot find specified group("), std::string::npos) << trash;
  // Only this run's shutdown record was written after the move.
  std::vector<Record> recs;
  ASSERT_TRUE(records_parse(msb(), recs));
  // A second record would mean that the old file was copied but not removed, or that the start-up
  // records were written again.
  ASSERT_EQ(recs.size(), 1u) << msb();
  EXPECT_NE(recs[0].text.find(kWait), std::string::npos);
}

TEST_F(ProgramsTest, DelmsbKeepsTheFileWhenTheCopyIsDeclined) {
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/c/trashcan").c_str(), 0755), 0);
  // The older copy in the trashcan is what makes the command ask before it replaces anything.
  ASSERT_TRUE(file_write(root + "/c/trashcan/qobos.msb", "older messages\n"));
  progresult r = run(QOBPROBE, {"delmsb?"});  // standard input closed: the question is answered no
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp("c/trashcan/qobos.msb"), "older messages\n");
  EXPECT_NE(r.out.find("was not replaced, QOBOS.MSB is kept"), std::string::npos) << r.out;
  std::string m = msb();
  // After a declined copy both files must be intact: the older one in the trashcan and the current
  // one in its place.
  EXPECT_NE(m.find("?Cannot find specified group("), std::string::npos) << m;

  std::string yes = "y";
  // The same question answered with y replaces the older copy, which the search for a start-up
  // record in the trashcan confirms.
  r = prog_run(QOBPROBE, {"delmsb?"}, root, root, &yes);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("is kept"), std::string::npos) << r.out;
  EXPECT_NE(slurp("c/trashcan/qobos.msb").find("?Cannot find specified group("), std::string::npos);
}

TEST_F(ProgramsTest, DelmsbWithoutMessageFile) {
  // A configuration with every start-up group writes no record before the command runs.
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  ASSERT_TRUE(file_write(root + "/c/qobos.cfg",
                         "begin preferences\nend.\nbegin shortcuts\nend.\nbegin drives\nend.\n"));
  progresult r = run(QOBPROBE, {"delmsb?"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("There is no QOBOS.MSB to move."), std::string::npos) << r.out;
  std::string dummy;
  // A failed move may not leave an empty copy in the trashcan.
  EXPECT_FALSE(file_read(root + "/c/trashcan/qobos.msb", dummy));
}

TEST_F(ProgramsTest, ScreenshotAtTheKeyWaitAndAtExit) {
  std::string shots = root + "/shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  // Without arguments the probe shows its usage and waits for a key. That wait gives the first
  // picture and the exit gives the second.
  progresult r = prog_run(QOBPROBE, {}, root, root, nullptr, {"QOBOS_SCREENSHOT=" + shots});
  EXPECT_EQ(r.status, 0);
  auto files = shot_files(shots);
  ASSERT_EQ(files.size(), 2u) << r.err;
  EXPECT_EQ(files[0], shots + "/screen-0001.txt");
  std::string wait, last;
  ASSERT_TRUE(file_read(files[0], wait));
  EXPECT_NE(wait.find("Arguments required = 2"), std::string::npos) << wait;
  EXPECT_NE(wait.find("Press any key to continue ..."), std::string::npos) << wait;
  ASSERT_TRUE(file_read(files[1], last));
  // A text picture has one line for each of the 25 rows, blank rows included.
  EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 25);
  // A second run numbers on and keeps the first run's files.
  prog_run(QOBPROBE, {}, root, root, nullptr, {"QOBOS_SCREENSHOT=" + shots});
  files = shot_files(shots);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[3], shots + "/screen-0004.txt");
}

// On a drive folder that takes no new files, the commands that must write say
// so and end with a failure status; "version?" reports the unconfigured state.
TEST_F(ProgramsTest, ReadOnlyRootCommandsFail) {
  for (const char* prog : {QOBPROBE, QOBPROBE_CONV}) {
    tmpdir_remove(root);
    root = tmpdir_make();
    // The c folder exists but takes no new entries, so neither the configuration nor the message
    // file can be created.
    ASSERT_EQ(mkdir((root + "/c").c_str(), 0555), 0);
    progresult r = run(prog, {"delmsb?"});
    EXPECT_EQ(r.status, 1) << prog << r.out;
    r = run(prog, {"vmsb?"});
    EXPECT_EQ(r.status, 1) << prog << r.out;
    EXPECT_NE(r.out.find("There is no QOBOS.MSB to show."), std::string::npos) << r.out;
    r = run(prog, {"version?"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("configuration file doesn't exist.\nConfiguration state [SAFEMODE].\n"), std::string::npos)
        << prog << r.out;
    // Write permission is given back before the root is removed, since a folder without it does
    // not let its entries be deleted.
    chmod((root + "/c").c_str(), 0755);
  }
}

// "vmsb?" shows the message file itself and leaves a user's c:\qobosmsb.tmp alone.
TEST_F(ProgramsTest, VmsbLeavesOtherFilesAlone) {
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  // The name belongs to the user's file here, so the command may neither use it for a temporary
  // copy nor delete it.
  ASSERT_TRUE(file_write(root + "/c/qobosmsb.tmp", "mine"));
  progresult r = run(QOBPROBE, {"vmsb?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("?Cannot find specified group(preferences)"), std::string::npos) << r.out;
  EXPECT_EQ(slurp("c/qobosmsb.tmp"), "mine");
}

// A script's PlayAudio on the real clock: the shutdown waits for the sound, and the WAV file
// holds the file's bytes at the played rate.
TEST_F(ProgramsTest, ScriptPlaysASoundThatTheShutdownWaitsFor) {
  std::string tone(4410, '\0');
  // A square wave of 50 samples that swings evenly around 80h, the silent level of 8-bit sound. At
  // 22222 Hz that is about 444 Hz, and the 4410 samples last about 0.2 seconds.
  for (size_t i = 0; i < tone.size(); i++) tone[i] = static_cast<char>((i % 50) < 25 ? 0x30 : 0xD0);
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  ASSERT_TRUE(file_write(root + "/c/tone.raw", tone));
  // The script's s.a% is looked up as entry a of group s in this configuration, which gives the
  // sound file's path.
  ASSERT_TRUE(file_write(root + "/c/qobos.cfg", "begin s\r\n a= c:/tone.raw\r\nend\r\n"));
  ASSERT_TRUE(file_write(root + "/c/play.qsh", "main() {\r\n PlayAudio s.a%\r\n}\r\n"));
  std::string wav = root + "/out.wav";
  progresult r = prog_run(QOBPROBE, {"script", "c:/play.qsh"}, root, root, nullptr,
                          {"QOBOS_SB=1", "QOBOS_WAV=" + wav});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("script=0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("qobapp_shutdown: Turn SBSYS off..."), std::string::npos) << r.out;
  std::string file;
  ASSERT_TRUE(file_read(wav, file));
  // The WAV header takes 44 bytes. A shutdown that did not wait for the end of the sound would
  // leave the file shorter than this.
  ASSERT_EQ(file.size(), 44 + tone.size());
  EXPECT_EQ(file.substr(44), tone);
  EXPECT_EQ(prog_run("/usr/bin/soxi", {"-r", wav}, root, root).out, "22222\n");
  EXPECT_EQ(prog_run("/usr/bin/soxi", {"-s", wav}, root, root).out, "4410\n");
}

TEST_F(ProgramsTest, ScriptWithoutACardEndsAndSaysSo) {
  ASSERT_EQ(mkdir((root + "/c").c_str(), 0755), 0);
  ASSERT_TRUE(file_write(root + "/c/tone.raw", std::string(4410, '\x40')));
  ASSERT_TRUE(file_write(root + "/c/qobos.cfg", "begin s\r\n a= c:/tone.raw\r\nend\r\n"));
  ASSERT_TRUE(file_write(root + "/c/play.qsh", "main() {\r\n PlayAudio s.a%\r\n}\r\n"));
  progresult r = prog_run(QOBPROBE, {"script", "c:/play.qsh"}, root, root, nullptr,
                          {"QOBOS_SB=0", "QOBOS_WAV=" + root + "/out.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A missing card does not fail the script: it still returns 0, and the reason goes to the
  // message file.
  EXPECT_NE(r.out.find("script=0\n"), std::string::npos) << r.out;
  EXPECT_NE(msb().find("QOBSND: No sound card answers at 220h.\n"), std::string::npos) << msb();
  std::string none;
  // No sound was played, so no WAV file may be created although QOBOS_WAV names one.
  EXPECT_FALSE(file_read(root + "/out.wav", none));
}

}  // namespace

namespace {

// The line input from standard input's bytes; at their end it leaves with "leave".
TEST_F(ProgramsTest, LineInputFromStandardInput) {
  struct {
    const char* prog;
    std::vector<std::string> args;
    std::string input, want;
  } cases[] = {
      {QOBPROBE, {"gets", "x"}, "abc\r", "line=[abc]\n"},
      {QOBPROBE, {"gets", "x"}, "ab", "line=[leave]\n"},
      {QOBPROBE, {"gets", "x"}, std::string(10000, 'z'), "line=[leave]\n"},
      {QOBPROBE_CONV, {"gets"}, "a~b\r", "line=[ab]\n"},
      {QOBPROBE_CONV, {"gets"}, "", "line=[leave]\n"},
  };
  // A line counts only when a carriage return ends it: "ab" without one is given up for "leave",
  // as are the 10000 characters. In the converter the ~ is dropped from the line, so a~b gives ab.
  for (const auto& c : cases) {
    progresult r = prog_run(c.prog, c.args, root, root, &c.input);
    EXPECT_EQ(r.status, 0) << c.input.substr(0, 20) << r.err;
    // The output is cut to 400 characters, because the case with 10000 characters could otherwise
    // flood the message.
    EXPECT_NE(r.out.find(c.want), std::string::npos) << c.input.substr(0, 20) << ": " << r.out.substr(0, 400);
  }
  // A closed standard input must act like one at its end, so the probe leaves and does not wait.
  progresult closed = run(QOBPROBE, {"gets", "x"});
  EXPECT_NE(closed.out.find("line=[leave]\n"), std::string::npos) << closed.out;
}

}  // namespace
