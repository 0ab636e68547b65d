// Ports: timer divisor, VGA DAC and CRTC, the port log ring, the BIOS services behind them.
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobtest.h"

namespace {

// Drives the simulated ports as a program would, with pc_outb, pc_outw and pc_inb, and compares
// the device state behind them through the pc_ getters. BIOS services are called through
// dpmi_realint, singly or as a list of RegCall rows that run_calls plays in order. Device state
// lasts from one access to the next within a test, so index, latch and mode writes must come
// before the reads that depend on them.
class PcPort : public QobTest {};

// One real-mode interrupt call of a register script: what runs before it, the
// registers in, and the bits of eax, ebx, ecx, edx (mask) that must come out as want.
struct RegCall {
  const char* what;
  void (*before)();
  int intno;
  uint32_t eax, ebx, ecx, edx;
  // A register with mask 0 is not checked, and its want must then be 0, since got & 0 is compared
  // with it.
  uint32_t mask[4];
  uint32_t want[4];
};

// The rows share one machine, so a later row may rely on an earlier one: the cursor read on page 1
// returns what the row before it set.
void run_calls(const std::vector<RegCall>& calls) {
  for (const auto& c : calls) {
    if (c.before) c.before();
    pc_regs r = {};
    r.eax = c.eax;
    r.ebx = c.ebx;
    r.ecx = c.ecx;
    r.edx = c.edx;
    EXPECT_EQ(dpmi_realint(c.intno, &r), 0) << c.what;
    // The order here fixes the meaning of each mask and want index, and of the letter taken from
    // "abcd" in the message.
    const uint32_t got[4] = {r.eax, r.ebx, r.ecx, r.edx};
    for (int k = 0; k < 4; k++) EXPECT_EQ(got[k] & c.mask[k], c.want[k]) << c.what << ", register " << "abcd"[k];
  }
}

TEST_F(PcPort, TimerDivisorLoadsLowThenHigh) {
  struct {
    uint16_t divisor;
    uint32_t want;
  } cases[] = {{0, 65536}, {0x1234, 0x1234}, {1, 1}, {0xFFFF, 0xFFFF}};
  for (const auto& c : cases) {
    // The command selects channel 0 with low byte, then high byte. A divisor of 0 stands for
    // 65536, the longest period.
    pc_outb(0x43, 0x36);
    pc_outb(0x40, c.divisor & 0xFF);
    pc_outb(0x40, c.divisor >> 8);
    EXPECT_EQ(pc_timer_divisor(), c.want);
  }
  // The second timer's ports are not channel 0.
  pc_outb(0xC3, 0x36);
  pc_outb(0xC0, 0x10);
  pc_outb(0xC0, 0x00);
  // The channel still holds FFFFh from the last case of the loop.
  EXPECT_EQ(pc_timer_divisor(), 0xFFFFu);
}

TEST_F(PcPort, DacIndexesAutoIncrementAndKeepSixBits) {
  pc_outb(0x3C8, 254);
  // Three bytes make an entry: 1, 2, 3 go to 254, the next three to 255, and 9 becomes the red of
  // entry 0. Six bits are kept, so FFh becomes 3Fh and 40h becomes 0.
  for (uint8_t v : {1, 2, 3, 0xFF, 0x40, 63, 9}) pc_outb(0x3C9, v);
  uint8_t rgb[3];
  pc_dac_get(255, rgb);
  EXPECT_EQ(rgb[0], 0x3F);
  EXPECT_EQ(rgb[1], 0x00);
  EXPECT_EQ(rgb[2], 63);
  pc_dac_get(0, rgb);
  EXPECT_EQ(rgb[0], 9);  // the index wraps from 255 to 0
  // Reading has its own index port, 3C7h, and steps through the entries in the same way.
  pc_outb(0x3C7, 254);
  std::vector<uint8_t> got;
  for (int i = 0; i < 6; i++) got.push_back(pc_inb(0x3C9));
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 0x3F, 0, 63}));
}

