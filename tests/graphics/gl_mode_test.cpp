// Video modes and display hardware: mode setters and the bank cache, display start, CRTC, retrace, copies.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "dosfiles.h"
#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"
#include "qobtest.h"

namespace {

class GlMode : public QobTest {};

size_t bankcalls() { return pc_bioslog_ax(0x10, 0x4F05).size(); }

std::vector<uint8_t> ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return v;
}

TEST_F(GlMode, BankCacheSkipsRepeatsAndEveryModeSetForgetsIt) {
  pc_bioslog_clear();
  gl_setbank(255);  // the start value: no call
  EXPECT_EQ(bankcalls(), 0u);
  gl_setbank(3);
  gl_setbank(3);
  gl_setbank(256 + 3);  // compared by its low byte
  ASSERT_EQ(bankcalls(), 1u);
  auto c = pc_bioslog_ax(0x10, 0x4F05)[0];
  EXPECT_EQ(c.ebx & 0xFFFF, 0u);
  EXPECT_EQ(c.edx & 0xFFFF, 3u);
  EXPECT_EQ(pc_vesa_bank(), 3);

  glvideo.mode = 0x101;
  struct {
    const char* what;
    void (*set)();
  } setters[] = {
      {"setmode", [] { gl_setmode(0x13); }},
      {"setmode_raw", [] { gl_setmode_raw(0x13); }},
      {"setvesamode", [] { gl_setvesamode(0x101); }},
      {"changevesamode", [] { gl_changevesamode(glvideo.mode == 0x101 ? 0x103 : 0x101); }},
      {"restoremode", [] {
         glvideo.mode = 0x13;
         gl_restoremode();
       }},
  };
  for (const auto& s : setters) {
    gl_setbank(3);
    size_t before = bankcalls();
    s.set();
    EXPECT_EQ(pc_vesa_bank(), 0) << s.what;  // the card's window went back to bank 0 ...
    gl_setbank(3);                           // ... and the flip's next bank reaches the BIOS
    EXPECT_EQ(bankcalls(), before + 1) << s.what;
    EXPECT_EQ(pc_vesa_bank(), 3) << s.what;
  }
}

TEST_F(GlMode, ModeSettersRecordAndCallAsTheyShould) {
  pc_bioslog_clear();
  gl_setvesamode(0x101);
  gl_changevesamode(0x101);  // the recorded mode: no call
  EXPECT_EQ(pc_bioslog_ax(0x10, 0x4F02).size(), 1u);
  gl_changevesamode(0x10F);
  EXPECT_EQ(glvideo.mode, 0x10F);
  EXPECT_EQ(pc_video_current().mode, 0x10F);

  // The grey pseudo-mode: BIOS 19 and the grey palette, 64 stays recorded.
  glvideo.mode = kModeGrey;
  gl_restoremode();
  EXPECT_EQ(glvideo.mode, kModeGrey);
  EXPECT_EQ(pc_video_current().mode, 0x13);
  uint8_t rgb[3];
  pc_dac_get(200, rgb);
  EXPECT_EQ(rgb[0], 50);
  EXPECT_EQ(glpalshadow.ent[7][2], 1);

  // A VESA mode goes to gl_changevesamode, which acts only on a different mode.
  gl_setvesamode(0x101);
  gl_setmode_raw(3);
  EXPECT_EQ(glvideo.mode, 0x101);
  gl_restoremode();
  EXPECT_EQ(pc_video_current().mode, 3);
  glvideo.mode = 7;
  gl_restoremode();
  EXPECT_EQ(pc_video_current().mode, 7);
  gl_setpage(6);
  EXPECT_EQ(glvideo.page, 6);
}

TEST_F(GlMode, DisplayStartCrtcAndRetrace) {
  pc_bioslog_clear();
  gl_setvesamode(0x101);
  gl_setdisplaystart(8, 480);
  auto ds = pc_bioslog_ax(0x10, 0x4F07);
  ASSERT_EQ(ds.size(), 1u);
  EXPECT_EQ(ds[0].ebx, 0x80u);
  int x, y;
  pc_display_start(&x, &y);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 480);

  pc_portlog_clear();
  gl_setcrtcstart(0x1234);
  EXPECT_EQ(pc_portlog_writes(0x3D4), (std::vector<uint16_t>{0x120C, 0x340D}));
  EXPECT_EQ(pc_crtc_get(0x0C), 0x12);
  EXPECT_EQ(pc_crtc_get(0x0D), 0x34);

  auto status_reads = [] {
    int n = 0;
    for (const pc_portio& a : pc_portlog())
      if (!a.out && a.port == 0x3DA) n++;
    return n;
  };
  for (int i = 0; i < 15; i++) pc_inb(0x3DA);  // the beam is at the retrace now
  pc_portlog_clear();
  EXPECT_EQ(gl_waitretrace(), 8);
  EXPECT_EQ(status_reads(), 1);
  // Then the next read is past it, so the following wait takes a frame.
  pc_portlog_clear();
  EXPECT_EQ(gl_waitretrace(), 8);
  EXPECT_EQ(status_reads(), 16);
}

