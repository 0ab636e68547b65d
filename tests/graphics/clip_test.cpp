// Screen capture: hot keys held across ticks, numbered names, movie frames, no file replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dosfiles.h"
#include "../images/imgtest.h"
#include "platform_test.h"
#include "qobos/clip.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/startcfg.h"
#include "qobos/tm.h"
#include "qobtest.h"

namespace {

// Draws no picture of its own but points glsystem at a 640 x 480 frame of 8-bit pixels owned by
// the test. A capture by hot key takes two steps: keys set in keystate are seen by a task that
// runs on pc_tick, and the file is written only when clip_flush is called afterwards.
class ClipTest : public QobTest {
 protected:
  std::vector<uint8_t> frame;
  void SetUp() override {
    QobTest::SetUp();
    frame.assign(640 * 480, 0);
    for (size_t i = 0; i < frame.size(); i++) frame[i] = uint8_t(i * 13);
    // The global only borrows the vector's memory, so TearDown has to clear the pointer before the
    // vector goes away with the fixture.
    glsystem.fb = frame.data();
    glsystem.width = 640;
    glsystem.height = 480;
    glsystem.bpp = 8;
    // The task system is started before clip_on, which gives a negative result on failure.
    TaskMasterON();
    ASSERT_GE(clip_on(), 0);
  }
  void TearDown() override {
    tm_off();
    glsystem.fb = nullptr;
    QobTest::TearDown();
  }
  void ticks(int n) {
    for (int i = 0; i < n; i++) pc_tick();
  }
  // Keys stay down until they are cleared, so a second call adds to those already held.
  void hold(std::initializer_list<int> scans, uint8_t v = 0xFF) {
    for (int s : scans) keystate[s] = v;
  }
};

TEST_F(ClipTest, HotKeyCaptureWaitsItsTicksAndTakesTheCounter) {
  clipstate.counter = 7;
  hold({29, 54, 88});
  // One tick short of the 63 that the keys must be held, so the flush that follows has nothing to
  // write.
  ticks(62);
  clip_flush();
  EXPECT_EQ(dosfile_get("clip0007.bmp"), "<missing>");
  ticks(1);
  EXPECT_EQ(dosfile_get("clip0007.bmp"), "<missing>");  // the task only asks
  clip_flush();
  EXPECT_NE(dosfile_get("clip0007.bmp"), "<missing>");
  EXPECT_EQ(clipstate.counter, 8);
  // Held on, the keys capture again 63 ticks later.
  ticks(63);
  clip_flush();
  EXPECT_NE(dosfile_get("clip0008.bmp"), "<missing>");
}

TEST_F(ClipTest, RawCaptureAndBothTogether) {
  hold({29, 56, 88});
  ticks(63);
  clip_flush();
  // The raw file is the bare frame, 640 * 480 = 307200 bytes with no header.
  EXPECT_EQ(dosfile_get("clip0000.raw"), std::string(frame.begin(), frame.end()));
  hold({54});  // Ctrl, Right Shift, Alt and F12: only the BMP
  ticks(63);
  clip_flush();
  EXPECT_NE(dosfile_get("clip0001.bmp"), "<missing>");
  EXPECT_EQ(dosfile_get("clip0002.raw"), "<missing>");
}

TEST_F(ClipTest, NamesAndCounter) {
  // Numbers are padded to four digits but not cut to them: 7 gives clip0007 and 12345 gives
  // clip12345. Movie frames and single captures draw on the same counter.
  clipstate.counter = 12345;
  EXPECT_EQ(clip_movieframe(), 0);
  EXPECT_NE(dosfile_get("clip12345.bmp"), "<missing>");
  EXPECT_EQ(clip_bmp(), 0);
  EXPECT_NE(dosfile_get("clip12346.bmp"), "<missing>");
  // The path is put directly before the file name, so it must end in a slash. The test owns this
  // copy and clears the pointer after freeing it, so nothing later reads freed memory.
  startcfg.capturepath = strdup("c:/caps/");
  std::filesystem::create_directories(root + "/c/caps");
  clipstate.counter = 7;
  clip_bmp();
  EXPECT_NE(dosfile_get("c:/caps/clip0007.bmp"), "<missing>");
  free(startcfg.capturepath);
  startcfg.capturepath = nullptr;
}

// A link at a capture's name, even one that leads nowhere, is skipped like a
// file: nothing is written through it.
TEST_F(ClipTest, LinksAtCaptureNamesAreLeftAlone) {
  ASSERT_EQ(symlink((root + "/made-through-link").c_str(), (root + "/clip0003.bmp").c_str()), 0);
  ASSERT_EQ(symlink((root + "/raw-through-link").c_str(), (root + "/clip0004.raw").c_str()), 0);
  // The BMP capture skips 3 and takes 4, because clip0004.raw has another extension and doesn't
  // block it. The raw capture then starts from 5.
  clipstate.counter = 3;
  EXPECT_EQ(clip_bmp(), 0);
  EXPECT_EQ(clip_raw(), 0);
  EXPECT_FALSE(std::filesystem::exists(root + "/made-through-link"));
  EXPECT_FALSE(std::filesystem::exists(root + "/raw-through-link"));
  EXPECT_TRUE(std::filesystem::is_symlink(root + "/clip0003.bmp"));
  EXPECT_NE(dosfile_get("clip0004.bmp"), "<missing>");
  EXPECT_NE(dosfile_get("clip0005.raw"), "<missing>");
}

TEST_F(ClipTest, ExistingFilesAreNeverReplaced) {
  dosfile_put("clip0003.bmp", "mine");
  dosfile_put("clip0004.bmp", "mine too");
  clipstate.counter = 3;
  clip_bmp();
  EXPECT_EQ(dosfile_get("clip0003.bmp"), "mine");
  EXPECT_EQ(dosfile_get("clip0004.bmp"), "mine too");
  EXPECT_NE(dosfile_get("clip0005.bmp"), "<missing>");
  // Skipped numbers are used up as well: 3 and 4 were taken, 5 was written and 6 comes next.
  EXPECT_EQ(clipstate.counter, 6);
}

TEST_F(ClipTest, AFileThatCannotBeReadIsStillNotReplaced) {
  dosfile_put("clip0003.bmp", "mine");
  dosfile_put("clip0004.raw", "mine too");
  pc_fail_path("clip0003.bmp", true, false);
  pc_fail_path("clip0004.raw", true, false);
  clipstate.counter = 3;
  EXPECT_EQ(clip_bmp(), 0);
  EXPECT_EQ(clip_raw(), 0);
  // Reading has to work again before the contents can be compared.
  pc_fail_path("clip0003.bmp", false, false);
  pc_fail_path("clip0004.raw", false, false);
  EXPECT_EQ(dosfile_get("clip0003.bmp"), "mine");
  EXPECT_EQ(dosfile_get("clip0004.raw"), "mine too");
  EXPECT_NE(dosfile_get("clip0004.bmp"), "<missing>");
  EXPECT_NE(dosfile_get("clip0005.raw"), "<missing>");
}

TEST_F(ClipTest, OtherDepthsWriteNothingAndCount) {
  glsystem.bpp = 16;
  // The unsupported depth itself comes back as the result, and the counter advances although no
  // file was made.
  EXPECT_EQ(clip_bmp(), 16);
  EXPECT_EQ(dosfile_get("clip0000.bmp"), "<missing>");
  EXPECT_EQ(clipstate.counter, 1);
  glsystem.fb = nullptr;
  EXPECT_NE(clip_movieframe(), 0);
  EXPECT_EQ(clipstate.counter, 2);
}

// The capture of the converters' 640 x 480 frame is a BMP that ImageMagick reads back
// as the frame through the palette.
TEST_F(ClipTest, CaptureReadsBackWithImageMagick) {
  if (system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  // Components have 6 bits, 0 to 63. Entry 200 becomes 50, 13 and 8, so swapped components would
  // show.
  for (int i = 0; i < 256; i++) glpalshadow.ent[i] = {uint8_t(i >> 2), uint8_t(63 - (i >> 2)), uint8_t(i & 63), 0};
  clip_bmp();
  // The library's BMP files keep their fixed file-size field, which ImageMagick reports.
  std::string cmd = "convert -define bmp:ignore-filesize=true " + root + "/clip0000.bmp " + root + "/back.ppm 2>/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  ppm back;
  ASSERT_TRUE(ppm_read(root + "/back.ppm", &back));
  ASSERT_EQ(back.w, 640);
  ASSERT_EQ(back.h, 480);
  for (size_t p = 0; p < frame.size(); p++) {
    const auto& e = glpalshadow.ent[frame[p]];
    // The shift takes the 8-bit value back to 6 bits, so the low two bits of the file's colours
    // don't matter.
    for (int k = 0; k < 3; k++) ASSERT_EQ(back.rgb[p * 3 + k] >> 2, e[k]) << p;
  }
}

}  // namespace
