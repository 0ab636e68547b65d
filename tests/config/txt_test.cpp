// String helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "dosfiles.h"
#include "qobtest.h"

namespace {

// The path is cut behind its last slash and the result is 0. A name without a slash, or with its
// slash only at the start as in "/abc", stays whole and gives 1.
TEST(Txt, PathsAndExtensions) {
  struct {
    const char* in;
    int result;
    const char* out;
  } cuts[] = {{"c:/pics/a.pcx", 0, "c:/pics/"}, {"/abc", 1, "/abc"}, {"", 1, ""}, {"a/", 0, "a/"}, {"noslash", 1, "noslash"}};
  for (auto& c : cuts) {
    char buf[64];
    snprintf(buf, sizeof buf, "%s", c.in);
    EXPECT_EQ(txt_cutpath(buf), c.result) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  // The extension starts behind the first dot, so "a.b.c" gives "b.c", and it is cut to three
  // characters to fit the four-byte buffer with its zero.
  struct {
    const char* in;
    const char* ext;
  } exts[] = {{"a.c", "c"}, {"name.", ""}, {"pic.jpeg", "jpe"}, {"none", ""}, {"a.b.c", "b.c"}};
  for (auto& c : exts) {
    char ext[4];
    txt_getext(c.in, ext);
    EXPECT_STREQ(ext, c.ext) << c.in;
  }
  char name[] = "out.anm.bak";
  txt_cutext(name);
  EXPECT_STREQ(name, "out");
  char d[16];
  txt_driveletters("c:x d:y 1:z :", d);
  EXPECT_STREQ(d, "cd");
}

TEST(Txt, PadTrimFillOver) {
  char buf[16] = "abc";
  // The result points at the terminating zero, so a caller can go on writing there.
  EXPECT_EQ(txt_pad(buf, 5), buf + 5);
  EXPECT_STREQ(buf, "abc  ");
  snprintf(buf, sizeof buf, "abcdefg");
  txt_pad(buf, 5);
  EXPECT_STREQ(buf, "abcde");
  qobsys.build = kBuildConverter;   // only pads there
  snprintf(buf, sizeof buf, "abcdefg");
  EXPECT_EQ(txt_pad(buf, 5), buf + 7);
  EXPECT_STREQ(buf, "abcdefg");
  // A plain TEST has no fixture to restore the build, so it is set back by hand; otherwise the
  // steps below would still run as the converter.
  qobsys.build = kBuildStandard;
  snprintf(buf, sizeof buf, "ab   ");
  txt_rtrim(buf);
  EXPECT_STREQ(buf, "ab");
  snprintf(buf, sizeof buf, "   ");
  txt_rtrim(buf);
  EXPECT_STREQ(buf, "");
  txt_fill(buf, '*', 3);
  EXPECT_STREQ(buf, "***");
  snprintf(buf, sizeof buf, "hello");
  // From index 3 only two characters of "hello" are left, so "XY" goes in and the "Z" is dropped
  // although the count allows it.
  txt_over(buf, "XYZW", 3);   // never grows
  EXPECT_STREQ(buf, "helXY");
  snprintf(buf, sizeof buf, "a\rb\nc");
  txt_cutnl(buf);
  EXPECT_STREQ(buf, "a");
  snprintf(buf, sizeof buf, "a.b.c");
  txt_replace(buf, '.', '/');
  EXPECT_STREQ(buf, "a/b/c");
  EXPECT_EQ(txt_has("abc", 'b'), 1);
  EXPECT_EQ(txt_lacks("abc", 'b'), 0);
  EXPECT_EQ(txt_lacks("abc", 'z'), 1);
}

TEST(Txt, Words) {
  char words[4][kTxtScratch];
  // Even without a word the first row is written, as the empty string that ends the list.
  EXPECT_EQ(txt_splitwords("  ", words, 4), 0);
  EXPECT_STREQ(words[0], "");
  EXPECT_EQ(txt_splitwords(" one  two three", words, 4), 3);
  EXPECT_STREQ(words[2], "three");
  EXPECT_STREQ(words[3], "");
  EXPECT_EQ(txt_splitwords("a b c d e f", words, 4), 3);   // room for three and the empty one
  EXPECT_STREQ(words[3], "");
  std::string longword(300, 'x');
  EXPECT_EQ(txt_splitwords(longword.c_str(), words, 2), 1);
  EXPECT_EQ(strlen(words[0]), 255u);
  EXPECT_EQ(txt_countwords("  a bb  c "), 3);
  char out[32];
  // The first '=' starts the copy and 'b' follows it. The '=' at index 5 is then dropped, the one
  // at index 6 is copied as the byte behind it, and 'c' ends the text.
  txt_after('=', "key=b==c", out);
  EXPECT_STREQ(out, "b=c");   // the '=' met is left out, the byte behind it copied unexamined
  txt_after('#', "none", out);
  EXPECT_STREQ(out, "");
  txt_lowercopy("AbC", out);
  EXPECT_STREQ(out, "abc");
  txt_uppercopy("AbC", out);
  EXPECT_STREQ(out, "ABC");
  // The 'x' before the first quote and the 'y' between the quoted parts are left out, while 'd' is
  // taken although no quote closes it.
  txt_unquote("x'a\\nb\\\\c\\q'y'd", '\'', out);
  EXPECT_STREQ(out, "a\nb\\c d");
}

// The callback takes no argument, so its text and position are globals. g_next also counts the
// calls and must be reset before each read.
int g_next = 0;
const char* g_src = "";
int next_char() { return g_src[g_next++]; }

TEST(Txt, ReadCallback) {
  char buf[16];
  g_src = "abc\ndef";
  g_next = 0;
  txt_readcb(next_char, buf, '\n', sizeof buf);
  EXPECT_STREQ(buf, "abc");
  // Four calls for three characters: the end character is consumed but not stored.
  EXPECT_EQ(g_next, 4);
  g_src = "abcdefgh";
  g_next = 0;
  txt_readcb(next_char, buf, '\n', 4);
  EXPECT_STREQ(buf, "abc");
  g_next = 0;
  // A size of 1 has room for the zero alone, so the callback is not called at all.
  txt_readcb(next_char, buf, '\n', 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(g_next, 0);
}

TEST(Txt, NumbersAndRamps) {
  EXPECT_EQ(txt_safemod(7, 3), 1);
  EXPECT_EQ(txt_safemod(7, 0), 0);
  // This quotient does not fit in 32 bits, so a bare % would be undefined here, just as it is for
  // a zero divisor.
  EXPECT_EQ(txt_safemod(INT32_MIN, -1), 0);
  uint8_t ramp[4];
  // The end value is not reached: four steps of (8 - 0) / 4 = 2 give 0, 2, 4, 6.
  txt_lerp(ramp, 0, 8, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ramp), 4), std::string("\x00\x02\x04\x06", 4));
  txt_lerp(ramp, 8, 0, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ramp), 4), std::string("\x08\x06\x04\x02", 4));
}

