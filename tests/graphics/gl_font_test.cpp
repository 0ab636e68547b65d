// Font sheet: every glyph of a synthetic sheet against the cell table, the loader and the search order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos/gl.h"
#include "qobos/qobapp.h"
#include "qobos/qobsys.h"
#include "qobos/startcfg.h"
#include "qobtest.h"

namespace {

constexpr int kFg = 50, kBg = 60, kOld = 9;  // text colours, and the frame before a glyph

// Ink 0, background 2 and paper 7 spread over the sheet so that every cell differs.
uint8_t sheetpixel(int row, int col) {
  int v = (row * 131 + col * 17 + (col >> 3) * 5) % 3;
  return v == 0 ? 0 : v == 1 ? 2 : 7;
}

std::string synthetic_sheet() {
  std::string s(kFontSheetBytes, '\0');
  for (int i = 0; i < kFontSheetBytes; i++) s[i] = static_cast<char>(sheetpixel(i / 320, i % 320));
  return s;
}

// The cell of each character: the sheet's top row and left column (the general
// rule's cells straddle the rows: top row c / 40, column 8 x (c mod 40)).
void cell_of(unsigned c, bool converter, int* row, int* col) {
  static const char second[] = ":;\x02/='()+-*~<>?%&\"[]\\";
  *row = 0;
  if (c >= 'A' && c <= 'Z') { *col = 8 * static_cast<int>(c - 'A'); return; }
  if (c >= 'a' && c <= 'z') { *col = 8 * static_cast<int>(c - 'a'); return; }
  if (c >= '0' && c <= '9') { *col = 208 + 8 * static_cast<int>(c - '0'); return; }
  if (c == '.') { *col = 288; return; }
  if (c == ',') { *col = 296; return; }
  if (c == '!') { *col = 312; return; }
  for (int i = 0; second[i]; i++)
    if (static_cast<unsigned char>(second[i]) == c) { *row = 8; *col = 8 * i; return; }
  if (c == '#' && !converter) { *row = 8; *col = 176; return; }
  *row = static_cast<int>(c / 40);
  *col = 8 * static_cast<int>(c % 40);
}

struct GlFont : QobTest {
  void start() {
    ASSERT_TRUE(file_write(at("sysfontb.raw"), synthetic_sheet()));
    ASSERT_EQ(gl_init(8, 64, 32, 0, 0, 64, 32, 0, kFg, 0), 0);
    gltextwin.textbg = kBg;
  }
};

TEST_F(GlFont, EveryGlyphOfASyntheticSheet) {
  start();
  for (bool converter : {false, true}) {
    qobsys.build = converter ? kBuildConverter : kBuildStandard;
    for (int opaque : {0, 1}) {
      gltextwin.opaque = opaque;
      for (unsigned c = 0; c < 256; c++) {
        std::memset(glsystem.fb, kOld, 64 * 32);
        gl_putglyph(8, 4, static_cast<char>(c));
        int row = 0, col = 0;
        cell_of(c, converter, &row, &col);
        int bad = 0;
        for (int y = 0; y < 32; y++) {
          for (int x = 0; x < 64; x++) {
            int want = kOld;
            int k = x - 8, r = y - 4;
            if (k >= 0 && k < 8 && r >= 0 && r < 8) {
              bool paint = converter || opaque;
              uint8_t v = sheetpixel(row + r, col + k);
              if (c == ' ')
                want = paint ? kBg : kOld;
              else if (v == 0)
                want = kFg;
              else if (v == 2 || paint)
                want = kBg;
            }
            if (glsystem.fb[y * 64 + x] != want) bad++;
          }
        }
        EXPECT_EQ(bad, 0) << "code " << c << (converter ? " converter" : " standard") << " opaque " << opaque;
      }
    }
  }
}

TEST_F(GlFont, GlyphsMarkTheirRowsAndStayInTheFrame) {
  start();
  gldirty.line.fill(0);
  gl_putglyph(60, 28, 'A');  // half outside the 64 x 32 frame
  EXPECT_EQ(gldirty.line[27], 0);
  EXPECT_EQ(gldirty.line[28], 255);
  EXPECT_EQ(gldirty.line[31], 255);
  EXPECT_EQ(gldirty.line[32], 0);
  gl_putglyph(-4, -4, 'B');
  EXPECT_EQ(glsystem.depth, 0);
}

TEST_F(GlFont, LoaderReadsAsFarAsTheFileGoes) {
  ASSERT_TRUE(file_write(at("full.raw"), std::string(kFontSheetBytes + 50, '\x33')));
  ASSERT_EQ(gl_loadfont("full.raw"), 0);
  EXPECT_EQ(glsystem.font[kFontSheetBytes - 1], 0x33);
  ASSERT_TRUE(file_write(at("short.raw"), std::string(100, '\x05')));
  EXPECT_EQ(gl_loadfont("short.raw"), 0);
  EXPECT_EQ(glsystem.font[99], 5);
  EXPECT_EQ(glsystem.font[100], 255);  // the end-of-file value
  EXPECT_EQ(glsystem.font[101], 0x33);  // the rest as it was
  EXPECT_EQ(gl_loadfont("nosuch.raw"), -1);
  EXPECT_EQ(glsystem.font[0], 5);
  pc_fail_path("short.raw", true, false);
  EXPECT_EQ(gl_loadfont("short.raw"), -1);  // existed, but cannot be opened
}

TEST_F(GlFont, SearchOrder) {
  std::snprintf(glfont.fallback, sizeof glfont.fallback, "%s", "fallback.raw");
  ASSERT_TRUE(file_write(at("mine.raw"), std::string(10, '\x01')));
  ASSERT_TRUE(file_write(at("fallback.raw"), std::string(10, '\x02')));
  ASSERT_TRUE(file_write(at("sysfont.raw"), std::string(10, '\x03')));
  struct { const char* configured; bool converter; std::vector<const char*> remove; int result, first; } cases[] = {
      {"mine.raw", false, {}, 0, 1},
      {"missing.raw", false, {}, 0, 2},
      {"", true, {}, 0, 2},
      {"", true, {"fallback.raw"}, 0, 3},
      {"", false, {}, 1, -1},
  };
  for (auto& c : cases) {
    qobsys.build = c.converter ? kBuildConverter : kBuildStandard;
    std::snprintf(startcfg.sysfont, sizeof startcfg.sysfont, "%s", c.configured);
    for (const char* r : c.remove) std::remove(r);
    if (c.result == 1) std::remove("fallback.raw");
    if (glsystem.font) glsystem.font[0] = 0;
    dos_remove("c:/qobos.msb");
    EXPECT_EQ(qob_glsystemon(), c.result) << c.configured;
    if (c.first >= 0) {
      EXPECT_EQ(glsystem.font[0], c.first) << c.configured;
    }
    std::string msb = dosfile_get("c:/qobos.msb");
    EXPECT_EQ(msb.find("System font not found") != std::string::npos, c.result == 1);
  }
}

TEST_F(GlFont, ScanFindsTheMarkedCells) {
  start();
  EXPECT_EQ(gl_scanfont(10), -1);  // the synthetic sheet starts with ink
  EXPECT_EQ(gl_drawfontsheet(0, 0, 10), -1);
  // Column 0 marked 12 down to row 1; a cell at 3 with its edge at 6 running down 4 rows.
  std::memset(glsystem.font, 1, kFontSheetBytes);
  glsystem.font[0] = 12;
  glsystem.font[320] = 12;
  glsystem.font[320 + 3] = 14;
  glsystem.font[320 + 6] = 2;
  for (int r = 2; r < 6; r++) glsystem.font[r * 320 + 7] = 2;
  // A second cell at 9, its edge at 12 running down 8 rows, then the end mark.
  glsystem.font[320 + 9] = 14;
  glsystem.font[320 + 12] = 2;
  for (int r = 2; r < 10; r++) glsystem.font[r * 320 + 13] = 2;
  glsystem.font[320 + 15] = 4;
  EXPECT_EQ(gl_scanfont(10), 0);
  EXPECT_EQ(glfont.scanned, 2);
  EXPECT_EQ(glfont.top[0], 1);
  EXPECT_EQ(glfont.col[0], 7);
  EXPECT_EQ(glfont.bottom[0], 6);
  EXPECT_EQ(glfont.col[1], 13);
  EXPECT_EQ(glfont.bottom[1], 10);
  EXPECT_EQ(gl_drawfontsheet(0, 0, 10), 11);
  // The count limits the cells scanned, and so the rows drawn.
  EXPECT_EQ(gl_scanfont(1), 0);
  EXPECT_EQ(glfont.scanned, 1);
  EXPECT_EQ(gl_drawfontsheet(0, 0, 1), 7);
  EXPECT_EQ(glsystem.fb[0], 12);
  EXPECT_EQ(glsystem.fb[64 + 3], 14);
}

}  // namespace
