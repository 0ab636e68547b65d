// Drive map from group "drives", the DLL list, and the file calls over named drives.
#include "qobos/drv.h"

#include <string>
#include <vector>

#include "conlog.h"
#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

// Tests here go through real configuration text: drives() writes c:/qobos.cfg and reloads the
// global drvtab, and the calls under test then read that table.
class DrvTest : public QobTest {
 protected:
  // A configuration file whose group "drives" holds body.
  void drives(const std::string& body) {
    // Each line of body must bring its own \r\n, or "end." would run onto the last entry.
    dosfile_put("c:/qobos.cfg", "begin drives\r\n" + body + "end.\r\n");
    drv_load(&drvtab);
  }
  std::string msb() { return msb_read(root); }
};

// In the file the net entry reads "\"netdrv.dll\"": the outer quotes go when it is read, the
// escaped ones stay in the value.
const char* kDrives =
    "data= c:/work/data/\r\n"
    "pics= d:\\pictures\\\r\n"
    "ww= c:/w\r\n"
    "net= \"\\\"netdrv.dll\\\"\"\r\n"
    "..= c:/dots/\r\n";

TEST_F(DrvTest, LoadTakesEveryVariableOfTheGroup) {
  drives(kDrives);
  ASSERT_EQ(drvtab.count, 5);
  EXPECT_EQ(drvtab.loaded, 1);
  const char* names[] = {"data", "pics", "ww", "net", ".."};
  // The quoted value keeps its carriage return while the plain ones lose theirs; drv_dllname
  // counts on that extra character when it strips the end.
  const char* values[] = {"c:/work/data/", "d:\\pictures\\", "c:/w", "\"netdrv.dll\"\r", "c:/dots/"};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(drvtab.name[i], names[i]);
    EXPECT_STREQ(drvtab.value[i], values[i]);
    EXPECT_EQ(drvtab.kind[i], i == 3 ? 2 : 1) << names[i];
  }
  EXPECT_EQ(drv_findvalue(&drvtab, "c:/w"), 2);
  EXPECT_EQ(drv_findvalue(&drvtab, "c:/W"), -1);
  EXPECT_EQ(drv_free(&drvtab), 0);
  EXPECT_EQ(drvtab.loaded, 0);
}

TEST_F(DrvTest, PathsMapThroughTheTable) {
  drives(kDrives);
  // The name ends at the first ':', so data:sub:x keeps its second colon. Case counts, and ".."
  // steps are followed through the rest: data:a/./../../x climbs one level above the drive's
  // folder.
  struct {
    const char* in;
    int result;
    const char* out;
  } maps[] = {
      {"c:/x.txt", 0, "c:/x.txt"},
      {"a:x", 0, "a:x"},
      {"data:pic.pcx", 1, "c:/work/data/pic.pcx"},
      {"data:sub:x", 1, "c:/work/data/sub:x"},
      {"DATA:x", 0, "DATA:x"},
      {"ab:x", 0, "ab:x"},
      {"pics:a\\b.pcx", 1, "d:\\pictures\\a\\b.pcx"},
      {"ww:x.txt", 1, "c:/wx.txt"},            // no separator is added
      {"w:x.txt", 0, "w:x.txt"},               // one letter: a DOS drive
      {"net:any/file", 2, "\"netdrv.dll\"\r"},  // the rest is dropped
      {"..:x", 1, "c:/dots/x"},                // ".." is only a name here
      {"data:sub/../x", 1, "c:/work/data/sub/../x"},
      {"data:../x", 0, ""},                    // never out of the drive's folder
      {"data:a/./../../x", 0, ""},
      {"data:a\\..\\..\\x", 0, ""},
      {"nodrive", 0, "nodrive"},
  };
  for (auto& m : maps) {
    char out[kDrvPathSize];
    // Result 0 has two meanings: the path came back unchanged, or it was refused and out is empty.
    // A caller has to look at out to tell them apart.
    EXPECT_EQ(drv_mappath(m.in, out), m.result) << m.in;
    EXPECT_STREQ(out, m.out) << m.in;
  }
  // A result over 255 characters is refused, never cut.
  for (size_t rest : {242u, 243u}) {
    // c:/work/data/ is 13 characters, so 242 more make exactly 255 and 243 make 256.
    std::string in = "data:" + std::string(rest, 'q');
    char out[kDrvPathSize];
    int r = drv_mappath(in.c_str(), out);
    EXPECT_EQ(r, rest == 242 ? 1 : 0) << rest;
    EXPECT_EQ(strlen(out), rest == 242 ? 255u : 0u) << rest;
  }
}

