// Debug viewers over an 8-bit frame from scripted keys, and the CPU benchmark.
#include "qobos/dbg.h"

#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"
#include "qobos/tm.h"
#include "qobtest.h"

namespace {

// Draws into a small 8-bit frame and reads the result back from glsystem.fb. The viewers block on
// keys, so each test queues its whole script, ESC included, before the call and then checks the
// returned 27 and the pixels. The benchmark needs the running timer instead of keys.
constexpr int W = 16, H = 12;
// BIOS key words: the scan code is in the high byte and the character in the low one, so ESC is
// 0x01 and 0x1B.
constexpr uint16_t kEsc = 0x011B, kOne = 0x0231, kTwo = 0x0332;

struct DbgTest : QobTest {
  void SetUp() override {
    QobTest::SetUp();
    ASSERT_EQ(gl_init(8, W, H, 0, 0, W, H, 0, 1, 0) & 2, 0);
  }
  // Height of the bar drawn in column c.
  int bar(int c) {
    // Bars hang from the top row, so counting goes down from row 0 and stops at the first pixel
    // that is not 255.
    int h = 0;
    while (h < H && glsystem.fb[h * W + c] == 255) h++;
    return h;
  }
};

TEST_F(DbgTest, HistogramShiftStopsAtZero) {
  std::vector<int32_t> v(64);
  // Each 512 adds one row and zero still draws one, so the heights run from 1 to 11 and fit the 12
  // rows.
  for (int i = 0; i < 64; i++) v[i] = (i % 11) * 512;
  struct {
    std::vector<uint16_t> keys;
    int shift;
  } cases[] = {{{kEsc}, 1}, {{kTwo, kEsc}, 0}, {{kTwo, kTwo, kTwo, kEsc}, 0}, {{kOne, kEsc}, 2}};
  for (auto& c : cases) {
    for (uint16_t k : c.keys) pc_bios_pushkey(k);
    EXPECT_EQ(dbg_histogram(v.data(), 0, 20), 27);
    for (int col = 0; col < W; col++) {
      // With shift 2, column 4 shows entry 16 and column 5 would show entry 20, which is past the
      // data and stays empty.
      uint32_t index = static_cast<uint32_t>(col) << c.shift;
      int want = index < 20 ? static_cast<int>(index % 11) + 1 : 0;
      EXPECT_EQ(bar(col), want) << "shift " << c.shift << " column " << col;
    }
  }
}

TEST_F(DbgTest, HistogramShiftHasACeiling) {
  std::vector<int32_t> v(4, 3 * 512);
  // Without a ceiling, forty presses would push the shift past 31, which is undefined for a 32-bit
  // value.
  for (int i = 0; i < 40; i++) pc_bios_pushkey(kOne);
  pc_bios_pushkey(kEsc);
  EXPECT_EQ(dbg_histogram(v.data(), 0, 4), 27);
  EXPECT_EQ(bar(0), 4);
  EXPECT_EQ(bar(1), 0);
}

TEST_F(DbgTest, FlashwaitEndsOnEscOnly) {
  for (uint16_t k : {kOne, kTwo, static_cast<uint16_t>(0x1C0D), kEsc, kOne}) pc_bios_pushkey(k);
  EXPECT_EQ(dbg_flashwait(), 27);
  EXPECT_EQ(pc_bios_keywaiting(), 1) << "the key after ESC is left";
}

TEST_F(DbgTest, BenchmarkCountsPassesOverTwentyTicks) {
  EXPECT_EQ(dbg_cpubench(2), 0);
  EXPECT_EQ(dbg_cpubench(0), 0) << "without the timer nothing counts the ticks";
  pc_clock_manual(false);
  TaskMasterON();
  for (int kind : {0, 1}) {
    int32_t passes = dbg_cpubench(kind);
    EXPECT_GT(passes, 0) << kind;
    EXPECT_GE(systemtimer.counter1, 20) << kind;
  }
  tm_off();
}

}  // namespace