TEST(Txt, HexDump) {
  testing::internal::CaptureStdout();
  txt_hexdump("AB");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "041,042.\n");
}

class TxtFile : public QobTest {};

TEST_F(TxtFile, CountLinesAndTextCells) {
  EXPECT_EQ(txt_countlines("c:/none.txt"), -1);
  FILE* f = dos_fopen("c:/lines.txt", "wb");
  fputs("a\r\nb\r\nc", f);
  fclose(f);
  // Line ends are counted, so the "c" without one adds nothing.
  EXPECT_EQ(txt_countlines("c:/lines.txt"), 2);
  qobsys.build = kBuildConverter;
  EXPECT_EQ(txt_countlines("c:/lines.txt"), 2);
  EXPECT_EQ(qobstdio.files, 0);
  EXPECT_GT(qobstdio.handles, 0);
  qobsys.build = kBuildStandard;

  txt_vputs("Hi", 3, 2, 0x1F);
  // Column 3 and row 2 count from 1: one row of 160 bytes plus two cells of 2 bytes. Each cell
  // holds the character, then its attribute.
  std::vector<uint8_t> cells = pc_mem_read(0xB8000 + 160 + 4, 4);
  EXPECT_EQ(std::string(cells.begin(), cells.end()), std::string("H\x1Fi\x1F", 4));
  // A text that would run past text memory stops at its end.
  txt_vputs(std::string(300, 'x').c_str(), 80, 205, 7);
  uint8_t buf[256];
  EXPECT_EQ(txt_cells("ab", buf, 7), 2);
}

}  // namespace
