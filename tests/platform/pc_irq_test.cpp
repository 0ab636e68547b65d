// Interrupt delivery: mask, virtual flag, end of interrupt, nesting, vector replacement, device queues.
#include <vector>

#include "platform.h"
#include "platform_test.h"
#include "qobtest.h"

namespace {

// What the handlers saw, in order.
struct irqlog {
  std::vector<int> events;
  int ticks = 0;
  int keyreads = 0;
  std::vector<uint8_t> keys;
  bool nestedseen = false;
  int guard = 0;
};
irqlog L;

void eoi() { pc_outb(0x20, 0x20); }

void timer_plain() {
  L.ticks++;
  L.events.push_back(0);
  eoi();
}

void key_plain() {
  L.keys.push_back(pc_inb(0x60));
  L.events.push_back(1);
  eoi();
}

class PcIrq : public QobTest {
 protected:
  void SetUp() override {
    QobTest::SetUp();
    L = {};
  }
};

TEST_F(PcIrq, TickRunsInstalledHandlerOnce) {
  ASSERT_EQ(dpmi_setvect(8, timer_plain), 0);
  pc_tick();
  EXPECT_EQ(L.ticks, 1);
  EXPECT_EQ(pc_pic_isr(), 0);
  EXPECT_EQ(pc_pic_irr(), 0);
  // The manual clock makes nothing due by itself.
  for (int i = 0; i < 100; i++) pc_service();
  EXPECT_EQ(L.ticks, 1);
}

TEST_F(PcIrq, MaskHoldsTheRequestUntilOpened) {
  dpmi_setvect(8, timer_plain);
  pc_outb(0x21, pc_inb(0x21) | 0x01);
  pc_tick();
  EXPECT_EQ(L.ticks, 0);
  EXPECT_EQ(pc_pic_irr() & 1, 1);
  pc_outb(0x21, pc_inb(0x21) & ~0x01);
  pc_service();
  EXPECT_EQ(L.ticks, 1);
  EXPECT_EQ(pc_pic_irr() & 1, 0);
}

TEST_F(PcIrq, VirtualFlagDisableReturnsPreviousState) {
  dpmi_setvect(8, timer_plain);
  EXPECT_EQ(dpmi_vif_get(), 1);
  EXPECT_EQ(dpmi_vif_disable(), 1);
  EXPECT_EQ(dpmi_vif_disable(), 0);
  EXPECT_EQ(dpmi_vif_get(), 0);
  pc_tick();
  pc_tick();  // two requests while disabled are one pending line
  EXPECT_EQ(L.ticks, 0);
  EXPECT_EQ(dpmi_vif_enable(), 0);  // delivers what waited
  EXPECT_EQ(L.ticks, 1);
  EXPECT_EQ(dpmi_vif_enable(), 1);
}

void timer_noeoi() { L.ticks++; }

TEST_F(PcIrq, MissingEndOfInterruptBlocksTheLineAndLowerOnes) {
  dpmi_setvect(8, timer_noeoi);
  dpmi_setvect(9, key_plain);
  pc_tick();
  EXPECT_EQ(pc_pic_isr(), 1);
  pc_tick();
  pc_kbc_push(0x1E);
  EXPECT_EQ(L.ticks, 1);
  EXPECT_TRUE(L.keys.empty());
  eoi();
  pc_service();
  // Priority: the pending timer first, then the keyboard (the timer again lacks its EOI).
  EXPECT_EQ(L.ticks, 2);
  EXPECT_TRUE(L.keys.empty());
  eoi();
  pc_service();
  EXPECT_EQ(L.keys, std::vector<uint8_t>{0x1E});
}

// The task master's shape: guard, enable, acknowledge early, work, a tick arrives meanwhile.
void timer_taskmaster() {
  if (L.guard) {
    L.nestedseen = true;
    return;  // busy: no acknowledgement
  }
  L.guard = 1;
  L.ticks++;
  dpmi_vif_enable();
  eoi();
  pc_tick();            // the next tick falls due while this one still runs
  pc_kbc_push(0x30);  // and a key comes in between
  dpmi_vif_disable();
  eoi();
  L.guard = 0;
}

TEST_F(PcIrq, TickDueWhileHandlerRunsArrivesNestedAndIsLost) {
  dpmi_setvect(8, timer_taskmaster);
  dpmi_setvect(9, key_plain);
  pc_tick();
  EXPECT_EQ(L.ticks, 1);
  EXPECT_TRUE(L.nestedseen);
  EXPECT_EQ(L.keys, std::vector<uint8_t>{0x30});
  EXPECT_EQ(pc_irq_maxdepth(), 2);
  // The outer handler's closing acknowledgement served the nested tick: nothing is left.
  EXPECT_EQ(pc_pic_isr(), 0);
  EXPECT_EQ(pc_pic_irr(), 0);
  EXPECT_EQ(dpmi_vif_get(), 1);  // restored on return
}

void handler_flagcheck() {
  L.events.push_back(dpmi_vif_get());
  eoi();
}

TEST_F(PcIrq, FlagIsClearedWhileHandlerStarts) {
  dpmi_setvect(8, handler_flagcheck);
  pc_tick();
  EXPECT_EQ(L.events, std::vector<int>{0});
  EXPECT_EQ(dpmi_vif_get(), 1);
}

void timer_second() {
  L.events.push_back(2);
  eoi();
}

void timer_replacing() {
  L.events.push_back(1);
  dpmi_setvect(8, timer_second);
  eoi();
}

TEST_F(PcIrq, HandlerThatReplacesItsOwnVector) {
  dpmi_setvect(8, timer_replacing);
  pc_tick();
  pc_tick();
  EXPECT_EQ(L.events, (std::vector<int>{1, 2}));
}

TEST_F(PcIrq, ScanCodesComeOneInterruptEachAndStayReadable) {
  dpmi_setvect(9, key_plain);
  dpmi_vif_disable();
  pc_queue_scans({0x1E, 0x9E, 0x30});
  EXPECT_EQ(pc_inb(0x60), 0x1E);  // latched, not yet taken
  EXPECT_EQ(pc_inb(0x60), 0x1E);
  dpmi_vif_enable();
  EXPECT_EQ(L.keys, (std::vector<uint8_t>{0x1E, 0x9E, 0x30}));
  EXPECT_EQ(pc_inb(0x60), 0x30);
  EXPECT_EQ(pc_queue_scan_count(), 0);
}

TEST_F(PcIrq, SerialBytesReachTheirLine) {
  static std::vector<uint8_t> got;
  got.clear();
  dpmi_setvect(12, [] {
    got.push_back(pc_inb(0x3F8));
    pc_outb(0x20, 0x20);
  });
  for (uint8_t b : {0x40, 0x01, 0x7F}) pc_queue_serial(b);
  EXPECT_EQ(got, (std::vector<uint8_t>{0x40, 0x01, 0x7F}));
}

// COM2: its own data port and IRQ 3; COM1's line and port are untouched.
TEST_F(PcIrq, Com2BytesReachIrq3AndPort2F8) {
  static std::vector<uint8_t> got, com1;
  got.clear();
  com1.clear();
  dpmi_setvect(11, [] {
    got.push_back(pc_inb(0x2F8));
    pc_outb(0x20, 0x20);
  });
  dpmi_setvect(12, [] {
    com1.push_back(pc_inb(0x3F8));
    pc_outb(0x20, 0x20);
  });
  for (uint8_t b : {0x4C, 0x3E, 0x02}) pc_queue_serial(b, 2);
  EXPECT_EQ(got, (std::vector<uint8_t>{0x4C, 0x3E, 0x02}));
  EXPECT_TRUE(com1.empty());
  EXPECT_EQ(pc_queue_serial_count(), 0);
}

TEST_F(PcIrq, KeyboardInterruptsTimerHandlerAfterItEnables) {
  static int keysduring = 0;
  keysduring = 0;
  dpmi_setvect(9, key_plain);
  dpmi_setvect(8, [] {
    dpmi_vif_enable();
    pc_kbc_push(0x1C);  // timer still in service: a lower priority line waits
    keysduring = static_cast<int>(L.keys.size());
    pc_outb(0x20, 0x20);
    pc_service();
    keysduring += 10 * static_cast<int>(L.keys.size());
  });
  pc_tick();
  EXPECT_EQ(keysduring, 10);  // none before the EOI, one after it
}

// Re-enables, acknowledges and raises its own line again: each tick nests in the last.
void runaway() {
  L.ticks++;
  dpmi_vif_enable();
  eoi();
  if (L.ticks < 100) pc_tick();
}

TEST_F(PcIrq, RunawayNestingStopsAtTheDepthCap) {
  dpmi_setvect(8, runaway);
  pc_tick();
  EXPECT_EQ(L.ticks, 100);  // held back at the cap, delivered as the nesting unwinds
  EXPECT_EQ(pc_irq_maxdepth(), kPcMaxIrqDepth);
  EXPECT_EQ(pc_pic_irr(), 0);
}

TEST_F(PcIrq, IdleTickOptionPacesWaits) {
  dpmi_setvect(8, timer_plain);
  pc_clock_idletick(true);
  for (int i = 0; i < 5; i++) pc_idle();
  EXPECT_EQ(L.ticks, 5);
}

TEST_F(PcIrq, RealClockTicksAtTheDivisorRate) {
  pc_clock_manual(false);
  dpmi_setvect(8, timer_plain);
  // Divisor 11932: about 100 ticks a second.
  pc_outb(0x43, 0x36);
  pc_outb(0x40, 11932 & 0xFF);
  pc_outb(0x40, 11932 >> 8);
  EXPECT_EQ(pc_timer_divisor(), 11932u);
  for (int i = 0; i < 60; i++) pc_idle();  // idle sleeps at most 1 ms when nothing happens
  int waited = 0;
  while (L.ticks < 3 && waited++ < 2000) pc_idle();
  EXPECT_GE(L.ticks, 3);
  pc_outb(0x43, 0x36);
  pc_outb(0x40, 0);
  pc_outb(0x40, 0);
  EXPECT_EQ(pc_timer_divisor(), 65536u);
}

TEST_F(PcIrq, BiosKeyboardHandlerFillsTheKeyQueue) {
  EXPECT_EQ(pc_kbd_hooked(), 0);
  pc_queue_scans({0x2A, 0x1E, 0x9E, 0xAA, 0x1E, 0x9E, 0x01});
  pc_regs r;
  std::vector<uint16_t> keys;
  for (;;) {
    r.eax = 0x0100;
    dpmi_realint(0x16, &r);
    if (r.flags & kPcFlagZero) break;
    r.eax = 0x0000;
    dpmi_realint(0x16, &r);
    keys.push_back(static_cast<uint16_t>(r.eax));
  }
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E41, 0x1E61, 0x011B}));
  dpmi_setvect(9, key_plain);
  EXPECT_EQ(pc_kbd_hooked(), 1);
}

}  // namespace

namespace {

TEST_F(PcIrq, HigherPriorityLineInterruptsBeforeTheEndOfInterrupt) {
  static std::vector<int> order;
  order.clear();
  dpmi_setvect(8, [] {
    order.push_back(0);
    pc_outb(0x20, 0x20);
  });
  dpmi_setvect(9, [] {
    order.push_back(1);
    pc_tick();  // flag still clear: waits
    order.push_back(2);
    dpmi_vif_enable();  // the timer outranks the keyboard in service: runs now
    order.push_back(3);
    pc_outb(0x20, 0x20);
  });
  pc_kbc_push(0x1E);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(pc_pic_isr(), 0);
}

}  // namespace

namespace {

using PcIrqDeathTest = PcIrq;

TEST_F(PcIrqDeathTest, EndlessWaitOnTheManualClockStopsTheTest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        for (;;) pc_idle();
      },
      "manual clock got no tick and no key");
}

}  // namespace
