// The VGA/VESA adapter: mode sets, banks, the beam, the BIOS call log, the visible picture and screenshots.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobtest.h"
#include "shots.h"

namespace {

class PcVga : public QobTest {
 protected:
  void TearDown() override {
    pc_screenshot_dir(nullptr);
    QobTest::TearDown();
  }
};

int realint10(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
  pc_regs r;
  r.eax = ax, r.ebx = bx, r.ecx = cx, r.edx = dx;
  dpmi_realint(0x10, &r);
  return static_cast<int>(r.eax & 0xFFFF);
}

TEST_F(PcVga, ModeSetClearsMemoryAndHomesBankStartAndPalette) {
  struct {
    uint32_t ax, bx;
    int mode, bpp;
    bool keep;
  } cases[] = {
      {0x0013, 0, 0x13, 8, false},         {0x0093, 0, 0x13, 8, true},          {0x4F02, 0x101, 0x101, 8, false},
      {0x4F02, 0x8101, 0x101, 8, true},    {0x4F02, 0x10F, 0x10F, 32, false},   {0x4F02, 0x120, 0x120, 8, false},
      {0x4F02, 0x13, 0x13, 8, false},      {0x0003, 0, 3, 4, false},            {0x0007, 0, 7, 1, false},
  };
  for (const auto& c : cases) {
    pc_vram_mut()[0] = 0x11;
    pc_vram_mut()[kPcVideoMemSize - 1] = 0x22;
    realint10(0x4F05, 0, 0, 9);
    realint10(0x4F07, 0x80, 3, 4);
    pc_outb(0x3C8, 32);
    for (int k = 0; k < 3; k++) pc_outb(0x3C9, 1);
    realint10(c.ax, c.bx);
    EXPECT_EQ(pc_video_current().mode, c.mode) << c.mode;
    EXPECT_EQ(pc_video_current().bpp, c.bpp) << c.mode;
    EXPECT_EQ(pc_vram()[0], c.keep ? 0x11 : 0) << c.mode;
    EXPECT_EQ(pc_vram()[kPcVideoMemSize - 1], c.keep ? 0x22 : 0) << c.mode;
    EXPECT_EQ(pc_vesa_bank(), 0) << c.mode;
    int x = -1, y = -1;
    pc_display_start(&x, &y);
    EXPECT_EQ(x + y, 0) << c.mode;
    uint8_t rgb[3];
    pc_dac_get(32, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0) << c.mode;  // the card's palette: entry 32 starts its colour cube at black
    pc_dac_get(15, rgb);
    EXPECT_EQ(rgb[0], 63) << c.mode;
  }
  EXPECT_EQ(realint10(0x4F02, 0x1FF), 0x014F);  // a mode the card lacks changes nothing
  EXPECT_EQ(pc_video_current().mode, 7);
}

TEST_F(PcVga, LargestModeFitsVideoMemoryBehindTheWindow) {
  // 1600 x 1200 at 4 bytes a pixel ends in bank 117.
  const uint32_t last = 1600u * 1200u * 4u - 1;
  ASSERT_LT(last, kPcVideoMemSize);
  realint10(0x4F02, 0x120);
  ASSERT_EQ(realint10(0x4F05, 0, 0, last >> 16), 0x004F);
  ASSERT_EQ(pc_pokeb(kPcVideoWindow + (last & 0xFFFF), 0x5A), 0);
  EXPECT_EQ(pc_vram()[last], 0x5A);
  EXPECT_EQ(realint10(0x4F05, 0, 0, kPcVideoMemSize >> 16), 0x014F);
  EXPECT_EQ(pc_vesa_bank(), static_cast<int>(last >> 16));
  pc_regs r;
  r.eax = 0x4F05;
  r.ebx = 0x0100;  // get the position
  dpmi_realint(0x10, &r);
  EXPECT_EQ(r.edx & 0xFFFF, last >> 16);
}

TEST_F(PcVga, ManualBeamGivesOneRetraceEverySixteenReads) {
  std::vector<int> at;
  for (int i = 0; i < 48; i++)
    if (pc_inb(0x3DA) & 8) at.push_back(i);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[1] - at[0], 16);
  EXPECT_EQ(at[2] - at[1], 16);
  EXPECT_EQ(pc_inb(0x3DA) & 8, 0);  // the read after a retrace is past it
}