TEST_F(DrvTest, NoGroupMapsEveryPathToItself) {
  dosfile_put("c:/qobos.cfg", "begin other\r\nx= 1\r\nend.\r\n");
  drv_load(&drvtab);
  // -1 marks a missing group, which still counts as a loaded table: the first drv_free succeeds
  // and only the second reports nothing to free.
  EXPECT_EQ(drvtab.count, -1);
  char out[kDrvPathSize];
  EXPECT_EQ(drv_mappath("data:x", out), 0);
  EXPECT_STREQ(out, "data:x");
  EXPECT_EQ(drv_free(&drvtab), 0);
  EXPECT_EQ(drv_free(&drvtab), -1);
}

TEST_F(DrvTest, LongGroupKeepsTheTableAndSaysSo) {
  std::string body;
  // Entries d0 to d999 and x:y make 1001. Entry 5 has a value of 300 characters to run into the
  // length limit.
  for (int i = 0; i < 1000; i++)
    body += "d" + std::to_string(i) + "= " + (i == 5 ? std::string(300, 'v') : "c:/d" + std::to_string(i) + "/") + "\r\n";
  body += "x:y= c:/colon/\r\n";
  drives(body);
  ASSERT_EQ(drvtab.count, kMaxDrives);
  EXPECT_STREQ(drvtab.name[199], "d199");
  EXPECT_STREQ(drvtab.value[199], "c:/d199/");
  EXPECT_EQ(strlen(drvtab.value[5]), 255u);   // the reader's limit
  EXPECT_NE(msb().find("drv_load: 1001 drives in group drives, only the first 200 are used."),
            std::string::npos)
      << msb();
  char out[kDrvPathSize];
  EXPECT_EQ(drv_mappath("d199:f", out), 1);
  EXPECT_STREQ(out, "c:/d199/f");
  EXPECT_EQ(drv_mappath("d200:f", out), 0);   // not taken
  EXPECT_EQ(drv_mappath("d5:f", out), 0);     // 255 + 1 characters do not fit
  EXPECT_STREQ(out, "");
  // A name with ':' can never be the name before a path's first ':'.
  EXPECT_EQ(drv_mappath("x:y:f", out), 0);
  EXPECT_STREQ(out, "x:y:f");
  // A reload frees the old table first.
  drives("a1= c:/a/\r\n");
  EXPECT_EQ(drvtab.count, 1);
  // The slot past the new count must be null again, not a leftover pointer to the old d1.
  EXPECT_EQ(drvtab.name[1], nullptr);
}

TEST_F(DrvTest, StreamsOverAFolderDrive) {
  drives(kDrives);
  ASSERT_EQ(dos_mkdir("c:/work"), 0);
  ASSERT_EQ(dos_mkdir("c:/work/data"), 0);
  qfile* f = qfopen("data:t.txt", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, 1);
  EXPECT_GE(qfputs("ab\n", f), 0);
  EXPECT_EQ(qfputc('c', f), 'c');
  EXPECT_EQ(qfclose(f), 0);
  EXPECT_EQ(dosfile_get("c:/work/data/t.txt"), "ab\nc");
  f = qfopen("data:t.txt", "rb");
  ASSERT_NE(f, nullptr);
  char line[8];
  EXPECT_STREQ(qfgets(line, sizeof line, f), "ab\n");
  EXPECT_EQ(qfgetc(f), 'c');
  EXPECT_EQ(qfgetc(f), EOF);
  EXPECT_NE(qfeof(f), 0);
  // The stream stands at its end here; the seek must make it readable again, and offset 1 of
  // "ab\nc" is 'b'.
  EXPECT_EQ(qfseek(f, 1, SEEK_SET), 0);
  EXPECT_EQ(qfgetc(f), 'b');
  EXPECT_EQ(qfclose(f), 0);
  EXPECT_EQ(qfopen("data:none.txt", "rb"), nullptr);
  EXPECT_EQ(qfopen("data:../x.txt", "wb"), nullptr);
  EXPECT_EQ(msb(), "") << "no message for a plain failure";
  qfile other{2, 1, nullptr};
  EXPECT_EQ(qfclose(&other), 0);
}

