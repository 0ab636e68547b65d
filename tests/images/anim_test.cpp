// Block-animation player: shading, frame count, keys, and files it must refuse.
#include <gtest/gtest.h>

#include <string>

#include "dosfiles.h"
#include "keyscript.h"
#include "platform_test.h"
#include "qobos/anim.h"
#include "qobos/gl.h"
#include "qobos/qobsys.h"
#include "qobtest.h"

namespace {

class AnimTest : public QobTest {
 protected:
  // A w x h block file of the given frames, each a grid of 320/w x 200/h greys.
  std::string file(int w, int h, const std::vector<std::string>& frames) {
    std::string s{char(w), char(h)};
    for (const auto& f : frames) s += f;
    return s;
  }
  void keys(std::initializer_list<uint16_t> k) {
    for (uint16_t v : k) pc_bios_pushkey(v);
  }
};

constexpr uint16_t kEsc = 0x011B, kA = 0x1E61, kB = 0x3062;

TEST_F(AnimTest, EqualBlocksFillTheScreenAndTwoFramesPlay) {
  std::vector<uint8_t> data(2000, 0x40), fb(64000, 0);
  anim_frame(data.data(), data.size(), 8, 8, 0, fb.data(), 0);
  EXPECT_EQ(fb, std::vector<uint8_t>(64000, 0x40));
  dosfile_put("a.anm", file(8, 8, {std::string(1000, '\x40'), std::string(1000, '\x40')}));
  keys({kA});
  EXPECT_EQ(anim_play("a.anm"), 0);
  EXPECT_EQ(animstate.frames, 2);
}

// With 7-pixel blocks a frame holds 45 x 25 whole blocks but its drawing visits
// 46 a row; the next frame starts at the block after the last one visited.
TEST_F(AnimTest, BlockNumbersRunOnAcrossFrames) {
  std::string data = std::string(46 * 25, '\x10') + std::string(2 * 45 * 25 - 46 * 25, '\xC0');
  dosfile_put("a.anm", file(7, 8, {data}));
  // The screen as the poll after the second frame sees it (the key script hands
  // 'a' to the start wait and 'b', 'c' to the polls after frames 1 and 2): that
  // frame, in mode 0x13 with the grey palette.
  static int shown, mode;
  static uint8_t dac[3];
  shown = mode = -1;
  keyscript_start();
  keyscript_bios("abc");
  ks.atkey = [] {
    if (ks.pos != 2) return;
    shown = pc_vram()[0];
    mode = pc_bioslog_ax(0x10, 0x0013).empty() ? 0 : 0x13;
    pc_dac_get(0xC0, dac);
  };
  EXPECT_EQ(anim_play("a.anm"), 0);
  EXPECT_EQ(animstate.frames, 2);
  EXPECT_EQ(shown, 0xC0) << "the second frame begins at block 1150";
  EXPECT_EQ(mode, 0x13);
  EXPECT_EQ(std::vector<uint8_t>(dac, dac + 3), (std::vector<uint8_t>{0x30, 0x30, 0x30}));
}

TEST_F(AnimTest, BlocksShadeTowardTheirNeighbours) {
  std::vector<uint8_t> data(1000, 0), fb(64000, 0);
  data[1] = 80;  // right of block 0; the block below stays 0
  anim_frame(data.data(), data.size(), 8, 8, 0, fb.data(), 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(fb[y * 320 + x], 5 * x) << x << "," << y;
  // A block of 0 with 64 below it shades down its rows: (0 + 0, 8, 16 ...) / 2.
  std::fill(data.begin(), data.end(), 0);
  data[40] = 64;
  anim_frame(data.data(), data.size(), 8, 8, 0, fb.data(), 0);
  for (int y = 0; y < 8; y++) ASSERT_EQ(fb[y * 320], 4 * y) << y;
}

TEST_F(AnimTest, StepsNeverLeaveTheGreyRange) {
  std::vector<uint8_t> data(1000, 250), fb(64000, 0);
  data[1] = 255;  // steps of 0: the shade stays
  data[2] = 0;    // block 1 toward 0 in steps of 31
  anim_frame(data.data(), data.size(), 8, 8, 0, fb.data(), 0);
  EXPECT_EQ(fb[0], 250);
  EXPECT_EQ(fb[8], 255);
  EXPECT_EQ(fb[9], (255 - 31 + 255) >> 1);
  // The last frame's neighbours past the data repeat the block itself.
  std::vector<uint8_t> one(1000, 7);
  anim_frame(one.data(), one.size(), 8, 8, 0, fb.data(), 0);
  EXPECT_EQ(fb[63999], 7);
}

TEST_F(AnimTest, EscStopsThenAKeyReplaysOrEscEnds) {
  std::vector<std::string> frames(3, std::string(1000, '\x10'));
  dosfile_put("a.anm", file(8, 8, frames));
  keys({kA, kEsc, kB, kEsc, kEsc});
  anim_play("a.anm");
  EXPECT_EQ(animstate.frames, 2);
  EXPECT_EQ(animstate.plays, 2);
  anim_reset();
  keys({kA});  // then the keys end: the whole animation once, and the end
  anim_play("a.anm");
  EXPECT_EQ(animstate.frames, 3);
  EXPECT_EQ(animstate.plays, 1);
  anim_reset();
  sysflags.fas = 255;
  anim_play("a.anm");
  EXPECT_EQ(animstate.frames, 1);
}

TEST_F(AnimTest, BadFilesAreRefusedOrShowWhatTheyHold) {
  struct {
    std::string bytes;
    int rc;
    int frames;
  } cases[] = {
      {file(0, 8, {std::string(100, 'x')}), 2, 0},
      {file(8, 0, {}), 2, 0},
      {file(255, 255, {std::string(10, 'x')}), 2, 0},
      {"\x08", 2, 0},
      {file(8, 8, {std::string(999, 'x')}), 0, 0},      // shorter than one frame
      {file(8, 8, {std::string(1500, 'x')}), 0, 1},     // a frame and a part of one
      {file(160, 200, {"\x20\x21", "\x30\x31"}), 0, 2},  // two blocks a frame
  };
  for (const auto& c : cases) {
    anim_reset();
    dosfile_put("a.anm", c.bytes);
    keys({kA});
    EXPECT_EQ(anim_play("a.anm"), c.rc);
    EXPECT_EQ(animstate.frames, c.frames);
  }
  EXPECT_EQ(anim_play("nosuch.anm"), 1);
}

TEST_F(AnimTest, FlatEntryPlaysTheSameFrames) {
  dosfile_put("a.anm", file(8, 8, {std::string(1000, '\x22'), std::string(1000, '\x33')}));
  keys({kA});
  EXPECT_EQ(anim_play_flat("a.anm"), 0);
  EXPECT_EQ(animstate.frames, 2);
  std::vector<uint8_t> data(1000, 0x33), fb(64000, 0);
  data[0] = 0x10;
  anim_frame(data.data(), data.size(), 8, 8, 0, fb.data(), 1);
  EXPECT_EQ(fb[100 * 320 + 100], 0x33);
  EXPECT_EQ(fb[0], 0x10);
  EXPECT_EQ(fb[4], (4 * 0x10 + 4 * 0x33) / 8);  // rows average up to w - 1 pixels to the right
}

TEST_F(AnimTest, TheOldFrameComesBack) {
  uint8_t mine[16] = {};
  glsystem.fb = mine;
  glsystem.width = 4;
  glsystem.height = 4;
  dosfile_put("a.anm", file(8, 8, {std::string(1000, '\x22')}));
  keys({kA});
  anim_play("a.anm");
  EXPECT_EQ(glsystem.fb, mine);
  EXPECT_EQ(glsystem.width, 4);
  glsystem.fb = nullptr;
}

}  // namespace
