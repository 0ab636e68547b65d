// Start-up reader: the default configuration file, the keys, the environment and the QTEMP probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos.h"
#include "dosfiles.h"
#include "qobtest.h"

namespace {

// Drives the start-up reader over a fake C: drive and checks the global fields it fills. The usual
// order is qobapp_defaultcfg, which creates a missing file, and then qobapp_readcfg, which sets
// defaults and lays the file's keys and the environment over them. Faults such as a full disk or
// an unreadable path are switched on around a call and switched off again. The names listed here
// are cleared before each test and put back afterwards, so the host's own settings cannot change a
// result.
const char* const kEnvNames[] = {"TEMP", "QTEMP", "ULTRASND", "QOBOS"};

class StartcfgTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    for (const char* n : kEnvNames) {
      const char* v = getenv(n);
      // The marker stands for a variable that was not set, which TearDown must tell apart from one
      // that was set to an empty text.
      saved_[n] = v ? std::string(v) : std::string("\x01unset");
      unsetenv(n);
    }
  }
  void TearDown() override {
    for (const char* n : kEnvNames) {
      if (saved_[n] == "\x01unset")
        unsetenv(n);
      else
        setenv(n, saved_[n].c_str(), 1);
    }
    // Some tests switch to the converter build, and that choice must not reach the next test.
    qobsys.build = kBuildStandard;
    QobTest::TearDown();
  }
  static void put(const char* dospath, const std::string& bytes) { dosfile_put(dospath, bytes); }
  static std::string get(const char* dospath) { return dosfile_get(dospath); }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }
  std::map<std::string, std::string> saved_;
};

// The first two lines are plain remarks; the third carries the marker words that cfg_findtriple
// searches for. There is no group in the file, so reading it leaves every key at its default.
const std::string kDefaultCfg =
    "rem \"C:\\QOBOS.CFG\"\n"
    "rem \"This file was created by QOBOS, application programming interface.\"\n"
    "rem \" >>> qobosmark 6205a1c0fe99 safemode <<< \"\n";

TEST_F(StartcfgTest, DefaultFileHasItsExactBytes) {
  // The result is 0 when the file was written, 1 when one was already there and -1 when it could
  // not be written or read.
  EXPECT_EQ(qobapp_defaultcfg(), 0);
  EXPECT_EQ(get("c:/qobos.cfg"), kDefaultCfg);
  EXPECT_NE(get("c:/qobos.msb").find("C:\\QOBOS.CFG doesn't exist, creating default.\n"), std::string::npos);
  EXPECT_EQ(qobstdio.files, 0);
  EXPECT_EQ(qobstdio.handles, 1);   // written through the tracked layer
  // It is written only when missing.
  put("c:/qobos.cfg", "mine");
  EXPECT_EQ(qobapp_defaultcfg(), 1);
  EXPECT_EQ(get("c:/qobos.cfg"), "mine");
  // The marker words are the ones the version report looks for.
  FILE* f = dos_fopen("c:/x.cfg", "wb");
  // The text goes into a file of its own because c:/qobos.cfg was replaced above, and it is closed
  // before the search so that the bytes are on disk.
  fputs(kDefaultCfg.c_str(), f);
  fclose(f);
  f = dos_fopen("c:/x.cfg", "rb");
  EXPECT_EQ(cfg_findtriple(f, kCfgMarker[0], kCfgMarker[1], kCfgMarker[2]), 0);
  fclose(f);
}

TEST_F(StartcfgTest, DefaultFileThatCannotBeWrittenWhole) {
  // Less than the default text needs, so writing starts but cannot finish. The partial file has to
  // be removed, or the next start would take it for the user's configuration.
  pc_set_freespace(40);
  EXPECT_EQ(qobapp_defaultcfg(), -1);
  pc_set_freespace(-1);
  EXPECT_EQ(qexist("c:/qobos.cfg"), 0);   // no cut file left behind
  pc_fail_path("c:/qobos.cfg", false, true);
  EXPECT_EQ(qobapp_defaultcfg(), -1);
}