TEST_F(PcPort, CrtcWordWritesAreLoggedAsWords) {
  pc_portlog_clear();
  // The low byte of the word is the register index and the high byte its value: 120Ch puts 12h
  // into register 0Ch.
  pc_outw(0x3D4, 0x120C);
  pc_outw(0x3D4, 0x340D);
  EXPECT_EQ(pc_crtc_get(0x0C), 0x12);
  EXPECT_EQ(pc_crtc_get(0x0D), 0x34);
  EXPECT_EQ(pc_portlog_writes(0x3D4), (std::vector<uint16_t>{0x120C, 0x340D}));
  auto log = pc_portlog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].width, 2);
}

TEST_F(PcPort, LogKeepsTheLastAccessesInOrder) {
  pc_portlog_clear();
  // Three writes more than the ring holds push out the values 0, 1 and 2, so the oldest entry left
  // is 3.
  for (int i = 0; i < kPcPortLogSize + 3; i++) pc_outb(0x300, static_cast<uint8_t>(i));
  auto log = pc_portlog();
  ASSERT_EQ(log.size(), static_cast<size_t>(kPcPortLogSize));
  EXPECT_EQ(log.front().value, 3u);
  EXPECT_EQ(log.back().value, static_cast<uint16_t>((kPcPortLogSize + 2) & 0xFF));
  EXPECT_EQ(pc_inb(0x300), 0xFF);  // nothing there
  pc_outb(0x3FB, 0x03);            // a serial register keeps its byte
  EXPECT_EQ(pc_inb(0x3FB), 0x03);
  EXPECT_EQ(pc_inb(0x2FC), 0xFF);
  // No Sound Blaster: the reset finds no AAh and the write-status port never shows ready.
  pc_outb(0x226, 1);
  pc_outb(0x226, 0);
  EXPECT_EQ(pc_inb(0x22A), 0xFF);
  pc_outb(0x22C, 0xD1);
  EXPECT_EQ(pc_inb(0x22C), 0xFF);
}

TEST_F(PcPort, PicMaskAndEndOfInterruptPorts) {
  pc_outb(0x21, 0xFE);
  EXPECT_EQ(pc_inb(0x21), 0xFE);
  EXPECT_EQ(pc_pic_mask(), 0xFE);
  // The handler is a lambda without captures, so its counter must be static; it is zeroed again
  // for repeated runs in one process.
  static int n = 0;
  n = 0;
  dpmi_setvect(9, [] { n++; });  // never acknowledges
  // FCh clears mask bits 0 and 1, which lets the keyboard's IRQ 1 through to vector 9.
  pc_outb(0x21, 0xFC);
  pc_kbc_push(0x10);
  EXPECT_EQ(n, 1);
  // Bit 1 stays set because the handler sent no end of interrupt.
  EXPECT_EQ(pc_pic_isr(), 0x02);
  pc_outb(0x20, 0x0B);  // read the in-service register
  EXPECT_EQ(pc_inb(0x20), 0x02);
  pc_outb(0x20, 0x61);  // specific EOI for IRQ 1
  EXPECT_EQ(pc_pic_isr(), 0x00);
}

