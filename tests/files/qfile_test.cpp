// Tracked file handles and the file utilities, in both builds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "conlog.h"
#include "dosfiles.h"
#include "qobtest.h"

namespace {

// Tests run against the standard build unless they switch qobsys.build; some loop over both. Files
// live under DOS paths in the test's own folder, and put and get reach them around the functions
// under test.
class QfileTest : public QobTest {
 protected:
  // The build is a global. A failed ASSERT leaves a test early but TearDown still runs, so the
  // reset belongs here and not at the end of each test.
  void TearDown() override {
    qobsys.build = kBuildStandard;
    QobTest::TearDown();
  }
  static void put(const char* dospath, const std::string& bytes) { dosfile_put(dospath, bytes); }
  // con_print's text, taken through its "(logto)" routing.
  void capture() { conlog_start(); }
  std::string captured() { return conlog_take(); }
  static std::string get(const char* dospath) { return dosfile_get(dospath); }
};

TEST_F(QfileTest, FiveThousandTrackedOpensPerRun) {
  put("c:/t.bin", "x");
  // A failed open uses no slot.
  EXPECT_EQ(qtfopen("c:/missing.bin", "rb"), nullptr);
  // handles counts slots ever handed out, files the streams open now.
  EXPECT_EQ(qobstdio.handles, 0);
  for (int i = 0; i < kMaxTracked; i++) {
    FILE* f = qtfopen("c:/t.bin", "rb");
    ASSERT_NE(f, nullptr) << "open " << i + 1;
    // The i-th open lands in slot i although all earlier ones are closed: closing empties a slot
    // but does not give it back.
    EXPECT_EQ(qobstdio.slot[i], f);
    EXPECT_EQ(qtfclose(f), 0);
    EXPECT_EQ(qobstdio.slot[i], nullptr);
  }
  EXPECT_EQ(qobstdio.handles, kMaxTracked);
  EXPECT_EQ(qobstdio.files, 0);
  // Slots are never reused: the 5001st open fails although nothing is open.
  EXPECT_EQ(qtfopen("c:/t.bin", "rb"), nullptr);
  EXPECT_EQ(qobstdio.handles, kMaxTracked);
}

TEST_F(QfileTest, CloseOfAnUntrackedStream) {
  put("c:/t.bin", "x");
  FILE* tracked = qtfopen("c:/t.bin", "rb");
  FILE* other = dos_fopen("c:/t.bin", "rb");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(qtfclose(other), 0);
  EXPECT_EQ(qobstdio.files, 0);
  EXPECT_EQ(qobstdio.slot[0], tracked);
  qtfclose(tracked);
}

TEST_F(QfileTest, ExistAndSize) {
  put("c:/empty.bin", "");
  put("c:/three.bin", "abc");
  EXPECT_EQ(qexist("c:/empty.bin"), 1);
  EXPECT_EQ(qexist("c:/none.bin"), 0);
  EXPECT_EQ(qfilesize("c:/empty.bin"), 0);
  // 0 stands for an empty file, a missing one and a folder alike; qexist is needed to tell the
  // first from the others.
  EXPECT_EQ(qfilesize("c:/none.bin"), 0);
  EXPECT_EQ(qfilesize("C:\\THREE.BIN"), 3);
  // 303 characters is more than a path may have: the answer is that of a missing file, not of a
  // file with a shortened name.
  std::string longpath = "c:/" + std::string(300, 'a');
  EXPECT_EQ(qexist(longpath.c_str()), 0);
  EXPECT_EQ(qfilesize(longpath.c_str()), 0);
  EXPECT_EQ(qsavefile(longpath.c_str(), "x", 1), 1);
  EXPECT_EQ(qexist(nullptr), 0);
  ASSERT_EQ(dos_mkdir("c:/folder"), 0);
  EXPECT_EQ(qexist("c:/folder"), 0);   // a folder is no file
  EXPECT_EQ(qfilesize("c:/folder"), 0);
}

TEST_F(QfileTest, LoadersStayInsideTheBuffer) {
  put("c:/data.bin", std::string("\x01\x02\x03\x04\x05\xff", 6));
  uint8_t buf[8];
  // 0xEE stands for a byte the loader left alone, here and below.
  memset(buf, 0xEE, sizeof buf);
  // The size is the room in buf, not the expected length: a longer file is cut to 4 bytes and
  // still gives 0.
  EXPECT_EQ(qloadfile("c:/data.bin", buf, 4), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), std::string("\x01\x02\x03\x04\xEE", 5));
  memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(qloadfile("c:/data.bin", buf, sizeof buf), 0);
  EXPECT_EQ(buf[5], 0xFF);
  EXPECT_EQ(buf[6], 0xEE);
  EXPECT_EQ(qloadfile("c:/none.bin", buf, sizeof buf), -1);
  // Unlike qloadfile this one answers 0 for a missing file too, so the caller cannot learn that
  // nothing was read.
  EXPECT_EQ(qloadfile_unchecked("c:/none.bin", buf, sizeof buf), 0);
  memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(qloadfilen("c:/data.bin", buf, 2), 0);
  EXPECT_EQ(buf[2], 0xEE);
  // Bytes are divided by four, from 0..255 down to 0..63: 0xFF becomes 63 and 4 becomes 1.
  EXPECT_EQ(qloadpalfile("c:/data.bin", buf, sizeof buf), 0);
  EXPECT_EQ(buf[5], 63);
  EXPECT_EQ(buf[3], 1);
  EXPECT_EQ(qloadpalfile("c:/none.bin", buf, sizeof buf), 1);
}

