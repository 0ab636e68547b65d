// The palette: presets by entry, tint and slope, brightness, colour choice, flashing, palette files, loaders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../fuzz/gl_pal_fuzz.h"
#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"
#include "qobtest.h"

namespace {

class GlPal : public QobTest {};

// One expected palette entry: the index, then red, green and blue as the shadow table holds them.
// They are full bytes, so values above 63 are legal here.
struct Entry {
  int i, r, g, b;
};

// The shadow is compared whole in all three components, the DAC only in red and only in its low
// six bits. For {200, 100, 25, 25} the shadow must hold 100 while the DAC must give 100 & 63 = 36.
void expect_shadow(const Entry& e, const char* what) {
  EXPECT_EQ(glpalshadow.ent[e.i][0], e.r) << what << " " << e.i;
  EXPECT_EQ(glpalshadow.ent[e.i][1], e.g) << what << " " << e.i;
  EXPECT_EQ(glpalshadow.ent[e.i][2], e.b) << what << " " << e.i;
  uint8_t dac[3];
  pc_dac_get(e.i, dac);
  EXPECT_EQ(dac[0], e.r & 63) << what << " " << e.i;
}

// The tint cases divide the index by the step, then shift by 2 for red and by 4 for green and
// blue. Step 0.5 at entry 100 gives 200, so 50 and 12. Step -1 gives -100, whose shifts are -25
// and -7, stored as the bytes 231 and 249. The slope case multiplies instead: entry 10 with 4, 2
// and -4 gives 40, 20 and -40, each over 4, so 10, 5 and 246.
TEST_F(GlPal, PresetsByEntry) {
  struct {
    const char* what;
    void (*set)();
    std::vector<Entry> entries;
  } cases[] = {
      {"ramps", gl_setpal_ramps, {{0, 0, 0, 0}, {63, 0, 0, 63}, {100, 0, 36, 0}, {200, 8, 8, 8}, {255, 63, 63, 63}}},
      {"grey", gl_setpal_grey, {{4, 1, 1, 1}, {7, 1, 1, 1}, {255, 63, 63, 63}}},
      {"bluewhite", gl_setpal_bluewhite, {{127, 0, 0, 63}, {128, 0, 0, 63}, {255, 63, 63, 63}}},
      {"redwhite", gl_setpal_redwhite, {{2, 1, 0, 0}, {200, 63, 36, 36}}},
      {"tint 1", [] { gl_setpal_tint(1.0f); }, {{0, 0, 0, 0}, {100, 25, 6, 6}, {255, 63, 15, 15}}},
      {"tint 0.5", [] { gl_setpal_tint(0.5f); }, {{100, 50, 12, 12}, {200, 100, 25, 25}}},
      // A negative step: the sums fall below 0 and their shifts keep the sign.
      {"tint -1", [] { gl_setpal_tint(-1.0f); }, {{0, 0, 0, 0}, {1, 255, 255, 255}, {100, 231, 249, 249}}},
      {"slope", [] { gl_setpal_rgbslope(4.0f, 2.0f, -4.0f); }, {{0, 0, 0, 0}, {10, 10, 5, 246}, {255, 255, 127, 1}}},
      {"preset 1", [] { gl_setpal_preset(1); }, {{255, 63, 0, 0}}},
      {"preset 2", [] { gl_setpal_preset(2); }, {{255, 0, 63, 0}}},
      {"preset 3", [] { gl_setpal_preset(3); }, {{255, 0, 0, 63}}},
      {"preset 4", [] { gl_setpal_preset(4); }, {{255, 63, 63, 63}}},
      {"preset 6", [] { gl_setpal_preset(6); }, {{200, 36, 63, 36}}},
      {"preset 7", [] { gl_setpal_preset(7); }, {{200, 36, 36, 63}}},
  };
  for (const auto& c : cases) {
    gl_setpal_preset(5);
    c.set();
    for (const Entry& e : c.entries) expect_shadow(e, c.what);
  }
  gl_setpal_preset(0);
  // Only writes after this point count: a number outside the presets must send nothing to the DAC
  // data port 0x3C9.
  pc_portlog_clear();
  for (int n : {8, -1, 1000}) gl_setpal_preset(n);
  EXPECT_TRUE(pc_portlog_writes(0x3C9).empty());
}

TEST_F(GlPal, TintRefusesStepsItCannotTake) {
  gl_setpal_grey();
  // A comparison with 0 catches both zeros but not NaN, which compares unequal to everything, so
  // it has its own place here. The grey entry must survive each refusal.
  for (float x : {0.0f, -0.0f, NAN}) {
    EXPECT_EQ(gl_setpal_tint(x), 1) << x;
    expect_shadow({255, 63, 63, 63}, "refused tint");
  }
  EXPECT_EQ(gl_setpal_tint(1e-30f), 0);  // sums past every int: set, no overflow
  EXPECT_EQ(gl_setpal_tint(3.0f), 0);
}

TEST_F(GlPal, ConfiguredPaletteAfterThe640x480Profile) {
  struct {
    int number;
    Entry e;
  } cases[] = {{0, {100, 0, 36, 0}}, {1, {100, 25, 25, 25}}, {2, {100, 25, 0, 0}}, {3, {200, 63, 36, 36}},
               {4, {100, 0, 25, 0}}, {5, {200, 36, 63, 36}}, {6, {8, 2, 2, 2}},     {7, {8, 2, 2, 2}}};
  for (const auto& c : cases) {
    // Reloaded for each case because 6 and 7 expect the same entry: without it, 7 would pass on
    // what 6 left behind.
    gl_setpal_bluewhite();
    glpalshadow.palnumber = c.number;
    gl_setpal_config();
    expect_shadow(c.e, "config");
  }
  glpalshadow.palnumber = 9;
  pc_portlog_clear();
  gl_setpal_config();
  EXPECT_TRUE(pc_portlog_writes(0x3C9).empty());
}

TEST_F(GlPal, BrightnessScalesTheDacOnlyAt8Bits) {
  gl_setpal_ramps();
  glsystem.bpp = 32;
  gl_setpal_bright(24.0f);
  uint8_t rgb[3];
  pc_dac_get(63, rgb);
  EXPECT_EQ(rgb[2], 63);
  glsystem.bpp = 8;
  gl_setpal_bright(24.0f);  // d = 0.501: 63 -> 125, >> 2 = 31; 20 -> 39 -> 9
  pc_dac_get(63, rgb);
  EXPECT_EQ(rgb[2], 31);
  pc_dac_get(20, rgb);
  EXPECT_EQ(rgb[2], 9);
  EXPECT_EQ(glpalshadow.ent[63][2], 63);  // the shadow is left
  gl_setpal_bright(1.0f);                 // d = 0.0218: capped at 255 -> 63
  // This also shows that scaling starts from the shadow and not from the DAC. The call with 24
  // left 1 / 0.501 = 1, >> 2 = 0 in the DAC for this entry, and scaling that 0 again could never
  // give 11.
  pc_dac_get(1, rgb);
  EXPECT_EQ(rgb[2], 11);  // 1 / 0.0218 = 45 -> 11
  pc_dac_get(63, rgb);
  EXPECT_EQ(rgb[2], 63);
}

TEST_F(GlPal, BrightestDarkestAndColourZero) {
  glsystem.bpp = 8;
  gl_setpal_ramps();
  EXPECT_EQ(gl_brightestcolor(), 255);
  EXPECT_EQ(gl_darkestcolor(), 0);
  for (int i = 0; i < 256; i++) gl_setpal(i, 0, 0, 0);
  EXPECT_EQ(gl_brightestcolor(), 0);
  // Entries 9 and 12 each have a single component at 1. The answer 9 means green carries no more
  // weight than red, and that a later entry of equal brightness does not replace an earlier one.
  gl_setpal(9, 1, 0, 0);
  gl_setpal(12, 0, 1, 0);
  EXPECT_EQ(gl_brightestcolor(), 9);
  glsystem.bpp = 32;
  EXPECT_EQ(gl_brightestcolor(), -1);
  EXPECT_EQ(gl_darkestcolor(), -1);

  // Entry 0 is black from the loop above, so the first toggle gives white and the second black.
  // Both work although the depth is still 32.
  gl_togglecolor0();
  expect_shadow({0, 63, 63, 63}, "toggle");
  gl_togglecolor0();
  expect_shadow({0, 0, 0, 0}, "toggle");

  // The same seed replays the same numbers, and the declarators run left to right, so this fixes
  // the drawing order as blue, green, red. An extra rand() call ahead of them in gl_flashcolor0
  // would break the match.
  srand(7);
  int b = rand() & 63, g = rand() & 63, r = rand() & 63;
  srand(7);
  gl_flashcolor0();
  expect_shadow({0, r, g, b}, "flash");
}

TEST_F(GlPal, JascFilesRoundTripAndRefuseOthers) {
  uint8_t pal[768];
  // Masked to six bits so that the values come back from the DAC unchanged. The last three are
  // 3825, 3830 and 3835 & 63, which are the 49 54 59 expected at the file's end.
  for (int i = 0; i < 768; i++) pal[i] = static_cast<uint8_t>((i * 5) & 63);
  ASSERT_EQ(gl_savepal_jasc("c:/p.pal", pal), 0);
  std::string file = dosfile_get("c:/p.pal");
  EXPECT_EQ(file.substr(0, 29), "JASC-PAL\r\n0100\r\n256\r\n0 5 10\r\n");
  EXPECT_EQ(file.substr(file.size() - 10), "49 54 59\r\n");
  ASSERT_EQ(gl_loadpal_jasc("c:/p.pal"), 0);
  uint8_t dac[768];
  gl_getdac(dac);
  EXPECT_EQ(std::vector<uint8_t>(dac, dac + 768), std::vector<uint8_t>(pal, pal + 768));

  uint8_t text[768] = {};
  EXPECT_EQ(gl_loadpal_text("c:/p.pal", text), 0);  // the word-and-number shape fits
  EXPECT_EQ(std::vector<uint8_t>(text, text + 768), std::vector<uint8_t>(pal, pal + 768));

  // One colour line instead of 256 is accepted, and 300 is cut to a byte, 44. The signature may be
  // in either case, but the bare "JASC" below is refused with 3.
  dosfile_put("c:/lower.pal", "jasc-pal\n0100\n256\n300 2 3\n");
  EXPECT_EQ(gl_readpal_jasc("c:/lower.pal"), 0);
  expect_shadow({0, 300 & 0xFF, 2, 3}, "lower case");
  dosfile_put("c:/four.pal", "JASC\n0100\n256\n1 2 3\n");
  EXPECT_EQ(gl_readpal_jasc("c:/four.pal"), 3);
  EXPECT_EQ(gl_readpal_jasc("c:/none.pal"), 1);
  dosfile_put("c:/empty.pal", "");
  EXPECT_EQ(gl_readpal_jasc("c:/empty.pal"), 3);
  EXPECT_EQ(gl_savepal_jasc("nofolder/p.pal", pal), -1);
}

TEST_F(GlPal, JascLoaderEndsTheProgramOnBadFiles) {
  // In this style the child process runs the test again from its start, so the file written below
  // exists there too. The exit codes match what gl_readpal_jasc returns for the same faults: 1 for
  // no file, 3 for a bad signature.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dosfile_put("c:/four.pal", "JASC\n");
  EXPECT_EXIT(gl_loadpal_jasc("c:/none.pal"), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(gl_loadpal_jasc("c:/four.pal"), testing::ExitedWithCode(3), "");
}

TEST_F(GlPal, RawTextTailAndGreyReaders) {
  uint8_t pal[768];
  std::fill(pal, pal + 768, 0xAA);
  EXPECT_EQ(gl_loadpal_raw("c:/none.pal", pal), -1);
  EXPECT_EQ(gl_loadpal_text("c:/none.pal", pal), -1);
  EXPECT_EQ(pal[0], 0xAA);
  dosfile_put("c:/short.raw", "\x01\x02\x03");
  EXPECT_EQ(gl_loadpal_raw("c:/short.raw", pal), 0);
  EXPECT_EQ(pal[2], 3);
  EXPECT_EQ(pal[3], 0xAA);  // a short file leaves the rest
  // Three words are skipped, 1 and 2 go to pal[0] and pal[1], and x ends the reading. The 3 in
  // pal[2] is left from the raw file above, so these two checks depend on their order.
  dosfile_put("c:/words.txt", "a b c 1 2 x 4");
  EXPECT_EQ(gl_loadpal_text("c:/words.txt", pal), 0);
  EXPECT_EQ(pal[1], 2);
  EXPECT_EQ(pal[2], 3);  // the reader stops at a word that is no number

  // The 100 leading bytes must be skipped: the palette is the last 768 bytes, each divided by 4.
  // Entry 85 starts at palette byte 255, and the two after it wrap to 0 and 1.
  std::string tail(100, 'z');
  for (int i = 0; i < 768; i++) tail += static_cast<char>(i & 0xFF);
  dosfile_put("c:/pic.pcx", tail);
  EXPECT_EQ(gl_loadpal_tail("c:/pic.pcx"), 0);
  expect_shadow({1, 3 / 4, 4 / 4, 5 / 4}, "tail");
  expect_shadow({85, 255 / 4, 0, 1 / 4}, "tail");
  dosfile_put("c:/tiny.pcx", "\x10\x20\x30\x40");  // shorter than a palette: from its start
  EXPECT_EQ(gl_loadpal_tail("c:/tiny.pcx"), 0);
  expect_shadow({0, 4, 8, 12}, "tiny");
  expect_shadow({1, 16, 0, 0}, "tiny");  // bytes past the end read -1, / 4 is 0
  EXPECT_EQ(gl_loadpal_tail("c:/none.pcx"), 1);

  // Each entry takes three bytes from the file but uses only the first, for all three components:
  // 5 and 9 count, the others do not. Past the end the read gives -1, stored as 255.
  dosfile_put("c:/grey.tab", std::string("\x05\x01\x02\x09\x03\x04", 6));
  EXPECT_EQ(gl_loadpal_grey("c:/grey.tab"), 0);
  expect_shadow({0, 5, 5, 5}, "grey");
  expect_shadow({1, 9, 9, 9}, "grey");
  expect_shadow({2, 255, 255, 255}, "grey past the end");
  EXPECT_EQ(gl_loadpal_grey("c:/none.tab"), 1);
}

TEST_F(GlPal, PicturesIntoTheFrameKeepInsideIt) {
  // The buffer has exactly the frame's 12 bytes, so a write outside the frame would leave the
  // vector.
  std::vector<uint8_t> fb(4 * 3, 0xEE);
  glsystem.fb = fb.data();
  glsystem.width = 4;
  glsystem.height = 3;
  glsystem.bpp = 8;
  std::string rgb;
  for (int p = 0; p < 6 * 4; p++) rgb += {static_cast<char>(p * 8), 'g', 'b'};
  dosfile_put("c:/pic.rgb", rgb);
  EXPECT_EQ(gl_loadrgbraw("c:/pic.rgb", 6, 4), 0);  // wider and taller than the frame
  EXPECT_EQ(fb[0], 0);
  EXPECT_EQ(fb[1], 2);       // red 8 >> 2
  EXPECT_EQ(fb[4], 12);      // row 1 starts at pixel 6 of the file: 48 >> 2
  EXPECT_EQ(fb[11], 30);     // row 2, column 3: pixel 15, red 120
  EXPECT_EQ(gl_loadrgbraw("c:/none.rgb", 2, 2), -1);
  // The loader marks no lines, so the picture reaches the screen only after the caller marks them
  // for a flip.
  EXPECT_EQ(gldirty.line[0], 0);

  std::vector<uint8_t> fb32(2 * 1 * 4, 0x11);
  glsystem.fb = fb32.data();
  glsystem.width = 2;
  glsystem.height = 1;
  glsystem.bpp = 32;
  dosfile_put("c:/two.rgb", "RGB");  // the second pixel is past the end: -1 bytes
  EXPECT_EQ(gl_loadrgbraw("c:/two.rgb", 2, 1), 0);
  EXPECT_EQ(fb32, (std::vector<uint8_t>{'B', 'G', 'R', 0x11, 255, 255, 255, 0x11}));
  // Besides testing the null frame, this drops the pointer to a local vector that is about to be
  // destroyed.
  glsystem.fb = nullptr;
  EXPECT_EQ(gl_loadrgbraw("c:/two.rgb", 2, 1), 0);  // no frame: nothing placed
}

TEST_F(GlPal, Pic6RefusesShortFiles) {
  EXPECT_EQ(gl_loadpic6("c:/none.raw"), 1);
  // One byte under the smallest size accepted, 62976.
  dosfile_put("c:/short.raw", std::string(62975, 'x'));
  EXPECT_EQ(gl_loadpic6("c:/short.raw"), 2);
  dosfile_put("c:/ok.raw", std::string(62976, 'x'));
  EXPECT_EQ(gl_loadpic6("c:/ok.raw"), 0);
}

// The fuzz seeds: each NAME.rN.pal gives gl_readpal_jasc result N (and touches nothing outside).
TEST_F(GlPal, FuzzSeedsReplay) {
  std::string dir = std::string(QOBOS_FIXTURES) + "/fuzz/gl_pal";
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string(), bytes;
    // The first ".r" in the name counts and one digit follows it: x.r3.pal expects 3. A seed name
    // with an earlier ".r" would be read wrongly.
    size_t r = name.find(".r");
    ASSERT_NE(r, std::string::npos) << name;
    bytes = dosfile_get(e.path().c_str());
    EXPECT_EQ(gl_pal_fuzz_one(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at("in.pal").c_str()),
              name[r + 2] - '0')
        << name;
    seen++;
  }
  // Without this an empty seed folder would pass with nothing replayed; at least six seeds are
  // required.
  EXPECT_GT(seen, 5);
}

}  // namespace
