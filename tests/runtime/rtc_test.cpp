// Real-time clock: BCD conversion, the time and date records and the stamp.
#include "qobos/rtc.h"

#include "platform_test.h"
#include "qobtest.h"

// Sets the emulated clock through pc_set_rtc, or returns it to the host's time, and checks the
// records and packed stamp read back. The fixture adds nothing to QobTest, which resets the
// machine before each test.
class RtcTest : public QobTest {};

TEST_F(RtcTest, BcdToBinary) {
  struct {
    int bcd, bin;
  } cases[] = {{0x00, 0}, {0x09, 9}, {0x10, 10}, {0x59, 59}, {0x99, 99}, {0x19, 19}, {0x20, 20}};
  // Each nibble is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
  for (auto& c : cases) EXPECT_EQ(rtc_bcd2bin(c.bcd), c.bin) << c.bcd;
}

TEST_F(RtcTest, RecordsAndStampOfTheLastSecondOf1999) {
  pc_set_rtc(1999, 12, 31, 23, 59, 58);
  uint8_t t[4], d[4];
  EXPECT_EQ(rtc_time(t), 0);
  EXPECT_EQ(std::vector<uint8_t>(t, t + 4), (std::vector<uint8_t>{23, 59, 58, 0}));
  EXPECT_EQ(rtc_date(d), 31);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{19, 99, 12, 31}));
  uint64_t s = rtc_stamp();
  // One byte a field from bit 48 down: 0x63 = 99, 0x1F = 31, 0x0C = 12, then 0x17, 0x3B, 0x3A for
  // 23:59:58.
  EXPECT_EQ(s, 0x00631F0C173B3A00ull);
  EXPECT_EQ((s >> 48) & 0xFF, 99u);
  EXPECT_EQ((s >> 40) & 0xFF, 31u);
  EXPECT_EQ((s >> 32) & 0xFF, 12u);
}

TEST_F(RtcTest, StampsOrderByYearDayMonth) {
  pc_set_rtc(2001, 1, 2, 0, 0, 0);
  uint64_t a = rtc_stamp();
  pc_set_rtc(2001, 2, 1, 0, 0, 0);
  uint64_t b = rtc_stamp();
  // 2 January beats 1 February because the day bytes, 2 and 1, are compared before the month
  // bytes.
  EXPECT_GT(a, b) << "day sits above month";
}

TEST_F(RtcTest, HostClockGivesAPlausibleDate) {
  pc_reset();  // back to the host's local time
  uint8_t d[4], t[4];
  rtc_date(d);
  rtc_time(t);
  EXPECT_GE(d[0], 20);
  EXPECT_TRUE(d[2] >= 1 && d[2] <= 12);
  EXPECT_TRUE(d[3] >= 1 && d[3] <= 31);
  EXPECT_LE(t[0], 23);
  EXPECT_LE(t[3], 1);
}