TEST_F(StartcfgTest, UnreadableConfigurationIsNeverReplaced) {
  put("c:/qobos.cfg", "begin preferences mousecomport= $2 end.\n");
  // The file exists but refuses to be read. Taking that for a missing file would overwrite the
  // user's settings.
  pc_fail_path("c:/qobos.cfg", true, false);
  EXPECT_EQ(qobapp_defaultcfg(), -1);
  pc_fail_path("c:/qobos.cfg", false, false);
  EXPECT_EQ(get("c:/qobos.cfg"), "begin preferences mousecomport= $2 end.\n");
}

TEST_F(StartcfgTest, FirstRunWithTheDefaultFile) {
  put("c:/qobos.msb", "an old run\n");
  ASSERT_EQ(qobapp_defaultcfg(), 0);
  // Stale values in three fields show that the reader really sets the defaults and does not just
  // leave the fields alone.
  gldirty.refreshrate = 77;
  glvideo.cfgmode = 5;
  glsystem.bpp = 1;
  EXPECT_EQ(qobapp_readcfg(), nullptr);
  EXPECT_EQ(startcfg.cfgexists, 1);
  EXPECT_STREQ(startcfg.capturepath, "./");
  EXPECT_EQ(glvideo.cfgmode, 0x101);
  EXPECT_EQ(glsystem.bpp, 8);
  EXPECT_EQ(gldirty.refreshrate, 9u);
  EXPECT_EQ(qobmouse.comport, 0);
  // The vector follows from the port as 13 - port, so port 0 gives 13, port 1 gives 12 and port 2
  // gives 11.
  EXPECT_EQ(qobmouse.vector, 13);
  EXPECT_STREQ(startcfg.sysimage, "");
  // TEMP and QTEMP land in different fields, tempdir and tempfolder, and each has its own default.
  EXPECT_STREQ(startcfg.tempdir, "Undefined");
  EXPECT_STREQ(startcfg.tempfolder, "c:\\");
  EXPECT_EQ(startcfg.tempspace, 0u);
  EXPECT_EQ(startcfg.guspresent, 0);
  EXPECT_EQ(startcfg.envflag, 0);
  // The message file holds this run only: first the default file's record
  // (the old file went before it), then one record per key of a missing group.
  std::string msb = get("c:/qobos.msb");
  EXPECT_EQ(msb.find("an old run"), std::string::npos);
  EXPECT_EQ(msb.find("msg0: \"C:\\QOBOS.CFG doesn't exist, creating default.\n\" \n"), 0u) << msb;
  EXPECT_EQ(count(msb, "?Cannot find specified group(preferences)"), 7);
  EXPECT_EQ(count(msb, "?Cannot find specified group(shortcuts)"), 3);
}

TEST_F(StartcfgTest, NoConfigurationFileKeepsTheDefaults) {
  qobmouse.comport = 0;
  EXPECT_EQ(qobapp_readcfg(), nullptr);
  EXPECT_EQ(startcfg.cfgexists, 0);
  EXPECT_STREQ(startcfg.capturepath, "./");
  EXPECT_EQ(glvideo.cfgmode, 0x101);
  // This is what get returns for a file that does not exist, so reading without a configuration
  // writes no records.
  EXPECT_EQ(get("c:/qobos.msb"), "<missing>");
}

struct KeyCase {
  const char* name;
  std::string preferences;
  // The values expected after reading. All but the one a case is about stay at their defaults.
  int comport, vector, cfgmode, bpp, refresh, lock, sbport;
};