TEST_F(DrvTest, DllDriveRefusesAndRecordsItsName) {
  drives(kDrives);
  conlog_start();
  for (int i = 0; i < 2; i++) EXPECT_EQ(qfopen("net:any/file", "rb"), nullptr);
  // Two opens, one line: the name joins the DLL list on the first attempt and is found there on
  // the second.
  EXPECT_EQ(conlog_take(), "QDLL_LOAD: Amount = 1\n");
  EXPECT_EQ(drv_dllcount(), 1);
  EXPECT_STREQ(drv_dllname_at(0), "netdrv.dll");
  EXPECT_EQ(drv_dllname_at(1), nullptr);
  EXPECT_EQ(drvtab.dll[3], 0);
  std::string m = msb();
  const std::string three =
      ": \"Error while loading DLL.\" \n"
      "msg0: \"ERROR: UNABLE TO HANDLE QFOPEN CALL. - PAR :\" \n"
      "msg0: \"netdrv.dll\" \n";
  size_t first = m.find(three);
  ASSERT_NE(first, std::string::npos) << m;
  EXPECT_NE(m.find(three, first + 1), std::string::npos) << "every call repeats them: " << m;
}

TEST_F(DrvTest, DllListTakesEachNameOnce) {
  conlog_start();
  EXPECT_EQ(QDLL_LOAD("a.dll"), 0);
  EXPECT_EQ(QDLL_LOAD("a.dll"), 0);
  EXPECT_EQ(QDLL_LOAD("b.dll"), 0);
  EXPECT_EQ(conlog_take(), "QDLL_LOAD: Amount = 1\nQDLL_LOAD: Amount = 2\n");
  // With a.dll and b.dll this offers kMaxDlls + 5 different names; the ones past the limit are
  // dropped.
  for (int i = 2; i < kMaxDlls + 5; i++) QDLL_LOAD(("n" + std::to_string(i)).c_str());
  EXPECT_EQ(drv_dllcount(), kMaxDlls);
  std::string longname(300, 'z');
  EXPECT_EQ(QDLL_LOAD(longname.c_str()), 0);
  EXPECT_EQ(drv_dllcount(), kMaxDlls);
}

TEST_F(DrvTest, DllNameDropsFirstAndLastTwo) {
  struct {
    const char* value;
    const char* name;
  } cases[] = {{"", ""}, {"\"x\"", ""}, {"\"x\"\r", "x"}, {"\"net.dll\"\r", "net.dll"}};
  for (auto& c : cases) {
    // "junk" shows that an empty result is really written. An x in quotes has three characters,
    // all of them stripped; with a trailing \r the x is left.
    char out[kDrvPathSize] = "junk";
    drv_dllname(c.value, out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.value;
  }
  // Room for four bytes holds three characters and the terminator, so abcdef is cut to abc.
  char small[4];
  drv_dllname("\"abcdef\"\r", small, sizeof small);
  EXPECT_STREQ(small, "abc");
  drv_empty();
}

TEST_F(DrvTest, FindOverANamedDrive) {
  drives(kDrives);
  ASSERT_EQ(dos_mkdir("c:/work"), 0);
  ASSERT_EQ(dos_mkdir("c:/work/data"), 0);
  dosfile_put("c:/work/data/b.pcx", "1");
  dosfile_put("c:/work/data/a.pcx", "2");
  dosfile_put("c:/work/data/c.txt", "3");
  dos_find f;
  ASSERT_EQ(QFINDFIRST("data:*.pcx", &f, 0), 0);
  // Stored after b.pcx but expected first: matches come in name order, not in order of creation.
  EXPECT_STREQ(f.name, "a.pcx");
  EXPECT_STREQ(f.tag, "dos");
  ASSERT_EQ(QFINDNEXT(&f), 0);
  EXPECT_STREQ(f.name, "b.pcx");
  EXPECT_NE(QFINDNEXT(&f), 0);
  EXPECT_NE(QFINDFIRST("data:*.bmp", &f, 0), 0);
  EXPECT_NE(QFINDFIRST("data:../*.*", &f, 0), 0);

  conlog_start();
  dos_find d;
  // On a DLL drive the find calls fail with 1. The two together print the message once, and no
  // QDLL_LOAD line appears.
  EXPECT_EQ(QFINDFIRST("net:*.*", &d, 0), 1);
  EXPECT_STREQ(d.tag, "dll");
  EXPECT_EQ(QFINDNEXT(&d), 1);
  EXPECT_EQ(conlog_take(), "QFINDFIRST/NEXT: DLL casing: Not yet supported.\n");
}

}  // namespace
