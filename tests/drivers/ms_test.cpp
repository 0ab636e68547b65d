// Serial mouse driver: 3-byte packets through the serial interrupt, and its install messages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"
#include "qobtest.h"

namespace {

struct PacketCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t startx, x, y;
  uint8_t left, right;
};

std::ostream& operator<<(std::ostream& o, const PacketCase& c) { return o << c.name; }

class MsTest : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    qobmouse.comport = 1;
    qobmouse.vector = 12;  // COM1's IRQ 4
  }
};

class MsPacketTest : public MsTest, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(MsPacketTest, Decodes) {
  const PacketCase& c = GetParam();
  QOBMOUSE_ON();
  qobmouse.x = c.startx;
  qobmouse.y = 10;
  for (uint8_t b : c.bytes) pc_queue_serial(b);
  EXPECT_EQ(qobmouse.x, c.x);
  EXPECT_EQ(qobmouse.y, c.y);
  EXPECT_EQ(qobmouse.left, c.left);
  EXPECT_EQ(qobmouse.right, c.right);
  EXPECT_EQ(qobmouse.event, 255);
  EXPECT_EQ(qobmouse.index, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, MsPacketTest,
    ::testing::Values(PacketCase{"right_one", {0x40, 0x01, 0x00}, 5, 6, 10, 0, 0},
                      PacketCase{"left_one_clamped", {0x43, 0x3F, 0x00}, 0, 0, 10, 0, 0},
                      PacketCase{"left_one", {0x43, 0x3F, 0x00}, 5, 4, 10, 0, 0},
                      PacketCase{"down_up", {0x40, 0x00, 0x05, 0x4C, 0x00, 0x3E}, 5, 5, 13, 0, 0},
                      PacketCase{"left_button", {0x60, 0x00, 0x00}, 5, 5, 10, 0x20, 0},
                      PacketCase{"right_button", {0x50, 0x00, 0x00}, 5, 5, 10, 0, 0x10},
                      // Two bytes from the middle of a packet are dropped by the next first byte.
                      PacketCase{"resync", {0x01, 0x00, 0x40, 0x01, 0x00}, 5, 6, 10, 0, 0}),
    [](const ::testing::TestParamInfo<PacketCase>& i) { return std::string(i.param.name); });

TEST_F(MsTest, InstallAndRemoveMessages) {
  QOBMOUSE_ON();
  QOBMOUSE_ON();
  EXPECT_EQ(qobmouse.installed, 255);
  QOBMOUSE_OFF();
  QOBMOUSE_OFF();
  EXPECT_STREQ(errbuf.text,
               "Initializing mouse ... result = 00\n"
               "Installing Mirel's mouse device driver ...\n"
               "Mirel's mouse device driver 14/4/98 installed.\n"
               "QOBMOUSE_ON: Mouse device driver already installed.\n"
               "QOBMOUSE_OFF: Mouse device successfully uninstalled.\n"
               "QOBMOUSE_OFF: Mouse device driver already uninstalled.\n");
  // Unhooked: a byte no longer reaches the driver.
  pc_queue_serial(0x60);
  EXPECT_EQ(qobmouse.event, 0);
}

TEST_F(MsTest, PositionCallsAnswerFromTheDriver) {
  QOBMOUSE_ON();
  qobmouse.x = 123;
  qobmouse.y = 45;
  EXPECT_EQ(ms_getx(), 123);
  EXPECT_EQ(ms_gety(), 45);
}

}  // namespace
