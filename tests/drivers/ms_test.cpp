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

namespace {

// The INT 33h calls that reached the (absent) resident driver: AX of each.
std::vector<uint32_t> int33_calls() {
  std::vector<uint32_t> out;
  for (const pc_bioscall& c : pc_bioslog())
    if (c.intno == 0x33) out.push_back(c.eax & 0xFFFF);
  return out;
}

TEST_F(MsTest, Int33CallsAndTheSharedRegisterBlock) {
  pc_bioslog_clear();
  ms_setratio(8, 16);
  // No resident driver: the position calls give what the block holds from the last call.
  EXPECT_EQ(ms_getx(), 8);
  EXPECT_EQ(ms_gety(), 16);
  ms_show();
  ms_show();
  ms_hide();
  ms_hide();
  ms_setpos(3, 4);
  EXPECT_EQ(ms_drvirq(), 3);  // CL as set-position left it
  EXPECT_EQ(ms_drvtype(), 0);
  ms_setdblspeed(77);
  EXPECT_EQ(int33_calls(), std::vector<uint32_t>({0x0F, 3, 3, 1, 2, 4, 0x24, 0x24, 0x13}));
  // With the own driver the position calls answer from its record and set nothing.
  QOBMOUSE_ON();
  pc_bioslog_clear();
  qobmouse.x = 9;
  EXPECT_EQ(ms_getx(), 9);
  ms_setpos(1, 1);
  EXPECT_EQ(qobmouse.x, 9);
  EXPECT_TRUE(int33_calls().empty());
}

int pumps = 0;
// Releases the held button on the 5th pass and presses it again on the 10th.
void click_pump(int) {
  if (++pumps == 5) for (uint8_t b : {0x40, 0x00, 0x00}) pc_queue_serial(b);
  if (pumps == 10) for (uint8_t b : {0x60, 0x00, 0x00}) pc_queue_serial(b);
}

TEST_F(MsTest, WaitClickReturnsAtTheNextPressAfterARelease) {
  QOBMOUSE_ON();
  for (uint8_t b : {0x60, 0x00, 0x00}) pc_queue_serial(b);
  ASSERT_EQ(qobmouse.left, 0x20);
  pumps = 0;
  pc_set_input_pump(click_pump);
  ms_waitclick();
  pc_set_input_pump(nullptr);
  EXPECT_GE(pumps, 10);
  EXPECT_EQ(qobmouse.left, 0x20);
}

// No mouse at all: ESC (the answer at the end of standard input) or "(fas)" ends the wait.
TEST_F(MsTest, WaitClickEndsWithoutAMouse) {
  for (int held : {0, 0x20}) {
    for (bool fas : {false, true}) {
      SCOPED_TRACE(fas ? "fas" : "esc");
      qobmouse.left = static_cast<uint8_t>(held);
      sysflags.fas = fas ? 1 : 0;
      if (!fas) {
        ASSERT_EQ(pc_bios_pushkey(0x011B), 0);
      }
      ms_waitclick();
      EXPECT_EQ(qobmouse.left, held);
    }
  }
  sysflags.fas = 0;
  QOBKEYB_ON();  // with the keyboard driver the key comes through it
  pc_queue_scans({0x01, 0x81});
  ms_waitclick();
  QOBKEYB_OFF();
}

// Keys typed while the box waits are the program's: the wait takes only the
// ESC that ends it, through the BIOS queue and through the keyboard driver.
int keypass = 0;
void bios_typing_pump(int) {
  ++keypass;
  if (keypass == 2) pc_bios_pushkey(0x1E61);  // a
  if (keypass == 4) {
    pc_bios_pushkey(0x011B);
    pc_bios_pushkey(0x3062);  // b, typed after the ESC
  }
}
void kbd_typing_pump(int) {
  ++keypass;
  if (keypass == 2) pc_queue_scans({0x1E, 0x9E});
  if (keypass == 4) pc_queue_scans({0x01, 0x81});
}

TEST_F(MsTest, WaitClickKeepsTheKeysTypedMeanwhile) {
  keypass = 0;
  pc_set_input_pump(bios_typing_pump);
  ms_waitclick();
  EXPECT_GE(keypass, 4);
  EXPECT_EQ(con_pollkey(), 'a');
  EXPECT_EQ(con_pollkey(), 'b');
  EXPECT_EQ(con_pollkey(), -1);

  QOBKEYB_ON();
  keypass = 0;
  pc_set_input_pump(kbd_typing_pump);
  ms_waitclick();
  EXPECT_GE(keypass, 4);
  EXPECT_EQ(con_pollkey(), 'a');
  pc_set_input_pump(nullptr);
  QOBKEYB_OFF();
}

// COM2's line reaches a driver on vector 11, which reads COM1's data port all the same.
TEST_F(MsTest, SecondPortHooksIrq3) {
  qobmouse.comport = 2;
  qobmouse.vector = 11;
  QOBMOUSE_ON();
  pc_handler bios12 = dpmi_getvect(12);
  EXPECT_EQ(dpmi_getvect(11), ms_irq);
  pc_queue_serial(0x60, 2);
  EXPECT_EQ(qobmouse.event, 255);
  QOBMOUSE_OFF();
  EXPECT_NE(dpmi_getvect(11), ms_irq);
  EXPECT_EQ(dpmi_getvect(12), bios12);
}

}  // namespace