TEST_F(QfileTest, ProgramFiles) {
  uint8_t data[3] = {1, 2, 3};
  EXPECT_EQ(qsaveprg("c:/a.prg", data, 0, 0x2000), 0);
  // The address goes first, low byte before high: 0x2000 is stored as 00 20, and with no data the
  // file is those two bytes.
  EXPECT_EQ(get("c:/a.prg"), std::string("\x00\x20", 2));
  EXPECT_EQ(qsaveprg("c:/b.prg", data, 3, 0x1234C000), 0);
  // Only the low 16 bits of the address are kept, so 0x1234C000 is written as 00 C0.
  EXPECT_EQ(get("c:/b.prg"), std::string("\x00\xC0\x01\x02\x03", 5));
  uint8_t buf[8];
  memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(qloadprg("c:/b.prg", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), std::string("\x01\x02\x03\xEE", 4));
  memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(qloadprg("c:/a.prg", buf, sizeof buf), 0);   // 2 bytes: nothing stored
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(qloadprg("c:/none.prg", buf, sizeof buf), 1);
  // A null pointer is accepted when the size is 0 and gives an empty file.
  EXPECT_EQ(qsavefile("c:/z.bin", nullptr, 0), 0);
  EXPECT_EQ(get("c:/z.bin"), "");
  EXPECT_EQ(qsaveprg("c:/nodir/x/y.prg", data, 3, 0), 1);
}

