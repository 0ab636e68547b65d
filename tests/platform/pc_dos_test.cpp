// DOS files: the path mapping, attributes, find first/next, free-space limit, fault injection, no overwrite
// on rename.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "dosfiles.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

class PcDos : public QobTest {
 protected:
  std::string map(const char* dos) {
    char out[2048];
    int r = dos_mappath(dos, out, sizeof out);
    return r == 0 ? std::string(out) : "error " + std::to_string(r);
  }
};

TEST_F(PcDos, PathMappingTable) {
  ASSERT_EQ(mkdir(at("c").c_str(), 0777), 0);
  ASSERT_TRUE(file_write(at("c/QoBoS.CfG"), "x"));
  ASSERT_EQ(mkdir(at("c/Sub").c_str(), 0777), 0);
  ASSERT_TRUE(file_write(at("c/Sub/Pic1.PCX"), "p"));
  ASSERT_EQ(mkdir(at("here").c_str(), 0777), 0);
  ASSERT_TRUE(file_write(at("here/Frame.bmp"), "f"));
  std::string longname(256, 'a');
  struct {
    const char* dos;
    std::string want;
  } cases[] = {
      {"c:/qobos.cfg", at("c/QoBoS.CfG")},  // case fallback
      {"c:\\QOBOS.CFG", at("c/QoBoS.CfG")},
      {"C:\\sub\\pic1.pcx", at("c/Sub/Pic1.PCX")},  // every component
      {"c:/new.txt", at("c/new.txt")},              // a new name keeps its spelling
      {"c:/sub/../qobos.cfg", at("c/QoBoS.CfG")},
      {"c:/../../etc/passwd", at("c/etc/passwd")},  // ".." stops at the drive's top
      {"c:..\\x", at("c/x")},
      {"c:", at("c")},
      {"c:/", at("c")},
      {"D:\\data.bin", at("d/data.bin")},    // a drive without a folder yet
      {"here/frame.BMP", "here/Frame.bmp"},  // letter case, in any folder
      {"HERE/Frame.bmp", "here/Frame.bmp"},  // relative to the current folder
      {"./here/x", "here/x"},
      {"../up", "../up"},
      {"/etc/hostname", "/etc/hostname"},  // absolute host paths as they are
      {"", "error 2"},
      {longname.c_str(), "error 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(map(c.dos), c.want) << c.dos;
  EXPECT_NE(access(at("d").c_str(), F_OK), 0) << "a mapping made a drive's folder";
  char small[8];
  EXPECT_EQ(dos_mappath("c:/qobos.cfg", small, sizeof small), 1);
  EXPECT_EQ(dos_mappath(nullptr, small, sizeof small), 2);
}

// Only a write makes a drive's folder: a lookup, an existence test, a size,
// an open for reading or a search leave the disk as it was, so a drive
// without its folder reports no free space.
TEST_F(PcDos, LookupsMakeNoFolder) {
  dos_diskfree df{};
  dos_find fd{};
  EXPECT_EQ(dos_exists("d:\\qob\\pic\\rgb.raw"), 0);
  EXPECT_EQ(dos_filesize("d:\\qob\\pic\\rgb.raw"), -1);
  EXPECT_EQ(dos_fopen("d:\\qob\\pic\\rgb.raw", "rb"), nullptr);
  EXPECT_EQ(dos_fopen("d:/x.bin", "r+b"), nullptr);
  EXPECT_NE(dos_findfirst("d:\\*.*", 0, &fd), 0);
  EXPECT_EQ(dos_filekind("d:/"), 0);
  EXPECT_EQ(dos_getdfree(4, &df), 15);
  EXPECT_NE(access(at("d").c_str(), F_OK), 0);
  // C: is there before its first file.
  EXPECT_EQ(dos_getdfree(3, &df), 0);
  EXPECT_NE(access(at("c").c_str(), F_OK), 0);
  FILE* f = dos_fopen("d:/new.bin", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(dos_getdfree(4, &df), 0);
  EXPECT_GT(df.avail_clusters, 0u);
}

// A file read is found when only its case differs, in any folder; a file
// created keeps its exact name, and the calls that must not replace a file
// see a name that differs only in case as taken.
TEST_F(PcDos, LetterCaseReadsFindCreatesKeep) {
  ASSERT_EQ(mkdir(at("Frames").c_str(), 0777), 0);
  ASSERT_TRUE(file_write(at("Frames/PIC0.PCX"), "frame"));
  EXPECT_EQ(dosfile_get("frames/pic0.pcx"), "frame");
  std::string s;
  EXPECT_EQ(dos_filesize("FRAMES/Pic0.Pcx"), 5);
  FILE* f = dos_fopen("frames/pic0.pcx", "wbx");
  EXPECT_EQ(f, nullptr) << "an exclusive create over PIC0.PCX";
  if (f) fclose(f);
  ASSERT_TRUE(file_write(at("other"), "o"));
  EXPECT_EQ(dos_rename("other", "frames/pic0.pcx"), -1);
  // A write creates the name given, in the folder found; the other file stays.
  f = dos_fopen("frames/pic1.pcx", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(access(at("Frames/pic1.pcx").c_str(), F_OK), 0);
  f = dos_fopen("c:/Out.Bin", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(access(at("c/Out.Bin").c_str(), F_OK), 0);
  f = dos_fopen("c:/out.bin", "wb");
  ASSERT_NE(f, nullptr);
  fputs("new", f);
  fclose(f);
  ASSERT_TRUE(file_read(at("c/out.bin"), s));
  EXPECT_EQ(s, "new");
  ASSERT_TRUE(file_read(at("c/Out.Bin"), s));
  EXPECT_EQ(s, "");
  EXPECT_EQ(dos_place("other", "c:/OUT.BIN"), 1);
}

TEST_F(PcDos, RootFollowsTheEnvironment) {
  std::string other = tmpdir_make();
  setenv("QOBOS_ROOT", other.c_str(), 1);
  EXPECT_EQ(map("c:/qobos.cfg"), other + "/c/qobos.cfg");
  setenv("QOBOS_ROOT", root.c_str(), 1);
  tmpdir_remove(other);
}

TEST_F(PcDos, FilesThroughTheMapping) {
  FILE* f = dos_fopen("C:\\Out.BIN", "wb");
  ASSERT_NE(f, nullptr);
  fwrite("\x01\x02\x0D\x0A", 1, 4, f);  // no text translation
  fclose(f);
  EXPECT_EQ(dos_filesize("c:/out.bin"), 4);
  EXPECT_EQ(dos_exists("c:\\OUT.BIN"), 1);
  EXPECT_EQ(dos_exists("c:\\none"), 0);
  EXPECT_EQ(dos_filesize("c:\\none"), -1);
  // "x" creates exclusively.
  EXPECT_EQ(dos_fopen("c:/out.bin", "wbx"), nullptr);
  // Rename never replaces an existing file.
  f = dos_fopen("c:/keep.bin", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(dos_rename("c:/keep.bin", "c:/out.bin"), -1);
  EXPECT_EQ(dos_filesize("c:/out.bin"), 4);
  EXPECT_EQ(dos_rename("c:/keep.bin", "c:/moved.bin"), 0);
  EXPECT_EQ(dos_remove("c:/moved.bin"), 0);
  EXPECT_EQ(dos_remove("c:/moved.bin"), -1);
  EXPECT_EQ(dos_mkdir("c:/dir"), 0);
  EXPECT_EQ(dos_fopen("c:/dir", "rb"), nullptr);  // a folder is no file
  EXPECT_EQ(dos_chdir("c:/dir"), 0);
  char cwd[512];
  ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "C:\\dir");
  EXPECT_EQ(dos_chdir("c:/"), 0);
  ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "C:\\");
  EXPECT_EQ(dos_rmdir("c:/dir"), 0);
  EXPECT_EQ(dos_getdrive(), 3);
}

TEST_F(PcDos, AttributesReadOnlyAndRemembered) {
  FILE* f = dos_fopen("c:/a.txt", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  unsigned a = 0;
  ASSERT_EQ(dos_getattr("c:/a.txt", &a), 0);
  EXPECT_EQ(a, kDosArchive);
  ASSERT_EQ(dos_setattr("c:/a.txt", kDosReadOnly | kDosHidden | kDosSystem), 0);
  ASSERT_EQ(dos_getattr("C:\\A.TXT", &a), 0);
  EXPECT_EQ(a, kDosReadOnly | kDosHidden | kDosSystem);
  EXPECT_EQ(dos_fopen("c:/a.txt", "ab"), nullptr);  // read-only, whoever we are
  EXPECT_EQ(dos_remove("c:/a.txt"), -1);
  FILE* r = dos_fopen("c:/a.txt", "rb");
  EXPECT_NE(r, nullptr);
  if (r) fclose(r);
  ASSERT_EQ(dos_setattr("c:/a.txt", kDosArchive), 0);
  ASSERT_EQ(dos_getattr("c:/a.txt", &a), 0);
  EXPECT_EQ(a, kDosArchive);
  EXPECT_EQ(dos_remove("c:/a.txt"), 0);
  EXPECT_EQ(dos_getattr("c:/a.txt", &a), 2);
  EXPECT_EQ(dos_setattr("c:/a.txt", 0), 2);
  ASSERT_EQ(dos_getattr("c:", &a), 0);
  EXPECT_EQ(a, kDosDirectory);
}

std::vector<std::string> findall(const char* pattern, unsigned attr) {
  std::vector<std::string> names;
  dos_find f;
  for (int r = dos_findfirst(pattern, attr, &f); r == 0; r = dos_findnext(&f)) names.push_back(f.name);
  return names;
}

TEST_F(PcDos, FindWithAttributesAndWildcards) {
  for (const char* n : {"c:/b.pcx", "c:/A.PCX", "c:/readme", "c:/hid.pcx", "c:/sys.bin", "c:/.dot"}) {
    FILE* f = dos_fopen(n, "wb");
    ASSERT_NE(f, nullptr) << n;
    fputs("12345", f);
    fclose(f);
  }
  dos_setattr("c:/hid.pcx", kDosHidden | kDosArchive);
  dos_setattr("c:/sys.bin", kDosSystem);
  dos_mkdir("c:/folder");
  dos_mkdir("c:/folder/inner");
  using V = std::vector<std::string>;
  struct {
    const char* pattern;
    unsigned attr;
    V want;
  } cases[] = {
      {"c:/*.*", 0, {"A.PCX", "b.pcx", "readme"}},
      {"c:\\*.pcx", 0, {"A.PCX", "b.pcx"}},
      {"c:*.PCX", kDosHidden, {"A.PCX", "b.pcx", "hid.pcx"}},
      {"c:/*.*", 0x21, {"A.PCX", "b.pcx", "readme"}},
      {"c:/*.*", 0x31, {"A.PCX", "b.pcx", "folder", "readme"}},
      {"c:/*.*", 0xFF, {".dot", "A.PCX", "b.pcx", "folder", "hid.pcx", "readme", "sys.bin"}},
      {"c:/?.pcx", 0, {"A.PCX", "b.pcx"}},
      {"c:/readme.*", 0, {"readme"}},
      {"c:/README", 0, {"readme"}},
      {"c:/folder", 0, {}},
      {"c:/folder", kDosDirectory, {"folder"}},
      {"c:/folder/*.*", kDosDirectory, {".", "..", "inner"}},
      {"c:/*.*", kDosVolume, {}},
      {"c:/*.zip", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(findall(c.pattern, c.attr), c.want) << c.pattern << " " << c.attr;
  dos_find f;
  ASSERT_EQ(dos_findfirst("c:/b.pcx", 0, &f), 0);
  EXPECT_EQ(f.size, 5u);
  EXPECT_EQ(f.attrib, kDosArchive);
  EXPECT_NE(f.wr_date, 0);
  EXPECT_EQ(dos_findnext(&f), 18);
  // Two searches walked in turn do not disturb each other.
  dos_find a, b;
  std::vector<std::string> seen;
  ASSERT_EQ(dos_findfirst("c:/*.pcx", 0, &a), 0);
  ASSERT_EQ(dos_findfirst("c:/folder/*.*", kDosDirectory, &b), 0);
  seen.push_back(a.name);
  seen.push_back(b.name);
  ASSERT_EQ(dos_findnext(&a), 0);
  ASSERT_EQ(dos_findnext(&b), 0);
  seen.push_back(a.name);
  seen.push_back(b.name);
  EXPECT_EQ(seen, (std::vector<std::string>{"A.PCX", ".", "b.pcx", ".."}));
  EXPECT_EQ(dos_findnext(&a), 18);
  EXPECT_EQ(dos_findfirst("c:/*.zip", 0, &f), 2);
  EXPECT_EQ(dos_findfirst("c:/nofolder/*.*", 0, &f), 3);
}

TEST_F(PcDos, FreeSpaceLimitMakesWritesFail) {
  pc_set_freespace(40 * 1024);
  dos_diskfree df;
  ASSERT_EQ(dos_getdfree(3, &df), 0);
  EXPECT_EQ(df.avail_clusters * df.sectors_per_cluster * df.bytes_per_sector, 40u * 1024);
  std::vector<char> block(16 * 1024, 'q');
  size_t sizes[3];
  for (int i = 0; i < 3; i++) {
    std::string name = "c:/probe" + std::to_string(i) + ".tmp";
    FILE* f = dos_fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    sizes[i] = fwrite(block.data(), 1, block.size(), f);
    fclose(f);
    EXPECT_EQ(dos_filesize(name.c_str()), static_cast<long>(sizes[i]));
  }
  EXPECT_EQ(sizes[0], 16u * 1024);
  EXPECT_EQ(sizes[1], 16u * 1024);
  EXPECT_EQ(sizes[2], 8u * 1024);
  EXPECT_EQ(pc_freespace_left(), 0);
  FILE* f = dos_fopen("c:/more.tmp", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fputc('x', f), EOF);
  fclose(f);
  // Reading and seeking still work on a counted stream.
  f = dos_fopen("c:/probe2.tmp", "r+b");
  ASSERT_NE(f, nullptr);
  fseek(f, 0, SEEK_END);
  EXPECT_EQ(ftell(f), 8 * 1024);
  fseek(f, 0, SEEK_SET);
  EXPECT_EQ(fgetc(f), 'q');
  fclose(f);
  ASSERT_EQ(dos_getdfree(3, &df), 0);
  EXPECT_EQ(df.avail_clusters, 0u);
  EXPECT_EQ(dos_getdfree(26, &df), 15);  // no folder for Z:
  EXPECT_EQ(dos_getdfree(27, &df), 15);
  pc_set_freespace(-1);
  ASSERT_EQ(dos_getdfree(0, &df), 0);
  EXPECT_GT(df.avail_clusters, 0u);
}

TEST_F(PcDos, FaultInjection) {
  FILE* f = dos_fopen("c:/x.bin", "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  pc_fail_opens(2);
  EXPECT_EQ(dos_fopen("c:/x.bin", "rb"), nullptr);
  EXPECT_EQ(dos_fopen("c:/x.bin", "rb"), nullptr);
  f = dos_fopen("c:/x.bin", "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  pc_fail_path("C:\\X.BIN", false, true);
  EXPECT_EQ(dos_fopen("c:/x.bin", "wb"), nullptr);
  f = dos_fopen("c:/x.bin", "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  pc_fail_path("c:/x.bin", true, false);
  EXPECT_EQ(dos_fopen("c:/x.bin", "rb"), nullptr);
}

}  // namespace

// A FIFO, a socket or a device is never read as a file: the open is refused at
// once, where a plain open of a FIFO would wait for a writer for ever.
TEST_F(PcDos, SpecialFilesAreRefusedAtOnce) {
  ASSERT_EQ(dos_mkdir("c:/"), -1);  // the drive's folder is made by the mapping
  ASSERT_EQ(mkfifo(at("c/fifo.pcx").c_str(), 0644), 0);
  ASSERT_TRUE(file_write(at("c/plain.pcx"), "x"));
  struct {
    const char* path;
    int kind;
    bool reads;
  } cases[] = {
      {"c:/fifo.pcx", 3, false}, {"/dev/zero", 3, false}, {"c:/plain.pcx", 1, true},
      {"c:/", 2, false},         {"c:/none.pcx", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_filekind(c.path), c.kind) << c.path;
    FILE* f = dos_fopen(c.path, "rb");
    EXPECT_EQ(f != nullptr, c.reads) << c.path;
    if (f) fclose(f);
  }
  EXPECT_EQ(dos_fopen("c:/fifo.pcx", "wb"), nullptr);  // no reader: an open would block
  FILE* f = dos_fopen("/dev/null", "wb");                // a character device takes writes
  ASSERT_NE(f, nullptr);
  fclose(f);
}

TEST_F(PcDos, SameFileByIdentity) {
  ASSERT_EQ(dos_mkdir("c:/"), -1);
  ASSERT_TRUE(file_write(at("c/A.pcx"), "a"));
  ASSERT_TRUE(file_write(at("b.pcx"), "b"));
  ASSERT_EQ(symlink(at("c/A.pcx").c_str(), at("link.pcx").c_str()), 0);
  EXPECT_EQ(dos_samefile("c:/a.pcx", "C:\\A.PCX"), 1);
  EXPECT_EQ(dos_samefile("link.pcx", "c:/a.pcx"), 1);
  EXPECT_EQ(dos_samefile("./b.pcx", "b.pcx"), 1);
  EXPECT_EQ(dos_samefile("b.pcx", "c:/a.pcx"), 0);
  EXPECT_EQ(dos_samefile("none.pcx", "none.pcx"), 0);
}

// A whole file is written under a name of its own beside its target, then put
// in its place: a link is replaced, not followed; a read-only target stays.
TEST_F(PcDos, TemporaryFileReplacesItsTarget) {
  ASSERT_TRUE(file_write(at("victim"), "victim"));
  ASSERT_EQ(symlink(at("victim").c_str(), at("out.anm").c_str()), 0);
  mode_t mask = umask(022);
  char tmp[300];
  FILE* f = dos_tmpfile("out.anm", tmp, sizeof tmp);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(tmp).rfind(".out.anm.", 0), 0u) << tmp;
  fputs("new", f);
  fclose(f);
  EXPECT_EQ(dos_replace(tmp, "out.anm"), 0);
  std::string s;
  ASSERT_TRUE(file_read(at("out.anm"), s));
  EXPECT_EQ(s, "new");
  ASSERT_TRUE(file_read(at("victim"), s));
  EXPECT_EQ(s, "victim");
  struct stat st {};
  ASSERT_EQ(lstat(at("out.anm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~022u);  // as a file made anew, not private
  umask(mask);

  // Inside a drive: the temporary name is a DOS path in the same folder.
  ASSERT_EQ(dos_mkdir("c:/Anim"), 0);
  f = dos_tmpfile("C:\\ANIM\\OUT.ANM", tmp, sizeof tmp);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(tmp).rfind("C:\\ANIM\\.OUT.ANM.", 0), 0u) << tmp;
  fclose(f);
  EXPECT_EQ(dos_replace(tmp, "C:\\ANIM\\OUT.ANM"), 0);
  EXPECT_EQ(dos_filekind("c:/anim/OUT.ANM"), 1);

  ASSERT_TRUE(file_write(at("ro.anm"), "old"));
  ASSERT_EQ(chmod(at("ro.anm").c_str(), 0444), 0);
  f = dos_tmpfile("ro.anm", tmp, sizeof tmp);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(dos_replace(tmp, "ro.anm"), -1);
  EXPECT_EQ(dos_replace(tmp, "c:"), -1);  // a folder
  EXPECT_EQ(dos_remove(tmp), 0);
  ASSERT_TRUE(file_read(at("ro.anm"), s));
  EXPECT_EQ(s, "old");
  EXPECT_EQ(dos_tmpfile("c:", tmp, sizeof tmp), nullptr);  // no file name to stand beside
  EXPECT_EQ(dos_tmpfile("nofolder/x", tmp, sizeof tmp), nullptr);

  // Its writes count against the free-space limit like any other.
  pc_set_freespace(2);
  f = dos_tmpfile("full.anm", tmp, sizeof tmp);
  ASSERT_NE(f, nullptr);
  EXPECT_LT(fwrite("abcd", 1, 4, f), 4u);
  // Once the disk is full, a write says so: nothing written, the stream's error set.
  EXPECT_EQ(fwrite("ef", 1, 2, f), 0u);
  EXPECT_TRUE(ferror(f));
  fclose(f);
  pc_set_freespace(-1);
}

// Outputs that must never replace a file are put in place by a rename that
// refuses an existing name; every temporary file is registered until it is in
// place or removed, and the shutdown's sweep removes the rest wherever the
// program stands by then.
TEST_F(PcDos, PlacedOutputsNeverReplaceAndTemporaryFilesAreSwept) {
  char tmp[300], tmp2[300];
  FILE* f = dos_tmpfile("new.bmp", tmp, sizeof tmp);
  ASSERT_NE(f, nullptr);
  fputs("first", f);
  fclose(f);
  EXPECT_EQ(pc_tmpfiles_open(), 1);
  EXPECT_EQ(dos_place(tmp, "new.bmp"), 0);
  EXPECT_EQ(pc_tmpfiles_open(), 0);
  ASSERT_EQ(symlink(at("nowhere").c_str(), at("dang.bmp").c_str()), 0);
  for (const char* target : {"new.bmp", "dang.bmp"}) {
    f = dos_tmpfile(target, tmp, sizeof tmp);
    ASSERT_NE(f, nullptr);
    fputs("second", f);
    fclose(f);
    EXPECT_EQ(dos_place(tmp, target), 1) << target;
    EXPECT_EQ(dos_remove(tmp), 0);
  }
  std::string s;
  ASSERT_TRUE(file_read(at("new.bmp"), s));
  EXPECT_EQ(s, "first");
  EXPECT_FALSE(file_read(at("nowhere"), s));
  EXPECT_EQ(pc_tmpfiles_open(), 0);

  ASSERT_EQ(dos_mkdir("sub"), 0);
  ASSERT_NE(f = dos_tmpfile("a.anm", tmp, sizeof tmp), nullptr);
  fclose(f);
  ASSERT_NE(f = dos_tmpfile("sub/b.anm", tmp2, sizeof tmp2), nullptr);
  fclose(f);
  EXPECT_EQ(pc_tmpfiles_open(), 2);
  std::string first = at(tmp), second = at(tmp2);
  ASSERT_EQ(dos_chdir("sub"), 0);
  dos_tmpfiles_remove();
  ASSERT_EQ(dos_chdir(".."), 0);
  EXPECT_EQ(pc_tmpfiles_open(), 0);
  EXPECT_NE(access(first.c_str(), F_OK), 0) << first;
  EXPECT_NE(access(second.c_str(), F_OK), 0) << second;
}

// The library's own files are never opened through a link.
TEST_F(PcDos, OwnFilesAreNotOpenedThroughALink) {
  ASSERT_TRUE(file_write(at("users"), "user's file\n"));
  ASSERT_EQ(dos_mkdir("c:/x"), 0);
  ASSERT_EQ(symlink(at("users").c_str(), at("c/qobos.msb").c_str()), 0);
  EXPECT_EQ(dos_islink("C:\\QOBOS.MSB"), 1);
  for (const char* mode : {"ab", "wb", "rb"}) {
    errno = 0;
    EXPECT_EQ(dos_fopen_own("c:/qobos.msb", mode), nullptr) << mode;
    EXPECT_EQ(errno, ELOOP) << mode;
  }
  std::string s;
  ASSERT_TRUE(file_read(at("users"), s));
  EXPECT_EQ(s, "user's file\n");
  FILE* f = dos_fopen_own("c:/x/plain", "ab");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(dos_islink("c:/x/plain"), 0);
}

TEST_F(PcDos, FreeBytesOfAFolder) {
  uint64_t bytes = 1;
  pc_set_freespace(40 * 1024);
  EXPECT_EQ(dos_freebytes("c:/", &bytes), 1);  // no folder yet, and the question makes none
  ASSERT_EQ(mkdir(at("c").c_str(), 0777), 0);
  ASSERT_EQ(dos_freebytes("c:/", &bytes), 0);
  EXPECT_EQ(bytes, 40u * 1024);
  ASSERT_EQ(dos_freebytes(".", &bytes), 0);
  EXPECT_EQ(bytes, 40u * 1024);
  ASSERT_TRUE(file_write(at("c/file"), "x"));
  EXPECT_EQ(dos_freebytes("c:/file", &bytes), 1);  // not a folder
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(dos_freebytes("c:/none/", &bytes), 1);
  pc_set_freespace(-1);
  ASSERT_EQ(dos_freebytes("c:", &bytes), 0);
  EXPECT_GT(bytes, 0u);
}

TEST_F(PcDos, ProgramPathIsTheRealFile) {
  char p[1024];
  ASSERT_EQ(dos_progpath(p, sizeof p), 0);
  EXPECT_EQ(p[0], '/');
  EXPECT_NE(std::string(p).find("qobos_tests"), std::string::npos) << p;
  char small[4];
  EXPECT_EQ(dos_progpath(small, sizeof small), -1);
}