// Port and mode lose their first character, meant to be the dollar sign, and the rest is read as
// hex: $103 gives 0x103, while a bare 2 leaves nothing and the port stays 0. Depth and rate are
// decimal, and the sound blaster port is hex without a dollar sign, so 220 means 0x220.
const KeyCase kKeys[] = {
    {"dollar port", "mousecomport= $2", 2, 11, 0x101, 8, 9, 0, 0},
    {"port without dollar drops its digit", "mousecomport= 2", 0, 13, 0x101, 8, 9, 0, 0},
    {"port that does not parse", "mousecomport= $zz", 0, 13, 0x101, 8, 9, 0, 0},
    {"graphics mode", "defaultgfxmode= $103", 0, 13, 0x103, 8, 9, 0, 0},
    {"mode that does not parse", "defaultgfxmode= $", 0, 13, 0x101, 8, 9, 0, 0},
    {"depth and rate", "glsystem_bpp= 32 screenrefreshrate= 20", 0, 13, 0x101, 32, 20, 0, 0},
    {"rate that does not parse", "screenrefreshrate= fast", 0, 13, 0x101, 8, 9, 0, 0},
    {"pointer lock", "mousearrowlock= 5 mousearrowstate= 1", 0, 13, 0x101, 8, 9, 5, 0},
    {"sound blaster port", "soundblaster= 220", 0, 13, 0x101, 8, 9, 0, 0x220},
};

TEST_F(StartcfgTest, KeysLandInTheirOwnersFields) {
  for (const KeyCase& k : kKeys) {
    SCOPED_TRACE(k.name);
    // Without the reset, a value from the case before could pass for a default.
    qobos_reset_all();
    put("c:/qobos.cfg", "begin preferences\n" + k.preferences + "\nend.\n");
    qobapp_readcfg();
    EXPECT_EQ(qobmouse.comport, k.comport);
    EXPECT_EQ(qobmouse.vector, k.vector);
    EXPECT_EQ(glvideo.cfgmode, k.cfgmode);
    EXPECT_EQ(glsystem.bpp, k.bpp);
    EXPECT_EQ(gldirty.refreshrate, static_cast<uint32_t>(k.refresh));
    EXPECT_EQ(mptrstate.lock, k.lock);
    EXPECT_EQ(startcfg.sbport, k.sbport);
  }
}

TEST_F(StartcfgTest, ShortcutTextsKeepTheirLimits) {
  // The limits are 255 characters for the capture path and 63 for the system image; longer texts
  // are cut, not refused.
  put("c:/qobos.cfg", "begin shortcuts\nscreencapturepath= " + std::string(300, 'p') +
                          "\nsysimage= " + std::string(100, 'i') + "\nsysfont= font.raw\nend.\n");
  qobapp_readcfg();
  EXPECT_EQ(std::string(startcfg.capturepath), std::string(255, 'p'));
  EXPECT_EQ(std::string(startcfg.sysimage), std::string(63, 'i'));
  EXPECT_STREQ(startcfg.sysfont, "font.raw");
  // A second reading keeps the block it allocated.
  char* block = startcfg.capturepath;
  // The path lives in an allocated block, so a second reading must reuse it and not allocate
  // again.
  qobapp_readcfg();
  EXPECT_EQ(startcfg.capturepath, block);
}

TEST_F(StartcfgTest, EnvironmentAndMachineFacts) {
  setenv("TEMP", std::string(150, 't').c_str(), 1);
  setenv("ULTRASND", "240,1,1,5,5", 1);
  setenv("QOBOS", "on", 1);
  // The model goes into the low byte of biosmodel and the submodel into the high one, which makes
  // 0x01FC.
  pc_set_model(0xFC, 0x01);
  pc_set_windows(0x80);
  const char* v = qobapp_readcfg();
  // The reader returns the value of QOBOS, or null when it is not set, as the earlier tests
  // expect.
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "on");
  EXPECT_EQ(startcfg.envflag, 1);
  EXPECT_EQ(std::string(startcfg.tempdir), std::string(99, 't'));
  EXPECT_EQ(startcfg.guspresent, 1);
  // The port in ULTRASND is hex without a prefix, so 240 means 0x240.
  EXPECT_EQ(startcfg.gusport, 0x240);
  EXPECT_EQ(startcfg.gussettings[1], 255);
  EXPECT_EQ(startcfg.biosmodel, 0x01FC);
  EXPECT_EQ(startcfg.winstate, 0x80);
}