TEST_F(QfileTest, SumsAndFirstByte) {
  put("c:/abc.txt", "abc");
  put("c:/e.txt", "");
  EXPECT_EQ(fchksum32("c:/abc.txt"), 0x126u);
  EXPECT_EQ(fchksum32("c:/e.txt"), 0u);
  // The failure value is also a possible sum: 16843009 bytes of 255 add up to exactly 0xFFFFFFFF.
  EXPECT_EQ(fchksum32("c:/none.txt"), 0xFFFFFFFFu);
  put("c:/big.bin", std::string(70000, '\xff'));
  EXPECT_EQ(fchksum32("c:/big.bin"), 70000u * 255u);
  // Read in blocks: bytes on both sides of a 64 KB edge, and a sum that wraps.
  std::string ramp(3 * 65536 + 7, 0);
  uint32_t want = 0;
  // A step of 7 alone would repeat itself in every 64 KB block; i / 65536 shifts each block by
  // one. The cast to uint8_t makes bytes from 128 up add instead of subtract where char is signed.
  for (size_t i = 0; i < ramp.size(); i++) want += static_cast<uint8_t>(ramp[i] = static_cast<char>(i * 7 + i / 65536));
  put("c:/ramp.bin", ramp);
  EXPECT_EQ(fchksum32("c:/ramp.bin"), want);
  put("c:/wrap.bin", std::string(16843010 + 1, '\xff'));  // 255 x that passes 2^32
  // The product is 4294967805; less 2^32 it leaves 509.
  EXPECT_EQ(fchksum32("c:/wrap.bin"), static_cast<uint32_t>(16843011ull * 255u));
  EXPECT_EQ(qcfgfirstbyte(), '%');
  put("c:/qobos.cfg", "rem");
  EXPECT_EQ(qcfgfirstbyte(), 'r');
  // Zeroed so that the three loaded bytes are followed by a terminator for the string compare.
  char buf[8] = {};
  EXPECT_EQ(qloadcfgfile(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "rem");
}

TEST_F(QfileTest, MakefileAndListings) {
  put("c:/keep.txt", "some text");
  // An existing file is emptied, and the 1000 does not lengthen it.
  EXPECT_EQ(qmakefile("c:/keep.txt", 1000), 0);
  EXPECT_EQ(get("c:/keep.txt"), "");
  EXPECT_EQ(qdirtofile("c:/*.zzz", "c:/list.txt"), 0);
  EXPECT_EQ(get("c:/list.txt"), "**\n");
  put("c:/b.pcx", "");
  put("c:/a.pcx", "");
  EXPECT_EQ(qdirtofile("c:/*.pcx", "c:/list.txt"), 2);
  EXPECT_NE(get("c:/list.txt").find("**\n"), std::string::npos);
  char* list[4] = {};
  EXPECT_EQ(qdirtolist("c:/*.pcx", list, 1), 1);   // bounded by the caller's room
  // Starts at list + 1 to keep the string from the call above; all three are then freed together.
  EXPECT_EQ(qdirtolist("c:/*.pcx", list + 1, 3), 2);
  EXPECT_EQ(qfreelist(list, 3), 3);
  qobsys.build = kBuildConverter;
  EXPECT_EQ(qdirtofile("c:/*.pcx", "c:/list.txt"), 0);
}

TEST_F(QfileTest, RemoveThroughTheDriveMap) {
  ASSERT_EQ(dos_mkdir("c:/work"), 0);
  put("c:/work/x.txt", "1");
  put("c:/x.txt", "2");
  struct {
    const char* in;
    int result;
    const char* out;
  } maps[] = {
      {"c:/x.txt", 0, "c:/x.txt"},
      {"a:x", 0, "a:x"},
      {"data:x.txt", 1, "c:/work/x.txt"},
      {"data:sub:x", 1, "c:/work/sub:x"},
      {"DATA:x", 0, "DATA:x"},
      {"ab:x", 0, "ab:x"},
      {"net:any/file", 2, "\"lib\"\r"},
  };
  // The table is filled by hand instead of through a configuration file. The strings are strdup
  // copies because drv_free at the end releases the table.
  drvtab.loaded = 1;
  drvtab.count = 2;
  drvtab.name[0] = strdup("data");
  drvtab.value[0] = strdup("c:/work/");
  drvtab.kind[0] = 1;
  drvtab.name[1] = strdup("net");
  drvtab.value[1] = strdup("\"lib\"\r");
  drvtab.kind[1] = 2;
  for (auto& m : maps) {
    char out[kDrvPathSize];
    EXPECT_EQ(drv_mappath(m.in, out), m.result) << m.in;
    EXPECT_STREQ(out, m.out) << m.in;
  }
  char out[kDrvPathSize];
  std::string longpath = "data:" + std::string(260, 'q');
  EXPECT_EQ(drv_mappath(longpath.c_str(), out), 0);
  EXPECT_STREQ(out, "");   // never a cut path

  EXPECT_EQ(qremove("data:x.txt"), 0);
  EXPECT_EQ(qexist("c:/work/x.txt"), 0);
  EXPECT_EQ(qexist("c:/x.txt"), 1);
  EXPECT_EQ(qremove("data:x.txt"), -1);
  // The converter build removes by the name given.
  put("c:/work/x.txt", "1");
  qobsys.build = kBuildConverter;
  // The name is taken as it stands, without the drive map, so the file in c:/work stays.
  EXPECT_EQ(qunlink("data:x.txt"), -1);
  EXPECT_EQ(qexist("c:/work/x.txt"), 1);
  qobsys.build = kBuildStandard;
  EXPECT_EQ(drv_free(&drvtab), 0);
  EXPECT_EQ(drv_free(&drvtab), -1);
}

TEST_F(QfileTest, ConverterUtilitiesTakeTrackedSlots) {
  qobsys.build = kBuildConverter;
  put("c:/f.bin", "abcd");
  uint8_t buf[8];
  EXPECT_EQ(qexist("c:/f.bin"), 1);
  EXPECT_EQ(qfilesize("c:/f.bin"), 4);
  EXPECT_EQ(qloadfile("c:/f.bin", buf, sizeof buf), 0);
  EXPECT_EQ(qsavefile("c:/g.bin", buf, 4), 0);
  // One slot for each of the four calls, and since slots are not reused the count stays after the
  // streams are closed.
  EXPECT_EQ(qobstdio.handles, 4);
  EXPECT_EQ(qobstdio.files, 0);
  EXPECT_EQ(qmakefile("c:/h.bin", 0), 0);   // the one utility that opens directly
  EXPECT_EQ(qobstdio.handles, 4);
  // Once the table is used up every file reads as missing.
  qobstdio.handles = kMaxTracked;
  EXPECT_EQ(qexist("c:/f.bin"), 0);
  EXPECT_EQ(qsavefile("c:/g.bin", buf, 4), 1);
}

TEST_F(QfileTest, CopyWithoutPrompt) {
  put("c:/src.bin", std::string("\x00\x01\xff", 3));
  capture();
  EXPECT_EQ(XCOPY("c:/src.bin", "c:/dst.bin"), 0);
  EXPECT_EQ(XCOPY("c:/none.bin", "c:/dst2.bin"), 1);
  EXPECT_EQ(XCOPY("c:/src.bin", "c:/nodir/x/y.bin"), 1);
  // Same file in another spelling, so comparing the names as text would not catch it.
  EXPECT_EQ(XCOPY("c:/src.bin", "C:\\SRC.BIN"), 1);   // onto itself: refused, not emptied
  std::string out = captured();
  EXPECT_EQ(get("c:/dst.bin"), std::string("\x00\x01\xff", 3));
  EXPECT_EQ(get("c:/src.bin"), std::string("\x00\x01\xff", 3));
  // A missing source must be noticed before the target is created.
  EXPECT_EQ(qexist("c:/dst2.bin"), 0);
  EXPECT_NE(out.find("c:/src.bin -> c:/dst.bin"), std::string::npos);
  EXPECT_NE(out.find("Cannot create output file."), std::string::npos);
}

TEST_F(QfileTest, CopyOverAnExistingFileAsks) {
  put("c:/src.bin", "new");
  // Only a small 'y' overwrites; 'Y' skips just like 'n'. Skipping also returns 0, so the result
  // alone does not say that the file was copied.
  struct {
    int key;
    int result;
    const char* target;
    const char* said;
  } answers[] = {{'Y', 0, "old", " Skipping ..."}, {'n', 0, "old", " Skipping ..."}, {'y', 0, "new", " Overwriting ..."}};
  for (auto& a : answers) {
    put("c:/dst.bin", "old");
    pc_bios_pushkey(static_cast<uint16_t>(a.key));
    capture();
    EXPECT_EQ(XCOPY("c:/src.bin", "c:/dst.bin"), a.result);
    std::string out = captured();
    EXPECT_EQ(get("c:/dst.bin"), a.target) << static_cast<char>(a.key);
    EXPECT_NE(out.find("File exist, would you like to overwrite the file, "), std::string::npos);
    EXPECT_NE(out.find(a.said), std::string::npos) << out;
  }
}

TEST_F(QfileTest, CopyThatCannotWriteEverythingFails) {
  put("c:/src.bin", std::string(5000, 'x'));
  pc_set_freespace(1000);
  capture();
  EXPECT_EQ(XCOPY("c:/src.bin", "c:/dst.bin"), 1);
  captured();
  pc_set_freespace(-1);
}

// The copy and the listing write their target whole, in either build: a disk
// that fills part way keeps the old file and leaves nothing beside it, and a
// link at the name is replaced, the file it led to untouched.
TEST_F(QfileTest, CopyAndListingWriteTheirTargetWhole) {
  std::string src(1000, '\0');
  for (size_t i = 0; i < src.size(); i++) src[i] = static_cast<char>(i * 37 % 251);
  put("c:/src.bin", src);
  // Forty names make the listing longer than the 100 bytes of room given below, so that it breaks
  // off part way as the copy does.
  for (int i = 0; i < 40; i++) put(("c:/picture" + std::to_string(i) + ".pcx").c_str(), "");
  struct {
    const char* what;
    int (*write)(const char* target);
    int failed;                // the result of a write that fell short
    const std::string* bytes;  // what a whole write holds, where known here
  } writers[] = {
      {"XCOPY",
       [](const char* t) {
         // Queued only when there will be a question; a key left over would answer a later one.
         if (qexist(t)) pc_bios_pushkey('y');  // overwrite
         return XCOPY("c:/src.bin", t);
       },
       1, &src},
      {"qdirtofile", [](const char* t) { return qdirtofile("c:/*.pcx", t); }, 0, nullptr},
  };
  for (qobbuild b : {kBuildStandard, kBuildConverter})
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(w.what) + (b == kBuildConverter ? ", converter build" : ", standard build"));
      qobsys.build = b;
      capture();
      // The first write, to a new name, gives the result and the bytes that later ones are
      // compared with: the count returned by qdirtofile depends on the build.
      const int whole = w.write("c:/fresh.txt");
      const std::string want = get("c:/fresh.txt");
      ASSERT_GT(want.size(), 500u);
      if (w.bytes) {
        EXPECT_TRUE(want == *w.bytes);
      }

      put("c:/out.txt", "old");
      const std::vector<std::string> before = folder_names(at("c"));
      pc_set_freespace(100);
      // A listing that fell short returns 0, also the converter build's result for a whole one, so
      // the checks on the file itself carry the proof.
      EXPECT_EQ(w.write("c:/out.txt"), w.failed);
      pc_set_freespace(-1);
      EXPECT_EQ(get("c:/out.txt"), "old");
      EXPECT_EQ(folder_names(at("c")), before) << "a temporary file is left";
      EXPECT_EQ(pc_tmpfiles_open(), 0);

      put("c:/victim.txt", "keep me");
      // symlink fails on a name that exists, so out.txt goes first.
      ASSERT_EQ(unlink(at("c/out.txt").c_str()), 0);
      ASSERT_EQ(symlink(at("c/victim.txt").c_str(), at("c/out.txt").c_str()), 0);
      EXPECT_EQ(w.write("c:/out.txt"), whole);
      EXPECT_EQ(get("c:/victim.txt"), "keep me");
      struct stat st;
      // lstat looks at the name itself; stat would follow a link and report the regular victim
      // file.
      ASSERT_EQ(lstat(at("c/out.txt").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_TRUE(get("c:/out.txt") == want);
      captured();
      // The next round needs fresh.txt to be new and the folder as it was.
      for (const char* f : {"c:/fresh.txt", "c:/out.txt", "c:/victim.txt"}) EXPECT_EQ(dos_remove(f), 0) << f;
    }
}

// What DOS would not open for writing is refused before a byte is copied, and
// the copy says so as it always did.
TEST_F(QfileTest, CopyOntoWhatCannotBeWrittenCannotCreateIt) {
  put("c:/src.bin", "new");
  put("c:/ro.bin", "old");
  ASSERT_EQ(qchmod("c:/ro.bin", kDosReadOnly), 0);
  ASSERT_EQ(dos_mkdir("c:/sub"), 0);
  const std::vector<std::string> before = folder_names(at("c"));
  for (const char* target : {"c:/ro.bin", "c:/sub"}) {
    SCOPED_TRACE(target);
    // qexist gives 0 for the folder, so XCOPY asks only about ro.bin and only that needs a key.
    if (qexist(target)) pc_bios_pushkey('y');
    capture();
    EXPECT_EQ(XCOPY("c:/src.bin", target), 1);
    std::string out = captured();
    EXPECT_NE(out.find("Cannot create output file."), std::string::npos) << out;
    EXPECT_EQ(folder_names(at("c")), before);
  }
  EXPECT_EQ(get("c:/ro.bin"), "old");
  EXPECT_EQ(qchmod("c:/ro.bin", 0), 0);
}

TEST_F(QfileTest, SaversReportAShortWriteAndKeepTheOldFile) {
  const std::string big(5000, 'n');
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    put("c:/old.bin", "keep");
    pc_set_freespace(1000);
    // 2 means the write fell short, 1 that the file could not be created.
    EXPECT_EQ(qsavefile("c:/old.bin", big.data(), big.size()), 2) << b;
    EXPECT_EQ(qsaveprg("c:/old.bin", big.data(), big.size(), 0x4000), 2) << b;
    EXPECT_EQ(qsavefile("c:/new.bin", big.data(), big.size()), 2) << b;
    pc_set_freespace(-1);
    EXPECT_EQ(get("c:/old.bin"), "keep");
    EXPECT_EQ(qexist("c:/new.bin"), 0);
    dos_find f;
    ASSERT_EQ(dos_findfirst("c:/*.*", 0, &f), 0);
    EXPECT_STREQ(f.name, "old.bin");
    EXPECT_NE(dos_findnext(&f), 0) << "no temporary file is left: " << f.name;
    // A whole write replaces the file.
    EXPECT_EQ(qsaveprg("c:/old.bin", "ab", 2, 0x1234), 0);
    // The literal is split because \x12ab would be read as one hex number.
    EXPECT_EQ(get("c:/old.bin"), "\x34\x12" "ab");
    EXPECT_EQ(qsavefile("c:/old.bin", "xyz", 3), 0);
    EXPECT_EQ(get("c:/old.bin"), "xyz");
    EXPECT_EQ(qsavefile("c:/nodir/x.bin", "xyz", 3), 1);
  }
}