TEST_F(PcVga, RealBeamRetraceComesOnceAFrame) {
  pc_clock_manual(false);
  uint64_t reads = 0;
  // End of any retrace under way, then the start of the next, twice.
  auto next = [&] {
    while (pc_inb(0x3DA) & 8) reads++;
    while (!(pc_inb(0x3DA) & 8)) reads++;
  };
  struct timespec a, b;
  next();
  clock_gettime(CLOCK_MONOTONIC, &a);
  next();
  clock_gettime(CLOCK_MONOTONIC, &b);
  double ms = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
  // A frame apart, less the retrace itself; on a loaded machine the reads of the
  // clock may come late on either side, so only the order of magnitude is checked.
  EXPECT_GT(ms, 1.0);
  EXPECT_LT(ms, 2000.0);
  pc_clock_manual(true);
}

TEST_F(PcVga, BiosLogKeepsTheCallersRegisters) {
  pc_bioslog_clear();
  realint10(0x4F05, 0, 0, 3);
  realint10(0x4F05, 0, 0, 4);
  realint10(0x0013);
  pc_regs r;
  r.eax = 0x0100;
  dpmi_realint(0x16, &r);
  auto banks = pc_bioslog_ax(0x10, 0x4F05);
  ASSERT_EQ(banks.size(), 2u);
  EXPECT_EQ(banks[1].edx, 4u);
  auto all = pc_bioslog();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].eax, 0x13u);
  EXPECT_EQ(all[3].intno, 0x16);
  for (int i = 0; i < kPcBiosLogSize + 2; i++) realint10(0x0F00, static_cast<uint32_t>(i));
  all = pc_bioslog();
  ASSERT_EQ(all.size(), static_cast<size_t>(kPcBiosLogSize));
  EXPECT_EQ(all.back().ebx, static_cast<uint32_t>(kPcBiosLogSize + 1));
}

TEST_F(PcVga, VisiblePictureThroughTheDacFromTheDisplayStart) {
  int w = 0, h = 0;
  uint8_t one[3];
  EXPECT_EQ(pc_screen_rgb(one, 3, &w, &h), 1);  // text mode
  realint10(0x0013);
  EXPECT_EQ(pc_screen_rgb(one, 3, &w, &h), 2);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  pc_outb(0x3C8, 7);
  for (uint8_t v : {63, 32, 1}) pc_outb(0x3C9, v);
  pc_vram_mut()[5 * 320 + 2] = 7;
  auto pic = pc_screen_picture(&w, &h);
  ASSERT_EQ(pic.size(), 320u * 200 * 3);
  const uint8_t* p = &pic[(5 * 320 + 2) * 3];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 130);
  EXPECT_EQ(p[2], 4);
  realint10(0x4F07, 0x80, 2, 5);  // the pixel is now the top-left one
  pic = pc_screen_picture(&w, &h);
  EXPECT_EQ(pic[0], 255);
  realint10(0x4F07, 0x80, 0, 0xFFFF);  // beyond video memory: black
  pic = pc_screen_picture(&w, &h);
  EXPECT_EQ(pic[0] + pic[1] + pic[2], 0);

  struct {
    int mode;
    std::vector<uint8_t> bytes;
    uint8_t r, g, b;
  } direct[] = {
      {0x10F, {0x10, 0x20, 0x30, 0x99}, 0x30, 0x20, 0x10},
      {0x111, {0x1F, 0xF8}, 255, 0, 255},  // 5-6-5: red and blue full
      {0x110, {0xE0, 0x03}, 0, 255, 0},    // 5-5-5: green full
  };
  for (const auto& c : direct) {
    realint10(0x4F02, static_cast<uint32_t>(c.mode));
    std::copy(c.bytes.begin(), c.bytes.end(), pc_vram_mut());
    pic = pc_screen_picture(&w, &h);
    ASSERT_FALSE(pic.empty());
    EXPECT_EQ(pic[0], c.r) << c.mode;
    EXPECT_EQ(pic[1], c.g) << c.mode;
    EXPECT_EQ(pic[2], c.b) << c.mode;
  }
}

