// Text screen copies, swap files and the virtual console table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobos/gl.h"
#include "qobos/scr.h"
#include "qobos/twin.h"
#include "qobtest.h"

namespace {

class ScrTest : public QobTest {
 protected:
  std::vector<uint8_t> text() { return pc_mem_read(kScrText, kScrBytes); }
  void fill(uint8_t seed) {
    std::vector<uint8_t> b(kScrBytes);
    for (int i = 0; i < kScrBytes; i++) b[i] = uint8_t(i * 7 + seed);
    pc_mem_write(kScrText, b);
  }
};

TEST_F(ScrTest, GetAndPutAreTheIdentity) {
  fill(3);
  std::vector<uint8_t> before = text(), buf(kScrBytes);
  scr_get(buf.data());
  EXPECT_EQ(buf, before);
  fill(9);
  scr_put(buf.data());
  EXPECT_EQ(text(), before);
}

TEST_F(ScrTest, SwapFileRoundTrip) {
  // Window 60 short of the whole screen, so that its selection shows.
  ASSERT_EQ(twin_define(11, 6, 60, 20, 60), 0);
  ASSERT_EQ(twin_define(1, 1, 80, 25, 3), 0);
  ASSERT_EQ(twin_select(60), 0);
  cio_gotoxy(5, 7);
  fill(1);
  std::vector<uint8_t> saved = text();
  ASSERT_EQ(scr_save(60), 0);
  std::string file = dosfile_get("screen3c.swp");
  ASSERT_EQ(file.size(), size_t(4 + kScrBytes));
  EXPECT_EQ(file.substr(0, 4), "5 7 ");
  EXPECT_EQ(file.substr(4), std::string(saved.begin(), saved.end()));
  fill(2);
  ASSERT_EQ(twin_select(3), 0);
  cio_gotoxy(1, 1);
  ASSERT_EQ(scr_load(60), 0);
  EXPECT_EQ(text(), saved);
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  EXPECT_EQ((std::vector<int>{ti.winleft, ti.wintop, ti.winright, ti.winbottom}), (std::vector<int>{11, 6, 60, 20}));
  EXPECT_EQ(cio_wherex(), 5);
  EXPECT_EQ(cio_wherey(), 7);
}

// Swap files are the library's own: a link at one is replaced by the saved
// screen, never written through, and a swap file that is a link is not read.
TEST_F(ScrTest, SwapFilesAreNeverReachedThroughALink) {
  dosfile_put("victim", "a user's file");
  ASSERT_EQ(symlink("victim", at("screen3c.swp").c_str()), 0);
  fill(1);
  ASSERT_EQ(scr_save(60), 0);
  EXPECT_EQ(dosfile_get("victim"), "a user's file");
  EXPECT_EQ(dosfile_get("screen3c.swp").size(), size_t(4 + kScrBytes));
  dosfile_put("other.swp", "1 1 " + std::string(kScrBytes, 'x'));
  ASSERT_EQ(symlink("other.swp", at("screen3d.swp").c_str()), 0);
  std::vector<uint8_t> before = text();
  EXPECT_EQ(scr_load(61), 1);
  EXPECT_EQ(text(), before);
}

TEST_F(ScrTest, MissingOrShortSwapFilesChangeNothing) {
  fill(4);
  std::vector<uint8_t> before = text();
  cio_gotoxy(3, 4);
  EXPECT_EQ(scr_load(61), 1);
  dosfile_put("screen3d.swp", "1 1 " + std::string(100, 'x'));
  EXPECT_EQ(scr_load(0x3D), 1);
  dosfile_put("screen3e.swp", "nonsense");
  EXPECT_EQ(scr_load(0x3E), 1);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(cio_wherex(), 3);
  EXPECT_EQ(cio_wherey(), 4);
}

TEST_F(ScrTest, TextScreenColoursInTheGraphicsConsole) {
  glsystem.bpp = 8;
  glvideo.mode = 0x101;
  pc_mem_write(kScrText + (24 * 80 + 79) * 2, {'A', 0x1F});
  con_showtextscreen();
  EXPECT_EQ(gltextwin.textfg, 127);  // bright white
  EXPECT_EQ(gltextwin.textbg, 78);   // blue
  glsystem.bpp = 32;
  con_showtextscreen();
  EXPECT_EQ(gltextwin.textfg, 0xFCFCFC);
  EXPECT_EQ(gltextwin.textbg, 0x0000A8);
}

// Each row starts at its own line of the copy, also after a row holding a
// carriage return, which starts a new line in the middle of it.
TEST_F(ScrTest, TextScreenRowsStartOnTheirOwnLines) {
  ASSERT_TRUE(file_write(at("sysfontb.raw"), std::string(kFontSheetBytes, '\0')));  // solid glyphs
  // Two lines more than the copy, so its last wrap scrolls nothing.
  ASSERT_EQ(gl_init(8, 640, 216, 0, 0, 640, 216, 0, 15, 0), 0);
  gl_setmode(19);
  gltextwin.opaque = 1;
  std::vector<uint8_t> cells;
  for (int i = 0; i < 80 * 25; i++) cells.insert(cells.end(), {' ', 0x07});
  cells[3 * 2] = '\r';
  cells[80 * 2] = 'B';
  cells[80 * 2 + 1] = 0x0E;  // yellow on black
  pc_mem_write(kScrText, cells);
  con_showtextscreen();
  auto at = [](int col, int row) { return glsystem.fb[(8 * row + 4) * 640 + 8 * col + 4]; };
  EXPECT_EQ(at(0, 1), 64 + (0xFC + 0xFC + 0x54) / 12) << "row 1 from its own start";
  EXPECT_EQ(at(1, 1), 64);  // a blank on black
}

TEST_F(ScrTest, VirtualConsoles) {
  vcon_init();
  vcon_init();  // the second set-up gives back the first one's buffers
  for (int i = 0; i < kVconSlots; i++) {
    EXPECT_EQ(vcontab.cols[i], 80);
    EXPECT_EQ(vcontab.rows[i], 25);
    EXPECT_EQ(vcontab.cellw[i], 8);
    EXPECT_EQ(vcontab.cellh[i], 16);
    EXPECT_EQ(vcontab.used[i], 1);
    EXPECT_EQ(vcontab.mode[i], 3);
    ASSERT_NE(vcontab.buf[i], nullptr);
  }
  EXPECT_EQ(vcon_free(15), 0);
  EXPECT_EQ(vcontab.used[15], 0);
  EXPECT_NE(vcontab.buf[15], nullptr);
  EXPECT_EQ(vcon_free(16), -1);
  EXPECT_EQ(vcon_free(-1), -1);
}

}  // namespace