TEST_F(QfileTest, ReportWithNothingOpen) {
  // The report asks for a key: 's' lists the handles, 'x' in the next test ends without the list.
  pc_bios_pushkey('s');
  capture();
  qobstdio_report();
  std::string out = captured();
  EXPECT_NE(out.find("0 files open."), std::string::npos) << out;
  EXPECT_NE(out.find("0 handles reserved."), std::string::npos);
  EXPECT_NE(out.find("Displaying list of all handles"), std::string::npos);
  EXPECT_EQ(out.find("#0:"), std::string::npos);
}

TEST_F(QfileTest, ReportListsEverySlot) {
  put("c:/t.bin", "x");
  FILE* a = qtfopen("c:/t.bin", "rb");
  FILE* b = qtfopen("c:/t.bin", "rb");
  qtfclose(a);
  pc_bios_pushkey('s');
  capture();
  qobstdio_report();
  std::string out = captured();
  EXPECT_NE(out.find("1 files open."), std::string::npos) << out;
  EXPECT_NE(out.find("2 handles reserved."), std::string::npos);
  // The closed slot is still listed, with offset 0 and "Untitled" in place of a name.
  EXPECT_NE(out.find("#0: offset 0x00000000 \"Untitled\""), std::string::npos);
  EXPECT_NE(out.find("#1: offset 0x"), std::string::npos);
  qtfclose(b);
  pc_bios_pushkey('x');
  capture();
  qobstdio_report();
  out = captured();
  EXPECT_NE(out.find("Okay."), std::string::npos);
  EXPECT_EQ(out.find("#0:"), std::string::npos);
}

