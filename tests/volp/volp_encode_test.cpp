// volp encoder: frame names, target rectangle, fitting, four-level frames and the stream codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform_test.h"
#include "progrun.h"
#include "qobtest.h"
#include "volp.h"
#include "volpmodel.h"

namespace {

vbytes frame_of(uint8_t v) { return vbytes(4000, v); }

vbytes code_of(const vbytes& prev, const vbytes& cur, int force) {
  vbytes out(kVolpMaxFrameCode + 16, 0xEE);
  int32_t n = volp_codeframe(prev.data(), cur.data(), force, out.data());
  EXPECT_GE(n, 1);
  EXPECT_LE(n, kVolpMaxFrameCode);
  EXPECT_EQ(out[0], 0x53) << "every frame starts with its mark";
  return vbytes(out.begin() + 1, out.begin() + n);
}

vbytes repeat(std::initializer_list<uint8_t> unit, int times) {
  vbytes v;
  for (int i = 0; i < times; ++i) v.insert(v.end(), unit);
  return v;
}

vbytes cat(std::initializer_list<vbytes> parts) {
  vbytes v;
  for (const vbytes& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

struct VolpEncodeTest : ::testing::Test {
  void SetUp() override { volp_reset(); }
  void TearDown() override { volp_reset(); }
};

// Stream codes, derived by hand from the skip, run and literal rules.
TEST_F(VolpEncodeTest, CodesOfHandDerivedFrames) {
  struct codecase {
    const char* what;
    vbytes prev, cur;
    int force;
    vbytes expect;
  };
  vbytes five = frame_of(0), six = frame_of(0), forced = frame_of(0xDD);
  for (int i = 0; i < 5; ++i) five[i] = 0xAA;
  five[5] = 0x11;
  for (int i = 0; i < 6; ++i) six[i] = 0xAA;
  six[6] = 0x11;
  for (int i = 0; i < 30; ++i) forced[i] = i < 10 ? 0xAA : i < 20 ? 0xBB : 0xCC;
  const codecase cases[] = {
      {"unchanged frame", frame_of(0), frame_of(0), 0,
       cat({repeat({0x54, 0xFA}, 15), {0x54, 0xF9, 0x00}})},
      {"all 0xFF after a fill of 0", frame_of(0), frame_of(0xFF), 0,
       cat({repeat({0x56, 0xFF, 0xFF}, 15), {0x56, 0xAD, 0xFF, 0xFF, 0xFF}})},
      // five equal changed bytes stay literals; then 0x11, then the unchanged rest
      {"five equal bytes", frame_of(0), five, 0,
       cat({{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x11}, repeat({0x54, 0xFA}, 15),
            {0x54, 0xF3, 0x00}})},
      {"six equal bytes", frame_of(0), six, 0,
       cat({{0x56, 0x05, 0xAA, 0xAA, 0x11}, repeat({0x54, 0xFA}, 15), {0x54, 0xF2, 0x00}})},
  };
  for (const codecase& c : cases) EXPECT_EQ(code_of(c.prev, c.cur, c.force), c.expect) << c.what;

  // Force 3 lets the run cross two changes of value; the next code starts at the last 0xCC.
  vbytes f3 = code_of(frame_of(0), forced, 3);
  ASSERT_GE(f3.size(), 4u);
  EXPECT_EQ(vbytes(f3.begin(), f3.begin() + 3), (vbytes{0x56, 0x1D, 0xCC}));
  EXPECT_EQ(f3[3], 0x56);
  EXPECT_EQ(f3[4], 0xFF) << "the next run starts at byte 29 and is cut at 255";
  EXPECT_EQ(f3[5], 0xDD);
}

// The encoder against the model and the reader on random frames and forces.
TEST_F(VolpEncodeTest, CodesMatchModelAndReadBack) {
  std::mt19937 rng(7);
  const int forces[] = {0, 1, 2, 3, 7, -1};
  for (int round = 0; round < 40; ++round) {
    vbytes prev(4000), cur(4000);
    // Stretches of repeated values and copied bytes, so every code occurs.
    for (int k = 0; k < 4000;) {
      int len = 1 + (int)(rng() % (round % 2 ? 300 : 12));
      uint8_t v = (uint8_t)(rng() % 6 * 0x11 + 0x60);  // never a code byte
      int mode = (int)(rng() % 3);
      for (int i = 0; i < len && k < 4000; ++i, ++k) {
        prev[k] = (uint8_t)(rng() % 4 + 0x20);
        cur[k] = mode == 0 ? prev[k] : mode == 1 ? v : (uint8_t)(rng() % 3 + 0x40);
      }
    }
    int force = forces[round % 6];
    vbytes got = code_of(prev, cur, force);
    EXPECT_EQ(got, model_code(prev, cur, force)) << "round " << round << " force " << force;
    if (force == 0 || force == 1) {
      // The reader starts from a fill of 0, so code against that.
      vbytes fromfill = code_of(frame_of(0), cur, force);
      std::string file = std::string{0x00, 0x40, 0x00, 0x53} +
                         std::string(fromfill.begin(), fromfill.end()) + "SS";
      std::vector<vbytes> frames;
      std::string why;
      ASSERT_TRUE(stream_read(file, &frames, &why)) << why;
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0], cur) << "lossless without force";
    }
  }
}

TEST_F(VolpEncodeTest, LevelsOfFlatCanvases) {
  struct levelcase {
    uint8_t grey;
    int dither;
    vbytes unit;  // the frame bytes repeat this
  };
  const levelcase cases[] = {
      {255, 0, {0xFF}}, {255, 1, {0xFF}},              // level 15: code 3 at every place
      {63, 0, {0x00}},                                   // level 3: code 0
      {63, 1, {0x44, 0x55, 0x44, 0x55}},                 // raised at three of four places
      {128, 1, {0xAA}},                                  // level 8: no fraction
      {100, 1, {0x99, 0x66, 0x99, 0x66}},                // level 6: raised at two places
      {0, 1, {0x00}},
  };
  vbytes cur(kVolpBitmapBuf);
  for (const levelcase& c : cases) {
    vbytes canvas(kVolpCanvas, c.grey);
    volp_makeframe(canvas.data(), c.dither, cur.data());
    vbytes expect;
    while (expect.size() < 4000) expect.insert(expect.end(), c.unit.begin(), c.unit.end());
    EXPECT_EQ(vbytes(cur.begin(), cur.begin() + 4000), expect)
        << "grey " << (int)c.grey << " dither " << c.dither;
  }
}

TEST_F(VolpEncodeTest, CodeBytesAreSubstituted) {
  // Pixel levels of the first frame byte: 64 is code 1, 0 code 0, 128 code 2, 255 code 3.
  struct subcase {
    uint8_t px[4];
    uint8_t expect;
  };
  const subcase cases[] = {
      {{64, 64, 0, 255}, 0x52},   // 1,1,0,3 would be 'S'
      {{64, 64, 64, 0}, 0x50},    // 1,1,1,0 would be 'T'
      {{64, 64, 64, 128}, 0x59},  // 1,1,1,2 would be 'V'
      {{64, 64, 64, 64}, 0x55},
  };
  vbytes cur(kVolpBitmapBuf);
  for (const subcase& c : cases) {
    vbytes canvas(kVolpCanvas, 0);
    for (int j = 0; j < 4; ++j)
      for (int d = 0; d < 4; ++d) canvas[(size_t)(d / 2) * 320 + 2 * j + d % 2] = c.px[j];
    volp_makeframe(canvas.data(), 0, cur.data());
    EXPECT_EQ(cur[0], c.expect);
  }
}

TEST_F(VolpEncodeTest, FramesMatchModel) {
  std::mt19937 rng(11);
  vbytes cur(kVolpBitmapBuf);
  for (int round = 0; round < 6; ++round) {
    vbytes canvas(kVolpCanvas);
    for (int i = 0; i < kVolpCanvas; ++i)
      canvas[i] = round < 3 ? (uint8_t)rng() : (uint8_t)((i % 320 + i / 320 * round) & 0xFF);
    int dither = round % 2;
    volp_makeframe(canvas.data(), dither, cur.data());
    EXPECT_EQ(vbytes(cur.begin(), cur.begin() + 4000), model_frame(canvas, dither))
        << "round " << round;
    for (int k = 0; k < 4000; ++k)
      ASSERT_TRUE(cur[k] != 0x53 && cur[k] != 0x54 && cur[k] != 0x56) << "byte " << k;
  }
}

TEST_F(VolpEncodeTest, MaximizeStretchesToFullRange) {
  vbytes canvas(kVolpCanvas, 0);
  canvas[0] = 128;
  canvas[1] = 64;
  canvas[2] = 1;
  volp_maximize(canvas.data());
  EXPECT_EQ(canvas[0], 255);
  EXPECT_EQ(canvas[1], 127);
  EXPECT_EQ(canvas[2], 1);  // 255 / 128 truncated
  vbytes black(kVolpCanvas, 0);
  volp_maximize(black.data());
  EXPECT_EQ(black, vbytes(kVolpCanvas, 0));
}

TEST_F(VolpEncodeTest, FrameNames) {
  struct namecase {
    int kind, style, n;
    const char* expect;
  };
  const namecase cases[] = {
      {kVolpKindPcx, 0, 7, "pic7.pcx"},   {kVolpKindPcx, 1, 7, "pic0007.pcx"},
      {kVolpKindPcx, 2, 7, "pic007.pcx"}, {kVolpKindPcx, 3, 7, "pic07.pcx"},
      {kVolpKindPcx, 4, 7, "pic7.pcx"},   {kVolpKindBmp, 1, 5, "pic0005.bmp"},
      {kVolpKindBmp, 3, 123, "pic123.bmp"}, {kVolpKindPcx, 1, 12345, "pic12345.pcx"},
  };
  char name[256];
  for (const namecase& c : cases) {
    ASSERT_EQ(volp_framename(name, sizeof name, c.kind, c.style, "pic", c.n), 0);
    EXPECT_STREQ(name, c.expect);
  }
  EXPECT_EQ(volp_framename(name, sizeof name, kVolpKindPcx, 5, "pic", 7), 1);
  EXPECT_EQ(volp_framename(name, sizeof name, kVolpKindPcx, -1, "pic", 7), 1);
  // 247 + "0.pcx" is 252 characters; + "1000.pcx" is 255; one more is refused.
  std::string prefix(247, 'a');
  EXPECT_EQ(volp_framename(name, sizeof name, kVolpKindPcx, 0, prefix.c_str(), 1000), 0);
  EXPECT_EQ(strlen(name), 255u);
  EXPECT_EQ(volp_framename(name, sizeof name, kVolpKindPcx, 0, prefix.c_str(), 10000), 2);
}

TEST_F(VolpEncodeTest, TargetRectangleAndZoom) {
  ASSERT_EQ(volp_setrect(320, 200, 160, 100), 0);
  EXPECT_EQ((std::vector<int>{volpstate.x1, volpstate.y1, volpstate.x2, volpstate.y2}),
            (std::vector<int>{0, 0, 320, 200}));
  ASSERT_EQ(volp_setrect(321, 7, 200, 10), 0);  // halves rounded down
  EXPECT_EQ((std::vector<int>{volpstate.x1, volpstate.y1, volpstate.x2, volpstate.y2}),
            (std::vector<int>{40, 7, 360, 13}));
  // Sizes read as huge unsigned numbers would put a corner outside 32 bits.
  EXPECT_EQ(volp_setrect(-1, 200, 160, 100), 1);
  EXPECT_EQ(volp_setrect(320, 200, INT32_MAX, 100), 1);

  volpstate.zoom = 10;
  ASSERT_EQ(volp_setrect(40, 30, 160, 100), 0);  // 140,85 - 180,115
  volp_zoomstep();
  EXPECT_EQ((std::vector<int>{volpstate.x1, volpstate.y1, volpstate.x2, volpstate.y2}),
            (std::vector<int>{150, 95, 170, 105}));
  volp_zoomstep();  // 105 > 95 + 4: one more step, to an empty rectangle
  EXPECT_EQ(volpstate.x1, 160);
  volp_zoomstep();  // no longer wider than 4: stays
  EXPECT_EQ((std::vector<int>{volpstate.x1, volpstate.y1, volpstate.x2, volpstate.y2}),
            (std::vector<int>{160, 105, 160, 95}));
  volpstate.zoom = INT32_MIN;  // "#z2147483648": a step that would overflow is not taken
  ASSERT_EQ(volp_setrect(320, 200, 160, 100), 0);
  volp_zoomstep();
  EXPECT_EQ(volpstate.x1, 0);
}

TEST_F(VolpEncodeTest, FitFrameScalesOverBackground) {
  std::vector<uint8_t> frame((size_t)kVolpFrameBuf + 1024, 0);
  greypic src;
  src.w = 160;
  src.h = 100;
  for (int i = 0; i < 160 * 100; ++i) src.px.push_back((uint8_t)(i * 7 + i / 160));
  vbytes bg(kVolpBgBuf);
  for (int i = 0; i < kVolpBgBuf; ++i) bg[i] = (uint8_t)(i % 251);

  struct fitcase {
    int w, h, cx, cy;
    bool background;
  };
  const fitcase cases[] = {
      {320, 200, 160, 100, false},  // doubled in both directions
      {100, 60, 100, 50, true},     // shrunk, the background around it
      {400, 300, 300, 50, true},    // partly off the canvas
  };
  for (const fitcase& c : cases) {
    volpstate.bgflag = c.background;
    volpstate.bg = c.background ? bg.data() : nullptr;
    ASSERT_EQ(volp_setrect(c.w, c.h, c.cx, c.cy), 0);
    std::copy(src.px.begin(), src.px.end(), frame.begin());
    volp_fitframe(frame.data(), src.w, src.h);
    vbytes expect = model_canvas(src, volpstate.x1, volpstate.y1, volpstate.x2, volpstate.y2,
                                 c.background ? vbytes(bg.begin(), bg.begin() + 64000)
                                              : vbytes(64000, 0));
    EXPECT_EQ(vbytes(frame.begin(), frame.begin() + 64000), expect) << c.w << " x " << c.h;
    volpstate.bg = nullptr;
  }
}


// On a full disk the write fails: the old output is still there whole, and
// the partly written new one is gone.
struct VolpOutputTest : QobTest {};

TEST_F(VolpOutputTest, FullDiskKeepsTheOldOutput) {
  const greypic pic = grey_flat(320, 200, 170);
  ASSERT_TRUE(file_write(at("pic0.pcx"), pcx_make(pic)));
  ASSERT_TRUE(file_write(at("out.anm"), "the old animation"));
  for (long long room : {0ll, 3ll, 500ll}) {
    pc_set_freespace(room);
    EXPECT_EQ(volp_encode(volpopts_rec{}, kVolpKindPcx, "pic", "out.anm"), 1) << room;
    pc_set_freespace(-1);
    std::string s;
    ASSERT_TRUE(file_read(at("out.anm"), s));
    EXPECT_EQ(s, "the old animation") << room;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.anm", "pic0.pcx"})) << room;
  }
  EXPECT_EQ(volp_encode(volpopts_rec{}, kVolpKindPcx, "pic", "out.anm"), 0);
  std::string s;
  ASSERT_TRUE(file_read(at("out.anm"), s));
  EXPECT_EQ(s, model_file({model_frame(model_canvas(pic, 0, 0, 320, 200, vbytes(64000, 0)), true)}, 0, 0));
}

}  // namespace