// Video memory is 8 MB; a mode set zeroes only the span that was written since
// the last one, so a run that wrote one bank does not touch (and map) the rest.
TEST_F(PcVga, ModeSetClearsTheSpanWritten) {
  uint32_t lo = 1, hi = 1;
  realint10(0x4F02, 0x101);
  pc_vram_extent(&lo, &hi);
  EXPECT_EQ(lo + hi, 0u);
  const uint8_t bytes[3] = {1, 2, 3};
  realint10(0x4F05, 0, 0, 2);
  dpmi_copyto(kPcVideoWindow + 100, bytes, 3);
  realint10(0x4F05, 0, 0, 4);
  dpmi_copyto(kPcVideoWindow + kPcVideoWindowSize - 1, bytes, 1);  // the window's last byte
  pc_vram_extent(&lo, &hi);
  EXPECT_EQ(lo, 2u * 65536 + 100);
  EXPECT_EQ(hi, 5u * 65536);
  realint10(0x0013);
  pc_vram_extent(&lo, &hi);
  EXPECT_EQ(lo + hi, 0u);
  EXPECT_EQ(pc_vram()[2 * 65536 + 101], 0);
  EXPECT_EQ(pc_vram()[5 * 65536 - 1], 0);
  // A bank past the end of video memory takes nothing and marks nothing.
  realint10(0x4F05, 0, 0, kPcVideoMemSize / 65536 - 1);
  dpmi_copyto(kPcVideoWindow, bytes, 3);
  pc_vram_extent(&lo, &hi);
  EXPECT_EQ(lo, kPcVideoMemSize - 65536);
  EXPECT_EQ(hi, kPcVideoMemSize - 65536 + 3);
}

TEST_F(PcVga, ScreenshotsAsPngAndTextNeverOverwriting) {
  std::string dir = root + "/shots";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  EXPECT_EQ(pc_screenshot_take(), 0);  // off
  pc_screenshot_dir(dir.c_str());
  ASSERT_TRUE(file_write(dir + "/screen-0001.png", "mine"));
  const uint8_t cells[4] = {'O', 7, 0x82, 7};  // 0x82 is e acute in code page 850
  dpmi_copyto(kPcTextMem + 160 * 2, cells, 4);
  EXPECT_EQ(pc_screenshot_take(), 2);
  realint10(0x0013);
  pc_outb(0x3C8, 9);
  for (uint8_t v : {10, 20, 30}) pc_outb(0x3C9, v);
  pc_vram_mut()[199 * 320 + 319] = 9;
  EXPECT_EQ(pc_screenshot_take(), 3);

  auto files = shot_files(dir);
  ASSERT_EQ(files.size(), 3u);
  std::string mine, text;
  ASSERT_TRUE(file_read(files[0], mine));
  EXPECT_EQ(mine, "mine");
  ASSERT_TRUE(file_read(files[1], text));
  EXPECT_EQ(text.substr(0, 2), "\n\n");
  EXPECT_EQ(text.substr(2, 5), "O\xc3\xa9\n\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(png_read_rgb(files[2], &rgb, &w, &h));
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  EXPECT_EQ(rgb, pc_screen_picture(&w, &h));
  EXPECT_EQ(rgb[rgb.size() - 3], dac_to8(10));
  EXPECT_EQ(rgb[rgb.size() - 1], dac_to8(30));

  pc_screenshot_dir((root + "/missing").c_str());
  EXPECT_EQ(pc_screenshot_take(), -1);
}

TEST_F(PcVga, OneScreenshotPerKeyWait) {
  std::string dir = root;
  pc_screenshot_dir(dir.c_str());
  pc_regs r;
  // A wait through INT 16h: the first pass shoots, later passes of the same wait do not.
  pc_bios_pushkey(0x011B);
  r.eax = 0;
  dpmi_realint(0x16, &r);  // a key was waiting: no pass at all
  EXPECT_TRUE(shot_files(dir).empty());
  static int passes = 0;
  passes = 0;
  pc_set_input_pump([](int why) {
    if (why == 3 && ++passes == 3) pc_bios_pushkey(0x1C0D);
  });
  r.eax = 0;
  dpmi_realint(0x16, &r);
  EXPECT_EQ(r.eax & 0xFFFF, 0x1C0Du);
  EXPECT_EQ(shot_files(dir).size(), 1u);
  passes = 0;
  r.eax = 0;
  dpmi_realint(0x16, &r);
  EXPECT_EQ(shot_files(dir).size(), 2u);
  pc_set_input_pump(nullptr);
}

}  // namespace