TEST_F(QfileTest, FolderAndAttributeWrappers) {
  EXPECT_EQ(qmkdir("c:/sub"), 0);
  put("c:/sub/f.txt", "hi");
  dos_find find;
  EXPECT_EQ(qfindany("c:/*.*", &find), 0);   // every kind of entry: the folder is found
  EXPECT_STREQ(find.name, "sub");
  EXPECT_EQ(find.attrib & kDosDirectory, kDosDirectory);
  // 18 is the DOS code for no more files; 2 from qchmod below is file not found.
  EXPECT_EQ(qfindnext_any(&find), 18);
  EXPECT_EQ(qchmod("c:/sub/f.txt", kDosReadOnly), 0);
  EXPECT_EQ(qsavefile("c:/sub/f.txt", "x", 1), 1);   // read-only: not replaced
  EXPECT_EQ(get("c:/sub/f.txt"), "hi");
  EXPECT_EQ(qchmod("c:/sub/f.txt", 0), 0);
  EXPECT_EQ(qrmdir("c:/sub"), -1);   // not empty
  EXPECT_EQ(qdelfile("c:/sub/f.txt"), 0);
  EXPECT_EQ(qrmdir("c:/sub"), 0);
  EXPECT_EQ(qchdir("c:/none"), -1);
  EXPECT_EQ(qchmod("c:/none.txt", 0), 2);
}

TEST_F(QfileTest, CatWritesTheFileToTheConsole) {
  put("c:/t.txt", "type me");
  qcat("c:/t.txt");
  qcat("c:/none.txt");
  EXPECT_EQ(pc_textrow(0), "type me");
}

}  // namespace