TEST_F(PcPort, BiosVideoModesAndCursor) {
  pc_regs r;
  struct {
    uint32_t ax, bx;
    int mode, text, cols, rows;
  } cases[] = {
      {0x0013, 0, 0x13, 0, 320, 200},      {0x0040, 0, 0x40, 1, 80, 50}, {0x4F02, 0x101, 0x101, 0, 640, 480},
      {0x4F02, 0x112, 0x112, 0, 640, 480}, {0x0003, 0, 3, 1, 80, 25},
  };
  // cols and rows are characters in the text modes and pixels in the graphics modes.
  for (const auto& c : cases) {
    r = {};
    r.eax = c.ax;
    r.ebx = c.bx;
    dpmi_realint(0x10, &r);
    pc_videomode v = pc_video_current();
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(v.text, c.text);
    EXPECT_EQ(v.cols, c.cols);
    EXPECT_EQ(v.rows, c.rows);
  }
  // 014Fh means the call is known (AL = 4Fh) but failed (AH = 1). The refused mode leaves mode 3
  // from the loop in force, which the 5003h row shows: 50h is 80 columns, 03h the mode.
  run_calls({
      {"VESA mode 1FFh is refused", nullptr, 0x10, 0x4F02, 0x01FF, 0, 0, {0xFFFF, 0, 0, 0}, {0x014F, 0, 0, 0}},
      {"cursor set on page 1", nullptr, 0x10, 0x0200, 0x0100, 0, 0x0A05, {}, {}},
      {"cursor read on page 1", nullptr, 0x10, 0x0300, 0x0100, 0, 0, {0, 0, 0, 0xFFFF}, {0, 0, 0, 0x0A05}},
      {"page 1 shown", nullptr, 0x10, 0x0501, 0, 0, 0, {}, {}},
      {"mode 3, 80 columns, page 1", nullptr, 0x10, 0x0F00, 0, 0, 0, {0xFFFF, 0xFF00, 0, 0}, {0x5003, 0x0100, 0, 0}},
      {"display start at line 480", nullptr, 0x10, 0x4F07, 0x0080, 0, 480, {}, {}},
  });
  EXPECT_EQ(pc_video_current().mode, 3);
  EXPECT_EQ(pc_bios_page(), 1);
  int x, y;
  pc_display_start(&x, &y);
  EXPECT_EQ(y, 480);
}

TEST_F(PcPort, ClockWindowsAndMouseAnswers) {
  pc_set_biosticks(0x12345);
  // The tick count comes back as CX:DX, so 12345h is 0001h and 2345h. Clock values are BCD:
  // 23:59:07 is CX = 2359h and DH = 07h.
  run_calls({
      {"tick count", nullptr, 0x1A, 0x0000, 0, 0, 0, {0, 0, 0xFFFF, 0xFFFF}, {0, 0, 0x0001, 0x2345}},
      {"the BIOS timer handler counts", [] { pc_tick(); }, 0x1A, 0x0000, 0, 0, 0, {0, 0, 0, 0xFFFF}, {0, 0, 0, 0x2346}},
      {"clock time", [] { pc_set_rtc(2026, 12, 26, 23, 59, 7); }, 0x1A, 0x0200, 0, 0, 0, {0, 0, 0xFFFF, 0xFF00},
       {0, 0, 0x2359, 0x0700}},
      {"clock date", nullptr, 0x1A, 0x0400, 0, 0, 0, {0, 0, 0xFFFF, 0xFFFF}, {0, 0, 0x2026, 0x1226}},
      {"no Windows", nullptr, 0x2F, 0x1600, 0, 0, 0, {0xFF, 0, 0, 0}, {0, 0, 0, 0}},
      {"Windows 3", [] { pc_set_windows(3); }, 0x2F, 0x1600, 0, 0, 0, {0xFF, 0, 0, 0}, {3, 0, 0, 0}},
      {"no mouse driver: the block stays as it was", nullptr, 0x33, 0x0003, 0x1234, 0, 0,
       {0xFFFFFFFF, 0xFFFFFFFF, 0, 0}, {0x0003, 0x1234, 0, 0}},
  });
  pc_regs r = {};
  EXPECT_EQ(dpmi_realint(0x21, &r), -1);
}

// A latching port without a device reads 0xFF until written, then its last
// byte, and 0xFF again after a reset.
TEST_F(PcPort, PlainLatchKeepsTheLastByte) {
  pc_reset();
  EXPECT_EQ(pc_inb(0x2FC), 0xFF);
  pc_outb(0x2FC, 0x00);
  EXPECT_EQ(pc_inb(0x2FC), 0x00);
  pc_outb(0x2FC, 0x5A);
  EXPECT_EQ(pc_inb(0x2FC), 0x5A);
  // The neighbouring port still reads FFh, so each port has a latch of its own.
  EXPECT_EQ(pc_inb(0x2FB), 0xFF);
  pc_reset();
  EXPECT_EQ(pc_inb(0x2FC), 0xFF);
}

}  // namespace
