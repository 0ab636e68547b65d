// Presence area: a probe clears byte 0 and watches whether a running heartbeat sets it again.
#include "qobos/inst.h"

#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/kb.h"
#include "qobos/qobapp.h"
#include "qobos/tm.h"

static int inst_area() { return qob_converter() ? kPcPresenceAreaConv : kPcPresenceAreaStd; }
static uint32_t inst_size() { return qob_converter() ? kInstAreaSizeConverter : kInstAreaSize; }

// The area is always moved as a whole block through the presence calls.
static void inst_setbyte(int index, uint8_t v) {
  uint8_t area[kInstAreaSize] = {};
  pc_presence_get(inst_area(), area, inst_size());
  area[index] = v;
  pc_presence_put(inst_area(), area, inst_size());
}

static uint8_t inst_getbyte(int index) {
  uint8_t area[kInstAreaSize] = {};
  pc_presence_get(inst_area(), area, inst_size());
  return area[index];
}

static_assert(kInstAreaSize == static_cast<int>(kPcPresenceStdSize));
static_assert(kInstAreaSizeConverter == static_cast<int>(kPcPresenceConvSize));

// A pass lasts its reads (or loop turns) and at least two ticks of the clock,
// so that a heartbeat of any program has had a tick to answer in.
static bool inst_pass_done(uint64_t since) { return pc_clock_ns() - since >= 2 * kInstTickNs; }

static int inst_probe_byte(int index) {
  // With nobody on the machine marked as running a heartbeat, nothing can
  // answer: each pass clears the byte and looks once, without waiting.
  bool wait = pc_presence_marked() != 0;
  for (int pass = 0; pass < kInstPasses; pass++) {
    inst_setbyte(index, 0);
    if (!wait) {
      if (inst_getbyte(index) != 0) return 0;
      continue;
    }
    uint64_t since = pc_clock_ns();
    if (qob_converter()) {
      volatile int spin = 0;
      while (spin < kInstSpinConverter) spin = spin + 1;
      while (!inst_pass_done(since)) pc_idle();
      if (inst_getbyte(index) != 0) return 0;
    } else {
      for (int r = 0; r < kInstReads || !inst_pass_done(since); r++) {
        if (inst_getbyte(index) != 0) return 0;
        if (r >= kInstReads) pc_idle();
      }
    }
  }
  return 1;
}

int inst_probe() { return inst_probe_byte(0); }
int inst_probe2() { return qob_converter() ? inst_probe_byte(0) : inst_probe_byte(1); }

// Runs in the timer interrupt: a scratch block of its own, nothing from the heap.
void inst_heartbeat() {
  static uint8_t area[kInstAreaSize];
  if (pc_presence_get(inst_area(), area, inst_size()) != 0) return;
  if (area[0] != 0) return;
  area[0] = 255;
  pc_presence_put(inst_area(), area, inst_size());
}

void inst_clear() {
  if (qob_converter()) return;
  uint8_t zero[kInstAreaSize] = {};
  pc_presence_put(kPcPresenceAreaStd, zero, kInstAreaSize);
}

void inst_start() {
  pc_presence_mark();
  if (qob_converter()) {
    con_cursors_off();
    QOBKEYB_OFF();
  } else {
    inst_clear();
  }
  tm_addtask(inst_heartbeat);
}

void inst_noop() {}
