// Whole-file writers of the codecs, palettes and window table: a write that fails
// part way keeps the old file, a link at the name is replaced, not written through,
// and a name that cannot take a file fails as a create did.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "dosfiles.h"
#include "imgtest.h"
#include "platform_test.h"
#include "qobos/blk.h"
#include "qobos/cmp.h"
#include "qobos/gl.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/win.h"
#include "qobtest.h"

namespace {

class WholeFileTest : public QobTest {
 protected:
  // Lists the entries directly under root by name, folders and links included. Equal sets before
  // and after a write show that nothing was added or removed; they say nothing about contents,
  // which are checked apart.
  std::set<std::string> names() const {
    std::set<std::string> s;
    for (const auto& e : std::filesystem::directory_iterator(root)) s.insert(e.path().filename().string());
    return s;
  }
};

// The same n and seed give the same bytes, so the inputs need no fixture files. Values run from 0
// to 250 and repeat after 251 bytes; seed 1 starts 1, 38, 75.
std::string varied(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = char((i * 37 + seed) % 251);
  return s;
}

// Each writer goes through four steps under both builds: a fresh write as the reference, a write
// cut short over an old file, a write onto a link, and a write onto a folder's name. The order
// matters, as each step sets up the name left by the one before.
TEST_F(WholeFileTest, FailedWriteKeepsTheOldFileAndALinkIsReplaced) {
  dosfile_put("in.raw", varied(200, 1));
  dosfile_put("in.blk", "\x04" + varied(200, 2));
  // The explicit length 2 is needed: the literal starts with a zero byte and would otherwise give
  // an empty string.
  dosfile_put("a.prg", std::string("\x00\x20", 2) + varied(200, 3));
  dosfile_put("b.prg", std::string("\x00\x20", 2) + varied(200, 4));
  std::string pic = varied(128, 5);
  // Codes from 0xC0 up start a run; masked to at most 0x3F, the 128 bytes are exactly the 16 x 8
  // pixels.
  for (char& c : pic) c = char(uint8_t(c) & 0x3F);  // literals only
  bytes pcx = pcx_make(16, 8, bytes(pic.begin(), pic.end()));
  dosfile_put("in.pcx", std::string(pcx.begin(), pcx.end()));
  // Static, so that the captureless lambda below can use it.
  static uint8_t pal[768];
  for (int i = 0; i < 768; i++) pal[i] = uint8_t(i % 64);
  win_opendefault("stdout");

  struct {
    const char* out;
    std::function<int(const char*)> write;
    int failed;           // the result that says the write failed
    const char* says;     // on standard output when it fails part way
    const char* refused;  // on standard output when a folder has the name
  } cases[] = {
      {"o.blk", [](const char* o) { return int(blk_compress("in.raw", o, 0)); }, -1,
       "blk_compress: Couldn't write o.blk.\n", "blk_compress: Couldn't create o.blk.\n"},
      {"o.raw", [](const char* o) { return blk_expand("in.blk", o); }, 1, "blk_expand: Couldn't write o.raw.\n",
       "blk_expand: Couldn't create o.raw.\n"},
      {"o.cmp",
       [](const char* o) {
         // cmp_write is given the name without its ending: "o.cmp" is passed as "o". The
         // subtraction relies on names of at least four characters.
         std::string base(o, strlen(o) - 4);
         return cmp_write("a.prg", "b.prg", base.c_str(), 1);
       },
       2, "Writing o.cmp ...\ncmp_write: Couldn't write o.cmp.\n",
       "Writing o.cmp ...\ncmp_write: Couldn't create o.cmp.\n"},
      {"p.raw", [](const char* o) { return pcx_toraw("in.pcx", o, 0); }, 1, "", ""},
      {"p.pal", [](const char* o) { return gl_savepal_jasc(o, pal); }, -1, "", ""},
      {"w.dat", [](const char* o) { return win_savetable(o); }, -1, "", ""},
  };
  for (bool conv : {false, true}) {
    qobsys.build = conv ? kBuildConverter : kBuildStandard;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.out) + (conv ? " (converter build)" : ""));
      std::string fresh = std::string("f") + c.out;
      testing::internal::CaptureStdout();
      int r = c.write(fresh.c_str());
      testing::internal::GetCapturedStdout();
      ASSERT_NE(r, c.failed);
      const std::string want = dosfile_get(fresh.c_str());
      // The output must be well over the 50 bytes allowed below, or the short write would not fail
      // part way.
      ASSERT_GT(want.size(), 100u);

      const std::string old = "old " + std::string(c.out);
      dosfile_put(c.out, old);
      const std::set<std::string> before = names();
      pc_set_freespace(50);  // the disk fills part way through the file
      testing::internal::CaptureStdout();
      r = c.write(c.out);
      std::string said = testing::internal::GetCapturedStdout();
      // Lifted before the checks, since the steps that follow write files again.
      pc_set_freespace(-1);
      EXPECT_EQ(r, c.failed);
      EXPECT_EQ(said, c.says);
      EXPECT_EQ(dosfile_get(c.out), old);
      EXPECT_EQ(names(), before) << "a temporary file is left";
      EXPECT_EQ(pc_tmpfiles_open(), 0);

      std::string victim = std::string("v") + c.out;
      dosfile_put(victim.c_str(), "keep me");
      unlink(at(c.out).c_str());
      ASSERT_EQ(symlink(victim.c_str(), at(c.out).c_str()), 0);
      testing::internal::CaptureStdout();
      r = c.write(c.out);
      testing::internal::GetCapturedStdout();
      EXPECT_NE(r, c.failed);
      EXPECT_EQ(dosfile_get(victim.c_str()), "keep me");
      struct stat st;
      // lstat looks at the name itself; stat would follow a surviving link and report a regular
      // file too.
      ASSERT_EQ(lstat(at(c.out).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      const std::string got = dosfile_get(c.out);
      EXPECT_TRUE(got == want) << got.size() << " bytes, not the " << want.size() << " of a fresh write";

      unlink(at(c.out).c_str());
      ASSERT_EQ(mkdir(at(c.out).c_str(), 0755), 0);
      const std::set<std::string> withdir = names();
      testing::internal::CaptureStdout();
      r = c.write(c.out);
      said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(r, c.failed);
      EXPECT_EQ(said, c.refused);
      EXPECT_EQ(names(), withdir) << "a temporary file is left";
      EXPECT_EQ(qobstdio.files, 0);
      // Frees the name for the second build's pass, which puts an ordinary file there.
      rmdir(at(c.out).c_str());
    }
  }
}

}  // namespace
