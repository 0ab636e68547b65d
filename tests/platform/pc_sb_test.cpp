// Sound Blaster DSP and DMA channel 1 on the manual clock: reset, output at the time constant's rate,
// IRQ 5 and its acknowledgement, page wrap, "no card", the WAV file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "progrun.h"
#include "qobtest.h"

namespace {

class PcSbTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    pc_sb_insert(true);
  }
  // DMA channel 1 reading n bytes from linear, then DSP time constant and 14h.
  static void start(uint32_t linear, uint32_t n, uint8_t tc) {
    uint32_t c = n - 1;
    pc_outb(0x0A, 0x05);
    pc_outb(0x0C, 0x00);
    pc_outb(0x0B, 0x49);
    pc_outb(0x02, linear & 0xFF);
    pc_outb(0x02, (linear >> 8) & 0xFF);
    pc_outb(0x83, (linear >> 16) & 0xFF);
    pc_outb(0x03, c & 0xFF);
    pc_outb(0x03, (c >> 8) & 0xFF);
    pc_outb(0x0A, 0x01);
    for (int b : {0x40, static_cast<int>(tc), 0x14, static_cast<int>(c & 0xFF), static_cast<int>(c >> 8)})
      pc_outb(0x22C, static_cast<uint8_t>(b));
  }
  static std::vector<uint8_t> ramp(uint32_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; i++) v[i] = static_cast<uint8_t>(i * 7 + seed);
    return v;
  }
};

TEST_F(PcSbTest, NoCardReadsAnEmptyBus) {
  pc_sb_insert(false);
  pc_outb(0x226, 1);
  pc_outb(0x226, 0);
  for (uint16_t p = 0x220; p <= 0x22F; p++) EXPECT_EQ(pc_inb(p), 0xFF) << std::hex << p;
}

TEST_F(PcSbTest, ResetAnswersAAhAndVersionFollows) {
  pc_outb(0x226, 1);
  pc_outb(0x226, 0);
  EXPECT_EQ(pc_inb(0x22E) & 0x80, 0x80);
  EXPECT_EQ(pc_inb(0x22A), 0xAA);
  EXPECT_EQ(pc_inb(0x22E) & 0x80, 0);
  EXPECT_EQ(pc_inb(0x22C) & 0x80, 0);  // ready for a command
  pc_outb(0x22C, 0xE1);
  EXPECT_EQ(pc_inb(0x22A), 2);
  EXPECT_EQ(pc_inb(0x22A), 1);
  pc_outb(0x22C, 0xD1);
  EXPECT_EQ(pc_sb_speaker(), 1);
}

// Time constant 156 is 100 us a sample: one standard tick (54925 us) plays 549 samples.
TEST_F(PcSbTest, OutputDrainsAtTheRateOnTicksAndRaisesIrq5) {
  std::vector<uint8_t> bytes = ramp(1000, 3);
  pc_mem_write(0x30000, bytes);
  start(0x30000, 1000, 156);
  ASSERT_EQ(pc_sb_transfers().size(), 1u);
  EXPECT_EQ(pc_sb_transfers()[0].count, 1000u);
  EXPECT_EQ(pc_sb_transfers()[0].tc, 156);
  EXPECT_EQ(pc_sb_transfers()[0].linear, 0x30000u);
  EXPECT_TRUE(pc_sb_output().empty());
  pc_tick();
  EXPECT_EQ(pc_sb_output().size(), 549u);
  EXPECT_EQ(pc_pic_irr() & 0x20, 0);
  pc_tick();
  EXPECT_EQ(pc_sb_output(), bytes);
  EXPECT_EQ(pc_sb_active(), 0);
  EXPECT_EQ(pc_pic_irr() & 0x20, 0x20);  // requested; IRQ 5 is masked at power-on
}

TEST_F(PcSbTest, UnacknowledgedInterruptIsNotRaisedAgain) {
  start(0x30000, 10, 156);
  pc_tick();
  ASSERT_EQ(pc_pic_irr() & 0x20, 0x20);
  pc_outb(0x21, pc_pic_mask() & ~0x20);
  pc_service();  // the BIOS stand-in's vector takes it and ends it at the controller
  EXPECT_EQ(pc_pic_irr() & 0x20, 0);
  start(0x30000, 10, 156);
  pc_tick();
  EXPECT_EQ(pc_pic_irr() & 0x20, 0) << "the DSP's line is still up";
  pc_inb(0x22E);
  start(0x30000, 10, 156);
  pc_tick();
  EXPECT_EQ(pc_sb_output().size(), 30u);
}

TEST_F(PcSbTest, HaltHoldsTheTransferAndContinueResumesIt) {
  start(0x30000, 1000, 156);
  pc_outb(0x22C, 0xD0);
  pc_tick();
  pc_tick();
  EXPECT_TRUE(pc_sb_output().empty());
  pc_outb(0x22C, 0xD4);
  pc_tick();
  EXPECT_EQ(pc_sb_output().size(), 549u);
}

// The controller's address register wraps inside its page: a transfer over a
// page boundary plays the page's first bytes.
TEST_F(PcSbTest, DmaAddressWrapsInsideItsPage) {
  pc_mem_write(0x2FFFC, {1, 2, 3, 4});
  pc_mem_write(0x20000, {9, 8, 7, 6});
  start(0x2FFFC, 8, 156);
  pc_tick();
  EXPECT_EQ(pc_sb_output(), std::vector<uint8_t>({1, 2, 3, 4, 9, 8, 7, 6}));
}

TEST_F(PcSbTest, MaskedChannelStallsTheDsp) {
  start(0x30000, 10, 156);
  pc_outb(0x0A, 0x05);
  pc_tick();
  EXPECT_TRUE(pc_sb_output().empty());
  EXPECT_EQ(pc_sb_active(), 1);
}

TEST_F(PcSbTest, DirectOutputIsCaptured) {
  pc_outb(0x22C, 0x10);
  pc_outb(0x22C, 0x42);
  EXPECT_EQ(pc_sb_output(), std::vector<uint8_t>({0x42}));
}

TEST_F(PcSbTest, WavFileHasThePlayedRateAndLength) {
  std::string wav = at("played.wav");
  setenv("QOBOS_WAV", wav.c_str(), 1);
  pc_reset();
  unsetenv("QOBOS_WAV");
  pc_clock_manual(true);
  pc_sb_insert(true);
  std::vector<uint8_t> bytes = ramp(3000, 1);
  pc_mem_write(0x30000, bytes);
  start(0x30000, 3000, 211);  // 45 us: 22222 Hz
  for (int i = 0; i < 4; i++) pc_tick();
  ASSERT_EQ(pc_sb_output().size(), 3000u);
  pc_reset();  // closes the file
  std::string file;
  ASSERT_TRUE(file_read(wav, file));
  ASSERT_EQ(file.size(), 44u + 3000u);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 44, file.end()), std::string(bytes.begin(), bytes.end()));
  progresult rate = prog_run("/usr/bin/soxi", {"-r", wav}, root, root);
  progresult len = prog_run("/usr/bin/soxi", {"-s", wav}, root, root);
  progresult bits = prog_run("/usr/bin/soxi", {"-b", wav}, root, root);
  EXPECT_EQ(rate.out, "22222\n") << rate.err;
  EXPECT_EQ(len.out, "3000\n") << len.err;
  EXPECT_EQ(bits.out, "8\n") << bits.err;
}

}  // namespace