TEST_F(StartcfgTest, WindowsWarnings) {
  struct {
    uint8_t al;
    const char* first;   // nullptr: nothing appended
  } cases[] = {{0, nullptr}, {0x80, "Warning: MS-Windows is \"probaly\" running..\n"},
               {3, "Warning: This progam runs best in pure DOS or similiar non-multitasking\n"}};
  for (auto& c : cases) {
    // Warnings are appended to the shared buffer, so it is emptied first; otherwise the text would
    // not start with this case's warning.
    errbuf.text[0] = 0;
    pc_set_windows(c.al);
    qobapp_winwarn();
    std::string text = errbuf.text;
    if (!c.first) {
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_EQ(text.find(c.first), 0u);
    EXPECT_NE(text.find("I prefer quiting Windows"), std::string::npos);
  }
}

// A port other than 0, 1 and 2 would hook the mouse onto the keyboard's (3, 4)
// or the timer's (5) vector, or overflow "13 - port": it is refused with a
// record and the driver stays off, so the keyboard and the timer keep theirs.
TEST_F(StartcfgTest, MousePortsOutsideTheSerialLinesAreRefused) {
  struct {
    const char* value;
    int vector;  // where the mouse handler sits, -1 nowhere
  } cases[] = {{"$1", 12}, {"$2", 11}, {"$3", -1}, {"$4", -1},       {"$5", -1},
               {"$D", -1}, {"$FF", -1}, {"$80000000", -1}, {"$0", 13}, {"$-1", -1}};
  for (const auto& c : cases) {
    qobos_reset_all();
    put("c:/qobos.cfg", std::string("begin preferences mousecomport= ") + c.value + " end.\n");
    qobapp_readcfg();
    // The drivers go on in the order timer, keyboard, mouse and come off in reverse. The mouse is
    // last so that a wrongly accepted port would show as a vector taken from one of the others.
    TaskMasterON();
    QOBKEYB_ON();
    QOBMOUSE_ON();
    int hooked = -1;
    // All 256 vectors are searched, so the handler is found wherever it was hooked and not just
    // where it is expected.
    for (int v = 0; v < 256; v++)
      if (dpmi_getvect(v) == ms_irq) hooked = v;
    EXPECT_EQ(hooked, c.vector) << c.value;
    EXPECT_EQ(qobmouse.installed, c.vector >= 0 ? 255 : 0) << c.value;
    EXPECT_TRUE(pc_kbd_hooked()) << c.value;
    bool refused = get("c:/qobos.msb").find(std::string("mousecomport= ") + c.value + " refused") != std::string::npos;
    EXPECT_EQ(refused, c.vector < 0) << c.value;
    // A key still reaches the keyboard driver.
    pc_queue_scans({0x1E, 0x9E});
    EXPECT_EQ(con_getkey(), 'a') << c.value;
    QOBMOUSE_OFF();
    QOBKEYB_OFF();
    tm_off();
  }
}

// The names in a host folder, sorted.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception. The entries come in no fixed order, hence the sort.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The probe asks for the free space of QTEMP's folder and writes nothing there or
// beside it, in both builds, without taking a tracked slot.
TEST_F(StartcfgTest, TempProbeAsksForTheFreeSpace) {
  ASSERT_EQ(dos_mkdir("c:/tmp"), 0);
  // A user's file with a name that a probe might pick for itself; its content is compared again at
  // the end.
  put("c:/tmp/tempfile.01", "user data");
  put("c:/file.txt", "a file");
  // Space is counted in whole units of 16 KB: 40 KB hold two, which gives 32, and one byte less
  // than 16 KB gives 0. The count stops at 4095 units, so 100 MB give 65520 and not 102400.
  struct {
    const char* qtemp;
    long long limit;
    uint32_t kb;
  } cases[] = {
      {"c:/tmp/", 40 * 1024, 32},  // two whole 16 KB files' worth
      {"c:/tmp", 40 * 1024, 32},   // the folder with or without its separator
      {"c:\\TMP\\", 16 * 1024 - 1, 0},
      {"c:/tmp/", 100ll << 20, 4095 * 16},  // capped as the probe was
      {"", 40 * 1024, 0},                   // not a folder: no room
      {"c:/file.txt", 40 * 1024, 0},
      {"c:/nofolder/", 40 * 1024, 0},
  };
  std::vector<std::string> tmpbefore = listing(at("c/tmp")), cbefore = listing(at("c"));
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    for (const auto& c : cases) {
      snprintf(startcfg.tempfolder, sizeof startcfg.tempfolder, "%s", c.qtemp);
      pc_set_freespace(c.limit);
      int handles = qobstdio.handles;
      EXPECT_EQ(qobapp_tempprobe(), c.kb) << c.qtemp;
      EXPECT_EQ(qobstdio.handles, handles) << c.qtemp;
      pc_set_freespace(-1);
    }
  }
  EXPECT_EQ(listing(at("c/tmp")), tmpbefore);
  EXPECT_EQ(listing(at("c")), cbefore);
  // The drive folder must still be alone in root, which shows that even the unusable folder names
  // made the probe write nothing outside the drive.
  EXPECT_EQ(listing(root), std::vector<std::string>{"c"});
  EXPECT_EQ(get("c:/tmp/tempfile.01"), "user data");
}