TEST_F(GlMode, PutscreenTakesItsLength) {
  gl_setmode(0x13);
  std::vector<uint8_t> pic = ramp(70000);
  struct {
    uint32_t n;
    uint32_t copied;
  } cases[] = {{0, 0}, {100, 100}, {65535, 65535}, {65536, 65536}, {70000, 65536}};
  for (const auto& c : cases) {
    std::fill(pc_vram_mut(), pc_vram_mut() + 2 * 65536, 0xEE);
    gl_putscreen(pic.data(), c.n);
    EXPECT_TRUE(std::equal(pic.begin(), pic.begin() + c.copied, pc_vram())) << c.n;
    EXPECT_EQ(pc_vram()[c.copied], 0xEE) << c.n;
  }
  std::vector<uint8_t> small(16, 1);
  gl_putscreen(small.data(), static_cast<uint32_t>(small.size()));  // a 16-byte source is read 16 bytes
  gl_putscreen(nullptr, 10);
}

TEST_F(GlMode, PageCopiesOnlyInMode19AndNotPastTextMemory) {
  std::vector<uint8_t> pic = ramp(65536);
  uint16_t cell = pc_text_cell(0, 0);
  gl_setvesamode(0x101);  // not mode 19: nothing, whatever the page
  for (int page : {0, 6}) {
    gl_setpage(page);
    gl_putscreen_page(pic.data(), 65536);
  }
  EXPECT_EQ(pc_vram()[1], 0);
  EXPECT_EQ(pc_text_cell(0, 0), cell);

  gl_setmode(19);
  gl_setpage(0);
  gl_putscreen_page(pic.data(), 65536);
  EXPECT_EQ(pc_vram()[65535], pic[65535]);
  gl_setpage(6);
  gl_putscreen_page(pic.data(), 65536);  // the text window takes its 32768 bytes
  EXPECT_EQ(pc_mem_read(kPcTextMem, 32768), std::vector<uint8_t>(pic.begin(), pic.begin() + 32768));
  gl_setpage(3);
  gl_putscreen_page(ramp(1).data(), 1);  // another page: nothing
  EXPECT_EQ(pc_peekb(kPcTextMem), pic[0]);

  std::vector<uint8_t> rows(320 * 2 + 32768, 9);
  rows[640] = 77;
  glvideo.vsyncwait = 0;
  gl_putscreen_b800(rows.data(), 2);
  EXPECT_EQ(pc_peekb(kPcTextMem), 77);
  EXPECT_EQ(pc_peekb(kPcTextMem + 32767), 9);
}

TEST_F(GlMode, TrueColourBanksAndTheGreyPseudoMode) {
  std::vector<uint8_t> img = ramp(kRawFileBytes);
  gl_setvesamode(0x10F);
  pc_bioslog_clear();
  EXPECT_EQ(gl_putbanks(img.data(), 0), 0);
  gl_showtruecolor(img.data());
  auto banks = pc_bioslog_ax(0x10, 0x4F05);
  ASSERT_EQ(banks.size(), 3u);  // 0 once (the second time cached), then 1 and 2
  EXPECT_EQ(banks[2].edx, 2u);
  EXPECT_TRUE(std::equal(img.begin(), img.begin() + 196608, pc_vram()));
  EXPECT_EQ(pc_vram()[196608], 0);

  gl_setmode(0x13);
  glvideo.mode = kModeGrey;
  img[0] = 200, img[1] = 100, img[2] = 0;  // blue, green, red
  img[4 * 65534] = 255, img[4 * 65534 + 1] = 255, img[4 * 65534 + 2] = 255;
  gl_showtruecolor(img.data());
  EXPECT_EQ(pc_vram()[0], 100);
  EXPECT_EQ(pc_vram()[65534], 255);
  EXPECT_EQ(pc_vram()[65535], 0);

  std::fill(pc_vram_mut(), pc_vram_mut() + 16, 0);
  glvideo.mode = 0x101;  // other modes: nothing
  gl_showtruecolor(img.data());
  EXPECT_EQ(pc_vram()[0], 0);
}

TEST_F(GlMode, ShowrawfileBoundsItsRead) {
  gl_setvesamode(0x10F);
  EXPECT_EQ(gl_showrawfile("c:/none.raw"), 1);
  dosfile_put("c:/big.raw", std::string(kRawFileBytes + 1, 'x'));
  EXPECT_EQ(gl_showrawfile("c:/big.raw"), 2);
  EXPECT_EQ(pc_vram()[0], 0);
  dosfile_put("c:/short.raw", "ABC");
  EXPECT_EQ(gl_showrawfile("c:/short.raw"), 0);
  EXPECT_EQ(pc_vram()[2], 'C');
  EXPECT_EQ(pc_vram()[3], 0);
  dosfile_put("c:/full.raw", std::string(kRawFileBytes, 'y'));
  EXPECT_EQ(gl_showrawfile("c:/full.raw"), 0);
  EXPECT_EQ(pc_vram()[196607], 'y');
}

TEST_F(GlMode, ShowimageByConsoleState) {
  gl_setmode(0x13);
  std::vector<uint8_t> pic(65536, 5);
  gl_showimage(pic.data());
  EXPECT_EQ(pc_vram()[65535], 5);
  std::fill(pc_vram_mut(), pc_vram_mut() + 65536, 0);
  glsystem.guiactive = 1;
  gl_showimage(pic.data());
  EXPECT_EQ(glsystem.refreshreq, 255);
  EXPECT_EQ(pc_vram()[0], 0);  // video memory is the flip's then
}

}  // namespace