TEST_F(StartcfgTest, TempProbeThroughTheReader) {
  ASSERT_EQ(dos_mkdir("c:/tmp"), 0);
  setenv("QTEMP", "c:/tmp/", 1);
  pc_set_freespace(40 * 1024);
  qobapp_readcfg();
  pc_set_freespace(-1);
  EXPECT_STREQ(startcfg.tempfolder, "c:/tmp/");
  EXPECT_EQ(startcfg.tempspace, 32u);
  EXPECT_TRUE(listing(at("c/tmp")).empty());
}

TEST_F(StartcfgTest, TempProbeSkippedOnEsc) {
  ASSERT_EQ(dos_mkdir("c:/tmp"), 0);
  snprintf(startcfg.tempfolder, sizeof startcfg.tempfolder, "c:/tmp/");
  pc_bios_pushkey(0x011B);
  // The first probe takes the waiting ESC and gives up with 0. The key is then gone, so the second
  // call runs normally.
  EXPECT_EQ(qobapp_tempprobe(), 0u);
  EXPECT_GT(qobapp_tempprobe(), 0u);
}

TEST_F(StartcfgTest, ConverterBuildReadsStrictly) {
  qobsys.build = kBuildConverter;
  put("c:\\qobos.msb", "old\n");
  EXPECT_EQ(qobapp_defaultcfg(), 0);
  EXPECT_EQ(get("c:\\qobos.cfg"), kDefaultCfg);
  // The two values differ only in the quotes: the port parses as usual, but the quoted mode does
  // not and falls back to its default.
  put("c:\\qobos.cfg", "begin preferences\nmousecomport= $1\ndefaultgfxmode= \"$103\"\nend.\n");
  qobapp_readcfg();
  EXPECT_EQ(qobmouse.comport, 1);
  EXPECT_EQ(qobmouse.vector, 12);
  EXPECT_EQ(glvideo.cfgmode, 0x101);   // the quote is the dropped first character: "$103" does not parse
  // Read with a forward slash although the file was put with a backslash: both spellings name the
  // same file.
  std::string msb = get("c:/qobos.msb");
  EXPECT_EQ(msb.find("old"), std::string::npos);
  EXPECT_EQ(count(msb, "?Cannot find specified group(shortcuts)"), 3);
  EXPECT_EQ(qobstdio.files, 0);
}

}  // namespace
